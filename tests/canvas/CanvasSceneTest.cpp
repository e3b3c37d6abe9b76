// The paint pass and the renderers, recorded through a painter that keeps every call: handles of
// selected shapes (none for grouped ones but arcs), dot and hole sizes by zoom, labels, the
// path-direction arrow, the order that puts holes last, culling on screen but not on paper, the
// shape trap and its log line, the scale bar, ruler labels and grid lines; a page painted
// through its own target (another view, the print switches) leaves the screen's view, grid step
// and next paint exactly as they were; it shows the banners and every overlay but the screen's
// aids (symmetry banner, backdrop handles, thread list).
// Regression: painting gave shapes with a negative id a new id; painting now changes nothing.
#include "canvas/CanvasScene.h"

#include "canvas/CanvasRecording.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/PaintState.h"
#include "document/SelectionState.h"
#include "document/SettingsState.h"
#include "document/UnitLengthFormat.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/Json.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace skivora;

namespace {

struct Call {
  std::string op;
  CanvasStroke stroke;
  TAlphaColor fill = 0;
  TRectF rect;
  TPointF a, b;
  float opacity = 0.0f;
  std::string text;
  bool operator==(const Call&) const = default;
};

class RecordingPainter : public CanvasPainter {
public:
  RecordingPainter(float w, float h) : m_w(w), m_h(h) {}
  std::vector<Call> calls;
  TAlphaColor failOnColour = 0; // a stroke of this colour throws, as a failing renderer would

  float width() const override { return m_w; }
  float height() const override { return m_h; }
  void clear(TAlphaColor colour) override
  {
    Call c;
    c.op = "clear";
    c.fill = colour;
    calls.push_back(c);
  }
  void drawLine(const TPointF& a, const TPointF& b, float o) override
  {
    if (failOnColour && stroke.color == failOnColour) throw std::runtime_error("boom");
    Call c;
    c.op = "line";
    c.stroke = stroke;
    c.fill = fillColor;
    c.a = a;
    c.b = b;
    c.opacity = o;
    calls.push_back(c);
  }
  void drawPath(const TPathData& p, float o) override { record("path", p.GetBounds(), o); }
  void fillPath(const TPathData& p, float o) override { record("fillPath", p.GetBounds(), o); }
  void drawRect(const TRectF& r, float o) override { record("rect", r, o); }
  void fillRect(const TRectF& r, float o) override { record("fillRect", r, o); }
  void drawEllipse(const TRectF& r, float o) override { record("ellipse", r, o); }
  void fillEllipse(const TRectF& r, float o) override { record("fillEllipse", r, o); }
  TPointF textExtent(std::string_view text) const override { return {8.0f * float(text.size()), 18.0f}; }
  void fillText(const TRectF& r, std::string_view text, float o) override
  {
    record("text", r, o);
    calls.back().text = std::string(text);
  }
  TPathData textOutline(std::string_view text) const override
  {
    TPathData p;
    p.MoveTo({0.0f, 0.0f});
    p.LineTo({8.0f * float(text.size()), 18.0f});
    return p;
  }

  std::vector<Call> named(const std::string& op) const
  {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.op == op) out.push_back(c);
    return out;
  }
  // Calls of one kind stroked in one colour.
  std::vector<Call> named(const std::string& op, TAlphaColor strokeColour) const
  {
    std::vector<Call> out;
    for (const Call& c : named(op))
      if (c.stroke.color == strokeColour) out.push_back(c);
    return out;
  }

private:
  float m_w, m_h;
  void record(const char* op, const TRectF& r, float o)
  {
    Call c;
    c.op = op;
    c.stroke = stroke;
    c.fill = fillColor;
    c.rect = r;
    c.opacity = o;
    calls.push_back(c);
  }
};

struct Scene {
  EditorState state;
  TShapeList& list = *(state.document.PathList = std::make_unique<TShapeList>());
  LinePalette palette;
  std::filesystem::path logFile = test::makeScratchFolder("scene") / kPaintErrorLogName;
  PaintErrorLog log{logFile};
  CanvasScene scene{state, palette, log};

  Scene() { state.paint.FShowGrid = false; }

  TSK_Path& add(int32_t paletteIndex = 10)
  {
    const TDrawPallet& e = palette[std::min(paletteIndex, 39)];
    // The document owns its shapes and frees them when the state goes.
    auto shape = std::make_unique<TSK_Path>(paletteIndex, e.GetColor(), 1.0f, e.FDash, list.getNextID());
    TSK_Path& added = *shape;
    list.add(std::move(shape), 0);
    return added;
  }
  TSK_Path& line(TPointF a, TPointF b, int32_t paletteIndex = 10)
  {
    TSK_Path& s = add(paletteIndex);
    s.drawLinePath(a, b);
    return s;
  }
  TSK_Path& hole(TPointF c)
  {
    TSK_Path& s = add(36);
    s.drawDotPath(c, 0.5f);
    s.FShapeType = TShapeKind::StitchHole;
    return s;
  }
  // The screen unless a page is asked for.
  bool printing = false;
  bool previewing = false;
  PrintSwitches print; // the page's, read only when one is asked for
  RecordingPainter paint(float w = 400.0f, float h = 300.0f)
  {
    RecordingPainter p(w, h);
    PaintTarget target = scene.screenTarget();
    target.printing = printing;
    target.previewing = previewing;
    if (target.isPage()) target.print = print;
    scene.paint(p, target);
    return p;
  }
};

