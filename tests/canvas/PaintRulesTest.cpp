// Rules of the shape pass: holes after everything else, the visibility rules (hidden drawing
// lines, simulated holes, hidden line types, catalogue templates, hidden layers), the stroke on
// screen, in the preview and on paper, zoom-dependent widths that never go negative, layer
// dimming, the overlay strokes of the two backgrounds, widths from a logarithm taken once per
// paint that equal those from the scale, and the work that tells a paint long enough for the busy
// pointer.
#include "canvas/PaintRules.h"

#include "document/EditorState.h"
#include "document/LayerState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/PathData.h"
#include "support/ShapeFactory.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace skivora;

namespace {

struct Fixture {
  EditorState state;
  TShapeList list;
  LinePalette palette;
  CanvasSwitches switches;
  TStrokeDefs defs = ApplyStrokeDefs(true);
  std::vector<std::unique_ptr<TSK_Path>> owned;

  TSK_Path& add(TShapeKind kind, int32_t paletteIndex = 10, float thickness = 1.0f)
  {
    const TDrawPallet& e = palette[std::min(paletteIndex, 39)];
    owned.push_back(std::make_unique<TSK_Path>(paletteIndex, e.GetColor(), thickness, e.FDash, list.getNextID()));
    owned.back()->FShapeType = kind;
    list.append(owned.back().get());
    return *owned.back();
  }
  bool drawn(const TSK_Path& s) const
  {
    return isShapeDrawn(s, paletteEntryForPaint(s, palette), state, list, switches);
  }
  // The screen in the state's view unless a page is asked for.
  bool printing = false;
  bool previewing = false;
  PrintSwitches print;
  PaintTarget target() const
  {
    return PaintTarget{{state.view.FScale, state.view.FOffset}, printing, previewing, print, {}, 1.0f};
  }
  ShapeStroke stroke(const TSK_Path& s) const { return SetShapeStroke(s, palette, state, target(), defs); }
  float opacity(const TSK_Path& s) const { return GetLayerOpacity(s, state, target(), switches); }
};

} // namespace

TEST(PaintOrder, StitchingHolesComeAfterAllOtherShapes)
{
  Fixture f;
  TSK_Path& hole1 = f.add(TShapeKind::StitchHole);
  TSK_Path& line = f.add(TShapeKind::Line);
  TSK_Path& hole2 = f.add(TShapeKind::StitchHole);
  TSK_Path& arc = f.add(TShapeKind::Arc);
  EXPECT_EQ(paintOrder(f.list), (std::vector<TSK_Path*>{&line, &arc, &hole1, &hole2}));
}

TEST(ShapePass, HiddenLineTypeHidesItsShapesButNotShownHolesOrSimulatedTemplates)
{
  Fixture f;
  f.palette[10].FIsVisible = false;
  f.palette[36].FIsVisible = false;
  TSK_Path& line = f.add(TShapeKind::Line, 10);
  TSK_Path& hole = f.add(TShapeKind::StitchHole, 36);
  TSK_Path& tmpl = f.add(TShapeKind::Other, 10);
  tmpl.FCatalogGUID = "{11111111-2222-3333-4444-555555555555}";
  EXPECT_FALSE(f.drawn(line));
  EXPECT_FALSE(f.drawn(hole));
  EXPECT_FALSE(f.drawn(tmpl));
  f.state.settings.FOptions.ShowStitchPattern = true;
  EXPECT_TRUE(f.drawn(hole));
  f.switches.chkSimulatorOn = f.switches.chkFillOn = true;
  EXPECT_TRUE(f.drawn(tmpl));
  EXPECT_FALSE(f.drawn(line));
}

TEST(ShapePass, HiddenDrawingLinesKeepHolesAndTemplates)
{
  Fixture f;
  f.state.paint.FHideStrokeLines = true;
  TSK_Path& tmpl = f.add(TShapeKind::Other);
  tmpl.FCatalogGUID = "{11111111-2222-3333-4444-555555555555}";
  EXPECT_FALSE(f.drawn(f.add(TShapeKind::Line)));
  EXPECT_FALSE(f.drawn(f.add(TShapeKind::Arc)));
  EXPECT_FALSE(f.drawn(f.add(TShapeKind::Bezier)));
  EXPECT_TRUE(f.drawn(f.add(TShapeKind::StitchHole, 36)));
  EXPECT_TRUE(f.drawn(tmpl));
}

