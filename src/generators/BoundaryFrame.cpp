#include "generators/BoundaryFrame.h"

#include "canvas/ShapeBounds.h"
#include "document/EditState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/PaintState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/NumberText.h"
#include "tools/EditContext.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace skivora {

std::optional<double> ParseMarginText(std::string_view text)
{
  std::string typed(text);
  // A decimal comma is as good as a point; with both, the text is no single number.
  if (typed.find('.') == std::string::npos) std::replace(typed.begin(), typed.end(), ',', '.');
  const std::optional<double> value = parseNumber(typed);
  if (!value || !std::isfinite(*value) || std::abs(*value) > kMaxBoundaryMargin) return std::nullopt;
  return value;
}

std::optional<TRectF> BoundaryBounds(const EditContext& ctx)
{
  std::vector<TSK_Path*> shapes = ctx.GetSelectedShapes(false, false);
  if (shapes.empty()) shapes = ctx.document().items();
  if (shapes.empty()) return std::nullopt;
  return GetBoundsOfShapes(shapes);
}

std::vector<TSK_Path*> AddBoundaryFrame(const EditContext& ctx, const TRectF& bounds, double margin,
                                        const ShapePen& pen)
{
  UndoStep step(ctx);
  const float m = float(margin);
  const TPointF a{bounds.Left - m, bounds.Top - m};
  const TPointF b{bounds.Right + m, bounds.Bottom + m};
  const TPointF corners[] = {a, {b.x, a.y}, b, {a.x, b.y}, a};
  TShapeList& document = ctx.document();
  std::vector<TSK_Path*> lines;
  for (int i = 0; i < 4; ++i) {
    auto line = std::make_unique<TSK_Path>(pen.paletteIndex, pen.color, pen.thickness, pen.dash, document.getNextID());
    line->drawLinePath(corners[i], corners[i + 1]);
    TSK_Path* added = ctx.addToDocument(std::move(line));
    ctx.UpdateIntersectionsOf(added);
    lines.push_back(added);
  }
  ctx.services.RefreshCanvas();
  step.changed();
  return lines;
}

std::vector<TSK_Path*> AddPlaceholderFrame(const EditContext& ctx, TPointF origin, TPointF size)
{
  UndoStep step(ctx);
  ctx.DeselectAll();
  TShapeList& document = ctx.document();
  // Drawn from the id counter, so no shape has it as its id.
  const int32_t group = document.getNextID();
  const TPointF corners[] = {{0, 0}, {size.x, 0}, size, {0, size.y}, {0, 0}};
  std::vector<TSK_Path*> lines;
  for (int i = 0; i < 4; ++i) {
    auto line = ctx.newShape();
    line->drawLinePath(origin + corners[i], origin + corners[i + 1]);
    line->SetSelected(true);
    line->FGroupID = group;
    TSK_Path* added = ctx.addToDocument(std::move(line));
    ctx.UpdateIntersectionsOf(added);
    lines.push_back(added);
  }
  // Carried like pasted shapes: the click that puts it down ends the move, so its intersections
  // and the selection's bounds follow it there.
  ctx.state.input.FIsShapeDragging = true;
  ctx.state.editing.FIsPasted = true;
  ctx.state.paint.FShow_intersections = true;
  ctx.services.RefreshCanvas();
  step.changed();
  return lines;
}

} // namespace skivora