bool isSquareAround(const TRectF& r, const TPointF& p)
{
  return r == TRectF(p.x - 3.0f, p.y - 3.0f, p.x + 3.0f, p.y + 3.0f);
}

std::string readAll(const std::filesystem::path& file)
{
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

TEST(Renderers, SelectedLineShowsSquaresAtBothEndsUnlessGrouped)
{
  Scene s;
  TSK_Path& l = s.line({1.0f, 2.0f}, {11.0f, 2.0f});
  l.SetSelected(true);
  auto rects = s.paint().named("rect");
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_TRUE(isSquareAround(rects[0].rect, {10.0f, 20.0f}));
  EXPECT_TRUE(isSquareAround(rects[1].rect, {110.0f, 20.0f}));
  EXPECT_EQ(rects[0].stroke.color, s.state.paint.FHandleColor);
  l.FGroupID = 5;
  EXPECT_TRUE(s.paint().named("rect").empty());
}

TEST(Renderers, SelectedArcInAGroupStillShowsCentreEndsAndRadii)
{
  Scene s;
  TSK_Path& arc = s.add();
  arc.drawArcPath({10.0f, 10.0f}, {5.0f, 5.0f}, {15.0f, 10.0f}, {10.0f, 15.0f}, 90.0f);
  arc.FGroupID = 3;
  arc.SetSelected(true);
  const auto p = s.paint();
  const auto circles = p.named("ellipse");
  ASSERT_EQ(circles.size(), 3u);
  EXPECT_TRUE(isSquareAround(circles[0].rect, {100.0f, 100.0f}));
  EXPECT_TRUE(isSquareAround(circles[1].rect, {150.0f, 100.0f}));
  EXPECT_TRUE(isSquareAround(circles[2].rect, {100.0f, 150.0f}));
  EXPECT_EQ(circles[0].stroke.dash, TStrokeDash::Dot);
  int radii = 0;
  for (const Call& c : p.named("line", s.state.paint.FHandleColor))
    if (c.opacity == 0.8f && c.b == TPointF(100.0f, 100.0f)) ++radii;
  EXPECT_EQ(radii, 2);
}

TEST(Renderers, DotCentreDiscGrowsWithTheZoom)
{
  struct Case {
    float scale;
    float radius;
  };
  for (const Case c : {Case{10.0f, 3.0f}, Case{100.0f, 4.0f}, Case{1.0f, 2.0f}}) {
    SCOPED_TRACE(c.scale);
    Scene s;
    s.state.view.FScale = {c.scale, c.scale};
    TSK_Path& dot = s.add(2);
    dot.drawDotPath({1.0f, 1.0f}, 0.45f);
    const auto discs = s.paint().named("fillEllipse");
    ASSERT_EQ(discs.size(), 1u);
    EXPECT_NEAR(discs[0].rect.width(), 2.0f * c.radius, 1e-5);
    EXPECT_FLOAT_EQ(discs[0].opacity, 0.6f);
    EXPECT_NEAR(discs[0].rect.center().x, 1.0f * c.scale, 1e-4);
  }
}

TEST(Renderers, SimulatedHoleRimByZoom)
{
  struct Case {
    float scale;
    float rim;
  };
  for (const Case c : {Case{10.0f, 1.0f}, Case{1.0f, 0.3f}, Case{5.0f, 0.75f}}) {
    SCOPED_TRACE(c.scale);
    Scene s;
    s.state.settings.FOptions.ShowStitchPattern = true;
    s.state.view.FScale = {c.scale, c.scale};
    TSK_Path& h = s.hole({1.0f, 1.0f});
    h.FWidth = 1.0f;
    const auto p = s.paint();
    const auto fills = p.named("fillPath");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_FLOAT_EQ(fills[0].opacity, 0.45f);
    EXPECT_EQ(fills[0].fill, 0xFF000000u);
    const auto outlines = p.named("path");
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_FLOAT_EQ(outlines[0].stroke.thickness, c.rim);
    EXPECT_EQ(outlines[0].stroke.color, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(outlines[0].opacity, 0.12f);
    EXPECT_FLOAT_EQ(p.named("fillEllipse")[0].opacity, 0.1f);
  }
}

TEST(Renderers, HorizontalLabelCentredOnItsPoint)
{
  Scene s;
  RecordingPainter p(400.0f, 300.0f);
  s.scene.DrawTextLabel(p, {100.0f, 50.0f}, "12345", 15, true, 1.0f, false); // 40 pixels wide
  const auto texts = p.named("text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rect, TRectF(80.0f, 50.0f, 120.0f, 68.0f));
  EXPECT_FLOAT_EQ(p.fontSize, 15.0f);
}

TEST(Renderers, VerticalLabelReadsUpwardsCentredOnItsPoint)
{
  Scene s;
  RecordingPainter p(400.0f, 300.0f);
  s.scene.DrawTextLabel(p, {0.0f, 200.0f}, "12345", 15, true, 0.3f, true);
  const auto paths = p.named("path");
  ASSERT_EQ(paths.size(), 1u);
  // 40 × 18 turned upright: 18 wide, 40 high, centred on (20, 200).
  EXPECT_NEAR(paths[0].rect.center().y, 200.0f, 1e-4);
  EXPECT_NEAR(paths[0].rect.width(), 18.0f, 1e-4);
  EXPECT_NEAR(paths[0].rect.height(), 40.0f, 1e-4);
  EXPECT_FLOAT_EQ(paths[0].opacity, 1.0f);
}

TEST(Renderers, PathDirectionNeedsTwoPoints)
{
  Scene s;
  RecordingPainter p(400.0f, 300.0f);
  TPathData one;
  one.MoveTo({5.0f, 5.0f});
  s.scene.DrawPathDirection(p, one);
  EXPECT_TRUE(p.calls.empty());
  TPathData two = one;
  two.LineTo({25.0f, 5.0f});
  s.scene.DrawPathDirection(p, two);
  const auto lines = p.named("line");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].a, TPointF(25.0f, 5.0f));
  EXPECT_LT(lines[0].b.x, 25.0f); // pointing back along the path
}

TEST(ShapePass, HolesAreDrawnAfterLinesWhateverTheDocumentOrder)
{
  Scene s;
  s.hole({5.0f, 5.0f});
  s.line({0.0f, 5.0f}, {10.0f, 5.0f});
  const auto p = s.paint();
  int lineAt = -1, holeAt = -1;
  for (int i = 0; i < int(p.calls.size()); ++i) {
    if (p.calls[size_t(i)].op == "line" && lineAt < 0) lineAt = i;
    if (p.calls[size_t(i)].op == "path" && holeAt < 0) holeAt = i;
  }
  ASSERT_GE(lineAt, 0);
  ASSERT_GE(holeAt, 0);
  EXPECT_LT(lineAt, holeAt);
}

TEST(ShapePass, ShapesOutsideTheViewAreSkippedOnScreenOnly)
{
  Scene s;
  s.line({500.0f, 500.0f}, {510.0f, 510.0f});
  EXPECT_TRUE(s.paint().named("line", 0xFFFF0000).empty());
  s.printing = true;
  s.print.chkPrintInColor = true;
  const auto printed = s.paint();
  ASSERT_EQ(printed.named("line", 0xFFFF0000).size(), 1u);
  EXPECT_EQ(printed.calls.front().fill, 0xFFFFFFFFu); // paper is white
}

TEST(ShapePass, PrintSelectedShapesOnly)
{
  Scene s;
  s.line({0.0f, 0.0f}, {5.0f, 5.0f}).SetSelected(true);
  s.line({0.0f, 1.0f}, {5.0f, 6.0f});
  s.printing = true;
  s.print.chkPrintSelectedShapesOnly = true;
  EXPECT_EQ(s.paint().named("line").size(), 1u); // no scale bar on paper
}

TEST(ShapePass, PaintingChangesNoDocumentState)
{
  Scene s;
  s.line({0.0f, 0.0f}, {10.0f, 5.0f}).SetSelected(true);
  TSK_Path& unnumbered = s.line({1.0f, 1.0f}, {2.0f, 9.0f});
  unnumbered.updateId(-1);
  TSK_Path& bez = s.add(3);
  bez.drawBezierPath({0.0f, 0.0f}, {5.0f, -5.0f}, {10.0f, 5.0f}, {15.0f, 0.0f});
  bez.FShowBezierOffsetSupport = true;
  s.hole({3.0f, 3.0f});
  TSK_Path& ellipse = s.add(4);
  ellipse.drawEllipsePath({20.0f, 20.0f}, 10.0f, 6.0f);
  ellipse.SetSelected(true);
  std::vector<std::string> before;
  for (TSK_Path* shape : s.list) before.push_back(shape->toJson().dump());
  const int32_t lastId = s.list.FLastID;
  s.paint();
  s.state.paint.FShowPathDirec = true;
  s.paint();
  std::vector<std::string> after;
  for (TSK_Path* shape : s.list) after.push_back(shape->toJson().dump());
  EXPECT_EQ(before, after);
  EXPECT_EQ(unnumbered.ID(), -1);
  EXPECT_EQ(s.list.FLastID, lastId);
}

TEST(ShapePass, AFailingShapeIsLoggedAndTheNextOnesAreDrawn)
{
  Scene s;
  TSK_Path& bad = s.line({0.0f, 0.0f}, {5.0f, 5.0f}, 55);
  bad.FColor = 0xFF123456;
  s.line({0.0f, 1.0f}, {5.0f, 6.0f});
  RecordingPainter p(400.0f, 300.0f);
  p.failOnColour = 0xFF123456;
  s.scene.paint(p);
  EXPECT_EQ(p.named("line", 0xFFFF0000).size(), 1u);
  const std::string logText = readAll(s.logFile);
  EXPECT_NE(logText.find("std::runtime_error: boom [shape ID=" + std::to_string(bad.ID()) + " type=LINE]\r\n"),
            std::string::npos);
  EXPECT_FALSE(p.named("text").empty()); // the scale bar after the shapes was still drawn
  EXPECT_EQ(s.state.paint.FLastPaintError + "\r\n", logText);
}

// A label a shape draws (an arc's sweep while its end is dragged) is the shape's own call: the
// shape after it starts from the same state as when no label is drawn, so that a kept frame
// renews the arc alone when the label comes or goes.
TEST(ShapePass, ALabelLeavesTheStateTheNextShapeStartsFrom)
{
  for (const bool dragged : {false, true}) {
    SCOPED_TRACE(dragged ? "sweep label shown" : "no label");
    Scene s;
    TSK_Path& arc = s.add();
    arc.drawArcPath({20.0f, 20.0f}, {10.0f, 10.0f}, {30.0f, 20.0f}, {20.0f, 30.0f}, 90.0f);
    arc.SetSelected(true);
    TSK_Path& line = s.line({0.0f, 5.0f}, {10.0f, 5.0f});
    s.scene.setDragGeometry([&arc, dragged, &s](const TSK_Path& shape) -> std::optional<DragGeometry> {
      if (&shape != &arc || !dragged) return std::nullopt;
      const ViewTransform v = s.scene.view();
      DragGeometry g;
      g.startMm = arc.FStartPt;
      g.endMm = arc.FEndPt;
      g.startPx = v.worldToScreen(g.startMm);
      g.endPx = v.worldToScreen(g.endMm);
      g.sweep = 120.0f;
      return g;
    });
    RecordingPainter measure(400.0f, 300.0f);
    CanvasRecording rec(measure);
    rec.fontSize = 12.0f;
    s.scene.paint(rec, s.scene.screenTarget());
    const auto arcItem = rec.item(&arc);
    const auto lineItem = rec.item(&line);
    ASSERT_TRUE(arcItem && lineItem);
    const auto calls = rec.calls(arcItem->first, arcItem->end);
    const bool labelled = std::any_of(calls.begin(), calls.end(), [](const CanvasRecording::Command& c) {
      return c.op == CanvasRecording::Op::Text && c.fontSize == 15.0f;
    });
    EXPECT_EQ(labelled, dragged);
    EXPECT_EQ(lineItem->before.fontSize, arcItem->before.fontSize);
  }
}

TEST(Overlays, ScaleBarInTheTopRightCorner)
{
  Scene s;
  const auto p = s.paint(1000.0f, 600.0f);
  const auto texts = p.named("text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "10 mm");
  EXPECT_EQ(texts[0].rect, TRectF(890.0f, 10.0f, 990.0f, 25.0f));
  const auto bar = p.named("line").back();
  EXPECT_EQ(bar.a, TPointF(890.0f, 10.0f));
  EXPECT_EQ(bar.b, TPointF(990.0f, 10.0f));
  EXPECT_EQ(bar.stroke.color, s.palette[38].GetColor());
  s.printing = true;
  EXPECT_TRUE(s.paint(1000.0f, 600.0f).named("text").empty());
}

TEST(Overlays, ScaleBarTextShowsItsLengthWholeAndInsideTheCanvas)
{
  struct Case {
    TUnitMode unit;
    float scale; // pixels per millimetre
    float canvasWidth;
    const char* text;
  } cases[] = {
      {TUnitMode::umMM, 10.0f, 1000.0f, "10 mm"},
      // Far in, the bar is a fraction of a millimetre and says so.
      {TUnitMode::umMM, 400.0f, 1000.0f, "0.5 mm"},
      {TUnitMode::umMM, 1000.0f, 1000.0f, "0.25 mm"},
      // A quarter inch 63.5 pixels long under a text twice as wide.
      {TUnitMode::umIN, 10.0f, 300.0f, "1/4 in (0.250000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Scene s;
    s.state.settings.FOptions.LengthFormatSettings = makeLengthFormatSettings(c.unit);
    s.state.view.FScale = {c.scale, c.scale};
    const auto p = s.paint(c.canvasWidth, 600.0f);
    const auto texts = p.named("text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, c.text);
    const TRectF text = texts[0].rect;
    EXPECT_GE(text.width(), 8.0f * float(std::string(c.text).size())) << "the whole text has room";
    EXPECT_GE(text.Left, 0.0f);
    EXPECT_LE(text.Right, c.canvasWidth - 10.0f) << "inside the canvas, no further right than the bar";
    const auto bar = p.named("line").back();
    EXPECT_FLOAT_EQ(bar.b.x, c.canvasWidth - 10.0f);
    // The half-transparent box lies behind the text as well as the bar.
    const auto boxes = p.named("fillRect");
    ASSERT_FALSE(boxes.empty());
    const TRectF box = boxes.back().rect;
    EXPECT_LE(box.Left, text.Left);
    EXPECT_GE(box.Right, text.Right);
    EXPECT_GE(box.Bottom, text.Bottom);
    // The end ticks reach 5 pixels below the bar: a text wider than the bar starts below them.
    if (text.Left < bar.a.x || text.Right > bar.b.x) {
      EXPECT_GT(text.Top, bar.a.y + 5.0f);
    }
  }
}

namespace {

// Offers the banners it holds.
struct BannerOffer : CanvasOverlays {
  std::vector<Banner> banners;
  void collectBanners(std::vector<Banner>& out) override { out.insert(out.end(), banners.begin(), banners.end()); }
};

} // namespace

TEST(Overlays, ScaleBarMovesBelowTheBannersItWouldMeet)
{
  BannerOffer offer;
  Scene s;
  s.scene.addOverlays(&offer);
  // A short banner leaves the bar in its corner.
  offer.banners = {{BannerRow::LintWarning, "Fix them", 0xFFFF0000}};
  EXPECT_EQ(s.paint(1000.0f, 600.0f).named("line").back().a, TPointF(890.0f, 10.0f));
  // Two banners as wide as the canvas: the bar, its text and its box go below both.
  const std::string wide(120, 'x');
  offer.banners = {{BannerRow::LintWarning, wide, 0xFFFF0000}, {BannerRow::LintHint, wide, 0xFFFF8000}};
  const auto p = s.paint(1000.0f, 600.0f);
  const auto boxes = p.named("fillRect");
  ASSERT_EQ(boxes.size(), 3u);
  const float bannersEnd = boxes[1].rect.Bottom;
  EXPECT_EQ(boxes[1].rect, TRectF(0.0f, 24.0f, 964.0f, 46.0f));
  EXPECT_GE(boxes[2].rect.Top, bannersEnd) << "the bar's box";
  const auto bar = p.named("line").back();
  EXPECT_EQ(bar.a.x, 890.0f);
  EXPECT_GT(bar.a.y - 5.0f, bannersEnd) << "the end ticks too";
  const auto texts = p.named("text");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[2].text, "10 mm");
  EXPECT_GE(texts[2].rect.Top, bannersEnd);
  s.scene.removeOverlays(&offer);
}

// Regression: on a narrow canvas the drawing check's banner ran past the right edge and was cut.
TEST(Overlays, BannersStayWithinANarrowCanvas)
{
  BannerOffer offer;
  Scene s;
  s.scene.addOverlays(&offer);
  offer.banners = {
      {BannerRow::LintWarning, "3 lines cross another piece's stitching line: fix them before printing", 0xFFFF0000}};
  const float width = 240.0f;
  const auto p = s.paint(width, 400.0f);
  const auto texts = p.named("text");
  ASSERT_GE(texts.size(), 2u) << "the banner's lines, then the scale bar's text";
  for (const Call& c : p.named("fillRect")) EXPECT_LE(c.rect.Right, width);
  for (const Call& c : texts) EXPECT_LE(c.rect.Right, width) << c.text;
  s.scene.removeOverlays(&offer);
}

TEST(Overlays, RulerLabelsKeepTheSpacingRuleAndNeverOverlap)
{
  // 3.29 px/mm: a 5 mm step 16.45 pixels long.
  Scene s;
  s.state.view.FScale = {3.29f, 3.29f};
  s.state.view.FOffset = {0.0f, 0.0f};
  RecordingPainter ruler(400.0f, 22.0f);
  s.scene.paintRuler(ruler, true);
  std::vector<std::string> shown;
  for (const Call& c : ruler.named("text"))
    if (c.rect.center().x >= -0.5f) shown.push_back(c.text);
  // "0" at the ruler's start is written whole beside its tick, and leaves no room for "5";
  // "120" at the ruler's end would be cut: it is left out.
  const std::vector<std::string> expected = {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "110"};
  EXPECT_EQ(shown, expected);

  // At every zoom, in millimetres and in inches: each label lies more than 5 pixels past the
  // last one's centre plus its width, and no two touch.
  for (const TUnitMode unit : {TUnitMode::umMM, TUnitMode::umIN}) {
    for (const float scale : {0.3f, 1.0f, 3.29f, 7.0f, 10.0f, 33.0f, 120.0f, 700.0f}) {
      SCOPED_TRACE(std::to_string(scale) + (unit == TUnitMode::umMM ? " mm" : " in"));
      Scene z;
      z.state.settings.FOptions.LengthFormatSettings = makeLengthFormatSettings(unit);
      z.state.view.FScale = {scale, scale};
      z.state.view.FOffset = {37.0f, 0.0f};
      RecordingPainter r(600.0f, 22.0f);
      z.scene.paintRuler(r, true);
      const auto labels = r.named("text");
      EXPECT_GE(labels.size(), 1u); // at 700 px/mm one whole millimetre fits on the ruler
      for (size_t i = 1; i < labels.size(); ++i) {
        const TRectF a = labels[i - 1].rect;
        const TRectF b = labels[i].rect;
        EXPECT_GT(b.center().x - a.center().x - a.width(), 5.0f) << labels[i - 1].text << " " << labels[i].text;
        EXPECT_GE(b.Left - a.Right, 2.0f) << labels[i - 1].text << " " << labels[i].text;
      }
    }
  }
}

// Regression: with a 12 m drawing in view (View All below 0.1 pixels per millimetre) the large
// ticks' labels ran together ("500100015002000") and the vertical ruler became a solid block.
TEST(Overlays, RulerLabelsFarOutKeepApartAndKeepTheOrigin)
{
  for (const bool horizontal : {true, false}) {
    for (const float scale : {0.09f, 0.058f, 0.03f, 0.012f}) {
      SCOPED_TRACE(std::string(horizontal ? "horizontal " : "vertical ") + std::to_string(scale));
      Scene s;
      const float length = horizontal ? 700.0f : 650.0f;
      s.state.view.FScale = {scale, scale};
      s.state.view.FOffset = {length / 2.0f, length / 2.0f}; // the origin in the middle
      RecordingPainter ruler(horizontal ? length : 22.0f, horizontal ? 22.0f : length);
      s.scene.paintRuler(ruler, horizontal);
      EXPECT_FLOAT_EQ(s.state.paint.FGridTick, 50.0f) << "the largest step stays";
      const auto labels = ruler.named(horizontal ? "text" : "path");
      ASSERT_GE(labels.size(), 3u);
      bool origin = false;
      for (size_t i = 0; i < labels.size(); ++i) {
        const TRectF b = labels[i].rect;
        const float centre = horizontal ? b.center().x : b.center().y;
        if (std::abs(centre - length / 2.0f) < 0.5f) origin = true;
        if (i == 0) continue;
        const TRectF a = labels[i - 1].rect;
        const float gap = horizontal ? b.Left - a.Right : b.Top - a.Bottom;
        EXPECT_GE(gap, 2.0f) << labels[i - 1].text << " " << labels[i].text;
      }
      EXPECT_TRUE(origin) << "the label 0 is written";
    }
  }
}

TEST(Overlays, RulerLabelsWholeMillimetresFromTheOrigin)
{
  Scene s;
  RecordingPainter ruler(400.0f, 22.0f);
  s.scene.paintRuler(ruler, true);
  std::vector<std::string> labels;
  for (const Call& c : ruler.named("text")) labels.push_back(c.text);
  // Every whole large interval on the ruler is labelled; others only when 5 pixels clear of the
  // previous label. "0" on the ruler's start is written whole beside its tick, "-10" lies before it.
  for (const char* whole : {"0", "10", "20", "30"})
    EXPECT_NE(std::find(labels.begin(), labels.end(), whole), labels.end()) << whole;
  EXPECT_EQ(std::find(labels.begin(), labels.end(), "-10"), labels.end());
  for (const std::string& l : labels) EXPECT_EQ(l.find('.'), std::string::npos) << l;
  for (const Call& c : ruler.named("text")) {
    if (c.text == "0") {
      EXPECT_NEAR(c.rect.Left, 0.0f, 1e-4);
    }
  }
  EXPECT_FLOAT_EQ(s.state.paint.FGridTick, 1.0f);
  // With a picked point the labels count from it.
  s.state.input.Clicked_Points = {{12.0f, 0.0f}};
  RecordingPainter picked(400.0f, 22.0f);
  s.scene.paintRuler(picked, true);
  for (const Call& c : picked.named("text")) {
    if (c.text == "0") {
      EXPECT_NEAR(c.rect.center().x, 120.0f, 1e-3);
    }
  }
}

TEST(Overlays, RulerLabelsCutAtTheRulerEndsAreLeftOut)
{
  // Regression: a label centred near the ruler's start showed cut, "-10" reading as "10" and
  // "-600" as "0". Whatever the pan, every label written lies whole on the ruler.
  for (const bool horizontal : {true, false}) {
    for (const float pan : {0.0f, 3.0f, 7.0f, 12.0f, 100.0f, 6003.0f}) {
      SCOPED_TRACE(std::string(horizontal ? "horizontal" : "vertical") + " panned " + std::to_string(pan));
      Scene s;
      s.state.view.FScale = {10.0f, 10.0f};
      s.state.view.FOffset = horizontal ? TPointF{pan, 0.0f} : TPointF{0.0f, pan};
      const float length = 397.0f;
      RecordingPainter ruler(horizontal ? length : 22.0f, horizontal ? 22.0f : length);
      s.scene.paintRuler(ruler, horizontal);
      const auto labels = ruler.named(horizontal ? "text" : "path");
      EXPECT_GE(labels.size(), 3u);
      for (const Call& label : labels) {
        const float from = horizontal ? label.rect.Left : label.rect.Top;
        const float to = horizontal ? label.rect.Right : label.rect.Bottom;
        EXPECT_GE(from, 0.0f) << label.text;
        EXPECT_LE(to, length) << label.text;
      }
    }
  }
}

TEST(Overlays, RulerLabelsStayReadableOnEitherBackgroundWithASelection)
{
  for (const bool black : {false, true}) {
    Scene s;
    s.state.document.documentListeners.follow(s.list);
    s.state.paint.FIsBlackBackgroundMode = black;
    s.line({5.0f, 0.0f}, {15.0f, 2.0f}).SetSelected(true);
    RecordingPainter ruler(400.0f, 22.0f);
    s.scene.paintRuler(ruler, true);
    ASSERT_EQ(ruler.named("fillRect").size(), 1u) << "the selection's band";
    const TAlphaColor background = ruler.named("clear").front().fill;
    ASSERT_FALSE(ruler.named("text").empty());
    for (const Call& label : ruler.named("text"))
      EXPECT_EQ(label.fill, black ? 0xFFFFFFFFu : 0xFF000000u) << label.text << " on " << std::hex << background;
  }
}

// Regression: with the origin near the ruler's start (as View All puts a drawing from 0) the
// origin's "0" was left out, the one label always written; near the end likewise.
TEST(Overlays, RulerOriginLabelIsWrittenWholeNearEitherEnd)
{
  for (const bool horizontal : {true, false}) {
    const float length = 397.0f;
    for (const float at : {0.0f, 2.0f, 3.9f, 200.0f, length - 3.0f}) {
      SCOPED_TRACE(std::string(horizontal ? "horizontal" : "vertical") + " origin at " + std::to_string(at));
      Scene s;
      s.state.view.FScale = {10.0f, 10.0f};
      s.state.view.FOffset = horizontal ? TPointF{at, 0.0f} : TPointF{0.0f, at};
      RecordingPainter ruler(horizontal ? length : 22.0f, horizontal ? 22.0f : length);
      s.scene.paintRuler(ruler, horizontal);
      const auto labels = ruler.named(horizontal ? "text" : "path");
      // "0" is 8 pixels long: its box reaches to the tick or lies across it.
      const auto origin = std::find_if(labels.begin(), labels.end(), [&](const Call& c) {
        const float from = horizontal ? c.rect.Left : c.rect.Top;
        const float to = horizontal ? c.rect.Right : c.rect.Bottom;
        return std::abs(to - from - 8.0f) < 0.01f && from <= at + 0.01f && to >= at - 0.01f;
      });
      ASSERT_NE(origin, labels.end()) << "the label 0";
      if (horizontal) {
        EXPECT_EQ(origin->text, "0");
      }
      for (const Call& label : labels) {
        EXPECT_GE(horizontal ? label.rect.Left : label.rect.Top, 0.0f) << label.text;
        EXPECT_LE(horizontal ? label.rect.Right : label.rect.Bottom, length) << label.text;
      }
    }
  }
}

// Regression: a side-ruler label of five characters ("-3/16", "-5/32") was laid across the ruler
// from its middle and cut at the ruler's edge.
TEST(Overlays, SideRulerLabelsLieWholeAcrossTheRuler)
{
  int longLabels = 0;
  for (const float scale : {3.0f, 7.0f, 14.0f, 30.0f, 60.0f}) {
    SCOPED_TRACE(scale);
    Scene s;
    s.state.settings.FOptions.LengthFormatSettings = makeLengthFormatSettings(TUnitMode::umIN);
    s.state.view.FScale = {scale, scale};
    s.state.view.FOffset = {0.0f, 300.0f}; // negative labels above the origin
    const float thickness = 22.0f;
    RecordingPainter ruler(thickness, 600.0f);
    s.scene.paintRuler(ruler, false);
    for (const Call& label : ruler.named("path")) {
      // The outline's length along the ruler tells the label's length: 8 pixels a character.
      if (label.rect.height() >= 5 * 8.0f - 0.01f) ++longLabels;
      EXPECT_GE(label.rect.Left, -0.01f); // the turn's rounding
      EXPECT_LE(label.rect.Right, thickness);
    }
  }
  EXPECT_GT(longLabels, 0) << "labels of five characters were written";
}

TEST(Overlays, GridLinesSolidOnWholeLargeIntervals)
{
  Scene s;
  s.state.paint.FShowGrid = true;
  RecordingPainter p(250.0f, 50.0f);
  s.scene.paint(p);
  int solidThick = 0;
  for (const Call& c : p.named("line", 0xFFFFFFFF)) {
    if (c.a.x != c.b.x || c.opacity != 0.4f) continue; // vertical grid lines only
    if (c.stroke.thickness == 1.0f && c.stroke.dash == TStrokeDash::Solid) {
      ++solidThick;
      EXPECT_EQ(std::fmod(c.a.x, 100.0f), 0.0f) << c.a.x;
    }
  }
  EXPECT_EQ(solidThick, 4); // x = −100 (one interval before the view), 0, 100 and 200 pixels
}

TEST(Overlays, PrintAreaFramesCarryTileOverlapMarksWhileTiling)
{
  Scene s;
  s.list.clearPrintPagesInfo();
  s.state.paint.FIsPrintAreaAvailable = true;
  s.state.view.FScale = {1.0f, 1.0f};
  s.state.view.FOffset = {0.0f, 0.0f};
  s.scene.setPrintPageRect([](int) { return std::optional<TRectF>(TRectF{20.0f, 20.0f, 200.0f, 287.0f}); });
  std::optional<float> overlap;
  s.scene.setTileOverlap([&overlap] { return overlap; });
  EXPECT_EQ(s.paint().named("rect", 0xFF0000FF).size(), 1u);
  EXPECT_TRUE(s.paint().named("line", 0xFFFF0000).empty()) << "no marks without tiling";
  overlap = 10.0f;
  const auto marks = s.paint().named("line", 0xFFFF0000);
  ASSERT_EQ(marks.size(), 8u);
  EXPECT_EQ(marks[0].a, (TPointF{10.0f, 25.0f}));
  EXPECT_EQ(marks[0].b, (TPointF{30.0f, 25.0f}));
  s.previewing = true;
  EXPECT_TRUE(s.paint().named("rect", 0xFF0000FF).empty()) << "no frames in the preview";
}

// The banners stack the same at the screen and on a page: "hidden", "busy", "** Independent
// Layer **" in the preview and on the sheet, where they start at the target's corner at its scale.
TEST(PaintTargets, APageShowsTheBannersAsTheScreenDoes)
{
  struct Banners : CanvasOverlays {
    void collectBanners(std::vector<Banner>& banners) override
    {
      banners.push_back({BannerRow::IndependentLayer, "** Independent Layer **", 0xFF008000});
      banners.push_back({BannerRow::StrokesHidden, "hidden", 0xFFA349A4});
      banners.push_back({BannerRow::Busy, "busy", 0xFFFF0000});
    }
  } overlays;
  Scene s;
  s.scene.addOverlays(&overlays);
  const auto texts = [](const RecordingPainter& p) {
    std::vector<std::string> out;
    for (const Call& c : p.named("text")) out.push_back(c.text);
    return out;
  };
  const std::vector<std::string> stack{"hidden", "busy", "** Independent Layer **"};
  const std::vector<std::string> screen = texts(s.paint());
  ASSERT_GE(screen.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(screen.begin(), screen.begin() + 3), stack);
  for (bool previewing : {true, false}) {
    SCOPED_TRACE(previewing ? "preview" : "sheet");
    s.printing = true;
    s.previewing = previewing;
    const RecordingPainter page = s.paint();
    EXPECT_EQ(texts(page), stack);
    const auto boxes = page.named("fillRect");
    ASSERT_EQ(boxes.size(), 3u);
    // Purple at the top, the red one h + 6 below it, the green one as the screen stacks it.
    EXPECT_EQ(boxes[0].fill, 0xFFA349A4u);
    EXPECT_EQ(boxes[0].rect, (TRectF{0.0f, 0.0f, 8.0f * 6 + 4.0f, 18.0f + 4.0f}));
    EXPECT_EQ(boxes[1].fill, 0xFFFF0000u);
    EXPECT_EQ(boxes[1].rect.Top, 18.0f + 6.0f);
    EXPECT_EQ(boxes[2].fill, 0xFF008000u);
    EXPECT_EQ(boxes[2].rect, (TRectF{0.0f, 2 * (18.0f + 6.0f), 8.0f * 23 + 4.0f, 2 * (18.0f + 6.0f) + 18.0f + 4.0f}));
  }
  // A sheet puts them inside its margins, as large as the screen shows them.
  PaintTarget sheet = PaintTarget::sheet(s.scene.view());
  sheet.bannerCorner = {177.0f, 177.0f};
  sheet.bannerScale = 3.125f;
  RecordingPainter paper(2480.0f, 3508.0f);
  s.scene.paint(paper, sheet);
  const auto texts3 = paper.named("text");
  ASSERT_EQ(texts3.size(), 3u);
  EXPECT_EQ(texts3[0].rect.Left, 177.0f + 2.0f * 3.125f);
  EXPECT_EQ(texts3[0].rect.Top, 177.0f + 2.0f * 3.125f);
  s.scene.removeOverlays(&overlays);
}

// The overlay steps a page asks for: every one the screen asks for, in the same order, but the
// symmetry banner, the backdrop handles and the thread list (after the scale bar, which a page
// leaves out as well).
TEST(PaintTargets, APageAsksForEveryOverlayButTheScreensAids)
{
  struct Steps : CanvasOverlays {
    std::vector<CanvasOverlayStep> asked;
    void paintOverlay(CanvasOverlayStep step, CanvasPainter&, const PaintTarget&) override { asked.push_back(step); }
  } overlays;
  Scene s;
  s.scene.switches().chkOpacity = true; // the backdrops are asked for
  s.scene.addOverlays(&overlays);
  s.paint();
  std::vector<CanvasOverlayStep> expected = overlays.asked;
  ASSERT_EQ(expected.size(), size_t(CanvasOverlayStep::ThreadList) + 1);
  std::erase_if(expected, [](CanvasOverlayStep step) {
    return step == CanvasOverlayStep::SymmetryBanner || step == CanvasOverlayStep::BackdropHandles ||
           step == CanvasOverlayStep::ThreadList;
  });
  for (bool previewing : {true, false}) {
    SCOPED_TRACE(previewing ? "preview" : "sheet");
    overlays.asked.clear();
    s.printing = true;
    s.previewing = previewing;
    s.paint();
    EXPECT_EQ(overlays.asked, expected);
  }
  s.scene.removeOverlays(&overlays);
}

TEST(PaintTargets, APagePaintedBetweenTwoScreenPaintsLeavesTheScreenAsItWas)
{
  Scene s;
  s.state.paint.FShowGrid = true;
  s.state.view.FScale = {4.0f, 4.0f};
  s.state.view.FOffset = {30.0f, 20.0f};
  s.line({0.0f, 0.0f}, {50.0f, 20.0f}).SetSelected(true);
  s.hole({10.0f, 10.0f});
  const std::vector<Call> before = s.paint().calls;
  const float gridTick = s.state.paint.FGridTick;

  const ViewTransform printerView{{11.8f, 11.8f}, {-50.0f, 70.0f}};
  for (const PaintTarget& page : {PaintTarget::preview({{1.5f, 1.5f}, {5.0f, 5.0f}}),
                                  PaintTarget::sheet(printerView, {.printThicknessFactor = 2.0f})}) {
    SCOPED_TRACE(page.previewing ? "preview" : "sheet");
    RecordingPainter sheet(2480.0f, 3508.0f);
    s.scene.paint(sheet, page);
    // The page was painted in its own view: the line starts at the model origin's place there.
    const auto lines = sheet.named("line", 0xFF000000);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].a, page.view.worldToScreen({0.0f, 0.0f}));
    EXPECT_EQ(s.state.view.FScale, (TPointF{4.0f, 4.0f}));
    EXPECT_EQ(s.state.view.FOffset, (TPointF{30.0f, 20.0f}));
    EXPECT_EQ(s.state.paint.FGridTick, gridTick);
    EXPECT_EQ(s.scene.view(), (ViewTransform{{4.0f, 4.0f}, {30.0f, 20.0f}}));
    EXPECT_EQ(s.scene.screenTarget(), PaintTarget::screen(s.scene.view()));
    EXPECT_EQ(s.paint().calls, before);
  }
}
