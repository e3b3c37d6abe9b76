// The canvas rendered into images: a red line shows red where it was drawn, stitching holes are
// painted over the lines whatever the document order, the grid's strong lines fall on whole
// centimetres, the background switch, a scale-bar text wider than its bar kept whole on the
// canvas, text shapes laid out with the real font engine, the grid
// picture and its settle timer, and the canvas with its rulers showing a demo document at the
// "View All" scale (saved as a PNG when SKIVORA_CANVAS_PNG names a file), a printed sheet
// painted between two screen frames, and each print switch carried by the page's target alone.
#include "canvas/CanvasScene.h"
#include "canvas/ShapeBounds.h"
#include "canvas/ui/CanvasView.h"
#include "canvas/ui/CanvasWidget.h"
#include "canvas/ui/QtCanvasPainter.h"
#include "canvas/ui/TfrmEditPallet.h"
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/UnitLengthFormat.h"
#include "document/ViewState.h"
#include "document/ui/NumberBox.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "geometry/TextPath.h"
#include "platform/ui/QtTextOutlineProvider.h"
#include "support/SceneCanvas.h"
#include "support/TestEnvironment.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace skivora;
using skivora::ui::CanvasView;
using skivora::ui::CanvasWidget;

namespace {

struct Canvas : test::SceneCanvas {
  QtTextOutlineProvider fonts;

  Canvas() : SceneCanvas("render") { state.paint.FShowGrid = false; }

  TSK_Path& line(TPointF a, TPointF b, int32_t paletteIndex = 10, float thickness = 1.5f)
  {
    TSK_Path& s = add(paletteIndex, thickness);
    s.drawLinePath(a, b);
    return s;
  }
  TSK_Path& hole(TPointF c, float diameter = 1.2f)
  {
    TSK_Path& s = add(LinePalette::kStitchHoleEntry, 1.0f);
    s.drawDotPath(c, diameter / 2.0f);
    s.FShapeType = TShapeKind::StitchHole;
    return s;
  }
  QImage render(int w = 400, int h = 300) { return widget.renderToImage(w, h); }
};

QColor at(const QImage& image, int x, int y)
{
  return image.pixelColor(x, y);
}

bool isRed(const QColor& c)
{
  return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

int brightness(const QColor& c)
{
  return c.red() + c.green() + c.blue();
}

} // namespace

TEST(CanvasRender, RedLineShowsRedWhereItWasDrawn)
{
  Canvas c;
  c.line({2.0f, 5.0f}, {30.0f, 5.0f}, 10, 3.0f); // entry #11 is red on both backgrounds
  const QImage image = c.render();
  for (int x : {30, 150, 290}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(isRed(at(image, x, 50)));
    EXPECT_EQ(brightness(at(image, x, 60)), 0); // black background beside it
  }
  EXPECT_EQ(brightness(at(image, 10, 50)), 0);  // before its start
  EXPECT_EQ(brightness(at(image, 310, 50)), 0); // after its end
}

TEST(CanvasRender, HolesArePaintedAfterLinesWhateverTheDocumentOrder)
{
  for (bool holeFirst : {true, false}) {
    SCOPED_TRACE(holeFirst);
    Canvas c;
    if (holeFirst) c.hole({10.0f, 10.0f});
    c.line({0.0f, 10.0f}, {20.0f, 10.0f}, 10, 3.0f);
    if (!holeFirst) c.hole({10.0f, 10.0f});
    const QImage image = c.render();
    // The hole's centre disc (white at 0.6) lies over the red line: pink, not red.
    const QColor centre = at(image, 100, 100);
    EXPECT_GT(centre.red(), 240);
    EXPECT_GT(centre.green(), 110);
    EXPECT_TRUE(isRed(at(image, 150, 100))); // the line away from the hole
  }
}

TEST(CanvasRender, WhiteBackgroundAndItsColours)
{
  Canvas c;
  c.state.paint.FIsBlackBackgroundMode = false;
  c.palette.setBlackBackgroundMode(false);
  c.line({2.0f, 5.0f}, {30.0f, 5.0f}, 0, 3.0f);
  const QImage image = c.render();
  EXPECT_EQ(at(image, 150, 150), QColor::fromRgba(c.state.settings.FOptions.WhiteBGColor));
  const QColor ink = at(image, 150, 50);
  EXPECT_LT(ink.red(), 60); // entry #01 is dark blue on white
  EXPECT_GT(ink.blue(), 100);
}

TEST(CanvasRender, GridLinesOnWholeCentimetresAtTenPixelsPerMillimetre)
{
  Canvas c;
  c.state.paint.FShowGrid = true;
  c.scene.setGridLayer({}); // straight onto the image
  const QImage image = c.render();
  // A strong line at x = 100 pixels (10 mm); nothing between the 1 mm lines.
  EXPECT_GT(brightness(at(image, 100, 33)), 150);
  EXPECT_EQ(brightness(at(image, 105, 33)), 0);
}

TEST(CanvasRender, ScaleBarTextWiderThanItsBarStaysWholeOnTheCanvas)
{
  // In inches at 10 pixels per millimetre a canvas 300 pixels wide gets a quarter-inch bar, 63.5
  // pixels long, under the text "1/4 in (0.250000)" about twice as wide.
  Canvas c;
  c.state.settings.FOptions.LengthFormatSettings = makeLengthFormatSettings(TUnitMode::umIN);
  c.state.view.FScale = {10.0f, 10.0f};
  const QImage image = c.render(300, 200);
  int left = image.width();
  int right = -1;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < image.width(); ++x)
      if (brightness(at(image, x, y)) > 300) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, 0) << "the bar and its text are drawn";
  EXPECT_GT(right - left, 100) << "the text is wider than the bar";
  EXPECT_LE(right, 300 - 8) << "no glyph is cut by the canvas's right edge";
}

