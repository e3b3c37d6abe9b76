// Rules of the shape pass: holes after everything else, the visibility rules (hidden drawing
// lines, simulated holes, hidden line types, catalogue templates, hidden layers), the stroke on
// screen, in the preview and on paper, zoom-dependent widths that never go negative, layer
// dimming, the overlay strokes of the two backgrounds, and widths from a logarithm taken once per
// paint that equal those from the scale.
#include "canvas/PaintRules.h"

#include "document/EditorState.h"
#include "document/LayerState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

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
