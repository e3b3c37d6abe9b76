#include "generators/Jigsaw.h"

#include "canvas/LinePalette.h"
#include "document/EditorState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "geometry/ShapeTransforms.h"
#include "platform/PathData.h"
#include "tools/TransformCommands.h"

#include <cmath>
#include <fmt/format.h>
#include <map>
#include <numbers>

namespace skivora {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

struct KnobNeck {
  TPointF start, cp1, cp2, end;
  float angle = 0.0f;
};

// One neck from (0, 0) to the head circle (centre C, radius r), meeting the circle tangentially
// at the point turned by the neck angle from the circle's point nearest the edge line.
KnobNeck MakeKnobNeck(JigsawRandom& random, TPointF C, float r, float L)
{
  KnobNeck neck;
  const float a = float(random.fraction() * 10.0 - 5.0 + 40.0);
  neck.angle = a;
  const double ar = double(a) * kDegree;
  // P = C + (0, r) turned about C by a.
  const TPointF Q{float(C.x - double(r) * std::sin(ar)), float(C.y + double(r) * std::cos(ar))};
  // The circle's tangent at Q: the direction from C to Q turned back by 90 degrees.
  const double polar = std::atan2(double(Q.y - C.y), double(Q.x - C.x)) - 90.0 * kDegree;
  const TPointF t{float(std::cos(polar)), float(std::sin(polar))};
  const float rr = float(double(r) + double(r) * (random.fraction() * 0.1 + 0.05));
  const float dy = float((random.fraction() * 0.1 + 0.05) * double(L));
  const float dx = float((random.fraction() * 0.2 + 0.2) * double(L));
  neck.start = {0.0f, 0.0f};
  neck.cp1 = {dx, dy};
  neck.cp2 = {Q.x + rr * t.x, Q.y + rr * t.y};
  neck.end = Q;
  return neck;
}

TPointF flipY(TPointF p)
{
  return {p.x, -p.y};
}

std::unique_ptr<TSK_Path> straightLine(const EditContext& ctx, TPointF from, TPointF to)
{
  auto line = ctx.newShape();
  line->drawLinePath(from, to);
  return line;
}

// The row's or column's shapes go into the document: one group, or one OTHER shape made of
// their outlines on the stitching-hole entry.
void addLineOfEdges(const EditContext& ctx, std::vector<std::unique_ptr<TSK_Path>> shapes, bool asVectorPath,
                    std::vector<TSK_Path*>& added)
{
  if (shapes.empty()) return;
  TShapeList& doc = ctx.document();
  if (!asVectorPath) {
    const int32_t group = doc.getNextID();
    for (auto& s : shapes) {
      s->FGroupID = group;
      added.push_back(ctx.addToDocument(std::move(s)));
    }
    return;
  }
  const ShapePen pen = ctx.services.currentPen();
  auto path =
      std::make_unique<TSK_Path>(LinePalette::kStitchHoleEntry, pen.color, pen.thickness, pen.dash, doc.getNextID());
  for (const auto& s : shapes) path->Data().AddPath(s->Data());
  const TRectF bounds = path->Data().GetBounds();
  path->SetStartPt({bounds.Left, bounds.Top});
  path->SetEndPt({bounds.Right, bounds.Bottom});
  path->SetCenter({(bounds.Left + bounds.Right) / 2.0f, (bounds.Top + bounds.Bottom) / 2.0f});
  added.push_back(ctx.addToDocument(std::move(path)));
}

} // namespace

std::string JigsawEdgeKey(int x, int y, bool vertical)
{
  return fmt::format("x{}y{}_{}", x, y, vertical ? 'v' : 'h');
}

