#pragma once
// Side-panel check boxes whose handlers only store a flag, enable a dependent control or ask for
// a repaint: "Show filled shapes" with "Show leather simulation" under it, and the ellipse tab's
// "Diameter:" that enables "Height (Ellipse Only):" and its box.
#include "document/ui/MainWindowFrame.h"

#include <QObject>

class QCheckBox;

namespace skivora::ui {

class CanvasController;

class PanelSwitchesController final : public QObject, public WindowPart {
  Q_OBJECT
public:
  PanelSwitchesController(MainWindowFrame& frame, CanvasController& canvas);

  QCheckBox* chkFillOn = nullptr;
  QCheckBox* chkSimulatorOn = nullptr;

private:
  MainWindowFrame& m_frame;
  CanvasController& m_canvas;

  void chkFillOnChange();
  void chkEllipseXlenChange();
};

} // namespace skivora::ui