TEST(CanvasRender, TextShapeWithTheFontEngine)
{
  Canvas c;
  TSK_Path& text = c.add(1);
  drawTextPath(text, c.fonts, "Skivora", {2.0f, 10.0f}, 8.0f, 0.0f, "Meiryo UI", 0.0f, 1.0f);
  ASSERT_FALSE(text.Data().IsEmpty());
  const TRectF box = text.getMinMaxRect();
  EXPECT_GT(box.width(), 20.0f);
  EXPECT_LT(box.height(), 10.0f);
  const QImage image = c.render();
  int lit = 0;
  for (int y = int(box.Top * 10); y < int(box.Bottom * 10); ++y)
    for (int x = int(box.Left * 10); x < int(box.Right * 10); ++x)
      if (at(image, x, y).green() > 128) ++lit;
  EXPECT_GT(lit, 500); // filled green glyphs
}

TEST(CanvasRender, BandsReplayedOnSeveralThreadsMatchOnePainting)
{
  Canvas c;
  // Enough shapes for the work to be shared out in several bands.
  for (int i = 0; i < 1500; ++i) {
    const float f = float(i % 60) + float(i / 60) * 0.013f;
    // Solid line types: a dash pattern may restart a little differently where a band cuts it.
    c.line({f, 0.5f * f}, {60.0f - f, 5.0f + 0.4f * f}, 10 + i % 26, 0.5f + 0.05f * f);
    c.add(10 + i % 26).drawEllipsePath({f * 0.7f, 30.0f - f * 0.3f}, 4.0f + 0.1f * f, 3.0f);
    c.hole({1.0f + 0.6f * f, 25.0f});
  }
  TSK_Path& text = c.add(1);
  drawTextPath(text, c.fonts, "Bands", {5.0f, 15.0f}, 6.0f, 15.0f, "Meiryo UI", 0.0f, 1.0f);
  c.widget.renderToImage(320, 240); // a first paint leaves its recording behind; the frame is new
  const QImage banded = c.render(640, 480).copy();

  QImage direct(640, 480, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter painter(&direct);
    ui::QtCanvasPainter canvas(painter, 640.0f, 480.0f);
    c.scene.paint(canvas);
  }
  ASSERT_EQ(banded.size(), direct.size());
  // The bands are drawn shifted, which may round an antialiased edge a few steps differently where
  // many strokes overlap; a missing or doubled shape would differ by far more.
  int worst = 0;
  for (int y = 0; y < direct.height(); ++y)
    for (int x = 0; x < direct.width(); ++x) {
      const QColor a = banded.pixelColor(x, y);
      const QColor b = direct.pixelColor(x, y);
      worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                        std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
    }
  EXPECT_LE(worst, 16);
}

