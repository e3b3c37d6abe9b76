#include "shell/ui/PanelSwitchesController.h"

#include "canvas/CanvasScene.h"
#include "canvas/ui/CanvasController.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLayout>

namespace skivora::ui {

PanelSwitchesController::PanelSwitchesController(MainWindowFrame& frame, CanvasController& canvas)
    : m_frame(frame), m_canvas(canvas)
{
  setObjectName("PanelSwitchesController");
  QWidget* panel = frame.region(WindowRegion::RightButtons);
  const auto check = [&](const char* name, const char* caption) {
    auto* box = new QCheckBox(panel);
    box->setObjectName(name);
    frame.setDesignText(box, caption);
    box->setChecked(true);
    panel->layout()->addWidget(box);
    return box;
  };
  chkFillOn = check("chkFillOn", "Show filled shapes");
  chkSimulatorOn = check("chkSimulatorOn", "Show leather simulation");
  CanvasSwitches& switches = m_canvas.canvasScene().switches();
  switches.chkFillOn = true;
  switches.chkSimulatorOn = true;
  connect(chkFillOn, &QCheckBox::toggled, this, [this] { chkFillOnChange(); });
  connect(chkSimulatorOn, &QCheckBox::toggled, this, [this](bool on) {
    m_canvas.canvasScene().switches().chkSimulatorOn = on;
    m_canvas.RefreshCanvas();
  });

  const MainNumberBoxes& b = frame.numberBoxes();
  if (b.chkEllipseXlen) {
    connect(b.chkEllipseXlen, &QAbstractButton::toggled, this, [this] { chkEllipseXlenChange(); });
    chkEllipseXlenChange();
  }
}

void PanelSwitchesController::chkFillOnChange()
{
  // The simulation shows leather in filled shapes only; its own tick stays as it is.
  chkSimulatorOn->setEnabled(chkFillOn->isChecked());
  m_canvas.canvasScene().switches().chkFillOn = chkFillOn->isChecked();
  m_canvas.RefreshCanvas();
}

void PanelSwitchesController::chkEllipseXlenChange()
{
  const MainNumberBoxes& b = m_frame.numberBoxes();
  if (b.chkEllipseYlen) b.chkEllipseYlen->setEnabled(b.chkEllipseXlen->isChecked());
  if (b.nbEllipseYlen1 && b.chkEllipseYlen) b.nbEllipseYlen1->setEnabled(b.chkEllipseYlen->isEnabled());
}

} // namespace skivora::ui
