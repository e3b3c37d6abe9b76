// Switching the active tool: what the previous tool left pending is dropped, the tool's option
// page is shown and the mode flags that the rest of the editor reads are set.
#include "canvas/CanvasInput.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/MandalaState.h"
#include "document/PaintState.h"
#include "document/SnapState.h"
#include "document/StitchState.h"

namespace skivora {

// Changes just which tool counts as pressed. The effects of a switch come from sbToolsClick, which
// reads pressedTool and therefore has to be called after this.
void CanvasInput::pressTool(ToolButton tool)
{
  m_input.pressedTool = tool;
  m_window.ShowPressedTool(tool);
}

// Switches to the tool in pressedTool; sender only decides what FLastUsedTool becomes at the end.
// Leftovers of the previous tool go first, then the new tool's page is shown and the mode is set.
// A sender of sbSelect leaves FLastUsedTool alone, so after going from sbLine to sbSelect the line
// tool is still remembered.
void CanvasInput::sbToolsClick(std::optional<ToolButton> sender)
{
  EditorState& s = m_state;
  const ToolButton tool = m_input.pressedTool;
  const auto pressed = [&](ToolButton t) { return tool == t; };

  // Comes before the resets and deselections below, so that a pending snapshot is dealt with while
  // the state is still as the previous tool left it.
  m_window.FlushPendingSnapshot();
  // The modes of the tool's own options end with every switch; the others follow the tool below.
  if (inMode(CanvasInputMode::Notch) || inMode(CanvasInputMode::CenterLine)) m_input.mode = CanvasInputMode::None;
  s.paint.FShowDblClickLilneTypeChangeWarning = false;
  s.paint.FSplitNotSelectedWarning = false;
  m_window.LeavePendingModes(pressed(ToolButton::sbLeatherSimulator), pressed(ToolButton::sbText));
  // Dragging and hovering over the pivot end with any tool but the backdrop one. The cursor is
  // reset only if the hover was on, which leaves other cursors alone.
  if (!pressed(ToolButton::sbBackdrop)) {
    m_input.FDraggingPivot.reset();
    if (s.input.FPivotHover) {
      s.input.FPivotHover = false;
      m_window.setCursor(CanvasCursor::Default);
    }
  }
  if (m_features.mandala) m_features.mandala->MandalaTemplateBoxLoseFocus();
  if (!pressed(ToolButton::sbMandala) && !s.mandala.FIsMandalaMode) m_window.ShowRightTab(false, "");
  s.paint.FShow_intersections = !(pressed(ToolButton::sbSelect) || pressed(ToolButton::sbBackdrop) ||
                                  pressed(ToolButton::sbText) || pressed(ToolButton::sbLeatherSimulator));
  s.input.Clicked_Points.clear();
  s.snap.FSnapPoints.clear();
  // The page for tools whose case below names no top tab, such as sbDot, sbBezier and sbMandala;
  // the other cases replace it.
  m_window.ShowTopTab("tabTop_Home");
  if (m_features.backdrops) m_features.backdrops->ResetBackdropFlags();

  switch (tool) {
  case ToolButton::sbStitch:
    m_doc.DeselectAll();
    m_window.ShowTopTab("tabTop_Pricking");
    m_window.ShowRightTab(true, "TabPrickingIrons");
    s.stitch.FStitchingCount = 0;
    break;
  case ToolButton::sbOffset:
    m_doc.DeselectAll();
    m_window.ShowTopTab("tabTop_Offset");
    break;
  case ToolButton::sbLine:
    m_window.ShowTopTab("tabTop_Line");
    break;
  case ToolButton::sbRect:
    m_window.ShowTopTab("tabTop_Rect");
    break;
  case ToolButton::sbArc:
    m_window.ShowTopTab("tabTop_Arc");
    break;
  case ToolButton::sbDimensionLine:
    m_window.ShowTopTab("tabTop_Dimension");
    s.paint.FShowDimensionShapes = true;
    m_doc.DeselectAll();
    break;
  case ToolButton::sbTrimming:
    m_doc.DeselectAll();
    s.input.Clicked_Points.clear();
    if (m_features.trim) m_features.trim->UncheckNotchMode();
    m_window.ShowTopTab("tabTop_Trimming");
    break;
  case ToolButton::sbCircle:
    m_window.ShowTopTab("tabTop_Ellipse");
    break;
  case ToolButton::sbText:
    m_doc.DeselectAll();
    m_window.ShowTopTab("tabTop_Text");
    break;
  case ToolButton::sbDistMarkLine:
    m_doc.DeselectAll();
    m_window.ShowTopTab("tabTop_DistMarking");
    break;
  case ToolButton::sbMandala:
    // Without the mandala feature the tool still deselects and shows its tab.
    if (m_features.mandala) {
      m_features.mandala->SetMandalaSwitch(true);
      // Only the first use after start-up or Clear All centres the view on the mandala.
      if (!m_state.mandala.FMandalaToolUsed) m_features.mandala->CenterViewOnMandala();
      m_state.mandala.FMandalaToolUsed = true;
    }
    m_doc.DeselectAll();
    m_window.ShowRightTab(true, "tabTop_Mandara");
    break;
  case ToolButton::sbBackdrop:
    m_doc.DeselectAll();
    m_window.ShowTopTab("tabTop_Backdrop");
    if (m_features.backdrops) m_features.backdrops->SelectBackdropOfBox();
    break;
  case ToolButton::sbCenterLine:
    m_doc.DeselectAll();
    m_window.ShowTopTab("tabTop_CenterLine");
    s.input.Clicked_Points.clear();
    break;
  case ToolButton::sbMentori:
    // Deselects and shows the page; the mode it sets is set again by the chain below.
    SelectToolTab(true);
    break;
  default:
    break;
  }

  // The mode follows from the tool alone. No tool maps to Notch, so setNotchMode(true) has to come
  // after a switch to last.
  if (pressed(ToolButton::sbOffset))
    m_input.mode = CanvasInputMode::Offset;
  else if (pressed(ToolButton::sbMentori))
    m_input.mode = CanvasInputMode::Mentori;
  else if (pressed(ToolButton::sbStitch))
    m_input.mode = CanvasInputMode::Stitch;
  else if (pressed(ToolButton::sbCenterLine))
    m_input.mode = CanvasInputMode::CenterLine;
  else
    m_input.mode = CanvasInputMode::None;

  // While the mandala switch is on, the right tab stays for the other tools too.
  const bool rightTab = pressed(ToolButton::sbStitch) || pressed(ToolButton::sbMandala) ||
                        (m_features.mandala && m_features.mandala->IsMandalaSwitchOn());
  m_window.ShowRightTab(rightTab, "");
  if (rightTab) m_window.UpdateSelectionActions();
  m_window.ToolSwitched(tool);
  m_window.RefreshCanvas(false);

  // Esc toggles back to the tool last chosen by its button; keys and code forget it.
  if (sender != m_input.FLastUsedTool && sender != ToolButton::sbSelect) m_input.FLastUsedTool = sender;
  if (m_features.lint) m_features.lint->RefreshLint();
}

// Points clicked so far are dropped both ways, so that those of one mode do not count in the
// other. Switching off ends the Notch mode only; any other mode stays.
void CanvasInput::setNotchMode(bool on)
{
  m_state.input.Clicked_Points.clear();
  if (on)
    m_input.mode = CanvasInputMode::Notch;
  else if (inMode(CanvasInputMode::Notch))
    m_input.mode = CanvasInputMode::None;
}

// With true this is the fillet part of sbToolsClick. With false it leaves the Mentori mode by a
// full switch to sbSelect, and does nothing in another mode. The two methods call each other but
// do not loop, as the sbSelect switch never comes back here.
void CanvasInput::SelectToolTab(bool fillet)
{
  if (fillet) {
    m_input.mode = CanvasInputMode::Mentori;
    m_doc.DeselectAll();
    m_window.ShowTopTab("tabTop_Mentori");
  } else if (inMode(CanvasInputMode::Mentori)) {
    // Has to precede sbToolsClick, which would otherwise switch to the tool still pressed.
    pressTool(ToolButton::sbSelect);
    sbToolsClick(ToolButton::sbSelect);
    m_input.mode = CanvasInputMode::None;
  }
}

} // namespace skivora
