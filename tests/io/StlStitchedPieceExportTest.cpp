// Stitched pieces drawn, filleted and pricked by the tools' own commands, exported through the
// session the STL dialog uses, and read back by admesh. Rules checked:
//  - a stitching hole only removes material: holes centred on the cut line leave notches, holes
//    on a stitch line inside leave holes, and the piece is one closed part either way;
//  - the volume is the piece's area less the holes' parts inside it, times the thickness;
//  - the same for a rounded rectangle joined into one path, an ellipse, and a piece with a
//    Bézier edge;
//  - holes alone (no outline selected) make no body.
#include "MeshCheck.h"
#include "canvas/CanvasQueryContext.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/ShapeList.h"
#include "io/StlExportSession.h"
#include "support/TestEnvironment.h"
#include "tools/ChainPricking.h"
#include "tools/CutTestSupport.h"
#include "tools/DrawingTools.h"
#include "tools/Fillet.h"
#include "tools/Offsetting.h"
#include "tools/PathConversion.h"
#include "tools/StitchPlacement.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>

using namespace skivora;
using namespace skivora::test;

namespace {

constexpr double kThickness = 2.5;
constexpr double kHoleRadius = 1.6 / 4.0; // the default stitch diameter's outline
constexpr double kPi = std::numbers::pi;

struct Drawing : CutEditor {
  Drawing()
  {
    auto iron = std::make_shared<TPrickingIron>();
    iron->FBladeType = "D";
    state.stitch.FSelectedPrickingIron = iron;
  }

  std::vector<TSK_Path*> ofKind(TShapeKind kind)
  {
    std::vector<TSK_Path*> out;
    for (TSK_Path* s : doc())
      if (isKind(*s, kind)) out.push_back(s);
    return out;
  }
  void selectOnly(const std::vector<TSK_Path*>& shapes)
  {
    for (TSK_Path* s : doc()) s->SetSelected(false);
    for (TSK_Path* s : shapes) s->SetSelected(true);
  }
  // The whole outline at the shape pricked at a pitch of 4 mm, as the pricking tool does.
  int prick(TSK_Path& shape)
  {
    const CanvasQueryContext q = query();
    const HolePlacementContext placement{q, state.stitch};
    ChainPrickOptions options;
    options.pitch = 4.0f;
    return PrickWholeOutline(placement, shape, options).count;
  }
  // The outline drawn with the rectangle tool, its corners filleted at R5.
  std::vector<TSK_Path*> card()
  {
    AddLineOrRectPoint(ctx, {10, 10}, true, {}, {});
    AddLineOrRectPoint(ctx, {100, 70}, true, {}, {});
    selectOnly(ofKind(TShapeKind::Line));
    EXPECT_TRUE(FilletSelectedCorners(ctx, 5));
    std::vector<TSK_Path*> outline;
    for (TSK_Path* s : doc()) outline.push_back(s);
    return outline;
  }
};

bool inCard(double x, double y)
{
  const double dx = std::max(std::fabs(x - 55.0) - 40.0, 0.0), dy = std::max(std::fabs(y - 40.0) - 25.0, 0.0);
  return std::fabs(x - 55.0) <= 45.0 && std::fabs(y - 40.0) <= 30.0 && dx * dx + dy * dy <= 25.0;
}
const double kCardArea = 90.0 * 60.0 - (4.0 - kPi) * 25.0;

// The area of the hole outlines' parts that lie inside the piece, by sampling each circle.
double holeAreaInside(const std::vector<TSK_Path*>& holes, const std::function<bool(double, double)>& inside)
{
  constexpr int n = 40;
  const double cell = 2.0 * kHoleRadius / n;
  double area = 0.0;
  for (TSK_Path* h : holes) {
    const TPointF c = h->getBoundary(true).center();
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const double x = c.x - kHoleRadius + (i + 0.5) * cell, y = c.y - kHoleRadius + (j + 0.5) * cell;
        if (std::hypot(x - c.x, y - c.y) <= kHoleRadius && inside(x, y)) area += cell * cell;
      }
  }
  return area;
}

// Exports the shapes as the dialog does with its defaults and checks the file with admesh.
void expectOneSlab(Drawing& d, const std::vector<TSK_Path*>& shapes, double expectedArea, const std::string& name)
{
  std::vector<const TSK_Path*> selection(shapes.begin(), shapes.end());
  StlExportSession session(selection, GetGroupIDs(d.doc()), TUnitMode::umMM);
  const TSTLExportOptions options;
  ASSERT_EQ(session.rebuildPattern(options).State, TSTLRebuildState::Built) << name;
  EXPECT_TRUE(IsClosedSolid(session.triangles())) << name;
  const auto file = makeScratchFolder("stitched") / (name + ".stl");
  ASSERT_TRUE(session.savePattern(file, options).ok()) << name;
  EXPECT_TRUE(AdmeshAcceptsFile(file, 1)) << name;
  const double expected = expectedArea * kThickness;
  EXPECT_NEAR(RunAdmesh(file).value("Volume"), expected, 0.01 * expected) << name;
}

TEST(StitchedPieceExport, CardPrickedOnItsCutLineIsOneSlabWithNotches)
{
  Drawing d;
  std::vector<TSK_Path*> shapes = d.card();
  EXPECT_EQ(d.prick(*shapes.front()), 72);
  const std::vector<TSK_Path*> holes = d.ofKind(TShapeKind::StitchHole);
  ASSERT_EQ(holes.size(), 72u);
  const double notches = holeAreaInside(holes, inCard);
  EXPECT_NEAR(notches, 72 * kPi * kHoleRadius * kHoleRadius / 2.0, 0.05 * notches) << "half of each hole is inside";
  shapes.insert(shapes.end(), holes.begin(), holes.end());
  expectOneSlab(d, shapes, kCardArea - notches, "card-cut-line");
}

