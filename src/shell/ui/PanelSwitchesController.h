#pragma once
// Side-panel check boxes whose handlers only enable a dependent control: the ellipse tab's
// "Diameter:" that enables "Height (Ellipse Only):" and its box, and rebuilds an open tangent
// scene for the fixed diameter. ("Show filled shapes" and "Show leather simulation" belong to
// the leather part, under the canvas.)
#include "document/ui/MainWindowFrame.h"

#include <QObject>

namespace skivora::ui {

class TangentController;

class PanelSwitchesController final : public QObject, public WindowPart {
  Q_OBJECT
public:
  PanelSwitchesController(MainWindowFrame& frame, TangentController& tangent);

private:
  MainWindowFrame& m_frame;
  TangentController& m_tangent;

  void chkEllipseXlenChange();
};

} // namespace skivora::ui
