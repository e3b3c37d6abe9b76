/*
 * Forwards each canvas click to the free function of the same name, with the stored edit context
 * and, where taken, option values read anew per call.
 */
#include "tools/DrawingToolActions.h"

#include "geometry/SKPath.h"
#include "tools/DrawingTools.h"

namespace skivora {

DrawingToolActions::DrawingToolActions(EditContext ctx, std::function<DrawingToolOptions()> options)
    : m_ctx(ctx), m_options(std::move(options))
{
}

void DrawingToolActions::AddLineOrRectPoint(TPointF p, bool rectangle, const ToolClickFlags& flags)
{
  // Unqualified, the name would find this member, which hides the free function.
  skivora::AddLineOrRectPoint(m_ctx, p, rectangle, flags, m_options());
}

void DrawingToolActions::AddBezierPoint(TPointF p, const ToolClickFlags& flags)
{
  skivora::AddBezierPoint(m_ctx, p, flags);
}

CreatedShapes DrawingToolActions::AddCircle(TPointF p, const ToolClickFlags& flags)
{
  return skivora::AddCircle(m_ctx, p, flags, m_options());
}

CreatedShapes DrawingToolActions::AddArcPoint(TPointF p, const ToolClickFlags& flags)
{
  // Without flags.addToDocument the clicked points stay, whereas AddCircle clears them once its
  // shapes are made.
  return skivora::AddArcPoint(m_ctx, p, flags, m_options());
}

bool DrawingToolActions::IsLineHorizontalMode() const
{
  // Tells the option's state alone; shift constrains a line's second click as well.
  return m_options().lineAngleMode == LineAngleMode::HorizontalOrVertical;
}

TPointF DrawingToolActions::ConstrainDragPoint(TPointF from, TPointF p)
{
  return skivora::ConstrainDragPoint(from, p, m_options().lineToolPressed);
}

} // namespace skivora
