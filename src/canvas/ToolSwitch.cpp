// Switching the active tool: what the previous tool left pending is dropped, the tool's option
// page is shown and the mode flags that the rest of the editor reads are set.
#include "canvas/CanvasInput.h"
#include "document/EditorState.h"

namespace skivora {

void CanvasInput::pressTool(ToolButton tool)
{
  m_input.pressedTool = tool;
  m_host.ShowPressedTool(tool);
}

void CanvasInput::sbToolsClick(std::optional<ToolButton> sender)
{
  EditorState& s = m_state;
  const ToolButton tool = m_input.pressedTool;
  const auto pressed = [&](ToolButton t) { return tool == t; };

  m_host.FlushPendingSnapshot();
  s.FIsNotchMode = false;
  s.FShowDblClickLilneTypeChangeWarning = false;
  s.FSplitNotSelectedWarning = false;
  m_host.LeavePendingModes(pressed(ToolButton::sbLeatherSimulator), pressed(ToolButton::sbText));
  if (!pressed(ToolButton::sbBackdrop)) {
    m_input.FDraggingPivot.reset();
    if (s.FPivotHover) {
      s.FPivotHover = false;
      m_host.setCursor(CanvasCursor::Default);
    }
  }
  m_host.MandalaTemplateBoxLoseFocus();
  if (!pressed(ToolButton::sbMandala) && !s.FIsMandalaMode) m_host.ShowRightTab(false, "");
  s.FIsCenterLineMode = false;
  s.FShow_intersections = !(pressed(ToolButton::sbSelect) || pressed(ToolButton::sbBackdrop) ||
                            pressed(ToolButton::sbText) || pressed(ToolButton::sbLeatherSimulator));
  s.Clicked_Points.clear();
  s.FSnapPoints.clear();
  m_host.ShowTopTab("tabTop_Home");
  m_host.ResetBackdropFlags();

  switch (tool) {
  case ToolButton::sbStitch:
    m_host.DeselectAll();
    m_host.ShowTopTab("tabTop_Pricking");
    m_host.ShowRightTab(true, "TabPrickingIrons");
    s.FStitchingCount = 0;
    break;
  case ToolButton::sbOffset:
    m_host.DeselectAll();
    m_host.ShowTopTab("tabTop_Offset");
    break;
  case ToolButton::sbLine:
    m_host.ShowTopTab("tabTop_Line");
    break;
  case ToolButton::sbRect:
    m_host.ShowTopTab("tabTop_Rect");
    break;
  case ToolButton::sbArc:
    m_host.ShowTopTab("tabTop_Arc");
    break;
  case ToolButton::sbDimensionLine:
    m_host.ShowTopTab("tabTop_Dimension");
    s.FShowDimensionShapes = true;
    m_host.DeselectAll();
    break;
  case ToolButton::sbTrimming:
    m_host.DeselectAll();
    s.Clicked_Points.clear();
    m_host.UncheckNotchMode();
    s.FIsNotchMode = false;
    m_host.ShowTopTab("tabTop_Trimming");
    break;
  case ToolButton::sbCircle:
    m_host.ShowTopTab("tabTop_Ellipse");
    break;
  case ToolButton::sbText:
    m_host.DeselectAll();
    m_host.ShowTopTab("tabTop_Text");
    break;
  case ToolButton::sbDistMarkLine:
    m_host.DeselectAll();
    m_host.ShowTopTab("tabTop_DistMarking");
    break;
  case ToolButton::sbMandala:
    m_host.SetMandalaSwitch(true);
    // Only the first use after start-up centres the view on the mandala.
    if (!m_input.mandalaToolUsed) m_host.CenterViewOnMandala();
    m_input.mandalaToolUsed = true;
    m_host.DeselectAll();
    m_host.ShowRightTab(true, "tabTop_Mandara");
    break;
  case ToolButton::sbBackdrop:
    m_host.DeselectAll();
    m_host.ShowTopTab("tabTop_Backdrop");
    m_host.SelectBackdropOfBox();
    break;
  case ToolButton::sbCenterLine:
    m_host.DeselectAll();
    m_host.ShowTopTab("tabTop_CenterLine");
    s.Clicked_Points.clear();
    s.FIsCenterLineMode = true;
    break;
  case ToolButton::sbMentori:
    SelectToolTab(true);
    break;
  default:
    break;
  }

  s.FIsOffsetMode = pressed(ToolButton::sbOffset);
  s.FIsMentoriMode = pressed(ToolButton::sbMentori);
  s.FIsStitchTool = pressed(ToolButton::sbStitch);

  const bool rightTab = pressed(ToolButton::sbStitch) || pressed(ToolButton::sbMandala) || m_host.IsMandalaSwitchOn();
  m_host.ShowRightTab(rightTab, "");
  if (rightTab) m_host.UpdateSelectionActions();
  m_host.RefreshCanvas(false);

  // Esc toggles back to the tool last chosen by its button; keys and code forget it.
  if (sender != m_input.FLastUsedTool && sender != ToolButton::sbSelect) m_input.FLastUsedTool = sender;
  m_host.RefreshLint();
}

void CanvasInput::SelectToolTab(bool fillet)
{
  EditorState& s = m_state;
  if (fillet) {
    s.FIsMentoriMode = true;
    m_host.DeselectAll();
    m_host.ShowTopTab("tabTop_Mentori");
  } else if (s.FIsMentoriMode) {
    pressTool(ToolButton::sbSelect);
    sbToolsClick(ToolButton::sbSelect);
    s.FIsMentoriMode = false;
  }
}

} // namespace skivora