TEST(ShapePass, ShapeOnAHiddenLayerIsNeverDrawn)
{
  Fixture f;
  f.list.addLayer(1, "Layer 2", false);
  TSK_Path& s = f.add(TShapeKind::StitchHole, 36);
  s.FLayerID = 1;
  f.state.settings.FOptions.ShowStitchPattern = true;
  EXPECT_FALSE(f.drawn(s));
  s.FLayerID = 0;
  EXPECT_TRUE(f.drawn(s));
}

TEST(ShapeStroke, ScreenWidthGrowsHalfAPixelPerTenfoldZoom)
{
  EXPECT_FLOAT_EQ(screenStrokeWidth(1.0f, 10.0f), 1.0f);
  EXPECT_FLOAT_EQ(screenStrokeWidth(1.0f, 100.0f), 1.5f);
  EXPECT_FLOAT_EQ(screenStrokeWidth(1.0f, 1.0f), 0.5f);
}

// A paint takes the logarithm of its scale once for all of its shapes: the widths it gives are
// the widths the scale gives, to the last bit, at every scale a view may have.
TEST(ShapeStroke, WidthFromTheLogTakenOnceIsTheWidthFromTheScale)
{
  Fixture f;
  TSK_Path& s = f.add(TShapeKind::Line, 4, 1.0f);
  const float scales[] = {10.0f, 3.7f, 0.25f, 1e-6f, 0.0f, -2.0f, 123456.0f, std::nanf("")};
  for (float scale : scales)
    for (float thickness : {1.0f, 0.3f, 2.75f, -3.0f}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << " thickness " << thickness);
      const float fromScale = screenStrokeWidth(thickness, scale);
      const float fromLog = screenStrokeWidthAtLog(thickness, zoomLog10(scale));
      EXPECT_EQ(std::memcmp(&fromScale, &fromLog, sizeof(float)), 0) << fromScale << " " << fromLog;
      s.FThickness = thickness;
      f.state.view.FScale = {scale, scale};
      const ShapeStroke whole = f.stroke(s);
      const ShapeStroke logged = SetShapeStroke(s, f.palette, f.state, f.target(), f.defs, zoomLog10(scale));
      EXPECT_EQ(whole.stroke, logged.stroke);
      EXPECT_EQ(whole.fill, logged.fill);
    }
}

TEST(ShapeStroke, WidthNeverGoesNegativeWhenZoomedOut)
{
  for (float scale : {0.5f, 0.01f, 1e-6f, 0.0f}) {
    SCOPED_TRACE(scale);
    EXPECT_GE(screenStrokeWidth(0.1f, scale), kMinScreenStrokeWidth);
    EXPECT_GE(screenStrokeWidth(-3.0f, scale), kMinScreenStrokeWidth);
  }
}

TEST(ShapeStroke, OnScreenThePaletteEntrysColourAndDash)
{
  Fixture f;
  TSK_Path& s = f.add(TShapeKind::Line, 4, 1.0f);
  s.FColor = 0xFF010101;
  s.FDash = TStrokeDash::Solid;
  f.state.view.FScale = {100.0f, 100.0f};
  ShapeStroke st = f.stroke(s);
  EXPECT_EQ(st.stroke.color, 0xFFEE82EEu);
  EXPECT_EQ(st.stroke.dash, TStrokeDash::Dot);
  EXPECT_FLOAT_EQ(st.stroke.thickness, 1.5f);
  EXPECT_EQ(st.fill, 0xFFEE82EEu);
  s.SetSelected(true);
  st = f.stroke(s);
  EXPECT_EQ(st.stroke.color, 0xFFFF5500u);
  EXPECT_EQ(st.fill, 0xFFEE82EEu);
  s.FIsSymmetryTarget = true;
  st = f.stroke(s);
  EXPECT_EQ(st.stroke.color, f.state.paint.FColor_Centerline);
  EXPECT_FLOAT_EQ(st.stroke.thickness, 2.5f);
  EXPECT_EQ(st.stroke.dash, TStrokeDash::Dot);
  EXPECT_FALSE(st.fill.has_value());
}

TEST(ShapeStroke, WithoutAnEntryTheShapesOwnStyle)
{
  Fixture f;
  TSK_Path& s = f.add(TShapeKind::Line, 55, 2.0f);
  s.FColor = 0xFF0A0B0C;
  s.FDash = TStrokeDash::DashDot;
  const ShapeStroke st = f.stroke(s);
  EXPECT_EQ(st.stroke.color, 0xFF0A0B0Cu);
  EXPECT_EQ(st.stroke.dash, TStrokeDash::DashDot);
  EXPECT_FLOAT_EQ(st.stroke.thickness, 2.0f);
}