// A printed sheet paints through its own target with the window's kept pictures in place:
// white paper, lines in black, no handles; the screen's view and its next frame stay as they were.
TEST(CanvasRender, StrokedPathsGiveThePixelsOfTheirPainterPaths)
{
  // Paths of every make, some stroked another way than through a painter path, under pens
  // thin, wide and dashed, on a plain and on a scaled painter: the same pixels either way (within
  // a few steps of antialiasing for a wide solid stroke reaching past the picture).
  const auto path = [](std::vector<TPointF> points, bool close = false) {
    TPathData p;
    p.MoveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i) p.LineTo(points[i]);
    if (close) p.ClosePath();
    return p;
  };
  TPathData curved = path({{10.0f, 10.0f}, {60.0f, 15.0f}});
  curved.CurveTo({90.0f, 40.0f}, {20.0f, 80.0f}, {70.0f, 90.0f});
  TPathData ellipse;
  ellipse.AddEllipse({20.0f, 20.0f, 80.0f, 70.0f});
  const std::vector<TPathData> paths = {
      path({{10.0f, 10.0f}, {90.0f, 12.0f}}),
      path({{10.0f, 10.0f}, {90.0f, 12.0f}, {50.0f, 90.0f}}),
      path({{10.5f, 10.25f}, {90.0f, 12.0f}, {50.0f, 90.0f}, {12.0f, 60.0f}, {70.0f, 30.0f}}),
      path({{10.0f, 10.0f}, {90.0f, 12.0f}, {90.0f, 12.0f}, {50.0f, 90.0f}}),
      path({{10.0f, 10.0f}, {90.0f, 12.0f}, {50.0f, 90.0f}}, true),
      path({{-4000.0f, 10.0f}, {4000.0f, 70.0f}, {30.0f, 95.0f}}),
      curved,
      ellipse,
  };
  const std::vector<CanvasStroke> strokes = {
      {0xFFFF0000, 0.5f, TStrokeDash::Solid}, {0xFF00FF00, 1.0f, TStrokeDash::Solid},
      {0xFF0000FF, 3.5f, TStrokeDash::Solid}, {0xFFFFFFFF, 2.0f, TStrokeDash::DashDot},
      {0x80FF8000, 1.5f, TStrokeDash::Dot},
  };
  for (const qreal scale : {1.0, 1.7}) {
    for (size_t i = 0; i < paths.size() * 2; ++i) {
      const float opacity = i < paths.size() ? 0.8f : 1.0f;
      const size_t k = i % paths.size();
      for (const CanvasStroke& stroke : strokes) {
        SCOPED_TRACE(testing::Message() << "scale " << scale << ", path " << k << ", width " << stroke.thickness
                                        << ", opacity " << opacity);
        QImage drawn(120, 120, QImage::Format_ARGB32_Premultiplied);
        QImage expected(120, 120, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::black);
        expected.fill(Qt::black);
        {
          QPainter painter(&drawn);
          painter.scale(scale, scale);
          ui::QtCanvasPainter canvas(painter, 120.0f, 120.0f);
          canvas.stroke = stroke;
          canvas.drawPath(paths[k], opacity);
        }
        {
          QPainter painter(&expected);
          painter.scale(scale, scale);
          painter.setRenderHint(QPainter::Antialiasing, true);
          QPen pen(ui::toQColor(stroke.color));
          pen.setWidthF(stroke.thickness);
          pen.setCapStyle(Qt::FlatCap);
          pen.setJoinStyle(Qt::MiterJoin);
          if (stroke.dash == TStrokeDash::DashDot) pen.setDashPattern({3, 1, 1, 1});
          if (stroke.dash == TStrokeDash::Dot) pen.setDashPattern({1, 1});
          painter.setPen(pen);
          painter.setBrush(Qt::NoBrush);
          painter.setOpacity(opacity);
          painter.drawPath(ui::toQPainterPath(paths[k]));
        }
        // A wide solid stroke reaching past the picture is stroked in the pieces the picture
        // shows: antialiased edges may then round a few steps differently.
        const TRectF reach = paths[k].GetBounds();
        const bool within = reach.Left * scale >= 0.0 && reach.Top * scale >= 0.0 && reach.Right * scale <= 120.0 &&
                            reach.Bottom * scale <= 120.0;
        int worst = 0;
        for (int y = 0; y < 120; ++y)
          for (int x = 0; x < 120; ++x) {
            const QColor a = drawn.pixelColor(x, y);
            const QColor b = expected.pixelColor(x, y);
            worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                              std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
          }
        EXPECT_LE(worst, within ? 0 : 3);
      }
    }
  }
}

