// The simulated thread: which segments a chain draws and in what order (a chain, a ring, holes
// set to always show, the "Odd" and "Even" boxes), the thread's colour per segment (the last
// thread for holes without one, a hole's own colour for unknown keys, a multicolour thread
// shifted when odd segments are hidden), the segment's drawing by width (one line below 3 px,
// twist-mark spacing), the selection halos, and the rings of loose selected holes.
// Regression: a chain start without a next link whose predecessor names another hole made the
// painter loop for ever.
// The thread kept between paints: after any change of the holes, their links and threads, the
// layers, the settings or the view, a paint draws what a new simulation draws.
#include "canvas/StitchSimulation.h"

#include "canvas/CanvasScene.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"
#include "support/TestEnvironment.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace skivora;

namespace {

struct Line {
  TPointF a, b;
  CanvasStroke stroke;
  float opacity = 0.0f;
};

// Keeps lines and ellipses; nothing else is drawn by the simulation.
class LinePainter : public CanvasPainter {
public:
  std::vector<Line> lines;
  std::vector<std::pair<TRectF, CanvasStroke>> ellipses;
  std::vector<std::pair<TPathData, CanvasStroke>> paths;

  float width() const override { return 1000.0f; }
  float height() const override { return 800.0f; }
  void clear(TAlphaColor) override {}
  void drawLine(const TPointF& a, const TPointF& b, float o) override { lines.push_back({a, b, stroke, o}); }
  void drawPath(const TPathData&, float) override {}
  // The batched plain lines are kept as they come, apart from single lines.
  void drawLines(const TPathData& p, float) override { paths.push_back({p, stroke}); }
  void fillPath(const TPathData&, float) override {}
  void drawRect(const TRectF&, float) override {}
  void fillRect(const TRectF&, float) override {}
  void drawEllipse(const TRectF& r, float) override { ellipses.push_back({r, stroke}); }
  void fillEllipse(const TRectF&, float) override {}
  TPointF textExtent(std::string_view) const override { return {}; }
  void fillText(const TRectF&, std::string_view, float) override {}
  TPathData textOutline(std::string_view) const override { return {}; }

  // The segments drawn: each thread body is the widest line of its segment, drawn first.
  std::vector<Line> bodies(float width) const
  {
    std::vector<Line> out;
    for (const Line& l : lines)
      if (l.stroke.thickness == width) out.push_back(l);
    return out;
  }
};

struct Sim {
  EditorState state;
  TShapeList& doc = *(state.document.PathList = std::make_unique<TShapeList>());
  LinePalette palette;
  std::filesystem::path logFile = test::makeScratchFolder("stitchsim") / kPaintErrorLogName;
  PaintErrorLog log{logFile};
  CanvasScene scene{state, palette, log};
  StitchSimulation sim{state, scene};

  Sim()
  {
    state.view.FScale = {10.0f, 10.0f};
    state.view.FOffset = {0.0f, 0.0f};
    state.settings.FOptions.ShowStitchPattern = true;
  }

