#pragma once
// Side-panel check boxes whose handlers only enable a dependent control: the ellipse tab's
// "Diameter:" that enables "Height (Ellipse Only):" and its box. ("Show filled shapes" and "Show
// leather simulation" belong to the leather part, under the canvas.)
#include "document/ui/MainWindowFrame.h"

#include <QObject>

namespace skivora::ui {

class PanelSwitchesController final : public QObject, public WindowPart {
  Q_OBJECT
public:
  explicit PanelSwitchesController(MainWindowFrame& frame);

private:
  MainWindowFrame& m_frame;

  void chkEllipseXlenChange();
};

} // namespace skivora::ui
