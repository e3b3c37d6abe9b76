// The boundary frame: four lines round the selection or the drawing at the margin, in the frame's
// pen, in order from the top-left corner, with their intersections and one undo step; the margin
// text read with '.' or ',' and nothing absurd taken.
#include "generators/BoundaryFrame.h"

#include "document/UndoState.h"
#include "geometry/Intersection.h"
#include "support/PointExpectations.h"
#include "tools/EditTestSupport.h"

#include <gtest/gtest.h>
#include <limits>

using namespace skivora;
using namespace skivora::test;

namespace {

const ShapePen kFramePen{kBoundaryPaletteIndex, 0xFF00FF00, 1.25f, TStrokeDash::Dot};

struct BoundaryEditor : EditEditor {
  BoundaryEditor()
  {
    add(makeLine({0, 0}, {100, 50}));
    add(makeLine({20, 10}, {30, 10}));
  }
};

} // namespace

TEST(BoundaryMargin, TextsAsTyped)
{
  struct Case {
    const char* text;
    std::optional<double> margin;
  };
  const Case cases[] = {{"5", 5},
                        {"-5", -5},
                        {"1,5", 1.5},
                        {" 2.25 ", 2.25},
                        {"abc", std::nullopt},
                        {"", std::nullopt},
                        {"inf", std::nullopt},
                        {"nan", std::nullopt},
                        {"1e300", std::nullopt},
                        {"1,000.5", std::nullopt},
                        {"-1e6", std::nullopt},
                        {"100000", 100000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseMarginText(c.text), c.margin);
  }
}

TEST(BoundaryFrame, FourLinesRoundTheDrawingInOrder)
{
  BoundaryEditor e;
  const auto bounds = BoundaryBounds(e.ctx);
  ASSERT_TRUE(bounds);
  EXPECT_FLOAT_EQ(bounds->Left, 0);
  EXPECT_FLOAT_EQ(bounds->Bottom, 50);
  const size_t undoBefore = e.state.undo.FUndoList.size();
  const auto lines = AddBoundaryFrame(e.ctx, *bounds, 5, kFramePen);
  ASSERT_EQ(lines.size(), 4u);
  const TPointF expected[] = {{-5, -5}, {105, -5}, {105, 55}, {-5, 55}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[size_t(i)]->FShapeType, TShapeKind::Line);
    EXPECT_EQ(lines[size_t(i)]->FStartPt, expected[i]);
    EXPECT_EQ(lines[size_t(i)]->FEndPt, expected[(i + 1) % 4]);
    EXPECT_EQ(lines[size_t(i)]->FPalletIndex, kBoundaryPaletteIndex);
    EXPECT_EQ(lines[size_t(i)]->FColor, kFramePen.color);
    EXPECT_EQ(lines[size_t(i)]->FDash, TStrokeDash::Dot);
    EXPECT_FALSE(lines[size_t(i)]->FSelected);
  }
  EXPECT_EQ(e.state.undo.FUndoList.size(), undoBefore + 1);
  EXPECT_EQ(e.doc().count(), 6);
}

TEST(BoundaryFrame, SelectionOnlyAndTheCornersAsIntersections)
{
  BoundaryEditor e;
  e.doc()[1]->SetSelected(true);
  const auto bounds = BoundaryBounds(e.ctx);
  ASSERT_TRUE(bounds);
  // A margin of 0 (a text that is no number): on the bounds of the short line alone.
  const auto lines = AddBoundaryFrame(e.ctx, *bounds, ParseMarginText("abc").value_or(0), kFramePen);
  EXPECT_EQ(lines[0]->FStartPt, (TPointF{20, 10}));
  EXPECT_EQ(lines[1]->FStartPt, (TPointF{30, 10}));
  // The frame's own corners meet, and the diagonal crosses it.
  int withFrame = 0;
  for (const auto& x : e.state.document.FIntersections)
    if (std::find(lines.begin(), lines.end(), x->FPath1) != lines.end() ||
        std::find(lines.begin(), lines.end(), x->FPath2) != lines.end())
      ++withFrame;
  EXPECT_GE(withFrame, 4);
}

TEST(BoundaryFrame, NegativeMarginShrinksAndAnEmptyDrawingHasNoBounds)
{
  BoundaryEditor e;
  const auto lines = AddBoundaryFrame(e.ctx, *BoundaryBounds(e.ctx), -5, kFramePen);
  EXPECT_EQ(lines[0]->FStartPt, (TPointF{5, 5}));
  EXPECT_EQ(lines[2]->FStartPt, (TPointF{95, 45}));
  TestEditor empty;
  EXPECT_FALSE(BoundaryBounds(empty.ctx));
}