  // A hole at x mm on the line y = 0, its thread points 0.5 mm either side.
  TSK_Path& hole(float x)
  {
    auto s = std::make_unique<TSK_Path>(36, 0xFF000000, 1.0f, TStrokeDash::Solid, doc.getNextID());
    s->drawDotPath({x, 0.0f}, 0.5f);
    s->FShapeType = TShapeKind::StitchHole;
    s->FStitchIn = {x - 0.5f, 0.0f};
    s->FStitchOut = {x + 0.5f, 0.0f};
    TSK_Path& added = *s;
    doc.add(std::move(s), 0);
    return added;
  }
  static void link(TSK_Path& a, TSK_Path& b)
  {
    a.FNextStitchID = b.ID();
    b.FPrevStitchID = a.ID();
  }
  // count holes `step` mm apart, each linked to the next.
  std::vector<TSK_Path*> chain(int count, float step = 4.0f)
  {
    std::vector<TSK_Path*> holes;
    for (int i = 0; i < count; ++i) {
      holes.push_back(&hole(step * float(i)));
      if (i > 0) link(*holes[size_t(i - 1)], *holes.back());
    }
    return holes;
  }
  LinePainter paint()
  {
    LinePainter p;
    sim.PaintStitchSimulation(p, scene.screenTarget());
    return p;
  }
};

// 0.45 mm at 10 px/mm.
constexpr float kBodyWidth = 4.5f;

TEST(StitchSimulation, ChainDrawsEachSegmentOnceInOrder)
{
  Sim s;
  s.chain(3);
  const auto bodies = s.paint().bodies(kBodyWidth);
  ASSERT_EQ(bodies.size(), 2u);
  // A's exit to B's entry, then B's exit to C's entry.
  EXPECT_EQ(bodies[0].a, (TPointF{5.0f, 0.0f}));
  EXPECT_EQ(bodies[0].b, (TPointF{35.0f, 0.0f}));
  EXPECT_EQ(bodies[1].a, (TPointF{45.0f, 0.0f}));
  EXPECT_EQ(bodies[1].b, (TPointF{75.0f, 0.0f}));
}

TEST(StitchSimulation, RingDrawsAllThreeSegments)
{
  Sim s;
  const auto h = s.chain(3);
  TSK_Path& A = *h[0];
  TSK_Path& C = *h[2];
  Sim::link(C, A);
  EXPECT_EQ(s.paint().bodies(kBodyWidth).size(), 3u);
}

TEST(StitchSimulation, AlwaysShowDrawsOnlyFromThoseHoles)
{
  Sim s;
  s.state.settings.FOptions.ShowStitchPattern = false;
  const auto h = s.chain(3);
  TSK_Path& B = *h[1];
  B.FAlwaysShowStitchSimulator = true;
  s.doc.countNumOfAlwaysShowStitchSimulator();
  EXPECT_TRUE(s.sim.isShown());
  auto bodies = s.paint().bodies(kBodyWidth);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].a, (TPointF{45.0f, 0.0f}));

  // A-B with only the last hole shown: the segment from B back to A.
  Sim t;
  t.state.settings.FOptions.ShowStitchPattern = false;
  TSK_Path& P = t.hole(0.0f);
  TSK_Path& Q = t.hole(4.0f);
  Sim::link(P, Q);
  Q.FAlwaysShowStitchSimulator = true;
  bodies = t.paint().bodies(kBodyWidth);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].a, (TPointF{35.0f, 0.0f}));
  EXPECT_EQ(bodies[0].b, (TPointF{5.0f, 0.0f}));
}

TEST(StitchSimulation, NothingWithoutLinksOrWhenOff)
{
  Sim s;
  s.hole(0.0f);
  s.hole(4.0f);
  EXPECT_TRUE(s.paint().lines.empty());
  s.state.settings.FOptions.ShowStitchPattern = false;
  EXPECT_FALSE(s.sim.isShown());
}

// Colours of the thread body's middle line (0.72 w) per segment.
std::vector<TAlphaColor> threadColours(const LinePainter& p)
{
  std::vector<TAlphaColor> out;
  for (const Line& l : p.lines)
    if (std::fabs(l.stroke.thickness - 0.72f * kBodyWidth) < 1e-4f) out.push_back(l.stroke.color);
  return out;
}

TEST(StitchSimulation, ThreadColourPerSegment)
{
  Sim s;
  const auto h = s.chain(3);
  TSK_Path& A = *h[0];
  TSK_Path& B = *h[1];
  // No code: the last thread (the default natural linen).
  auto colours = threadColours(s.paint());
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_EQ(colours[0], 0xFFE0D4B4u);
  // A key the catalogue lacks: the hole's own colour, white when it has none.
  A.FThreadCode = "NOPE:1";
  A.FThreadColor = 0xFF123456;
  B.FThreadCode = "NOPE:1";
  colours = threadColours(s.paint());
  EXPECT_EQ(colours[0], 0xFF123456u);
  EXPECT_EQ(colours[1], 0xFFFFFFFFu);
  // An empty last thread too: the hole's colour as it is.
  B.FThreadCode.clear();
  s.state.settings.FOptions.LastThreadCode.clear();
  colours = threadColours(s.paint());
  EXPECT_EQ(colours[1], 0xFFFFFFFFu);
}