TEST(PaintTargets, ASheetIsWhitePaperWithBlackLinesAndNoHandlesAndTheScreenStaysAsItWas)
{
  Canvas c;
  c.state.paint.FHandleColor = 0xFF00FF00;
  c.line({2.0f, 5.0f}, {30.0f, 5.0f}, 10, 3.0f); // red on the screen
  c.line({2.0f, 20.0f}, {30.0f, 20.0f}, 10, 1.0f).SetSelected(true);
  const ViewTransform screenView{c.state.view.FScale, c.state.view.FOffset};
  const QImage screen = c.render().copy(); // the widget keeps its base picture and its frame
  const auto green = [](const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor p = image.pixelColor(x, y);
        n += p.green() > 100 && p.red() < 60 && p.blue() < 60 ? 1 : 0;
      }
    return n;
  };
  ASSERT_GT(green(screen), 0) << "the selected line's handles on the screen";
  ASSERT_TRUE(isRed(at(screen, 150, 50)));
  ASSERT_EQ(brightness(at(screen, 5, 5)), 0);

  // The sheet's view puts the red line at y = 100.5 from x = 10 to 66.
  QImage sheet(400, 300, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter painter(&sheet);
    ui::QtCanvasPainter canvas(painter, 400.0f, 300.0f);
    c.scene.paint(canvas, PaintTarget::sheet({{2.0f, 2.0f}, {6.0f, 90.5f}}));
  }
  EXPECT_EQ(at(sheet, 5, 5), QColor(Qt::white));
  EXPECT_EQ(at(sheet, 200, 200), QColor(Qt::white));
  const QColor ink = at(sheet, 40, 100);
  EXPECT_LT(brightness(ink), 60) << "black, not red, on paper";
  EXPECT_EQ(green(sheet), 0) << "no handles on paper";

  EXPECT_EQ((ViewTransform{c.state.view.FScale, c.state.view.FOffset}), screenView);
  EXPECT_TRUE(c.render() == screen) << "the next screen frame";
}

