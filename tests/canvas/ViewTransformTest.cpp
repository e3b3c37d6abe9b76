// The view transform: model ↔ canvas conversion with 0.001 mm rounding (halves to even), the
// snap hand-over and Ctrl, the visible rectangle, "View All" with its 5 mm margin and 0.1 steps
// (every shape on the canvas, also for drawings metres wide), zoom about a point with its
// 0.5 … 200 clamp (from a scale beyond it, no jump), and the distance tests in pixels.
#include "canvas/ViewTransform.h"

#include "canvas/ShapeBounds.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace skivora;

namespace {

struct Document {
  TShapeList list;
  std::vector<std::unique_ptr<TSK_Path>> owned;

  TSK_Path& add()
  {
    owned.push_back(std::make_unique<TSK_Path>(0, 0xFFFFFFFF, 1.0f, TStrokeDash::Solid, list.getNextID()));
    list.append(owned.back().get());
    return *owned.back();
  }
};

} // namespace

TEST(ViewTransform, StartsAtTenPixelsPerMillimetreWithTheOriginTopLeft)
{
  const ViewTransform v;
  EXPECT_EQ(v.scale, TPointF(10.0f, 10.0f));
  EXPECT_EQ(v.offset, TPointF(0.0f, 0.0f));
  EXPECT_EQ(v.worldToScreen({1.5f, -2.0f}), TPointF(15.0f, -20.0f));
}

TEST(ViewTransform, ScreenToWorldRoundsToThousandthsHalfToEven)
{
  const ViewTransform v;
  // 123.4567 px at 10 px/mm is 12.34567 mm.
  EXPECT_FLOAT_EQ(v.screenToWorld({123.4567f, 0.0f}).x, 12.346f);
  // Exactly 1.0625 mm: the half goes to the even neighbour 1.062.
  EXPECT_FLOAT_EQ(v.screenToWorld({10.625f, 0.0f}).x, 1.062f);
  EXPECT_FLOAT_EQ(v.screenToWorld({10.635f, 0.0f}).x, 1.064f); // 1.0635 is not exactly a half in float
  ViewTransform moved{{4.0f, 4.0f}, {100.0f, -20.0f}};
  EXPECT_EQ(moved.screenToWorld({100.0f, -20.0f}), TPointF(0.0f, 0.0f));
  EXPECT_EQ(moved.screenToWorld({0.0f, 0.0f}), TPointF(-25.0f, 5.0f));
}

TEST(ViewTransform, RoundingLeavesValuesItCannotRoundAlone)
{
  EXPECT_EQ(roundToThousandth(1e30f), 1e30f);
  EXPECT_TRUE(std::isnan(roundToThousandth(std::nanf(""))));
}

TEST(ViewTransform, SnappedPointIsReturnedUnroundedUnlessCtrlIsHeld)
{
  const ViewTransform v;
  int searches = 0;
  const SnapSearch snap = [&](const TPointF&) -> std::optional<TPointF> {
    ++searches;
    return TPointF{3.14159f, 2.71828f};
  };
  EXPECT_EQ(v.screenToWorld({40.0f, 40.0f}, snap, false), TPointF(3.14159f, 2.71828f));
  EXPECT_EQ(v.screenToWorld({40.0f, 40.0f}, snap, true), TPointF(4.0f, 4.0f));
  EXPECT_EQ(searches, 2); // the search runs even when Ctrl discards its result
  const SnapSearch none = [](const TPointF&) -> std::optional<TPointF> { return std::nullopt; };
  EXPECT_EQ(v.screenToWorld({12.3456f, 0.0f}, none, false), TPointF(1.235f, 0.0f));
}

TEST(ViewTransform, VisibleRectangleAndScreenRectangles)
{
  const ViewTransform v{{4.0f, 4.0f}, {40.0f, 80.0f}};
  const TRectF r = v.visibleModelRect(800.0f, 600.0f);
  EXPECT_EQ(r, TRectF(-10.0f, -20.0f, 190.0f, 130.0f));
  // Not normalised: the corners stay as given.
  EXPECT_EQ(v.shapeScreenRect({10.0f, 10.0f}, {0.0f, 0.0f}), TRectF(80.0f, 120.0f, 40.0f, 80.0f));
}