JigsawEdge BuildJigsawEdge(const EditContext& ctx, JigsawRandom& random, bool vertical, float L, float headRadiusRatio,
                           float headHeightRatio)
{
  JigsawEdge edge;
  edge.Bezier1 = ctx.newShape();
  edge.Bezier2 = ctx.newShape();
  edge.Loop = ctx.newShape();

  const float height = L * headHeightRatio;
  const TPointF C{L / 2.0f, -height};
  const float r = L * headRadiusRatio;

  const KnobNeck first = MakeKnobNeck(random, C, r, L);
  edge.angle1 = first.angle;
  edge.Bezier1->drawBezierPath(first.start, first.cp1, first.cp2, first.end);
  // The second neck is made like the first, then mirrored about x = L/2 and run backwards so
  // that it leads from the head to (L, 0).
  const KnobNeck second = MakeKnobNeck(random, C, r, L);
  edge.angle2 = second.angle;
  const auto mirror = [L](TPointF p) { return TPointF{L - p.x, p.y}; };
  edge.Bezier2->drawBezierPath(mirror(second.end), mirror(second.cp2), mirror(second.cp1), mirror(second.start));

  // The head over the far side of the circle, from the first neck's end to the second's start.
  edge.Loop->drawArcPath(C, {r, r}, edge.Bezier1->FEndPt, edge.Bezier2->FStartPt, 360.0f - first.angle - second.angle);

  if (random.below(2) == 0) {
    for (TSK_Path* neck : {edge.Bezier1.get(), edge.Bezier2.get()})
      neck->drawBezierPath(flipY(neck->FStartPt), flipY(neck->FBezierCp1), flipY(neck->FBezierCp2),
                           flipY(neck->FEndPt));
    TSK_Path& loop = *edge.Loop;
    loop.drawArcPath(flipY(loop.FCenter), {loop.FWidth, loop.FHeight}, flipY(loop.FStartPt), flipY(loop.FEndPt),
                     -loop.FSweepAngle);
  }

  // Turned about the origin by the shapes' own rule, so the editor's rotation centre, which a
  // rotate command would set, stays the user's.
  if (vertical)
    for (TSK_Path* s : edge.shapes()) RotateShapeGeometry(*s, {0.0f, 0.0f}, 90.0f, false);
  return edge;
}

std::vector<TSK_Path*> AddJigsawPuzzle(const EditContext& ctx, const JigsawInputs& in)
{
  const int nx = in.across;
  const int ny = in.down;
  const float L = in.pieceLength;
  // The dialog keeps to these; anything else (a piece without length, thousands of pieces) draws
  // nothing rather than a broken or endless puzzle.
  if (nx < 1 || ny < 1 || nx > kJigsawMaxPieces || ny > kJigsawMaxPieces || !(L > 0.0f) || !std::isfinite(L)) return {};
  TShapeList& doc = ctx.document();
  UndoStep step(ctx);

  JigsawRandom random(in.seed);
  random.below(2); // the first draw after seeding is not used

  // Every edge is built in this order whatever the options, so the options never change which
  // numbers an edge draws.
  std::map<std::string, JigsawEdge> edges;
  const auto place = [&](JigsawEdge edge, int x, int y, bool vertical) {
    const TPointF offset{float(x) * L, float(y) * L};
    for (TSK_Path* s : edge.shapes()) MoveShapeBy(ctx, *s, offset, false);
    edges.emplace(JigsawEdgeKey(x, y, vertical), std::move(edge));
  };
  for (int y = 0; y <= ny; ++y) {
    for (int x = 0; x <= nx; ++x) {
      if (x != nx) place(BuildJigsawEdge(ctx, random, false, L), x, y, false);
      if (y != ny) place(BuildJigsawEdge(ctx, random, true, L), x, y, true);
    }
  }

  std::vector<TSK_Path*> added;
  added.reserve(edges.size() * 3);
  // The shapes of one edge, or a straight line in its stead on the border.
  const auto collect = [&](std::vector<std::unique_ptr<TSK_Path>>& into, JigsawEdge& edge, bool straight) {
    if (straight) {
      into.push_back(straightLine(ctx, edge.Bezier1->FStartPt, edge.Bezier2->FEndPt));
      return;
    }
    const int32_t group = doc.getNextID();
    for (std::unique_ptr<TSK_Path>* s : {&edge.Bezier1, &edge.Bezier2, &edge.Loop}) {
      (*s)->updateId(doc.getNextID());
      (*s)->FGroupID = group;
      into.push_back(std::move(*s));
    }
  };
  for (int y = 0; y <= ny; ++y) {
    std::vector<std::unique_ptr<TSK_Path>> row;
    for (int x = 0; x < nx; ++x)
      collect(row, edges.at(JigsawEdgeKey(x, y, false)), in.straightBorders && (y == 0 || y == ny));
    addLineOfEdges(ctx, std::move(row), in.asVectorPaths, added);
  }
  for (int x = 0; x <= nx; ++x) {
    std::vector<std::unique_ptr<TSK_Path>> column;
    for (int y = 0; y < ny; ++y)
      collect(column, edges.at(JigsawEdgeKey(x, y, true)), in.straightBorders && (x == 0 || x == nx));
    addLineOfEdges(ctx, std::move(column), in.asVectorPaths, added);
  }

  // Routes, trims and pricking find the puzzle's crossings at once, not only after reopening.
  ctx.UpdateIntersectionsOf(added);
  ctx.services.RefreshCanvas();
  step.changed();
  return added;
}

int32_t RandomJigsawSeed(uint32_t clockSeed)
{
  JigsawRandom random{int32_t(clockSeed)};
  const int32_t magnitude = int32_t(random.below(2147483647u));
  return random.below(2) == 1 ? magnitude : -magnitude;
}

} // namespace skivora
