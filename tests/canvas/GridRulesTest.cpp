// Grid, ruler and scale-bar rules: the step tables with their 10-pixel rule, the line style of
// each index of the large-tick cycle, ruler tick lengths and label spacing, the grid picture's key and its
// states (none, current, displaced, expired), the scale bar's length, and labels left out where
// the ruler would cut them.
#include "canvas/GridRules.h"

#include <gtest/gtest.h>

using namespace skivora;

TEST(GridStep, FirstStepOfAtLeastTenPixels)
{
  struct Case {
    TUnitMode unit;
    float scale;
    float step;
  };
  const Case cases[] = {
      {TUnitMode::umMM, 10.0f, 1.0f},    {TUnitMode::umMM, 3.0f, 5.0f},   {TUnitMode::umMM, 0.1f, 50.0f},
      {TUnitMode::umMM, 100.0f, 0.1f},   {TUnitMode::umMM, 50.0f, 0.2f},  {TUnitMode::umMM, 0.5f, 20.0f},
      {TUnitMode::umIN, 10.0f, 1.5875f}, {TUnitMode::umIN, 0.01f, 50.8f}, {TUnitMode::umIN, 200.0f, 25.4f / 128},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(gridStepFor(cases[i].unit, cases[i].scale), cases[i].step, 1e-4);
  }
}

TEST(GridStep, TablesInOrder)
{
  EXPECT_EQ(gridStepTable(TUnitMode::umMM).size(), 9u);
  EXPECT_FLOAT_EQ(gridStepTable(TUnitMode::umIN).front(), 25.4f / 128.0f);
  EXPECT_FLOAT_EQ(gridStepTable(TUnitMode::umIN).back(), 50.8f);
}

TEST(GridLines, StyleOfEachLineOfTheCycle)
{
  // Millimetres (small interval 5): the tenth line strongest, the fifth lighter, others dashed.
  EXPECT_EQ(gridLineStyle(0, 5), (GridLineStyle{TStrokeDash::Solid, 1.0f}));
  EXPECT_EQ(gridLineStyle(5, 5), (GridLineStyle{TStrokeDash::Solid, 0.75f}));
  for (int i : {1, 2, 3, 4, 6, 7, 8, 9}) EXPECT_EQ(gridLineStyle(i, 5), (GridLineStyle{TStrokeDash::Dash, 0.5f}));
  // The middle test comes first: a small interval of 0 makes index 0 the lighter line.
  EXPECT_EQ(gridLineStyle(0, 0), (GridLineStyle{TStrokeDash::Solid, 0.75f}));
}

TEST(GridLines, FirstLineFallsOnAWholeLargeInterval)
{
  EXPECT_FLOAT_EQ(firstGridLine(-3.0f, 10.0f), -10.0f);
  EXPECT_FLOAT_EQ(firstGridLine(47.0f, 10.0f), 40.0f);
  EXPECT_FLOAT_EQ(firstGridLine(25.0f, 10.0f), 10.0f); // 2.5 rounds to the even 2
}

TEST(Ruler, TickLengthsFollowTheRulerThickness)
{
  EXPECT_FLOAT_EQ(rulerTickLength(0, 21.0f, 5), 21.0f);
  EXPECT_FLOAT_EQ(rulerTickLength(5, 21.0f, 5), 7.0f);
  EXPECT_FLOAT_EQ(rulerTickLength(3, 21.0f, 5), 4.2f);
}

TEST(Ruler, LabelsKeepFivePixelsApartAndTheOriginKeepsItsLabel)
{
  struct Case {
    const char* name;
    RulerLabelSpan label;
    bool origin;
    std::optional<RulerLabelSpan> last, next;
    bool fits;
  };
  const Case cases[] = {
      {"the first label", {0, 20}, false, std::nullopt, std::nullopt, true},
      {"6 px clear of both", {40, 20}, false, RulerLabelSpan{14, 20}, RulerLabelSpan{66, 20}, true},
      {"4 px from the last", {38, 20}, false, RulerLabelSpan{14, 20}, std::nullopt, false},
      {"4 px from the next large tick's", {40, 20}, false, std::nullopt, RulerLabelSpan{64, 20}, false},
      // Regression: a wider label after a narrow one touched it though its centre lay 5 px
      // beyond the narrow one's width.
      {"\"10\" 1 px after \"9\"", {14.5f, 18}, false, RulerLabelSpan{0, 9}, std::nullopt, false},
      {"the origin's label", {20, 20}, true, RulerLabelSpan{14, 20}, RulerLabelSpan{30, 20}, true},
      // Regression: far out the large ticks' labels ran together ("500100015002000").
      {"a large tick's label on the last", {29, 32}, false, RulerLabelSpan{0, 32}, std::nullopt, false},
      {"a large tick's label before the origin's", {-29, 32}, false, std::nullopt, RulerLabelSpan{0, 8}, false},
      {"a large tick's label clear of the last", {58, 32}, false, RulerLabelSpan{0, 32}, std::nullopt, true},
      // The spacing counts from the last label's centre by its whole width: "10" after "5" at
      // 16.45 px (5 mm steps at 3.29 px/mm) keeps 7.45 px past it and 3.45 px between the boxes.
      {"\"10\" 16.45 px after \"5\"", {16.45f, 16}, false, RulerLabelSpan{0, 8}, RulerLabelSpan{164.5f, 16}, true},
      {"a narrow label after a wide one", {30, 8}, false, RulerLabelSpan{0, 26}, std::nullopt, false},
      {"a wide label 6 px past a narrow one, overlapping it",
       {14, 40},
       false,
       RulerLabelSpan{0, 8},
       std::nullopt,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rulerLabelFits(c.label, c.origin, c.last, c.next), c.fits);
  }
}