TEST(ViewAll, EmptyDocumentGivesTheInitialView)
{
  Document doc;
  const ViewTransform v = viewAll(doc.list, 800.0f, 600.0f);
  EXPECT_EQ(v.scale, TPointF(10.0f, 10.0f));
  EXPECT_EQ(v.offset, TPointF(0.0f, 0.0f));
}

TEST(ViewAll, LineOfOneHundredByFiftyOnEightHundredBySixHundred)
{
  Document doc;
  doc.add().drawLinePath({0.0f, 0.0f}, {100.0f, 50.0f});
  const ViewTransform v = viewAll(doc.list, 800.0f, 600.0f);
  // w = 110, h = 60: min(7.27…, 10) moves up to the next tenth.
  EXPECT_FLOAT_EQ(v.scale.x, 7.3f);
  EXPECT_FLOAT_EQ(v.scale.y, 7.3f);
  // −(−5 mm) × 7.3 is exactly 36.5 in single precision: to the even 36, then 5 pixels up and left.
  EXPECT_EQ(v.offset, TPointF(31.0f, 31.0f));
  // The whole line is on the canvas.
  EXPECT_GT(v.worldToScreen({0.0f, 0.0f}).x, 0.0f);
  EXPECT_LT(v.worldToScreen({100.0f, 50.0f}).x, 800.0f);
}

TEST(ViewAll, SingleDotFitsATenMillimetreSquare)
{
  Document doc;
  doc.add().drawDotPath({20.0f, 30.0f}, 0.45f);
  const ViewTransform v = viewAll(doc.list, 800.0f, 600.0f);
  // 0.9 mm + 10 mm of margin: 600 / 10.9 = 55.04…, next tenth 55.1.
  EXPECT_FLOAT_EQ(v.scale.x, 55.1f);
}

