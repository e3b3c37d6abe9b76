// The tangent snap of a dragged circle. Checks, at 10 pixels per millimetre:
// - a circle 0.5 mm (5 px) short of touching a line moves 0.5 mm onto it and gets the touch dot;
//   1 mm (10 px) short it stays, but the dotted guide to the line is still drawn;
// - an overlap of 0.3 mm is pushed out;
// - a second line corrects the position the first left, and is not taken when the whole shift
//   would reach 8 px;
// - selected lines, feet beyond a segment and shapes that are no circle give nothing.
#include "canvas/CircleTangentSnap.h"

#include "geometry/ShapeList.h"
#include "support/CallRecordingPainter.h"
#include "support/ShapeFactory.h"

#include <gtest/gtest.h>

using namespace skivora;
using test::CallRecordingPainter;
using test::makeCircle;
using test::makeLine;
using Op = CallRecordingPainter::Op;

namespace {

ViewTransform tenPixelsPerMm()
{
  ViewTransform view;
  view.scale = {10.0f, 10.0f};
  view.offset = {0.0f, 0.0f};
  return view;
}

struct Drawing {
  TShapeList doc;
  TSK_Path* circle = nullptr;

  Drawing(TPointF centre, float radius)
  {
    circle = addShape(makeCircle(centre, radius, 1));
    circle->SetSelected(true);
  }
  TSK_Path* addShape(std::unique_ptr<TSK_Path> shape)
  {
    TSK_Path* added = shape.get();
    doc.add(std::move(shape), 0);
    return added;
  }
  TSK_Path* line(TPointF a, TPointF b) { return addShape(makeLine(a, b, doc.getNextID())); }
};

} // namespace

TEST(CircleTangentSnap, HalfAMillimetreShortSnapsOntoTheLine)
{
  Drawing d({50.0f, 10.5f}, 10.0f);
  d.line({0.0f, 21.0f}, {100.0f, 21.0f});
  CallRecordingPainter canvas;
  const CircleTangentSnap snap = SnapCircleTangent(d.doc, tenPixelsPerMm(), *d.circle, &canvas);
  EXPECT_TRUE(snap.snapped);
  EXPECT_NEAR(snap.modelShift.x, 0.0, 1e-4);
  EXPECT_NEAR(snap.modelShift.y, 0.5, 1e-4);
  EXPECT_NEAR(snap.canvasShift.y, 5.0, 1e-3);
  const auto guides = canvas.of(Op::Line);
  ASSERT_EQ(guides.size(), 1u);
  EXPECT_EQ(guides[0].stroke, (CanvasStroke{0xFFFF0000, 1.5f, TStrokeDash::Dot}));
  EXPECT_NEAR(guides[0].a.y, 110.0, 1e-2); // the shifted centre
  EXPECT_NEAR(guides[0].b.y, 210.0, 1e-2); // the foot
  const auto dots = canvas.of(Op::FillEllipse);
  ASSERT_EQ(dots.size(), 1u);
  EXPECT_EQ(dots[0].fill, 0xFFEE82EEu);
  EXPECT_FLOAT_EQ(dots[0].rect.width(), 8.0f);
  EXPECT_NEAR(dots[0].rect.Top + 4.0, 210.0, 1e-3);
}

TEST(CircleTangentSnap, OneMillimetreShortOnlyGuides)
{
  Drawing d({50.0f, 10.0f}, 10.0f);
  d.line({0.0f, 21.0f}, {100.0f, 21.0f});
  CallRecordingPainter canvas;
  const CircleTangentSnap snap = SnapCircleTangent(d.doc, tenPixelsPerMm(), *d.circle, &canvas);
  EXPECT_FALSE(snap.snapped);
  EXPECT_TRUE(snap.modelShift.isZero());
  EXPECT_EQ(canvas.of(Op::Line).size(), 1u);
  EXPECT_TRUE(canvas.of(Op::FillEllipse).empty());
}

TEST(CircleTangentSnap, OverlapIsPushedOut)
{
  Drawing d({50.0f, 10.0f}, 10.0f);
  d.line({0.0f, 19.7f}, {100.0f, 19.7f});
  const CircleTangentSnap snap = SnapCircleTangent(d.doc, tenPixelsPerMm(), *d.circle, nullptr);
  EXPECT_TRUE(snap.snapped);
  EXPECT_NEAR(snap.modelShift.y, -0.3, 1e-4);
}

TEST(CircleTangentSnap, SecondLineStartsFromTheFirstCorrection)
{
  // A corner: a line 0.3 mm below and one 0.4 mm to the right of touching.
  Drawing d({50.0f, 50.0f}, 10.0f);
  d.line({0.0f, 60.3f}, {100.0f, 60.3f});
  d.line({60.4f, 0.0f}, {60.4f, 100.0f});
  const CircleTangentSnap both = SnapCircleTangent(d.doc, tenPixelsPerMm(), *d.circle, nullptr);
  EXPECT_TRUE(both.snapped);
  EXPECT_NEAR(both.modelShift.y, 0.3, 1e-4);
  EXPECT_NEAR(both.modelShift.x, 0.4, 1e-4);

  // 0.5 below and 0.7 to the right: together √(0.5² + 0.7²) = 0.86 mm, beyond 8 px.
  Drawing far({50.0f, 50.0f}, 10.0f);
  far.line({0.0f, 60.5f}, {100.0f, 60.5f});
  far.line({60.7f, 0.0f}, {60.7f, 100.0f});
  const CircleTangentSnap first = SnapCircleTangent(far.doc, tenPixelsPerMm(), *far.circle, nullptr);
  EXPECT_NEAR(first.modelShift.y, 0.5, 1e-4);
  EXPECT_NEAR(first.modelShift.x, 0.0, 1e-4);
}

TEST(CircleTangentSnap, SelectedLinesAndOtherShapesGiveNothing)
{
  Drawing d({50.0f, 10.5f}, 10.0f);
  d.line({0.0f, 21.0f}, {100.0f, 21.0f})->SetSelected(true);
  EXPECT_FALSE(SnapCircleTangent(d.doc, tenPixelsPerMm(), *d.circle, nullptr).snapped);

  // The foot lies beyond the segment.
  Drawing beyond({50.0f, 10.5f}, 10.0f);
  beyond.line({100.0f, 21.0f}, {200.0f, 21.0f});
  CallRecordingPainter canvas;
  EXPECT_FALSE(SnapCircleTangent(beyond.doc, tenPixelsPerMm(), *beyond.circle, &canvas).snapped);
  EXPECT_TRUE(canvas.calls.empty());

  // An oval is no circle.
  Drawing ovalDrawing({0.0f, 0.0f}, 1.0f);
  auto oval = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 7);
  oval->drawEllipsePath({50.0f, 10.5f}, 20.0f, 18.0f);
  TSK_Path* o = ovalDrawing.addShape(std::move(oval));
  ovalDrawing.line({0.0f, 20.0f}, {100.0f, 20.0f});
  EXPECT_FALSE(SnapCircleTangent(ovalDrawing.doc, tenPixelsPerMm(), *o, nullptr).snapped);
}