TEST(Ruler, TicksAlignWithTheOrigin)
{
  // Origin 0, view starting at 3.4 mm, 1 mm steps, 10 per cycle: first tick at −10.
  EXPECT_FLOAT_EQ(firstRulerTick(0.0f, 3.4f, 1.0f, 10), -10.0f);
  // Origin at a picked point 12.5: ticks at 12.5 − k·10.
  EXPECT_FLOAT_EQ(firstRulerTick(12.5f, 0.0f, 1.0f, 10), -7.5f);
  EXPECT_FLOAT_EQ(firstRulerTick(12.5f, -30.0f, 1.0f, 10), -37.5f);
}

TEST(GridCache, KeyHoldsEverythingButTheView)
{
  EXPECT_EQ(gridCacheKey(800, 600, 1.0f, TUnitMode::umMM, 5, 10, true), "800.0;600.0;1.000;0;5;10;1");
  EXPECT_EQ(gridCacheKey(640, 480, 2.0f, TUnitMode::umIN, 4, 8, false), "640.0;480.0;2.000;1;4;8;0");
}

TEST(GridCache, StatesFromNoneToCurrentToDisplacedAndBack)
{
  GridCacheState cache;
  const std::string key = gridCacheKey(800, 600, 1.0f, TUnitMode::umMM, 5, 10, true);
  ViewTransform view;
  EXPECT_TRUE(cache.needsRebuild(key)); // none: built at once
  cache.markBuilt(key, view);
  EXPECT_FALSE(cache.needsRebuild(key));
  EXPECT_FALSE(cache.isDisplaced(view));
  EXPECT_EQ(cache.placement(view, 800, 600), TRectF(-300.0f, -300.0f, 1100.0f, 900.0f));

  // Panning moves the picture with the view; doubling the scale about the origin stretches it.
  view.pan({50.0f, -20.0f});
  EXPECT_TRUE(cache.isDisplaced(view));
  EXPECT_FALSE(cache.needsRebuild(key));
  EXPECT_EQ(cache.placement(view, 800, 600), TRectF(-250.0f, -320.0f, 1150.0f, 880.0f));
  ViewTransform zoomed{{20.0f, 20.0f}, {0.0f, 0.0f}};
  EXPECT_EQ(cache.placement(zoomed, 800, 600), TRectF(-600.0f, -600.0f, 2200.0f, 1800.0f));

  // At a scale that model units cannot carry exactly, a pan still moves it by whole pixels.
  const ViewTransform odd{{1.3f, 1.3f}, {123.45f, 123.45f}};
  cache.markBuilt(key, odd);
  ViewTransform panned = odd;
  panned.pan({1.0f, -2.0f});
  EXPECT_EQ(cache.placement(panned, 800, 600), TRectF(-299.0f, -302.0f, 1101.0f, 898.0f));

  // The settle tick empties the key: the next paint rebuilds for the settled view.
  cache.expire();
  EXPECT_TRUE(cache.needsRebuild(key));
  cache.markBuilt(key, view);
  EXPECT_FALSE(cache.isDisplaced(view));

  // Another background changes the key and rebuilds at once.
  EXPECT_TRUE(cache.needsRebuild(gridCacheKey(800, 600, 1.0f, TUnitMode::umMM, 5, 10, false)));
  // A picture drawn at a zero scale counts as missing.
  cache.markBuilt(key, ViewTransform{{0.0f, 0.0f}, {0.0f, 0.0f}});
  EXPECT_TRUE(cache.needsRebuild(key));
}

TEST(ScaleBar, QuarterOfTheCanvasWidthAtMost)
{
  const ViewTransform view;
  const ScaleBarLayout wide = scaleBarLayout(view, 1000.0f, 1.0f, TUnitMode::umMM);
  EXPECT_FLOAT_EQ(wide.steps, 10.0f);
  EXPECT_FLOAT_EQ(wide.lengthPx, 100.0f);
  EXPECT_FLOAT_EQ(wide.lengthMm, 10.0f);
  const ScaleBarLayout narrow = scaleBarLayout(view, 300.0f, 1.0f, TUnitMode::umMM);
  EXPECT_FLOAT_EQ(narrow.lengthMm, 5.0f);
  EXPECT_FLOAT_EQ(narrow.lengthPx, 50.0f);
  const ScaleBarLayout inch = scaleBarLayout(view, 1000.0f, 1.5875f, TUnitMode::umIN);
  EXPECT_FLOAT_EQ(inch.steps, 8.0f);
  EXPECT_NEAR(inch.lengthMm, 12.7f, 1e-4);
}

TEST(Ruler, LabelsCutAtEitherEndAreLeftOut)
{
  // A 400 px ruler; labels 8 px a character as the recording painter measures them.
  struct Case {
    const char* name;
    RulerLabelSpan label;
    bool whole;
  };
  const Case cases[] = {
      {"\"-10\" whose minus lies before the start (reads \"10\")", {3.0f, 24.0f}, false},
      {"\"-600\" of which only the last digit shows (reads \"0\")", {-12.0f, 32.0f}, false},
      {"\"0\" centred on the start", {0.0f, 8.0f}, false},
      {"a label touching the start", {12.0f, 24.0f}, true},
      {"a label touching the end", {388.0f, 24.0f}, true},
      {"\"100\" cut at the end (reads \"10\")", {395.0f, 24.0f}, false},
      {"a label wholly before the start", {-100.0f, 24.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rulerLabelWhole(c.label, 400.0f), c.whole);
  }
}