TEST(StitchSimulation, HidingOddSegmentsShiftsAMulticolourThread)
{
  Sim s;
  const std::vector<TSK_Path*> holes = s.chain(6, 100.0f);
  for (TSK_Path* h : holes) h->FThreadCode = "MEISI_LN:MS037";
  const auto all = threadColours(s.paint());
  ASSERT_EQ(all.size(), 5u);
  s.state.stitch.FShowOddStitches = false;
  const auto evenOnly = threadColours(s.paint());
  ASSERT_EQ(evenOnly.size(), 2u);
  // The even segments read backward from the start phase by the drawn length only.
  const float L = 1260.0f;
  EXPECT_EQ(evenOnly[0], ThreadColorAt("MEISI_LN:MS037", 0, 0.5f * L, L));
  EXPECT_EQ(evenOnly[1], ThreadColorAt("MEISI_LN:MS037", 0, 0.5f * L - (99.0f + 2.0f), L));
  EXPECT_EQ(all[1], ThreadColorAt("MEISI_LN:MS037", 0, 0.5f * L - (99.0f + 2.0f), L));
  EXPECT_EQ(all[3], ThreadColorAt("MEISI_LN:MS037", 0, 0.5f * L - 3.0f * (99.0f + 2.0f), L));
  EXPECT_NE(evenOnly[1], all[3]);
}

TEST(StitchSimulation, ThinThreadIsOnePlainLine)
{
  Sim s;
  s.state.view.FScale = {2.0f, 2.0f}; // 0.45 mm → 0.9 px
  const auto h = s.chain(4);
  h[3]->FThreadCode = "VINIMO:Black";
  // The plain lines of one stroke go to the canvas together, a point pair per segment.
  const LinePainter p = s.paint();
  EXPECT_TRUE(p.lines.empty());
  ASSERT_EQ(p.paths.size(), 1u);
  EXPECT_EQ(p.paths[0].second.thickness, 1.0f);
  EXPECT_EQ(p.paths[0].second.color, 0xFFE0D4B4u);
  ASSERT_EQ(p.paths[0].first.Count(), 6);
  EXPECT_EQ(p.paths[0].first.Points(0).Point, (TPointF{1.0f, 0.0f}));
  EXPECT_EQ(p.paths[0].first.Points(1).Point, (TPointF{7.0f, 0.0f}));
  // A selected hole's segment keeps its halo and comes as lines of its own.
  h[1]->FSelected = true;
  const LinePainter q = s.paint();
  EXPECT_EQ(q.paths.size(), 2u);
  EXPECT_EQ(q.lines.size(), 3u); // two halos and the thread
  EXPECT_EQ(q.lines[2].stroke.thickness, 1.0f);
}

TEST(StitchSimulation, TwistMarks)
{
  EXPECT_NEAR(ThreadMarkSpacing(4.0f, TThreadTwist::twZ, 3), 3.36f, 1e-5f);
  EXPECT_NEAR(ThreadMarkSpacing(4.0f, TThreadTwist::twZ, 0), 3.36f, 1e-5f);
  EXPECT_NEAR(ThreadMarkSpacing(16.0f, TThreadTwist::twBraid, 0), 2.0f * 3.14159265f, 1e-4f);

  LinePainter wide;
  DrawThreadSegment(wide, {0.0f, 0.0f}, {33.6f, 0.0f}, 4.0f, 0xFF808080, 1.0f, TThreadTwist::twZ, 3);
  // Body, middle, highlight, then marks at 1.68, 5.04, ... below 33.6: ten of them.
  EXPECT_EQ(wide.lines.size(), 3u + 10u);
  EXPECT_NEAR(wide.lines[3].opacity, 0.8f, 1e-6f);
  EXPECT_EQ(wide.lines[3].stroke.color, ScaleColor(0xFF808080, 0.78f));
  EXPECT_EQ(wide.lines[2].stroke.color, ScaleColor(0xFF808080, 1.35f));
  // An S twist leans the other way.
  LinePainter s;
  DrawThreadSegment(s, {0.0f, 0.0f}, {10.0f, 0.0f}, 4.0f, 0xFF808080, 1.0f, TThreadTwist::twS, 3);
  EXPECT_NEAR(s.lines[3].a.x + wide.lines[3].a.x, 2.0f * 1.68f, 1e-4f);
  // A braid crosses each mark.
  LinePainter braid;
  DrawThreadSegment(braid, {0.0f, 0.0f}, {40.0f, 0.0f}, 10.0f, 0xFF808080, 1.0f, TThreadTwist::twBraid, 16);
  EXPECT_EQ((braid.lines.size() - 3) % 2, 0u);
  EXPECT_GT(braid.lines.size(), 3u);
  LinePainter narrow;
  DrawThreadSegment(narrow, {0.0f, 0.0f}, {30.0f, 0.0f}, 2.0f, 0xFF808080, 1.0f, TThreadTwist::twZ, 3);
  EXPECT_EQ(narrow.lines.size(), 1u);
  LinePainter none;
  DrawThreadSegment(none, {3.0f, 3.0f}, {3.0f, 3.0f}, 5.0f, 0xFF808080, 1.0f, TThreadTwist::twZ, 3);
  EXPECT_TRUE(none.lines.empty());
}

