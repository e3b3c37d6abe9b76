#pragma once
// A small document for the canvas query tests: the document owns its shapes, with its
// intersection list, a default palette and a view at 10 px/mm.
#include "canvas/CanvasQueryContext.h"
#include "canvas/LinePalette.h"
#include "geometry/Intersection.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "support/ShapeFactory.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace skivora::test {

struct CanvasDrawing {
  TShapeList doc;
  TIntersections isecs;
  LinePalette palette;
  ViewTransform view; // 10 px/mm, offset 0

  CanvasDrawing() { doc.setIntersections(&isecs); }
  CanvasDrawing(const CanvasDrawing&) = delete;
  ~CanvasDrawing() { doc.clearAll(); }

  TSK_Path* add(std::unique_ptr<TSK_Path> shape, int32_t layer = 0)
  {
    shape->updateId(doc.getNextID());
    TSK_Path* raw = shape.get();
    doc.add(std::move(shape), layer);
    return raw;
  }
  TSK_Path* line(TPointF a, TPointF b, int32_t layer = 0) { return add(makeLine(a, b), layer); }
  TSK_Path* circle(TPointF c, float r, int32_t layer = 0) { return add(makeCircle(c, r), layer); }
  TSK_Path* arc(TPointF c, float r, float startDeg, float sweepDeg, int32_t layer = 0)
  {
    return add(makeArc(c, r, startDeg, sweepDeg), layer);
  }
  TSK_Path* bezier(TPointF p0, TPointF c1, TPointF c2, TPointF p3, int32_t layer = 0)
  {
    return add(makeBezier(p0, c1, c2, p3), layer);
  }
  TSK_Path* dot(TPointF c, float r = 0.5f, int32_t layer = 0)
  {
    auto s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 0);
    s->drawDotPath(c, r);
    return add(std::move(s), layer);
  }
  // A stitching hole: a small round outline about its centre.
  TSK_Path* hole(TPointF c, int32_t layer = 0)
  {
    auto s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 0);
    s->drawDotPath(c, 0.3f);
    s->FShapeType = TShapeKind::StitchHole;
    return add(std::move(s), layer);
  }
  // A closed rectangular outline of the given kind ("TEXT" or "OTHER").
  TSK_Path* box(TShapeKind kind, TRectF r, int32_t layer = 0)
  {
    auto s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 0);
    s->FShapeType = kind;
    s->Data().MoveTo(r.topLeft());
    s->Data().LineTo({r.Right, r.Top});
    s->Data().LineTo(r.bottomRight());
    s->Data().LineTo({r.Left, r.Bottom});
    s->Data().ClosePath();
    return add(std::move(s), layer);
  }

  void setScale(float s) { view.scale = {s, s}; }
  CanvasQueryContext ctx() { return CanvasQueryContext{doc, isecs, palette, view, 0, {}}; }
};

// A crossing record as the tests compare lists of them: point, both shapes, crossing flag.
using Record = std::tuple<float, float, const TSK_Path*, const TSK_Path*, bool>;

inline std::vector<Record> records(const TIntersections& list)
{
  std::vector<Record> out;
  for (const auto& rec : list)
    out.emplace_back(rec->FPoint.x, rec->FPoint.y, rec->FPath1, rec->FPath2, rec->FIsCrossing);
  return out;
}

} // namespace skivora::test
