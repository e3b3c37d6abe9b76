// A pan by whole pixels moves the kept picture of the drawing along and draws only what it
// uncovers. Rules checked:
// - a panned frame shows what a paint of everything shows for that view, with the grid shown and
//   shapes (thin and wide lines, curves, circles, holes) crossing the uncovered areas' edges,
//   coming onto the canvas and leaving it, pan after pan: while the view moves, but for the last
//   bit of an edge's antialiasing, and exactly once it rests (with the grid and without);
// - every short whole-pixel pan moves the kept picture; a pan by a fraction of a pixel draws anew;
// - a shape larger than the uncovered strip, with no corner of its box near it, is drawn in it;
// - a whole-pixel pan draws nothing anew in the part it keeps: a change nobody reported stays
//   unseen there until a paint of everything, while the uncovered strip shows it.
#include "canvas/CanvasScene.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"
#include "support/SceneCanvas.h"
#include "support/TestEnvironment.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

using namespace skivora;

namespace {

struct Canvas : test::SceneCanvas {
  Canvas() : SceneCanvas("pan")
  {
    state.paint.FShowGrid = true;
    state.settings.FOptions.ShowStitchPattern = true;
    state.view.FScale = {6.0f, 6.0f};
    state.view.FOffset = {40.0f, 30.0f};
    widget.resize(400, 300);
  }

  // The view moves by this many pixels and the canvas is told only that the overlays changed, as
  // a drag of the view tells it.
  QImage pan(float dx, float dy)
  {
    state.view.FOffset += TPointF{dx, dy};
    widget.updateOverlays();
    return shown();
  }

  // The frame once the view has rested and the grid has settled.
  QImage rest()
  {
    EXPECT_TRUE(test::waitFor([&] { return !widget.restPending() && !widget.gridSettlePending(); }));
    return shown();
  }

  // Thin lines over the whole drawing, long ones that leave the canvas, curves, circles and rows
  // of holes, some of them beyond the canvas until the view moves.
  void fill()
  {
    for (int i = 0; i < 14; ++i) {
      const float x = -8.0f + 5.0f * float(i);
      TSK_Path& thin = add(10 + i % 6);
      thin.FThickness = 0.2f;
      thin.drawLinePath({x, -6.0f}, {x + 9.0f, 50.0f});
      add(11 + i % 5).drawEllipsePath({x + 2.0f, 3.0f * float(i)}, 1.5f, 1.2f);
    }
    add(12).drawEllipsePath({25.0f, 18.0f}, 70.0f, 40.0f);
    add(14).drawBezierPath({-10.0f, 30.0f}, {15.0f, -5.0f}, {30.0f, 55.0f}, {70.0f, 12.0f});
    add(10, 0.2f).drawLinePath({-20.0f, 40.0f}, {75.0f, -8.0f});
    // Wide lines within the canvas: a pan keeps them whole.
    add(13).drawLinePath({20.0f, 20.0f}, {34.0f, 24.0f});
    add(13).drawLinePath({27.0f, 10.0f}, {28.0f, 22.0f});
    for (int i = 0; i < 16; ++i) hole({-6.0f + 4.5f * float(i), 44.0f});
    for (int i = 0; i < 10; ++i) hole({-6.3f, -4.0f + 5.0f * float(i)});
  }
};

// Levels a channel may differ by where an edge moved by a sixty-fourth of a pixel.
constexpr int kRoundingLevels = 8;

int worstDifference(const QImage& a, const QImage& b)
{
  EXPECT_EQ(a.size(), b.size());
  int worst = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  return worst;
}

} // namespace

