// The watch band wizard's model: the lengths at the reference wrist, the strap's sixteen shapes
// (outline, holes, fold strip, fold and centre lines on entry 4), entry 0 current afterwards,
// equal widths giving horizontal sides, crossings, one undo step, and a drawing that is not
// empty refused.
#include "generators/WatchBand.h"

#include "generators/GeneratorTestSupport.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

namespace {

struct LineCase {
  TPointF from, to;
};

// The ends are compared in order, so the same line drawn the other way round fails. gtest reports
// a failure at the lines of this helper and not at the caller, so each check prints the shape's
// index.
void expectLine(const TSK_Path& s, LineCase c, int index)
{
  EXPECT_EQ(s.FShapeType, TShapeKind::Line) << index;
  EXPECT_NEAR(s.FStartPt.x, c.from.x, 1e-3f) << index;
  EXPECT_NEAR(s.FStartPt.y, c.from.y, 1e-3f) << index;
  EXPECT_NEAR(s.FEndPt.x, c.to.x, 1e-3f) << index;
  EXPECT_NEAR(s.FEndPt.y, c.to.y, 1e-3f) << index;
}

} // namespace

TEST(WatchBand, TheReferenceWristGivesTheKnownLengths)
{
  EXPECT_NEAR(WatchBandRatio(185.0f), 0.827027f, 1e-6f);
  // The ratio grows as the wrist gets smaller. At 185 it is 153 / 185, which is why A_plus_B comes
  // to 153 below.
  EXPECT_NEAR(WatchBandRatio(184.0f) - WatchBandRatio(185.0f), 0.0011869273f, 1e-6f);
  const WatchBandLengths len = CalculateWatchBand(WatchBandInputs{44, 24, 18, 10, 185});
  EXPECT_NEAR(len.A_plus_B, 153.0f, 1e-3f);
  EXPECT_NEAR(len.B_Len_center, 61.2f, 1e-3f);
  // The end lies CenterToEndLen past the centre hole: 61.2 + 55 = 116.2.
  EXPECT_NEAR(len.B_Len_end, 116.2f, 1e-3f);
  EXPECT_FLOAT_EQ(len.Y_Center, 12.0f);
  EXPECT_FLOAT_EQ(len.EndTaperLen, 23.0f);
  EXPECT_FLOAT_EQ(len.CenterToEndLen, 55.0f);
  EXPECT_NEAR(len.total, 205.0f, 1e-3f);
}

TEST(WatchBand, TheStrapIsDrawnAsSixteenShapesWithTheFoldLinesOnEntryFour)
{
  GeneratorEditor editor;
  // Entry 7 is chosen so that shapes drawn in the current pen can be told from the fold lines,
  // which must be on entry 4 whatever is selected.
  editor.palette.SelectPalette(editor.palette[7]);
  const WatchBandInputs in{44, 24, 18, 10, 185};
  const int before = editor.undoSteps();
  const auto shapes = DrawWatchBand(editor.ctx, editor.palette, in, CalculateWatchBand(in));
  // An assertion that stops the test, as the checks below index up to shape 15.
  ASSERT_EQ(shapes.size(), 16u);
  EXPECT_EQ(editor.undoSteps(), before + 1);
  // The outline runs as one chain from (0, 0) to (0, 24) and leaves the side at x = 0 to the first
  // fold line. Widths 24 and 18 give an inset of (24 - 18) / 2 = 3, so the sides lie at y = 3 and
  // y = 21. The tip's taper starts at 116.2 - 23 = 93.2.
  const LineCase outline[] = {{{0, 0}, {20, 3}},           {{20, 3}, {93.2f, 3}},   {{93.2f, 3}, {116.2f, 12}},
                              {{116.2f, 12}, {93.2f, 21}}, {{93.2f, 21}, {20, 21}}, {{20, 21}, {0, 24}}};
  for (int i = 0; i < 6; ++i) {
    expectLine(*shapes[size_t(i)], outline[i], i);
    EXPECT_EQ(shapes[size_t(i)]->FPalletIndex, 7) << i;
  }
  for (int i = 0; i < 5; ++i) {
    const TSK_Path& dot = *shapes[size_t(6 + i)];
    EXPECT_EQ(dot.FShapeType, TShapeKind::Dot) << i;
    // Five holes 7 apart, the middle one on B_Len_center: 47.2 + 2 * 7 = 61.2.
    EXPECT_NEAR(dot.FCenter.x, 47.2f + 7.0f * float(i), 1e-3f) << i;
    EXPECT_FLOAT_EQ(dot.FCenter.y, 12.0f) << i;
    EXPECT_FLOAT_EQ(dot.FWidth, 1.0f) << i;
  }
  expectLine(*shapes[11], {{0, 0}, {-10, 0}}, 11);
  expectLine(*shapes[12], {{0, 24}, {-10, 24}}, 12);
  // Two lines across the strap bound the strip, which is 10 long. The centre line starts halfway
  // along the strip at -5 and ends 5 past the tip, at 121.2.
  const LineCase folds[] = {{{0, 0}, {0, 24}}, {{-10, 0}, {-10, 24}}, {{-5, 12}, {121.2f, 12}}};
  for (int i = 0; i < 3; ++i) {
    expectLine(*shapes[size_t(13 + i)], folds[i], 13 + i);
    EXPECT_EQ(shapes[size_t(13 + i)]->FPalletIndex, 4) << i;
  }
  // Entry 0 is current afterwards, whatever was before.
  EXPECT_EQ(editor.palette.GetSelectedPalletIndex(), 0);
  EXPECT_GT(editor.state.document.FIntersections.Count(), 0);
}

TEST(WatchBand, EqualWidthsGiveHorizontalSides)
{
  GeneratorEditor editor;
  const WatchBandInputs in{44, 20, 20, 10, 170};
  const auto shapes = DrawWatchBand(editor.ctx, editor.palette, in, CalculateWatchBand(in));
  ASSERT_EQ(shapes.size(), 16u);
  // Shapes 0 and 5 are the two sides that slant when the widths differ. Here the inset is (20 -
  // 20) / 2 = 0, so each keeps its y.
  for (size_t i : {size_t(0), size_t(5)}) EXPECT_FLOAT_EQ(shapes[i]->FStartPt.y, shapes[i]->FEndPt.y) << i;
}

TEST(WatchBand, ADrawingWithAShapeIsLeftAlone)
{
  GeneratorEditor editor;
  auto line = editor.ctx.newShape();
  line->drawLinePath({0, 0}, {5, 5});
  editor.ctx.addToDocument(std::move(line));
  // Counted after the line is added, so a step recorded by the refused drawing would show.
  const int before = editor.undoSteps();
  const WatchBandInputs in;
  EXPECT_TRUE(DrawWatchBand(editor.ctx, editor.palette, in, CalculateWatchBand(in)).empty());
  EXPECT_EQ(editor.doc().count(), 1);
  EXPECT_EQ(editor.undoSteps(), before);
}