// Each print switch reaches a page only through its target: a sheet (or the preview, for the
// lines left out of printing) painted with the switch off and on shows the switch's mark in one
// and not in the other, and the screen's own switches, view and next frame stay as they were.
TEST(PaintTargets, EachPrintSwitchShowsOnThePageItsTargetCarriesAndNowhereElse)
{
  Canvas c;
  c.palette[12].FIgnoreInPrinting = true;
  // On the page (10 px/mm): a red line at y = 50, one left out of printing at y = 100, a selected
  // line at y = 150 and a hole of 6 px radius round (200, 250).
  c.line({2.0f, 5.0f}, {30.0f, 5.0f}, 10, 3.0f);
  c.line({2.0f, 10.0f}, {30.0f, 10.0f}, 12, c.palette[12].FThickness);
  c.line({2.0f, 15.0f}, {30.0f, 15.0f}, 10, 1.5f).SetSelected(true);
  c.hole({20.0f, 25.0f});
  c.scene.switches().chkHighlightActiveLayer = true; // the screen's own, not the default
  const CanvasSwitches screenSwitches = c.scene.switches();
  const ViewTransform screenView{c.state.view.FScale, c.state.view.FOffset};
  const QImage screen = c.render().copy();

  const auto dark = [](const QImage& page, int x, int y) { return brightness(at(page, x, y)) < 384; };
  // A dark pixel on the ring between the dot and the hole's own outline.
  const auto holeOutline = [&dark](const QImage& page) {
    for (int y = 243; y <= 257; ++y)
      for (int x = 193; x <= 207; ++x) {
        const float r = std::hypot(float(x) + 0.5f - 200.0f, float(y) + 0.5f - 250.0f);
        if (r > 4.5f && r < 7.0f && dark(page, x, y)) return true;
      }
    return false;
  };
  struct Row {
    const char* name;
    bool preview;
    PrintSwitches on;
    std::function<bool(const QImage&)> shows;
  };
  const Row rows[] = {
      {"Color Print", false, {.chkPrintInColor = true}, [](const QImage& p) { return isRed(at(p, 150, 50)); }},
      {"Print selected shapes only",
       false,
       {.chkPrintSelectedShapesOnly = true},
       [&dark](const QImage& p) { return !dark(p, 150, 50) && dark(p, 150, 150); }},
      {"Print stitching holes as dots",
       false,
       {.chkPrintStitchingHoleAsDot = true},
       [&](const QImage& p) { return !holeOutline(p) && dark(p, 200, 250); }},
      {"Show shapes to be ignored at printing",
       true,
       {.chkShowNotForPrintLines = true},
       [&dark](const QImage& p) { return dark(p, 150, 100); }},
      {"line width", false, {.printThicknessFactor = 4.0f}, [&dark](const QImage& p) { return dark(p, 150, 54); }},
  };
  const ViewTransform pageView{{10.0f, 10.0f}, {0.0f, 0.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto page = [&](const PrintSwitches& print) {
      QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
      QPainter painter(&image);
      ui::QtCanvasPainter canvas(painter, 400.0f, 300.0f);
      c.scene.paint(canvas, row.preview ? PaintTarget::preview(pageView, print) : PaintTarget::sheet(pageView, print));
      return image;
    };
    const QImage off = page({});
    const QImage on = page(row.on);
    EXPECT_TRUE(dark(off, 150, 150)) << "the selected line is on every page";
    EXPECT_FALSE(row.shows(off));
    EXPECT_TRUE(row.shows(on));
    EXPECT_EQ(c.scene.switches(), screenSwitches);
    EXPECT_EQ(c.scene.screenTarget(), PaintTarget::screen(screenView));
    EXPECT_TRUE(c.render() == screen) << "the next screen frame";
  }
}

TEST(TextOutlines, UnknownFamiliesFallBackToDejaVuSans)
{
  QtTextOutlineProvider fonts;
  EXPECT_EQ(fonts.resolvedFamily("Meiryo UI"), "DejaVu Sans");
  EXPECT_EQ(fonts.resolvedFamily(""), "DejaVu Sans");
  EXPECT_EQ(fonts.resolvedFamily("DejaVu Serif"), "DejaVu Serif");
}

TEST(TextOutlines, OutlinesAtTheFontSizeFromTheLayoutBoxTopLeft)
{
  QtTextOutlineProvider fonts;
  const TTextExtent ten = fonts.measureText("Arial", 10.0f, "Hello");
  const TTextExtent twenty = fonts.measureText("Arial", 20.0f, "Hello");
  EXPECT_NEAR(twenty.width, 2.0f * ten.width, 1e-3);
  EXPECT_NEAR(twenty.height, 2.0f * ten.height, 1e-3);
  EXPECT_GT(ten.width, 10.0f);
  EXPECT_GT(fonts.measureText("Arial", 10.0f, "").height, 0.0f);
  EXPECT_EQ(fonts.measureText("Arial", 10.0f, "").width, 0.0f);
  const TPathData a = fonts.textOutline("Arial", 10.0f, "A");
  ASSERT_FALSE(a.IsEmpty());
  const TRectF box = a.GetBounds();
  const TTextExtent size = fonts.measureText("Arial", 10.0f, "A");
  EXPECT_GE(box.Left, -0.5f);
  EXPECT_GE(box.Top, 0.0f);
  EXPECT_LE(box.Right, size.width + 0.5f);
  EXPECT_LE(box.Bottom, size.height);
  EXPECT_EQ(a.points().back().Kind, TPathPointKind::Close);
  // Sizes that cannot be laid out give nothing rather than NaN.
  EXPECT_TRUE(fonts.textOutline("Arial", 0.0f, "A").IsEmpty());
  EXPECT_EQ(fonts.measureText("Arial", -1.0f, "A").width, 0.0f);
}

TEST(GridPicture, FollowsTheViewThenSettles)
{
  Canvas c;
  c.state.paint.FShowGrid = true;
  c.widget.resize(300, 200);
  (void)c.widget.grab();
  EXPECT_FALSE(c.widget.gridSettlePending());
  c.state.view.FOffset = {37.0f, 12.0f}; // a pan
  const QImage moved = c.widget.grab().toImage();
  EXPECT_TRUE(c.widget.gridSettlePending());
  // The picture moved with the view: the strong line of x = 0 mm is now at 37 pixels.
  EXPECT_GT(brightness(moved.pixelColor(37, 100)), 150);
  EXPECT_TRUE(test::waitFor([&] { return !c.widget.gridSettlePending(); }));
  const QImage settled = c.widget.grab().toImage();
  EXPECT_GT(brightness(settled.pixelColor(37, 100)), 150);
  EXPECT_FALSE(c.widget.gridSettlePending());
}

TEST(CanvasView, DemoDocumentAtTheViewAllScale)
{
  Canvas c;
  c.state.paint.FShowGrid = true;
  // Lines, arcs, circles, Béziers, dots, a text and a row of stitching holes.
  c.line({0.0f, 0.0f}, {120.0f, 0.0f}, 2);
  c.line({120.0f, 0.0f}, {120.0f, 70.0f}, 2);
  c.line({0.0f, 70.0f}, {120.0f, 70.0f}, 3);
  c.line({0.0f, 0.0f}, {0.0f, 70.0f}, 10);
  c.add(0).drawArcPath({60.0f, 70.0f}, {20.0f, 20.0f}, {80.0f, 70.0f}, {40.0f, 70.0f}, -180.0f);
  c.add(1).drawEllipsePath({25.0f, 25.0f}, 24.0f, 24.0f);
  c.add(4).drawEllipsePath({95.0f, 25.0f}, 30.0f, 16.0f);
  c.add(7).drawBezierPath({10.0f, 55.0f}, {30.0f, 35.0f}, {50.0f, 75.0f}, {70.0f, 50.0f});
  c.add(13).drawBezierPath({75.0f, 55.0f}, {85.0f, 40.0f}, {100.0f, 65.0f}, {115.0f, 45.0f});
  for (int i = 0; i < 5; ++i) c.add(2).drawDotPath({50.0f + 4.0f * float(i), 12.0f}, 0.45f);
  for (int i = 0; i < 25; ++i) c.hole({5.0f + 4.5f * float(i), 4.0f});
  TSK_Path& text = c.add(0);
  drawTextPath(text, c.fonts, "Skivora", {45.0f, 30.0f}, 7.0f, 0.0f, "Meiryo UI", 0.0f, 1.0f);
  TSK_Path& curved = c.add(8);
  drawTextPath(curved, c.fonts, "leather", {5.0f, 25.0f}, 4.0f, 20.0f, "Meiryo UI", 20.0f, 1.0f);

  // The same drawing as a document, for opening it in the program (SKIVORA_CANVAS_SKC names the file).
  if (const char* file = std::getenv("SKIVORA_CANVAS_SKC")) writeDocumentFile(file, c.list, {});

  CanvasView view(c.scene);
  view.resize(1000, 700);
  view.show();
  QApplication::processEvents();
  const QSize canvasSize = view.canvas()->size();
  const ViewTransform fit = viewAll(c.list, float(canvasSize.width()), float(canvasSize.height()));
  c.state.view.FScale = fit.scale;
  c.state.view.FOffset = fit.offset;
  view.RefreshCanvas();
  const QImage shot = view.grab().toImage();
  if (const char* file = std::getenv("SKIVORA_CANVAS_PNG")) {
    // On a real display the picture is taken from the screen, as the user sees it.
    QApplication::processEvents();
    QScreen* screen = view.screen();
    const QImage seen =
        QGuiApplication::platformName() == "offscreen" || !screen ? shot : screen->grabWindow(view.winId()).toImage();
    seen.save(QString::fromLocal8Bit(file));
  }

  // 130 × 80 mm on 978 × 678 pixels: 7.5… pixels per millimetre, the next tenth up.
  EXPECT_FLOAT_EQ(c.state.view.FScale.x, 7.6f);
  // The red left edge at x = 0 mm, seen through the ruler's offset.
  const int ruler = ui::RulerWidget::kThickness;
  const TPointF edge = fit.worldToScreen({0.0f, 35.0f});
  EXPECT_TRUE(isRed(shot.pixelColor(int(edge.x) + ruler, int(edge.y) + ruler)));
  // Both rulers were painted in their own background.
  EXPECT_EQ(shot.pixelColor(300, 1), QColor(0x30, 0x30, 0x30));
  EXPECT_EQ(shot.pixelColor(1, 300), QColor(0x30, 0x30, 0x30));
}

TEST(LineTypeEditor, EditsWorkOnCopiesUntilHandedBack)
{
  LinePalette palette;
  ui::TfrmEditPallet editor;
  editor.setPalletList(palette);
  EXPECT_EQ(editor.cmbLineTypeNum->count(), 40);
  EXPECT_EQ(editor.cmbLineTypeNum->itemText(39), "Line Type #40");
  editor.selectLineType(10);
  EXPECT_EQ(editor.edColor->text(), "#FF0000");
  EXPECT_EQ(editor.nbPaletteR->value(), 255);
  editor.rbDot->setChecked(true);
  editor.chkIgnoreInPrinting->setChecked(true);
  editor.edColor->setText("#1a2B3c");
  emit editor.edColor->textEdited(editor.edColor->text());
  EXPECT_EQ(editor.entry(10).FColor_BlackMode, 0xFF1A2B3Cu);
  EXPECT_EQ(editor.entry(10).FDash, TStrokeDash::Dot);
  EXPECT_EQ(editor.nbPaletteG->value(), 0x2B);
  // A text that is not six digits is ignored.
  editor.edColor->setText("#12345");
  emit editor.edColor->textEdited(editor.edColor->text());
  EXPECT_EQ(editor.entry(10).FColor_BlackMode, 0xFF1A2B3Cu);
  EXPECT_EQ(palette[10].FDash, TStrokeDash::Solid); // nothing handed back yet
  editor.copyTo(palette);
  EXPECT_EQ(palette[10].FDash, TStrokeDash::Dot);
  EXPECT_TRUE(palette[10].FIgnoreInPrinting);
  EXPECT_EQ(palette[10].FColor_BlackMode, 0xFF1A2B3Cu);
  // Choosing another line type loads its copy without writing into it.
  editor.selectLineType(3);
  EXPECT_TRUE(editor.rbDash->isChecked());
  EXPECT_EQ(editor.entry(3).FColor_BlackMode, 0xFFFFFF00u);
}

// Regression: Escape in the line-settings dialog's colour picker hid the picker and left the
// dialog open with an empty area. Escape anywhere in the dialog closes it as Cancel does, and the
// picker is there when it opens again.
TEST(LineTypeEditor, EscapeClosesTheDialogAsCancel)
{
  LinePalette palette;
  ui::TfrmEditPallet editor;
  editor.setPalletList(palette);
  for (const bool inPicker : {true, false}) {
    SCOPED_TRACE(inPicker ? "in the colour picker" : "in the thickness box");
    editor.show();
    QApplication::processEvents();
    QWidget* target = editor.nbThickness;
    if (inPicker) target = editor.ColorPicker1->findChild<QLineEdit*>();
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::processEvents();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(editor.ColorPicker1->isVisibleTo(&editor)) << "the picker stays in the dialog";
    if (inPicker)
      EXPECT_EQ(editor.result(), ui::TfrmEditPallet::kResultCancel);
    else
      EXPECT_EQ(editor.result(), int(QDialog::Rejected)) << "the window takes Rejected as Cancel";
  }
}