TEST(CanvasPan, PannedFramesShowAsAPaintOfEverythingShowsThem)
{
  Canvas c;
  c.fill();
  c.shownAnew();
  struct Step {
    float dx, dy;
  };
  // Runs of pans by whole pixels each way, far enough to bring the shapes beyond the canvas in
  // and to push others out, then a fraction of a pixel and a run after it.
  const std::vector<std::vector<Step>> runs = {
      {{12.0f, 7.0f}},
      {{-12.0f, -7.0f}, {-12.0f, -7.0f}, {-12.0f, -7.0f}},
      {{30.0f, 0.0f}, {0.0f, -25.0f}, {-5.0f, 3.0f}},
      {{45.0f, 38.0f}, {45.0f, 38.0f}},
      {{0.5f, -0.25f}},
      {{-1.0f, 1.0f}, {-20.0f, -40.0f}, {-20.0f, -40.0f}, {-20.0f, -40.0f}},
  };
  int number = 0;
  int shortSteps = 0;
  for (const std::vector<Step>& run : runs) {
    SCOPED_TRACE(number++);
    QImage panned;
    for (const Step& step : run) {
      panned = c.pan(step.dx, step.dy);
      // Up to 30 pixels no shape the kept picture left out can reach the canvas.
      if (step.dx == float(int(step.dx)) && step.dy == float(int(step.dy)) && std::abs(step.dx) <= 30.0f &&
          std::abs(step.dy) <= 30.0f)
        ++shortSteps;
    }
    // The moved pixels are those drawn for the view before: the same drawing but for the last
    // bit of an edge's antialiasing where the view's rounding differs.
    EXPECT_LE(worstDifference(panned, c.shownAnew()), kRoundingLevels);
  }
  EXPECT_GE(c.widget.basePicturesMoved(), shortSteps);
  EXPECT_GT(shortSteps, 6);
}

TEST(CanvasPan, AHoleLargerThanTheUncoveredStripIsDrawnInIt)
{
  Canvas c;
  c.state.paint.FShowGrid = false;
  // Close up, the hole is 240 pixels across: its box has no corner near the strip at the left.
  c.state.view.FScale = {200.0f, 200.0f};
  c.state.view.FOffset = {-150.0f, -50.0f};
  c.hole({1.0f, 1.0f});
  c.shownAnew();
  const int moved = c.widget.basePicturesMoved();
  const QImage panned = c.pan(12.0f, 0.0f);
  EXPECT_EQ(c.widget.basePicturesMoved(), moved + 1);
  EXPECT_LE(worstDifference(panned, c.shownAnew()), kRoundingLevels);
}

TEST(CanvasPan, OnceTheViewRestsTheFrameIsExactlyAPaintOfEverything)
{
  for (const bool grid : {false, true}) {
    SCOPED_TRACE(grid);
    Canvas c;
    c.state.paint.FShowGrid = grid;
    c.fill();
    c.shownAnew();
    const int moved = c.widget.basePicturesMoved();
    c.pan(12.0f, 7.0f);
    c.pan(-12.0f, 7.0f);
    EXPECT_EQ(c.widget.basePicturesMoved(), moved + 2);
    EXPECT_TRUE(c.widget.restPending());
    const QImage rested = c.rest();
    EXPECT_EQ(rested, c.shownAnew());
  }
}

TEST(CanvasPan, AWholePixelPanDrawsOnlyWhatItUncovers)
{
  Canvas c;
  c.state.paint.FShowGrid = false;
  // A long line across the canvas, left to right.
  TSK_Path& line = c.add(10, 0.2f);
  line.drawLinePath({-10.0f, 10.0f}, {70.0f, 10.0f});
  const QImage before = c.shownAnew();
  const int row = 30 + 60; // the line's row at 6 px/mm from an offset of 30
  ASSERT_NE(before.pixel(200, row), before.pixel(200, row + 20));

  // A change nobody reported: the kept part still shows the old colour, the uncovered strip the
  // new one, and a paint of everything shows it everywhere.
  c.palette[10].SetColor(0xFF00FF00);
  const QImage panned = c.pan(12.0f, 0.0f);
  const QImage anew = c.shownAnew();
  EXPECT_EQ(panned.pixel(200 + 12, row), before.pixel(200, row)) << "kept, moved along";
  EXPECT_NE(panned.pixel(200 + 12, row), anew.pixel(200 + 12, row));
  EXPECT_EQ(panned.pixel(5, row), anew.pixel(5, row)) << "uncovered, drawn anew";
}
