#pragma once
// A drawing to prick in the pricking benchmarks: an editor with an empty document and a selected
// diamond iron, the placement context over it, and the lines and quarter arcs of the outlines.
#include "canvas/EditorCanvasQueries.h"
#include "canvas/LinePalette.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/StitchState.h"
#include "geometry/Intersection.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "stitching/PrickingIron.h"
#include "tools/StitchPlacement.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace skivora::bench {

class PrickingDrawing {
public:
  PrickingDrawing() : m_query(emptyDocument()), m_ctx{m_query, m_state.stitch} {}
  PrickingDrawing(const PrickingDrawing&) = delete;
  PrickingDrawing& operator=(const PrickingDrawing&) = delete;

  TShapeList& doc() { return *m_state.document.PathList; }
  const HolePlacementContext& ctx() const { return m_ctx; }

  // A line or a quarter arc (anticlockwise from startDeg) in black on layer 0.
  TSK_Path* addLine(TPointF a, TPointF b, int id)
  {
    auto s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, id);
    s->drawLinePath(a, b);
    return add(std::move(s));
  }
  TSK_Path* addQuarterArc(TPointF centre, float radius, float startDeg, int id)
  {
    auto s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, id);
    const float a0 = startDeg * std::numbers::pi_v<float> / 180;
    const float a1 = (startDeg + 90) * std::numbers::pi_v<float> / 180;
    s->drawArcPath(centre, {radius, radius}, {centre.x + radius * std::cos(a0), centre.y + radius * std::sin(a0)},
                   {centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1)}, 90);
    return add(std::move(s));
  }

private:
  CanvasQueryContext emptyDocument()
  {
    m_state.CreateDocument();
    auto iron = std::make_shared<TPrickingIron>();
    iron->FBladeType = "D";
    m_state.stitch.FSelectedPrickingIron = iron;
    return queryContextOf(m_state, m_intersections, m_palette);
  }
  TSK_Path* add(std::unique_ptr<TSK_Path> s)
  {
    TSK_Path* p = s.get();
    doc().add(std::move(s), 0);
    return p;
  }

  EditorState m_state;
  TIntersections m_intersections;
  LinePalette m_palette;
  CanvasQueryContext m_query;
  HolePlacementContext m_ctx;
};

} // namespace skivora::bench
