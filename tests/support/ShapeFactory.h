#pragma once
// Small builders for test drawings: each returns a new shape built by its outline builder.
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "stitching/PrickingIron.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace skivora::test {

// A closed outline as the parts repository stores it, named and with its GUID.
inline std::unique_ptr<TSK_Path> makeStoredPart(const std::string& name, const std::string& guid)
{
  auto part = std::make_unique<TSK_Path>(0, 0xFF00FFFF, 1.5f, TStrokeDash::Solid, -1);
  part->FShapeType = TShapeKind::Other;
  part->Data().MoveTo({0, 0});
  part->Data().LineTo({10, 0});
  part->Data().LineTo({10, 5});
  part->Data().ClosePath();
  part->FName = name;
  part->FGUID = guid;
  return part;
}

inline std::unique_ptr<TSK_Path> makeLine(TPointF a, TPointF b, int id = 1)
{
  auto s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, id);
  s->drawLinePath(a, b);
  return s;
}

inline std::unique_ptr<TSK_Path> makeCircle(TPointF centre, float radius, int id = 1)
{
  auto s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, id);
  s->drawEllipsePath(centre, 2 * radius, 2 * radius);
  return s;
}

// An arc of the circle about centre from startDeg over sweepDeg (degrees, +x towards +y).
inline std::unique_ptr<TSK_Path> makeArc(TPointF centre, float radius, float startDeg, float sweepDeg, int id = 1)
{
  auto s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, id);
  const double a0 = startDeg * M_PI / 180.0;
  const double a1 = (startDeg + sweepDeg) * M_PI / 180.0;
  const TPointF st{float(centre.x + radius * std::cos(a0)), float(centre.y + radius * std::sin(a0))};
  const TPointF ep{float(centre.x + radius * std::cos(a1)), float(centre.y + radius * std::sin(a1))};
  s->drawArcPath(centre, {radius, radius}, st, ep, sweepDeg);
  return s;
}

inline std::unique_ptr<TSK_Path> makeBezier(TPointF p0, TPointF c1, TPointF c2, TPointF p3, int id = 1)
{
  auto s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, id);
  s->drawBezierPath(p0, c1, c2, p3);
  return s;
}

// A closed rectangular template (OTHER) over r.
inline std::unique_ptr<TSK_Path> makeTemplate(TRectF r, int id = 1)
{
  auto s = std::make_unique<TSK_Path>(0, 0xFF0000FF, 1.0f, TStrokeDash::Solid, id);
  s->FShapeType = TShapeKind::Other;
  TPathData& d = s->Data();
  d.MoveTo(r.topLeft());
  d.LineTo({r.Right, r.Top});
  d.LineTo(r.bottomRight());
  d.LineTo({r.Left, r.Bottom});
  d.ClosePath();
  s->resetBoundary();
  s->getBoundary(true);
  return s;
}

// A diamond stitching hole of pitch 4 at centre, with its links.
inline std::unique_ptr<TSK_Path> makeHole(TPointF centre, int id, int prev = -1, int next = -1)
{
  auto iron = std::make_shared<TPrickingIron>();
  iron->FBladeType = "D";
  auto s = std::make_unique<TSK_Path>(36, 0xFFFFFFFF, 0.5f, TStrokeDash::Solid, id);
  s->createStichPath(centre, false, std::move(iron), 0, 0);
  s->FPrevStitchID = prev;
  s->FNextStitchID = next;
  return s;
}

// The outline the fillet tool leaves on a w × h rectangle at the origin with corners of radius r:
// top, top-right arc, right, bottom-right arc, bottom, bottom-left arc, left, top-left arc, each
// piece starting where the one before ends (ids 1 to 8).
inline std::vector<std::unique_ptr<TSK_Path>> makeFilletedRectangle(float w, float h, float r)
{
  std::vector<std::unique_ptr<TSK_Path>> pieces;
  pieces.push_back(makeLine({r, 0}, {w - r, 0}, 1));
  pieces.push_back(makeArc({w - r, r}, r, -90, 90, 2));
  pieces.push_back(makeLine({w, r}, {w, h - r}, 3));
  pieces.push_back(makeArc({w - r, h - r}, r, 0, 90, 4));
  pieces.push_back(makeLine({w - r, h}, {r, h}, 5));
  pieces.push_back(makeArc({r, h - r}, r, 90, 90, 6));
  pieces.push_back(makeLine({0, h - r}, {0, r}, 7));
  pieces.push_back(makeArc({r, r}, r, 180, 90, 8));
  return pieces;
}

} // namespace skivora::test