TEST(ShapeStroke, PrintedInBlackOrColourWithThePrintFactor)
{
  Fixture f;
  f.printing = true;
  f.print.printThicknessFactor = 2.0f;
  TSK_Path& s = f.add(TShapeKind::Line, 10, 1.0f);
  ShapeStroke st = f.stroke(s);
  EXPECT_EQ(st.stroke.color, 0xFF000000u);
  EXPECT_FLOAT_EQ(st.stroke.thickness, 2.0f);
  f.print.chkPrintInColor = true;
  st = f.stroke(s);
  EXPECT_EQ(st.stroke.color, 0xFFFF0000u);
}

TEST(ShapeStroke, NotForPrintLinesShowInThePreviewOnlyWhenAskedAndNeverOnPaper)
{
  Fixture f;
  f.palette[10].FIgnoreInPrinting = true;
  TSK_Path& s = f.add(TShapeKind::Line, 10, 1.5f);
  s.FColor = f.palette[10].GetColor();
  s.FDash = f.palette[10].FDash;
  ASSERT_TRUE(IsNotForPrintStyle(s, f.palette));
  f.printing = true;
  f.previewing = true;
  EXPECT_FLOAT_EQ(f.stroke(s).stroke.thickness, 0.0f);
  f.print.chkShowNotForPrintLines = true;
  EXPECT_FLOAT_EQ(f.stroke(s).stroke.thickness, 1.5f);
  f.previewing = false; // the printed page
  EXPECT_FLOAT_EQ(f.stroke(s).stroke.thickness, 0.0f);
  s.FThickness = 1.4f; // no longer the entry's style
  EXPECT_FALSE(IsNotForPrintStyle(s, f.palette));
}

TEST(LayerDimming, OtherLayersAtHalfOpacityOnScreenOnly)
{
  Fixture f;
  TSK_Path& s = f.add(TShapeKind::Line);
  s.FLayerID = 2;
  EXPECT_FLOAT_EQ(f.opacity(s), 0.5f);
  f.state.layers.FActiveLayer = 2;
  EXPECT_FLOAT_EQ(f.opacity(s), 1.0f);
  f.state.layers.FActiveLayer = 0;
  f.switches.chkHighlightActiveLayer = true;
  EXPECT_FLOAT_EQ(f.opacity(s), 1.0f);
  f.switches.chkHighlightActiveLayer = false;
  f.state.layers.FIgnoreLayer = true;
  EXPECT_FLOAT_EQ(f.opacity(s), 1.0f);
  f.state.layers.FIgnoreLayer = false;
  f.printing = true;
  EXPECT_FLOAT_EQ(f.opacity(s), 1.0f);
}

TEST(StrokeDefs, TheTwoBackgrounds)
{
  const TStrokeDefs dark = ApplyStrokeDefs(true);
  const TStrokeDefs light = ApplyStrokeDefs(false);
  EXPECT_EQ(dark.SelectionColor, 0xFFFF5500u);
  EXPECT_EQ(light.SelectionColor, 0xFFFF5500u);
  EXPECT_EQ(dark.RulerColor, 0xFFFFA500u);
  EXPECT_EQ(light.RulerColor, 0xFFFF8C00u);
  EXPECT_EQ(dark.RulerTextColor, 0xFFFFFFFFu);
  EXPECT_EQ(light.RulerTextColor, 0xFF333333u);
  EXPECT_EQ(dark.OffsetTempColor, 0xFFFF00FFu);
  EXPECT_EQ(light.OffsetTempColor, 0xFFBB00BBu);
  EXPECT_EQ(light.RulerPathColor, 0xFF0000FFu);
  EXPECT_FLOAT_EQ(light.DotRadius, 0.45f);
  EXPECT_FLOAT_EQ(light.SelectionThickness, 2.0f);
  EXPECT_FLOAT_EQ(light.RulerThickness, 1.0f);
}

namespace {

// A curve of about `points` outline points (a start and cubic pieces of three points each) that
// winds over a box 100 mm wide and 40 mm high from (10, 10).
std::unique_ptr<TSK_Path> longCurve(int points)
{
  auto curve = test::makeBezier({10.0f, 10.0f}, {20.0f, 50.0f}, {90.0f, 50.0f}, {110.0f, 10.0f});
  TPathData data;
  data.MoveTo({10.0f, 10.0f});
  const int pieces = (points - 1) / 3;
  for (int i = 0; i < pieces; ++i) {
    const float x = 10.0f + 100.0f * float(i + 1) / float(pieces);
    data.CurveTo({x - 0.2f, 50.0f}, {x - 0.1f, 10.0f}, {x, float(10 + 30 * (i % 2))});
  }
  curve->SetData(std::move(data));
  return curve;
}

} // namespace

