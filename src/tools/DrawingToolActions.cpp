#include "tools/DrawingToolActions.h"

#include "tools/DrawingTools.h"

namespace skivora {

DrawingToolActions::DrawingToolActions(EditContext ctx, std::function<DrawingToolOptions()> options)
    : m_ctx(ctx), m_options(std::move(options))
{
}

void DrawingToolActions::AddLineOrRectPoint(TPointF p, bool isRect, ShiftState shift, bool raw, bool snapshot,
                                            bool select, bool repaint)
{
  ToolClickFlags flags;
  flags.shift = shift.shift;
  flags.raw = raw;
  flags.snapshot = snapshot;
  flags.select = select;
  flags.repaint = repaint;
  skivora::AddLineOrRectPoint(m_ctx, p, isRect, flags, m_options());
}

void DrawingToolActions::AddBezierPoint(TPointF p, bool snapshot, bool repaint, bool select)
{
  ToolClickFlags flags;
  flags.snapshot = snapshot;
  flags.repaint = repaint;
  flags.select = select;
  skivora::AddBezierPoint(m_ctx, p, flags);
}

std::vector<TSK_Path*> DrawingToolActions::AddCircle(TPointF p, ShiftState shift, bool repaint, bool select)
{
  ToolClickFlags flags;
  flags.shift = shift.shift;
  flags.repaint = repaint;
  flags.select = select;
  return skivora::AddCircle(m_ctx, p, flags, m_options()).shapes;
}

std::vector<std::unique_ptr<TSK_Path>> DrawingToolActions::MakeCircle(TPointF p, ShiftState shift)
{
  ToolClickFlags flags;
  flags.shift = shift.shift;
  flags.repaint = false;
  flags.addToDocument = false;
  return std::move(skivora::AddCircle(m_ctx, p, flags, m_options()).owned);
}

TSK_Path* DrawingToolActions::AddArcPoint(TPointF p, bool select)
{
  ToolClickFlags flags;
  flags.select = select;
  const CreatedShapes made = skivora::AddArcPoint(m_ctx, p, flags, m_options());
  return made.empty() ? nullptr : made.shapes.front();
}

std::unique_ptr<TSK_Path> DrawingToolActions::MakeArcPoint(TPointF p)
{
  ToolClickFlags flags;
  flags.addToDocument = false;
  CreatedShapes made = skivora::AddArcPoint(m_ctx, p, flags, m_options());
  return made.owned.empty() ? nullptr : std::move(made.owned.front());
}

bool DrawingToolActions::IsLineHorizontalMode() const
{
  return m_options().lineAngleMode == LineAngleMode::HorizontalOrVertical;
}

TPointF DrawingToolActions::ConstrainDragPoint(TPointF from, TPointF p)
{
  return skivora::ConstrainDragPoint(from, p, m_options().lineToolPressed);
}

} // namespace skivora
