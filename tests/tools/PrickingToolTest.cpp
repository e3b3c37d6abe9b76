// The pricking tool's clicks: a click on a closed outline pricks it whole and hands over to the
// select tool; without an iron nothing is made and the status line asks for one; a click on a
// shape's end sets the origin; with a row under way a click on a route vertex pricks the route
// (fixed pitch with its estimate, automatic pitch ending on the clicked end, a wanted number of
// holes) and ends the row, a click on the reach stamps the iron and any other click does nothing;
// a walk that runs past its length guard is reported once; two points in a row prick the route
// between them. The stamp preview: the route, the reach ring and one disc per prong.
#include "tools/PrickingTool.h"

#include "PlacementTestSupport.h"
#include "canvas/IntersectionUpkeep.h"
#include "geometry/GeometryHelpers.h"
#include "support/ShapeFactory.h"
#include "tools/PrickingIronPreview.h"
#include "translations/LanguageTable.h"

#include <gtest/gtest.h>
#include <numbers>

using namespace skivora;
using skivora::test::HoleDrawing;
using skivora::test::makeArc;
using skivora::test::makeLine;
using skivora::test::Placement;

namespace {

// d must stay declared before w, because w is built over it and members are set up in the order of
// their declaration. The translate callback keeps the address of this object and reads its table
// when called, so a Tool must not be copied or moved once built.
struct Tool {
  HoleDrawing d;
  Placement w{d};
  PrickingTool tool;
  PrickingToolOptions options;
  LanguageTable table;