// Whether a whole paint shows the busy pointer first is told by the work it has to draw: a few
// hundred curves of 1,100 points each hold the window as long as tens of thousands of lines, a
// pile of lines across the canvas longer than as many short ones, and shapes off the canvas cost
// next to nothing. The canvas shows 200 × 100 mm at 5 px/mm (1,000 × 500 pixels).
TEST(PaintWorkRule, APaintIsLongByItsOutlinesNotByItsShapes)
{
  const TRectF visible{0.0f, 0.0f, 200.0f, 100.0f};
  constexpr float kScale = 5.0f;
  const std::unique_ptr<TSK_Path> curve = longCurve(1100);
  ASSERT_EQ(curve->Data().Count(), 1099);
  const std::unique_ptr<TSK_Path> across = test::makeLine({0.0f, 0.0f}, {200.0f, 100.0f});
  const std::unique_ptr<TSK_Path> shortLine = test::makeLine({10.0f, 10.0f}, {12.0f, 12.0f});
  const std::unique_ptr<TSK_Path> offCanvas = test::makeLine({500.0f, 500.0f}, {502.0f, 502.0f});
  struct Case {
    const char* name;
    const TSK_Path* shape;
    size_t copies;
    double lastWholePaintMs;
    bool long_;
  };
  const Case cases[] = {
      {"4,000 curves of about 1,100 points", curve.get(), 4000, 0.0, true},
      {"300 curves of about 1,100 points", curve.get(), 300, 0.0, true},
      {"20 curves of about 1,100 points", curve.get(), 20, 0.0, false},
      {"39,772 overlapping lines across the canvas", across.get(), 39772, 0.0, true},
      {"2,000 lines across the canvas", across.get(), 2000, 0.0, false},
      {"10,000 short lines", shortLine.get(), 10000, 0.0, false},
      {"100,000 short lines", shortLine.get(), 100000, 0.0, true},
      {"100,000 short lines off the canvas", offCanvas.get(), 100000, 0.0, false},
      {"a few short lines after a whole paint of 450 ms", shortLine.get(), 10, 450.0, true},
      {"a few short lines after a whole paint of 350 ms", shortLine.get(), 10, 350.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaintWork work;
    TSK_Path& shape = const_cast<TSK_Path&>(*c.shape);
    const TRectF box = shape.getBoundary(false);
    for (size_t i = 0; i < c.copies; ++i) addPaintWork(work, shape, box, visible, kScale);
    EXPECT_EQ(work.shapes, c.copies);
    EXPECT_EQ(isLongPaint(work, c.lastWholePaintMs), c.long_) << estimatedPaintMs(work) << " ms estimated";
  }
}

// The work counts the outline points and the stroke's run on the canvas of the shapes shown.
TEST(PaintWorkRule, TheWorkCountsThePointsAndTheStrokeOfTheShapesShown)
{
  const TRectF visible{0.0f, 0.0f, 200.0f, 100.0f};
  const std::unique_ptr<TSK_Path> curve = longCurve(1100);
  const std::unique_ptr<TSK_Path> across = test::makeLine({-100.0f, 0.0f}, {300.0f, 100.0f});
  const std::unique_ptr<TSK_Path> offCanvas = test::makeLine({500.0f, 500.0f}, {502.0f, 502.0f});
  PaintWork work;
  addPaintWork(work, *curve, curve->getBoundary(false), visible, 5.0f);
  EXPECT_EQ(work.shapesShown, 1u);
  EXPECT_EQ(work.points, 1099u);
  EXPECT_NEAR(work.strokePixels, (100.0 + 40.0) * 5.0, 1.0);
  addPaintWork(work, *across, across->getBoundary(false), visible, 5.0f);
  EXPECT_EQ(work.points, 1099u + 2u) << "a line counts its two ends";
  EXPECT_NEAR(work.strokePixels, 700.0 + 1000.0 + 500.0, 1.0) << "no further than across the canvas";
  addPaintWork(work, *offCanvas, offCanvas->getBoundary(false), visible, 5.0f);
  EXPECT_EQ(work.shapes, 3u);
  EXPECT_EQ(work.shapesShown, 2u);
  EXPECT_EQ(work.points, 1101u);
}