TEST(StitchSimulation, ColourHelpers)
{
  EXPECT_EQ(ClampColorByte(-3.0f), 0);
  EXPECT_EQ(ClampColorByte(300.0f), 255);
  EXPECT_EQ(ClampColorByte(2.5f), 2);
  EXPECT_EQ(ClampColorByte(3.5f), 4);
  EXPECT_EQ(ScaleColor(0x00C86432, 1.35f), 0xFFFF8744u);
}

TEST(StitchSimulation, SelectedSegmentHasHalos)
{
  Sim s;
  s.state.paint.FHandleColor = 0xFF00FFFF;
  const auto h = s.chain(2);
  TSK_Path& A = *h[0];
  A.FSelected = true;
  LinePainter p = s.paint();
  ASSERT_GE(p.lines.size(), 2u);
  EXPECT_EQ(p.lines[0].stroke.thickness, kBodyWidth + 7.0f);
  EXPECT_EQ(p.lines[0].stroke.color, 0xFF000000u);
  EXPECT_FLOAT_EQ(p.lines[0].opacity, 0.55f);
  EXPECT_EQ(p.lines[1].stroke.thickness, kBodyWidth + 4.0f);
  EXPECT_EQ(p.lines[1].stroke.color, 0xFF00FFFFu);
  EXPECT_FLOAT_EQ(p.lines[1].opacity, 0.95f);
  s.state.stitch.FThreadDialogOpen = true;
  p = s.paint();
  EXPECT_FLOAT_EQ(p.lines[0].opacity, 0.35f);
  EXPECT_FLOAT_EQ(p.lines[1].opacity, 0.6f);
}

TEST(StitchSimulation, StartWhosePredecessorNamesAnotherHoleEnds)
{
  Sim s;
  TSK_Path& P = s.hole(0.0f);
  TSK_Path& X = s.hole(20.0f);
  TSK_Path& S = s.hole(4.0f);
  Sim::link(P, X);
  S.FPrevStitchID = P.ID(); // P's next is X, not S; S has no next link
  const auto bodies = s.paint().bodies(kBodyWidth);
  // P → X, and the entry segment P → S.
  EXPECT_EQ(bodies.size(), 2u);
}

TEST(StitchSimulation, HolesSharingAnIdEnd)
{
  Sim s;
  TSK_Path& A = s.hole(0.0f);
  TSK_Path& B = s.hole(4.0f);
  B.updateId(A.ID());
  A.FPrevStitchID = A.ID();
  A.FNextStitchID = A.ID();
  B.FPrevStitchID = A.ID();
  B.FNextStitchID = A.ID();
  // The paint ends, drawing at most the two holes' segments.
  EXPECT_LE(s.paint().bodies(kBodyWidth).size(), 2u);
}