  Tool()
  {
    loadBuiltInTranslations(table);
    options.translate = [this](std::string_view key) { return std::string(table.getTranslation("en", key)); };
  }
  // A click at the canvas position of the model point.
  PrickClickResult click(TPointF at)
  {
    return tool.AutoPrickAt(w.ctx, {w.query.WorldToScreen(at), std::nullopt, false}, options);
  }
  std::vector<TPointF> centres()
  {
    std::vector<TPointF> out;
    for (TSK_Path* hole : d.holes()) out.push_back(hole->FCenter);
    return out;
  }
};

// A 200 × 100 mm rectangle with corner arcs of radius 10.
void AddRoundedRectangle(HoleDrawing& d)
{
  // Each piece ends where the next begins. The first line stops at (190,0); the arc about (190,10)
  // starts at -90°, which is the same point, and after a sweep of 90° reaches (200,10), where the
  // second line starts. The outline measures 2 · (180 + 80) + 2π · 10, about 583 mm.
  const float r = 10;
  d.add(makeLine({r, 0}, {200 - r, 0}, 1));
  d.add(makeArc({200 - r, r}, r, -90, 90, 2));
  d.add(makeLine({200, r}, {200, 100 - r}, 3));
  d.add(makeArc({200 - r, 100 - r}, r, 0, 90, 4));
  d.add(makeLine({200 - r, 100}, {r, 100}, 5));
  d.add(makeArc({r, 100 - r}, r, 90, 90, 6));
  d.add(makeLine({0, 100 - r}, {0, r}, 7));
  d.add(makeArc({r, r}, r, 180, 90, 8));
}

TEST(PrickingTool, AClickOnAClosedOutlinePricksItWhole)
{
  Tool t;
  AddRoundedRectangle(t.d);
  const PrickClickResult r = t.click({100, 0});
  EXPECT_EQ(r.action, PrickAction::WholeOutline);
  EXPECT_TRUE(r.changed);
  EXPECT_TRUE(r.backToSelect);
  const size_t holes = t.d.holes().size();
  // More than 60 holes on about 583 mm means a mean pitch under 10 mm. The exact number is left
  // open, and the text below is compared with the holes really found.
  EXPECT_GT(holes, 60u);
  EXPECT_EQ(r.holesText, "# of Pricked Holes:" + std::to_string(holes) + "  ");
  ASSERT_TRUE(r.pitchText);
  EXPECT_EQ(r.pitchText->rfind("Auto pitch: ", 0), 0u) << *r.pitchText;
  EXPECT_EQ(t.d.state.stitch.FStitchingCount, 0);
}

TEST(PrickingTool, WithoutAnIronNothingIsMadeAndTheStatusAsksForOne)
{
  Tool t;
  AddRoundedRectangle(t.d);
  t.d.state.stitch.FSelectedPrickingIron = nullptr;
  // (100,0) lies within the first line and would prick the outline; (10,0) is where that line
  // begins and would set an origin. Without an iron both are refused, so the stitching count stays
  // 0 as well.
  for (TPointF at : {TPointF{100, 0}, TPointF{10, 0}}) {
    const PrickClickResult r = t.click(at);
    EXPECT_EQ(r.action, PrickAction::NoIron);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(r.statusText, "Please choose a pricking iron in the tree first");
  }
  EXPECT_TRUE(t.d.holes().empty());
  EXPECT_EQ(t.d.state.stitch.FStitchingCount, 0);
}

TEST(PrickingTool, AClickBesideEveryShapeOrOnAnOpenLineDoesNothing)
{
  Tool t;
  t.d.add(makeLine({0, 0}, {40, 0}, 1));
  EXPECT_EQ(t.click({20, 30}).action, PrickAction::Nothing);
  EXPECT_EQ(t.click({20, 0}).action, PrickAction::Nothing) << "an open outline is not pricked whole";
  EXPECT_TRUE(t.d.holes().empty());
}

// Cases of one route click on a straight 40 mm line from an origin click on its start.
struct RouteCase {
  const char* name;
  PitchMode mode;
  int cornerMode;
  float pitch;
  float wantedHoles;
  size_t holes;
  // A null text means that the case leaves the pitch text unchecked, not that none is expected.
  const char* pitchText;
};

TEST(PrickingTool, ARouteClickPricksToTheClickedEndAndEndsTheRow)
{
  // On 40 mm a fixed pitch of 3 gives holes at 0, 3, .. 39, which is 14, and 40 / 13 = 3.08 as the
  // pitch that would fit. The automatic pitches reach the end: 40 / 4 = 10 intervals with 11
  // holes, or 13 intervals of 3.08 with 14. Eleven wanted holes leave 10 intervals of 4.
  const RouteCase cases[] = {
      {"fixed pitch 3: the estimate, no hole on the end", PitchMode::Fixed, 0, 3, 0, 14,
       "Estimated best pitch: 3.08 mm  "},
      {"automatic pitch by corners: 10 even intervals", PitchMode::Auto, 0, 4, 0, 11, "Auto pitch: 4.00 mm  "},
      {"automatic pitch by the walk: ends on the clicked end", PitchMode::Auto, 2, 3, 0, 14, nullptr},
      {"11 wanted holes", PitchMode::HoleCount, 0, 3, 11, 11, nullptr},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    Tool t;
    t.d.add(makeLine({0, 0}, {40, 0}, 1));
    t.options.chain.mode = c.mode;
    t.options.chain.cornerMode = c.cornerMode;
    t.options.chain.pitch = c.pitch;
    t.options.chain.wantedHoles = c.wantedHoles;
    EXPECT_EQ(t.click({0, 0}).action, PrickAction::Origin);
    EXPECT_EQ(t.d.state.stitch.FStitchingCount, 1);
    EXPECT_TRUE(t.d.holes().empty()) << "the origin click makes no hole";

    const PrickClickResult r = t.click({40, 0});
    EXPECT_EQ(r.action, PrickAction::Route);
    EXPECT_TRUE(r.changed);
    EXPECT_TRUE(r.rowEnded);
    EXPECT_EQ(t.d.state.stitch.FStitchingCount, 0);
    const std::vector<TPointF> centres = t.centres();
    ASSERT_EQ(centres.size(), c.holes);
    EXPECT_NEAR(centres.front().x, 0, 1e-3);
    // With the fixed pitch the last hole is at 39, 1 mm short of the clicked end, so that case is
    // left out here.
    if (c.mode != PitchMode::Fixed) {
      EXPECT_NEAR(centres.back().x, 40, 1e-3);
    }
    if (c.pitchText) {
      EXPECT_EQ(r.pitchText, c.pitchText);
    }
    EXPECT_EQ(r.holesText, "# of Pricked Holes:" + std::to_string(c.holes) + "  ");
    // The row is one thread.
    const std::vector<TSK_Path*> holes = t.d.holes();
    for (size_t i = 0; i + 1 < holes.size(); ++i) EXPECT_EQ(holes[i]->FNextStitchID, holes[i + 1]->ID()) << i;
  }
}

TEST(PrickingTool, DuringARowOnlyTheReachStampsAndOtherClicksDoNothing)
{
  Tool t;
  t.d.add(makeLine({0, 0}, {100, 0}, 1));
  // Four prongs from the origin reach 3 pitches of 4, a radius of 12. The circle also meets the x
  // axis at -12, but the line covers just 0 to 100, which leaves one crossing.
  t.d.state.stitch.FSelectedNumOfBlades = 4;
  t.options.chain.pitch = 4;
  EXPECT_EQ(t.click({0, 0}).action, PrickAction::Origin);
  ASSERT_NE(t.tool.reachCrossings(t.w.ctx), nullptr);
  const TIntersections& reach = *t.tool.reachCrossings(t.w.ctx);
  ASSERT_EQ(reach.Count(), 1) << "the reach of 3 pitches crosses the line once";
  // The point is copied out because reach refers to the tool's own list, which the stamp below may
  // rebuild.
  const TPointF crossing = reach.Items(0)->FPoint;
  EXPECT_NEAR(crossing.x, 12, 1e-3);

  EXPECT_EQ(t.click({50, 30}).action, PrickAction::Nothing);
  EXPECT_EQ(t.click({50, 0}).action, PrickAction::Nothing) << "a point of the line off the reach";
  EXPECT_TRUE(t.d.holes().empty());

  const PrickClickResult r = t.click(crossing);
  EXPECT_EQ(r.action, PrickAction::Stamp);
  EXPECT_TRUE(r.changed);
  const std::vector<TPointF> centres = t.centres();
  ASSERT_EQ(centres.size(), 4u);
  for (size_t i = 0; i < centres.size(); ++i) EXPECT_NEAR(centres[i].x, 4.0f * float(i), 1e-3) << i;
  EXPECT_EQ(t.d.state.stitch.FStitchingCount, 2) << "the row goes on";
  // Four prongs less the one given up to the overlap leave 3 new holes for the next blow; without
  // the option the count would be 4.
  EXPECT_EQ(t.d.state.stitch.FNextHoleCnt, 3) << "Reduce 1 Blade";
}

TEST(PrickingTool, AWalkPastTheLengthGuardIsReportedOnceAndPlacesNothing)
{
  for (PitchMode mode : {PitchMode::Fixed, PitchMode::Auto}) {
    Tool t;
    t.d.add(makeLine({0, 0}, {6000, 0}, 1));
    t.options.chain.mode = mode;
    t.options.chain.cornerMode = 2; // the walk, not the corners
    // The automatic search tries more than one walk, and the line of 6000 mm is longer than the
    // guard allows. The click still counts as a route click, but with a hole count of 0 and
    // changed left false.
    t.options.chain.search.steps = 3;
    t.click({0, 0});
    const PrickClickResult r = t.click({6000, 0});
    EXPECT_EQ(r.action, PrickAction::Route);
    EXPECT_TRUE(r.walkAborted) << "one flag for every aborted trial of the click";
    EXPECT_FALSE(r.changed);
    EXPECT_TRUE(t.d.holes().empty());
    EXPECT_EQ(r.holesText, "# of Pricked Holes:0  ");
  }
}

TEST(PrickingTool, TwoPointsInARowPrickTheRouteBetweenThem)
{
  Tool t;
  t.d.add(makeLine({0, 0}, {40, 0}, 1));
  t.options.chain.pitch = 4;
  // No origin click comes first: the two ends are passed directly, in model coordinates, where
  // click() converts to the canvas. 40 / 4 = 10 intervals give 11 holes.
  const PrickClickResult r = t.tool.ConnectRoutePoints(t.w.ctx, {0, 0}, {40, 0}, t.options);
  EXPECT_EQ(r.action, PrickAction::Route);
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(t.d.holes().size(), 11u);
}

TEST(PrickingTool, ARouteToACornerFollowsBothSides)
{
  Tool t;
  t.d.add(makeLine({0, 0}, {40, 0}, 1));
  t.d.add(makeLine({40, 0}, {40, 20}, 2));
  t.options.chain.pitch = 4;
  t.click({0, 0});
  const PrickClickResult r = t.click({40, 20});
  EXPECT_EQ(r.action, PrickAction::Route);
  // The route runs over (40,0), where the first line ends and the second starts. The corner hole
  // belongs to both sides but is laid once: 11 holes up to the corner and 5 after it make 16.
  const std::vector<TPointF> centres = t.centres();
  ASSERT_EQ(centres.size(), 16u) << "10 intervals, a hole on the corner, 5 intervals";
  EXPECT_TRUE(std::any_of(centres.begin(), centres.end(), [](TPointF c) { return PointDistance(c, {40, 0}) < 1e-3f; }));
  EXPECT_NEAR(centres.back().y, 20, 1e-3);
}

// The calls of a paint, as far as the preview makes them.
class PaintLog : public CanvasPainter {
public:
  // One recorded drawing call. stroke and fill are copies of the painter's settings at that
  // moment, so later changes by the preview do not alter earlier entries.
  struct Call {
    std::string what;
    TRectF rect;
    CanvasStroke stroke;
    TAlphaColor fill = 0;
    float opacity = 0;
  };
  std::vector<Call> calls;

