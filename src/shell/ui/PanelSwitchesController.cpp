/*
 * Keeps the ellipse height controls and an open tangent scene in step with the diameter check box,
 * once at construction and then at each toggle.
 */
#include "shell/ui/PanelSwitchesController.h"

#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "tools/ui/TangentController.h"

#include <QAbstractButton>

namespace skivora::ui {

PanelSwitchesController::PanelSwitchesController(MainWindowFrame& frame, TangentController& tangent)
    : m_frame(frame), m_tangent(tangent)
{
  setObjectName("PanelSwitchesController");
  const MainNumberBoxes& b = frame.numberBoxes();
  if (b.chkEllipseXlen) {
    connect(b.chkEllipseXlen, &QAbstractButton::toggled, this, [this] { chkEllipseXlenChange(); });
    // The toggled signal reports changes only, so the starting state is applied by hand.
    chkEllipseXlenChange();
  }
}

void PanelSwitchesController::chkEllipseXlenChange()
{
  const MainNumberBoxes& b = m_frame.numberBoxes();
  if (b.chkEllipseYlen) b.chkEllipseYlen->setEnabled(b.chkEllipseXlen->isChecked());
  // Follows the check box's enabled state, just set above, not its tick.
  if (b.nbEllipseYlen1 && b.chkEllipseYlen) b.nbEllipseYlen1->setEnabled(b.chkEllipseYlen->isEnabled());
  // The tangent circle takes the fixed diameter or follows the pointer from now on.
  if (m_tangent.IsTangentCircleMode()) m_tangent.SetupTangentScene();
}

} // namespace skivora::ui