TEST(StitchSimulation, LooseSelectedHolesGetRings)
{
  Sim s;
  s.state.paint.FHandleColor = 0xFF00FF00;
  TSK_Path& loose = s.hole(0.0f);
  loose.FSelected = true;
  loose.FHeight = 0.0f;
  TSK_Path& linked = s.hole(10.0f);
  linked.FSelected = true;
  linked.FPrevStitchID = loose.ID() + 100;
  TSK_Path& hidden = s.hole(20.0f);
  hidden.FSelected = true;
  hidden.FLayerID = 7;
  s.doc.addLayer(7, "Hidden", false);
  LinePainter p;
  s.sim.MarkLooseSelectedHoles(p, s.scene.screenTarget());
  ASSERT_EQ(p.ellipses.size(), 2u);
  EXPECT_EQ(p.ellipses[0].first, (TRectF{-5.0f, -5.0f, 5.0f, 5.0f}));
  EXPECT_EQ(p.ellipses[0].second.thickness, 3.0f);
  EXPECT_EQ(p.ellipses[1].second.color, 0xFF00FF00u);
  EXPECT_EQ(p.ellipses[1].second.thickness, 1.5f);
  // Not while printing.
  PaintTarget sheet = s.scene.screenTarget();
  sheet.printing = true;
  LinePainter printing;
  s.sim.MarkLooseSelectedHoles(printing, sheet);
  EXPECT_TRUE(printing.ellipses.empty());
}

} // namespace

namespace {

// Everything a painter was asked to draw, in a form that compares exactly.
std::vector<std::string> drawn(const LinePainter& p)
{
  std::vector<std::string> out;
  const auto stroke = [](const CanvasStroke& s) {
    return std::to_string(s.color) + " " + std::to_string(s.thickness) + " " + std::to_string(int(s.dash));
  };
  const auto point = [](TPointF q) { return std::to_string(q.x) + "," + std::to_string(q.y); };
  for (const Line& l : p.lines)
    out.push_back("line " + point(l.a) + " " + point(l.b) + " " + stroke(l.stroke) + " " + std::to_string(l.opacity));
  for (const auto& [r, st] : p.ellipses)
    out.push_back("ellipse " + point(r.topLeft()) + " " + point(r.bottomRight()) + " " + stroke(st));
  for (const auto& [path, st] : p.paths) {
    std::string text = "lines " + stroke(st);
    for (const TPathPoint& q : path.points()) text += " " + point(q.Point);
    out.push_back(text);
  }
  return out;
}

} // namespace

TEST(StitchSimulation, KeptThreadFollowsEveryChange)
{
  Sim s;
  const auto h = s.chain(4);
  TSK_Path& loose = s.hole(40.0f);
  s.doc.addLayer(1, "Layer 2", true);
  loose.FLayerID = 1;
  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  const std::vector<Change> changes = {
      {"nothing", [] {}},
      {"link cut", [&] { h[1]->FNextStitchID = -1; }},
      {"link made again", [&] { h[1]->FNextStitchID = h[2]->ID(); }},
      {"thread point moved",
       [&] {
         h[2]->FStitchIn = {7.0f, 1.0f};
       }},
      {"thread code", [&] { h[0]->FThreadCode = "MEISI_SF:MS068"; }},
      {"thread diameter", [&] { h[0]->FThreadDiameter = 0.1f; }},
      {"hole colour", [&] { h[1]->FThreadColor = 0xFF102030; }},
      {"selected", [&] { h[1]->FSelected = true; }},
      {"moved to a hidden layer",
       [&] {
         h[0]->FLayerID = 1;
         s.doc.SetlayerVisible(1, false);
       }},
      {"loose hole linked", [&] { Sim::link(*h[3], loose); }},
      {"odd segments hidden", [&] { s.state.stitch.FShowOddStitches = false; }},
      {"last thread", [&] { s.state.settings.FOptions.LastThreadCode = "MEISI_SF:MS101"; }},
      {"leather thickness", [&] { s.state.settings.FOptions.LeatherThicknessMm = 3.0f; }},
      {"view moved",
       [&] {
         s.state.view.FOffset = {12.0f, 3.0f};
       }},
      {"view scaled",
       [&] {
         s.state.view.FScale = {2.0f, 2.0f};
       }},
      {"next-hole mode", [&] { s.state.stitch.FSelectNextStitchingHoleMode = true; }},
      {"pattern off", [&] { s.state.settings.FOptions.ShowStitchPattern = false; }},
  };
  s.paint(); // the first paint keeps its thread
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    change.apply();
    const LinePainter kept = s.paint();
    StitchSimulation fresh(s.state, s.scene);
    LinePainter expected;
    fresh.PaintStitchSimulation(expected, s.scene.screenTarget());
    EXPECT_EQ(drawn(kept), drawn(expected));
    EXPECT_EQ(kept.stroke.color, expected.stroke.color);
    EXPECT_EQ(kept.stroke.thickness, expected.stroke.thickness);
  }
}