// Regression: step 5's rounding up to the next tenth overshot once the scale is small. On
// 800 × 600 a 1.5 m hide showed x 3 … 1,337 mm of 0 … 1,500 at 0.6, and a 12 m drawing
// -5,950 … 2,050 mm of -6,000 … 6,000 at 0.1. Every shape must be on the canvas; the scale is the
// largest tenth that shows them all, below 0.1 the fit itself.
TEST(ViewAll, LargeDrawingsShowEveryShape)
{
  struct Case {
    const char* name;
    TRectF drawing;
    float minScale, maxScale;
  };
  const Case cases[] = {
      {"1.5 m hide", TRectF(0.0f, 0.0f, 1500.0f, 1000.0f), 0.5f, 0.5f},
      {"12 m drawing", TRectF(-6000.0f, -3000.0f, 6000.0f, 3000.0f), 0.06f, 0.0666f},
      {"tall 1.5 m", TRectF(0.0f, 0.0f, 400.0f, 1500.0f), 0.3f, 0.3f},
      {"far from the origin", TRectF(40000.0f, -20000.0f, 41200.0f, -19500.0f), 0.6f, 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc;
    doc.add().drawLinePath(c.drawing.topLeft(), {c.drawing.Right, c.drawing.Bottom});
    doc.add().drawLinePath({c.drawing.Left, c.drawing.Bottom}, {c.drawing.Right, c.drawing.Top});
    const ViewTransform v = viewAll(doc.list, 800.0f, 600.0f);
    EXPECT_GE(v.scale.x, c.minScale);
    EXPECT_LE(v.scale.x, c.maxScale);
    EXPECT_EQ(v.scale.y, v.scale.x);
    EXPECT_EQ(v.offset, TPointF(std::round(v.offset.x), std::round(v.offset.y))) << "whole pixels";
    for (const TPointF corner : {c.drawing.topLeft(), TPointF{c.drawing.Right, c.drawing.Bottom}}) {
      const TPointF p = v.worldToScreen(corner);
      EXPECT_GE(p.x, 0.0f);
      EXPECT_LE(p.x, 800.0f);
      EXPECT_GE(p.y, 0.0f);
      EXPECT_LE(p.y, 600.0f);
    }
    const TRectF shown = v.visibleModelRect(800.0f, 600.0f);
    EXPECT_LE(shown.Left, c.drawing.Left);
    EXPECT_GE(shown.Right, c.drawing.Right);
  }
}

// Regression: once the 5 mm margin is fewer pixels than the 5-pixel shift (a 1 m belt on
// 800 pixels: 4 pixels at 0.8), "View All" put the drawing's edges on the canvas's outermost
// pixels, with no room to see them or to start a rubber band around them. Every side keeps a
// margin of a few pixels, on every scale.
TEST(ViewAll, KeepsAMarginOfPixelsOnEverySide)
{
  struct Case {
    const char* name;
    TRectF drawing;
    float canvasWidth, canvasHeight;
  };
  const Case cases[] = {
      {"1 m belt", TRectF(0.0f, 0.0f, 1000.0f, 38.0f), 800.0f, 600.0f},
      {"1 m belt, tall canvas", TRectF(0.0f, 0.0f, 1000.0f, 38.0f), 800.0f, 1200.0f},
      {"half-metre bag", TRectF(10.0f, 20.0f, 530.0f, 400.0f), 800.0f, 600.0f},
      {"1.5 m hide", TRectF(0.0f, 0.0f, 1500.0f, 1000.0f), 800.0f, 600.0f},
      {"12 m drawing", TRectF(-6000.0f, -3000.0f, 6000.0f, 3000.0f), 800.0f, 600.0f},
      {"tall 1.5 m", TRectF(0.0f, 0.0f, 400.0f, 1500.0f), 800.0f, 600.0f},
      {"far from the origin", TRectF(40000.0f, -20000.0f, 41200.0f, -19500.0f), 800.0f, 600.0f},
      {"card holder", TRectF(0.0f, 0.0f, 100.0f, 50.0f), 800.0f, 600.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc;
    doc.add().drawLinePath(c.drawing.topLeft(), {c.drawing.Right, c.drawing.Bottom});
    const ViewTransform v = viewAll(doc.list, c.canvasWidth, c.canvasHeight);
    const TPointF a = v.worldToScreen(c.drawing.topLeft());
    const TPointF b = v.worldToScreen(c.drawing.Right, c.drawing.Bottom);
    EXPECT_GE(a.x, kViewAllMarginPx);
    EXPECT_GE(a.y, kViewAllMarginPx);
    EXPECT_LE(b.x, c.canvasWidth - kViewAllMarginPx);
    EXPECT_LE(b.y, c.canvasHeight - kViewAllMarginPx);
  }
}

TEST(ViewAll, DoesNotClampToTheZoomLimits)
{
  const ViewTransform tiny = ViewTransform::fitting(TRectF(0.0f, 0.0f, 100000.0f, 100000.0f), 800.0f, 600.0f);
  EXPECT_LT(tiny.scale.x, kMinViewScale);
  EXPECT_GT(tiny.scale.x, 0.0f);
}

TEST(ViewTransform, ZoomKeepsThePointUnderTheAnchorAndClamps)
{
  struct Case {
    float requested;
    float expected;
  };
  for (const Case c : {Case{20.0f, 20.0f}, Case{0.1f, 0.5f}, Case{500.0f, 200.0f}, Case{0.5f, 0.5f}}) {
    SCOPED_TRACE(c.requested);
    ViewTransform v{{10.0f, 10.0f}, {13.0f, 7.0f}};
    const TPointF anchor{400.0f, 300.0f};
    const TPointF before = v.screenToWorld(anchor);
    v.zoomAbout(anchor, c.requested);
    EXPECT_EQ(v.scale, TPointF(c.expected, c.expected));
    EXPECT_NEAR(v.worldToScreen(before).x, anchor.x, 1e-3);
    EXPECT_NEAR(v.worldToScreen(before).y, anchor.y, 1e-3);
  }
}

// After "View All" put a 12 m drawing below the lower zoom limit, a wheel notch out keeps the
// scale and one in goes on from it; neither jumps to 0.5. The same above the upper limit.
TEST(ViewTransform, ZoomFromBeyondALimitGoesOnFromTheScaleItHas)
{
  const ViewTransform large = ViewTransform::fitting(TRectF(-6000.0f, -3000.0f, 6000.0f, 3000.0f), 800.0f, 600.0f);
  ASSERT_LT(large.scale.x, kMinViewScale);
  const TPointF anchor{400.0f, 300.0f};
  ViewTransform out = large;
  out.zoomAbout(anchor, large.scale.x / 1.2f);
  EXPECT_EQ(out.scale.x, large.scale.x);
  ViewTransform in = large;
  in.zoomAbout(anchor, large.scale.x * 1.2f);
  EXPECT_FLOAT_EQ(in.scale.x, large.scale.x * 1.2f);
  ViewTransform close{{400.0f, 400.0f}, {0.0f, 0.0f}};
  close.zoomAbout(anchor, 480.0f);
  EXPECT_EQ(close.scale.x, 400.0f);
  close.zoomAbout(anchor, 300.0f);
  EXPECT_EQ(close.scale.x, 300.0f);
}

// Regression: after "View All" put a 12 m drawing at 0.067, one notch in gave 0.079 and
// notches out then stayed there: the scale as it was had become the floor. Notches out retrace
// the notches in, down to the fitted scale and no further.
TEST(ViewTransform, ZoomOutAfterZoomInComesBackToTheFittedScale)
{
  const ViewTransform large = ViewTransform::fitting(TRectF(-6000.0f, -3000.0f, 6000.0f, 3000.0f), 800.0f, 600.0f);
  const float fitted = large.scale.x;
  ASSERT_LT(fitted, kMinViewScale);
  const TPointF anchor{300.0f, 200.0f};
  const float notch = std::exp2(0.24f);
  for (const int notches : {1, 3, 20}) {
    SCOPED_TRACE(notches);
    ViewTransform v = large;
    std::vector<float> in{v.scale.x};
    for (int i = 0; i < notches; ++i) {
      v.zoomAbout(anchor, v.scale.x * notch, fitted);
      in.push_back(v.scale.x);
    }
    EXPECT_GT(v.scale.x, fitted);
    for (int i = notches - 1; i >= 0; --i) {
      v.zoomAbout(anchor, v.scale.x / notch, fitted);
      EXPECT_NEAR(v.scale.x, in[std::size_t(i)], in[std::size_t(i)] * 1e-5f) << "step " << i;
    }
    EXPECT_EQ(v.scale.x, fitted);
    v.zoomAbout(anchor, v.scale.x / notch, fitted);
    EXPECT_EQ(v.scale.x, fitted) << "no further out than the fit";
  }
}

TEST(ViewTransform, DistanceTestsIncludeTheLimit)
{
  EXPECT_FLOAT_EQ(DistanceWithin({0.0f, 0.0f}, {3.0f, 4.0f}, 5.0f), 5.0f);
  EXPECT_FLOAT_EQ(DistanceWithin({0.0f, 0.0f}, {3.0f, 4.0f}, 4.99f), -1.0f);
  const ViewTransform v;
  EXPECT_TRUE(IsWithinScreenRadius(v, {1.0f, 1.0f}, 5.0f, 13.0f, 14.0f));
  EXPECT_FALSE(IsWithinScreenRadius(v, {1.0f, 1.0f}, 4.9f, 13.0f, 14.0f));
}

TEST(ShapeBounds, EmptyListIsTheEmptyRectangleAtTheOrigin)
{
  EXPECT_EQ(GetBoundsOfShapes({}), TRectF(0.0f, 0.0f, 0.0f, 0.0f));
}
