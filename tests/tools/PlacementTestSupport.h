#pragma once
// A drawing to lay holes on: an editor with an empty document and a selected diamond iron of
// pitch 4, and the placement context over it.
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

#include <algorithm>
#include <memory>
#include <vector>

namespace skivora::test {

struct HoleDrawing {
  EditorState state;
  TIntersections intersections;
  LinePalette palette;
  HoleDrawing()
  {
    state.CreateDocument();
    auto iron = std::make_shared<TPrickingIron>();
    iron->FBladeType = "D";
    state.stitch.FSelectedPrickingIron = iron;
  }
  TShapeList& doc() { return *state.document.PathList; }
  TSK_Path* add(std::unique_ptr<TSK_Path> s)
  {
    TSK_Path* p = s.get();
    doc().add(std::move(s), 0);
    return p;
  }
  std::vector<TSK_Path*> holes()
  {
    std::vector<TSK_Path*> out;
    for (int i = 0; i < doc().count(); ++i)
      if (doc()[i]->FShapeType == TShapeKind::StitchHole) out.push_back(doc()[i]);
    return out;
  }
};

struct Placement {
  CanvasQueryContext query;
  HolePlacementContext ctx;
  explicit Placement(HoleDrawing& b)
      : query(queryContextOf(b.state, b.intersections, b.palette)), ctx{query, b.state.stitch}
  {
  }
};

} // namespace skivora::test
