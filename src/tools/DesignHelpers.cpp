#include "tools/DesignHelpers.h"

#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/UndoHistory.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "platform/NumberText.h"
#include "tools/EditContext.h"
#include "tools/PathConversion.h"
#include "tools/TransformCommands.h"

#include <cmath>

namespace skivora {

namespace {

constexpr int kPasses = 10;

std::unique_ptr<TSK_Path> penShape(const ShapePen& pen)
{
  return std::make_unique<TSK_Path>(pen.paletteIndex, pen.color, pen.thickness, pen.dash, 0);
}

std::unique_ptr<TSK_Path> line(const ShapePen& pen, TPointF a, TPointF b)
{
  auto s = penShape(pen);
  s->drawLinePath(a, b);
  return s;
}

} // namespace

std::vector<std::unique_ptr<TSK_Path>> GoldenRatioPieces(const ShapePen& pen, float shortSide)
{
  std::vector<std::unique_ptr<TSK_Path>> out;
  float r = shortSide;
  TPointF a{0, 0};
  TPointF c = a + TPointF{r, 0};
  for (int pass = 0; pass < kPasses; ++pass) {
    const TPointF b = RotatePointAround(a, c, 90.0f);
    auto arc = penShape(pen);
    arc->drawArcPath(c, {r, r}, a, b, 90.0f);
    out.push_back(std::move(arc));
    const TPointF d = c + (a - c) + (b - c);
    out.push_back(line(pen, a, c));
    out.push_back(line(pen, b, c));
    out.push_back(line(pen, d, a));
    out.push_back(line(pen, d, b));
    const float next = std::sqrt(r * r + r * r / 4.0f) - r / 2.0f;
    c = b + UnitVector(b, c) * next;
    a = b;
    r = next;
  }
  return out;
}

std::vector<std::unique_ptr<TSK_Path>> WhiteSilverRatioPieces(const ShapePen& pen, float shortSide)
{
  std::vector<std::unique_ptr<TSK_Path>> out;
  float h = shortSide;
  TPointF s{0, 0};
  TPointF u{1, 0};
  TPointF v{0, 1};
  for (int pass = 0; pass < kPasses; ++pass) {
    const float w = std::sqrt(2.0f) * h;
    const TPointF p = u * (w / 2.0f);
    const TPointF q = v * h;
    const TPointF f = p + q;
    out.push_back(line(pen, s, s + f));
    out.push_back(line(pen, s, s + p));
    out.push_back(line(pen, s, s + q));
    out.push_back(line(pen, s + p, s + f));
    out.push_back(line(pen, s + q, s + f));
    u = RotateDirection(u, -90.0f);
    v = RotateDirection(v, -90.0f);
    s = s + f;
    h = w / 2.0f;
  }
  return out;
}

TSK_Path* AddDesignGuide(const EditContext& ctx, DesignGuide guide, std::string_view sizeText, TPointF offset)
{
  const double size = parseNumber(sizeText).value_or(0.0);
  if (!(size > 0.0) || !std::isfinite(size)) return nullptr;
  const ShapePen pen = ctx.services.currentPen();
  ctx.DeselectAll();
  const auto pieces = guide == DesignGuide::GoldenRatio ? GoldenRatioPieces(pen, float(size))
                                                        : WhiteSilverRatioPieces(pen, float(size));
  std::vector<TSK_Path*> list;
  for (const auto& p : pieces) list.push_back(p.get());
  std::unique_ptr<TSK_Path> shape = BuildPathShapeFromList(ctx, list, false);
  if (!shape) return nullptr;
  shape->FShapeType = ShapeKind::Other;
  MoveShapeBy(ctx, *shape, offset, false);
  shape->SetSelected(true);
  TSK_Path* added = ctx.addToDocument(std::move(shape));
  ctx.state.input.FIsShapeDragging = false;
  ctx.services.RefreshCanvas();
  TakeUndoSnapshot(ctx);
  return added;
}

} // namespace skivora