  float width() const override { return 2000; }
  float height() const override { return 1000; }
  // Calls with an empty body leave no entry, so a test on this log cannot notice them.
  void clear(TAlphaColor) override {}
  void drawLine(const TPointF&, const TPointF&, float) override {}
  void drawPath(const TPathData&, float opacity) override { calls.push_back({"path", {}, stroke, fillColor, opacity}); }
  void fillPath(const TPathData&, float) override {}
  void drawRect(const TRectF&, float) override {}
  void fillRect(const TRectF&, float) override {}
  void drawEllipse(const TRectF& r, float opacity) override
  {
    calls.push_back({"ellipse", r, stroke, fillColor, opacity});
  }
  // A filled ellipse is logged under another name than an outlined one, which lets the tests tell
  // the prong discs from the reach ring.
  void fillEllipse(const TRectF& r, float opacity) override
  {
    calls.push_back({"disc", r, stroke, fillColor, opacity});
  }
  TPointF textExtent(std::string_view) const override { return {}; }
  void fillText(const TRectF&, std::string_view, float) override {}
  TPathData textOutline(std::string_view) const override { return {}; }
};

TEST(PrickingIronPreview, TheRouteTheReachRingAndOneDiscPerProng)
{
  Tool t;
  t.d.add(makeLine({0, 0}, {100, 0}, 1));
  t.d.state.stitch.FSelectedNumOfBlades = 4;
  PaintLog none;
  PaintPrickingIronPreview(none, t.w.ctx, {});
  EXPECT_TRUE(none.calls.empty()) << "nothing while no row is under way";

  t.click({0, 0});
  PaintLog log;
  PrickingIronPreviewInput input;
  // The pointer is given in canvas coordinates, the sticky point in the model's. Both name the
  // same place, the end of the line.
  input.mousePos = t.w.query.WorldToScreen({100, 0});
  input.sticky = TPointF{100, 0};
  input.strokeDefs = ApplyStrokeDefs(true);
  PaintPrickingIronPreview(log, t.w.ctx, input);

  ASSERT_FALSE(log.calls.empty());
  // The order of the calls matters: the route has to be drawn first, so that the ring and the
  // discs lie over it.
  EXPECT_EQ(log.calls[0].what, "path") << "the route to the line's end";
  EXPECT_EQ(log.calls[0].stroke.color, input.strokeDefs.RulerPathColor);

  const auto ring = std::find_if(log.calls.begin(), log.calls.end(), [](const auto& c) { return c.what == "ellipse"; });
  ASSERT_NE(ring, log.calls.end());
  EXPECT_EQ(ring->stroke, (CanvasStroke{0xFFADFF2F, 0.8f, TStrokeDash::Solid}));
  const TPointF lo = t.w.query.WorldToScreen({-12, -12});
  const TPointF hi = t.w.query.WorldToScreen({12, 12});
  EXPECT_NEAR(ring->rect.Left, lo.x, 1e-3);
  EXPECT_NEAR(ring->rect.Right, hi.x, 1e-3);

  std::vector<float> discs;
  for (const auto& c : log.calls)
    if (c.what == "disc") {
      EXPECT_NEAR(c.rect.width(), 6, 1e-3);
      EXPECT_FLOAT_EQ(c.opacity, 0.6f);
      // The disc's middle is taken back to the model; y is passed as 0 because only x is read.
      discs.push_back(t.w.query.ScreenToWorld({(c.rect.Left + c.rect.Right) / 2, 0}).x);
    }
  ASSERT_EQ(discs.size(), 4u);
  for (size_t i = 0; i < discs.size(); ++i) EXPECT_NEAR(discs[i], 4.0f * float(i), 1e-2) << i;
  EXPECT_TRUE(t.d.holes().empty()) << "the preview places nothing";
}

// A printed or previewed page draws the preview in its own view; the pointer is still read in the
// screen's, so the same holes show at the page's places.
TEST(PrickingIronPreview, APageDrawsItInItsOwnView)
{
  Tool t;
  t.d.add(makeLine({0, 0}, {100, 0}, 1));
  t.d.state.stitch.FSelectedNumOfBlades = 4;
  t.click({0, 0});
  PaintLog log;
  PrickingIronPreviewInput input;
  input.mousePos = t.w.query.WorldToScreen({100, 0});
  input.paintView = ViewTransform{{3.0f, 3.0f}, {40.0f, 25.0f}};
  PaintPrickingIronPreview(log, t.w.ctx, input);
  const auto ring = std::find_if(log.calls.begin(), log.calls.end(), [](const auto& c) { return c.what == "ellipse"; });
  ASSERT_NE(ring, log.calls.end());
  // The corners are compared exactly, so the ring has to go through this very transform and not
  // through the editor's view.
  EXPECT_EQ(ring->rect.topLeft(), input.paintView->worldToScreen({-12, -12}));
  EXPECT_EQ(ring->rect.bottomRight(), input.paintView->worldToScreen({12, 12}));
  std::vector<float> discs;
  // Taken back through paintView, the discs must give the same model places as in the test before,
  // 0, 4, 8 and 12. A disc drawn in the editor's view would come out elsewhere.
  for (const auto& c : log.calls)
    if (c.what == "disc") discs.push_back(input.paintView->screenToWorld(c.rect.center()).x);
  ASSERT_EQ(discs.size(), 4u);
  for (size_t i = 0; i < discs.size(); ++i) EXPECT_NEAR(discs[i], 4.0f * float(i), 1e-2) << i;
}

} // namespace
