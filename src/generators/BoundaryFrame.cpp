#include "generators/BoundaryFrame.h"

#include "canvas/ShapeBounds.h"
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

} // namespace skivora