TEST(StitchedPieceExport, CardPrickedOnAStitchLineThreeMillimetresInside)
{
  Drawing d;
  std::vector<TSK_Path*> outline = d.card();
  d.selectOnly(outline);
  ASSERT_GT(CommitOffset(d.ctx, {55, 40}, 3.0f), 0u);
  TSK_Path* stitchLine = nullptr;
  for (TSK_Path* s : d.doc())
    if (std::find(outline.begin(), outline.end(), s) == outline.end() && isKind(*s, TShapeKind::Line)) stitchLine = s;
  ASSERT_NE(stitchLine, nullptr);
  EXPECT_GT(d.prick(*stitchLine), 50);
  const std::vector<TSK_Path*> holes = d.ofKind(TShapeKind::StitchHole);
  const double inside = holeAreaInside(holes, inCard);
  EXPECT_NEAR(inside, holes.size() * kPi * kHoleRadius * kHoleRadius, 0.02 * inside) << "every hole is inside";
  std::vector<TSK_Path*> shapes = outline; // the stitch line itself is not exported
  shapes.insert(shapes.end(), holes.begin(), holes.end());
  expectOneSlab(d, shapes, kCardArea - inside, "card-stitch-line");
}

TEST(StitchedPieceExport, RoundedRectangleJoinedIntoOnePath)
{
  Drawing d;
  std::vector<TSK_Path*> outline = d.card();
  d.prick(*outline.front());
  std::vector<TSK_Path*> pieces = outline;
  std::unique_ptr<TSK_Path> joined = JoinShapesToPath(d.ctx, pieces, false, true);
  ASSERT_NE(joined, nullptr);
  ASSERT_TRUE(isKind(*joined, TShapeKind::Other));
  const std::vector<TSK_Path*> holes = d.ofKind(TShapeKind::StitchHole);
  TSK_Path* path = d.add(std::move(joined));
  std::vector<TSK_Path*> shapes{path};
  shapes.insert(shapes.end(), holes.begin(), holes.end());
  expectOneSlab(d, shapes, kCardArea - holeAreaInside(holes, inCard), "rounded-one-path");
}

TEST(StitchedPieceExport, EllipsePrickedOnItsOutline)
{
  Drawing d;
  DrawingToolOptions o;
  AddCircle(d.ctx, {60, 40}, {}, o);
  AddCircle(d.ctx, {100, 65}, {}, o); // half axes 40 and 25
  const std::vector<TSK_Path*> outline = d.ofKind(TShapeKind::Bezier);
  ASSERT_EQ(outline.size(), 4u);
  EXPECT_GT(d.prick(*outline.front()), 40);
  const auto inside = [](double x, double y) {
    return (x - 60) * (x - 60) / 1600.0 + (y - 40) * (y - 40) / 625.0 <= 1.0;
  };
  const std::vector<TSK_Path*> holes = d.ofKind(TShapeKind::StitchHole);
  std::vector<TSK_Path*> shapes = outline;
  shapes.insert(shapes.end(), holes.begin(), holes.end());
  expectOneSlab(d, shapes, kPi * 40 * 25 - holeAreaInside(holes, inside), "ellipse");
}

TEST(StitchedPieceExport, PieceWithABezierEdge)
{
  Drawing d;
  const TPointF a{10, 10}, b{90, 10}, c{90, 60}, e{10, 60};
  for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{e, a}}) {
    AddLineOrRectPoint(d.ctx, p, false, {}, {});
    AddLineOrRectPoint(d.ctx, q, false, {}, {});
  }
  const TPointF h1{70, 85}, h2{30, 35};
  for (TPointF p : {c, h1, h2, e}) AddBezierPoint(d.ctx, p, {});
  ASSERT_EQ(d.ofKind(TShapeKind::Bezier).size(), 1u);
  std::vector<TSK_Path*> outline;
  for (TSK_Path* s : d.doc()) outline.push_back(s);
  EXPECT_GT(d.prick(*outline.front()), 40);
  // The piece as a fine polygon: the three lines and the curve sampled densely.
  TPolygon ring{a, b};
  for (int k = 0; k <= 400; ++k) {
    const double t = k / 400.0, u = 1 - t;
    ring.push_back({float(u * u * u * c.x + 3 * u * u * t * h1.x + 3 * u * t * t * h2.x + t * t * t * e.x),
                    float(u * u * u * c.y + 3 * u * u * t * h1.y + 3 * u * t * t * h2.y + t * t * t * e.y)});
  }
  const auto inside = [&](double x, double y) { return PointInRing({float(x), float(y)}, ring); };
  const std::vector<TSK_Path*> holes = d.ofKind(TShapeKind::StitchHole);
  std::vector<TSK_Path*> shapes = outline;
  shapes.insert(shapes.end(), holes.begin(), holes.end());
  expectOneSlab(d, shapes, std::fabs(SignedArea2D(ring)) - holeAreaInside(holes, inside), "bezier-edge");
}

TEST(StitchedPieceExport, HolesAloneMakeNoBody)
{
  Drawing d;
  const std::vector<TSK_Path*> outline = d.card();
  d.prick(*outline.front());
  const std::vector<TSK_Path*> holes = d.ofKind(TShapeKind::StitchHole);
  StlExportSession session(std::vector<const TSK_Path*>(holes.begin(), holes.end()), {}, TUnitMode::umMM);
  EXPECT_EQ(session.rebuildPattern(TSTLExportOptions{}).State, TSTLRebuildState::NoClosedShapes);
  EXPECT_TRUE(session.triangles().empty());
}

} // namespace
