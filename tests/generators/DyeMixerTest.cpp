// The dye mixing model: the two charts and their pigments, sRGB and linear light (halves to even),
// Kubelka-Munk mixing on natural leather, CIELAB and ΔE76, the exhaustive non-negative least
// squares with its −0.000001 rule and strict ties, lexicographic combinations, and the recipe
// search with and without dilution.
#include "generators/DyeMixer.h"

#include <gtest/gtest.h>
#include <limits>

using namespace skivora;

namespace {

// The bare leather's colour. Both diluents report the same value, so it is also the expected
// result of each mix that contains no dye known to the chosen system.
constexpr TDyeRGB kNatural{187, 142, 123};

// Keeps just the rounded bytes of the result. Comparisons through this helper therefore ignore
// tiny floating-point differences, such as those between amounts 1 and 1 and amounts 50 and 50.
TDyeRGB mix(const TDyeRecipe& recipe, TDyeSystem system = TDyeSystem::dsREN)
{
  return MixDyeColor(recipe, system).RGB;
}

// Keeps the order of the recipe rows, so comparing the ids also checks which combination the
// search visited first.
std::vector<std::string> idsOf(const std::vector<TInverseRecipeEntry>& recipe)
{
  std::vector<std::string> ids;
  for (const auto& e : recipe) ids.push_back(e.PigmentId);
  return ids;
}

} // namespace

TEST(DyeCharts, RenChartStartsWithTheBareLeather)
{
  const auto swatches = RenDyeSwatches();
  // ASSERT rather than EXPECT, because the fixed indexes below, up to 10, would read past the end
  // of a shorter chart.
  ASSERT_EQ(swatches.size(), 11u);
  EXPECT_EQ(swatches[0].Id, "natural");
  EXPECT_EQ(swatches[0].LabelJa, "ベース革・ナチュラル");
  EXPECT_EQ(swatches[0].RGB, kNatural);
  EXPECT_EQ(swatches[3].Id, "cherry_red");
  EXPECT_EQ(swatches[3].LabelJa, "チェリーレッド");
  EXPECT_EQ(swatches[3].LabelEn, "Cherry Red");
  EXPECT_EQ(swatches[3].RGB, (TDyeRGB{133, 31, 29}));
  EXPECT_EQ(swatches[10].Id, "deep_black");
  EXPECT_EQ(swatches[10].RGB, (TDyeRGB{35, 36, 38}));
}

TEST(DyeCharts, CraftersChartNamesItsDyesByTheirIds)
{
  const auto swatches = CraftersDyeSwatches();
  ASSERT_EQ(swatches.size(), 10u);
  // This chart has no separate English names, so the id has to double as the label.
  for (const auto& s : swatches) EXPECT_EQ(s.LabelEn, s.Id);
  EXPECT_EQ(swatches[7].Id, "choco");
  EXPECT_EQ(swatches[7].LabelJa, "チョコ (ブラウン50/ネイビー50)");
  EXPECT_EQ(swatches[7].RGB, (TDyeRGB{70, 41, 47}));
  EXPECT_EQ(swatches[4].RGB, (TDyeRGB{13, 77, 101}));
}

TEST(DyeCharts, EachSystemHasADiluentAndTenDyes)
{
  const auto ren = PigmentOrder(TDyeSystem::dsREN);
  ASSERT_EQ(ren.size(), 11u);
  EXPECT_EQ(ren.front(), "natural");
  const TDyePigment natural = *FindPigment(TDyeSystem::dsREN, "natural");
  EXPECT_EQ(natural.LabelJa, "希釈液");
  EXPECT_EQ(natural.LabelEn, "Diluent");
  EXPECT_EQ(natural.RGB, kNatural);
  // Zero in all three channels is what makes the diluent neutral: it adds to the total amount of
  // liquid and so thins the dyes, but shifts no channel away from the leather.
  EXPECT_EQ(natural.A, (TDyeLin{0, 0, 0}));

  const auto crafters = PigmentOrder(TDyeSystem::dsCrafters);
  ASSERT_EQ(crafters.size(), 11u);
  EXPECT_EQ(crafters.front(), "diluent");
  const TDyePigment diluent = *FindPigment(TDyeSystem::dsCrafters, "diluent");
  EXPECT_EQ(diluent.RGB, kNatural);
  EXPECT_EQ(diluent.RGBLinear, NaturalLinear());
  EXPECT_EQ(diluent.A, (TDyeLin{0, 0, 0}));
  // Lookup is limited to one system. The REN diluent's id finds nothing in the Crafters table,
  // although both diluents have the same colour.
  EXPECT_FALSE(FindPigment(TDyeSystem::dsCrafters, "natural"));

  EXPECT_EQ(DiluentId(TDyeSystem::dsREN), "natural");
  EXPECT_EQ(DiluentId(TDyeSystem::dsCrafters), "diluent");
  for (TDyeSystem system : {TDyeSystem::dsREN, TDyeSystem::dsCrafters}) {
    const auto dyes = ListDyePigments(system);
    ASSERT_EQ(dyes.size(), 10u);
    // The diluent is part of PigmentOrder but not of this list, hence 11 entries there and 10
    // here. Code that indexes dyes by position must use the list without the diluent.
    for (const auto& d : dyes) EXPECT_NE(d.Id, DiluentId(system));
  }
  EXPECT_EQ(ListDyePigments(TDyeSystem::dsREN).front().Id, "navy_blue");
  EXPECT_EQ(ListDyePigments(TDyeSystem::dsCrafters).front().Id, "yellow");
}

TEST(DyeCharts, AnUnknownSystemValueReadsTheRenTables)
{
  // The value matches neither enumerator. Tables and diluent id fall back to REN, but the chart
  // dilution falls back to 1.0 and not to REN's 2.0, so the two fallbacks have to stay separate.
  const auto other = static_cast<TDyeSystem>(7);
  EXPECT_EQ(PigmentOrder(other), PigmentOrder(TDyeSystem::dsREN));
  EXPECT_EQ(DiluentId(other), "natural");
  EXPECT_EQ(ChartDilutionOf(other), 1.0);
  EXPECT_EQ(ChartDilutionOf(TDyeSystem::dsREN), 2.0);
  EXPECT_EQ(ChartDilutionOf(TDyeSystem::dsCrafters), 2.0);
  const auto systems = GetDyeSystems();
  ASSERT_EQ(systems.size(), 2u);
  EXPECT_EQ(systems[0].LabelJa, "Lized REN");
  EXPECT_EQ(systems[1].LabelJa, "Crafters Ink");
  EXPECT_EQ(systems[1].System, TDyeSystem::dsCrafters);
}

TEST(DyePigment, AbsorptionIsTheChartDifferenceTimesTheDilution)
{
  const TDyeSwatch cherry = RenDyeSwatches()[3];
  const TDyePigment p = MakeDyePigment(cherry, 2.0);
  const TDyePigment half = MakeDyePigment(cherry, 1.0);
  // The stored value is the swatch's K/S minus the leather's K/S, multiplied by the chart
  // dilution. A chart colour painted at dilution 2 shows half the strength of the pure dye, so the
  // pure dye gets twice the difference.
  for (int c = 0; c < 3; ++c) {
    EXPECT_DOUBLE_EQ(half.A[c], KubelkaMunkKS(p.RGBLinear[c]) - NaturalKS()[c]);
    EXPECT_DOUBLE_EQ(p.A[c], 2 * half.A[c]);
    EXPECT_GT(p.A[c], 0) << "a dye darker than the leather absorbs more";
  }
}

TEST(DyeColourSpace, EveryByteSurvivesTheRoundTrip)
{
  // The first channel counts up and the second counts down, so each of them passes through all 256
  // byte values. The third repeats the lower half, which keeps the channels different from each
  // other and would show a mix-up between them.
  for (int v = 0; v < 256; ++v) {
    const TDyeRGB c{uint8_t(v), uint8_t(255 - v), uint8_t(v / 2)};
    EXPECT_EQ(LinearToSRGB(SRGBToLinear(c)), c) << v;
  }
  // 10 / 255 is about 0.0392, still on the straight part of the sRGB curve, so the linear value is
  // a plain division by 12.92. The power formula applies above that part.
  EXPECT_DOUBLE_EQ(SRGBToLinear({10, 0, 255})[0], 10 / 255.0 / 12.92);
  EXPECT_DOUBLE_EQ(SRGBToLinear({10, 0, 255})[2], 1.0);
}

TEST(DyeColourSpace, HalvesRoundToEvenAndValuesClamp)
{
  // Linear values whose byte value is exactly 0.5, 1.5, 2.5 and 3.5.
  const TDyeRGB halves = LinearToSRGB({0.00015176349177441876, 0.00045529047532325625, 0.00075881745887209371});
  // Rounding halves upwards would give 1, 2 and 3. Rounding to even takes 0.5 down to 0, 1.5 up to
  // 2 and 2.5 down to 2.
  EXPECT_EQ(halves, (TDyeRGB{0, 2, 2}));
  // The first value stands for 3.5 and rounds to the even 4. The other two lie outside 0..1 and
  // are held at the ends of the byte range.
  EXPECT_EQ(LinearToSRGB({0.0010623444424209313, -0.5, 7.0}), (TDyeRGB{4, 0, 255}));
  // NaN has to be caught before the conversion to a byte, because converting it to an integer is
  // undefined in C++. The expected result is 0.
  EXPECT_EQ(LinearToSRGB({std::numeric_limits<double>::quiet_NaN(), 0, 1}), (TDyeRGB{0, 0, 255}));
}

TEST(DyeColourSpace, KubelkaMunkClampsTheReflectance)
{
  // (1 − R)² / (2R) with R = 0.5 gives 0.25 / 1 = 0.25.
  EXPECT_DOUBLE_EQ(KubelkaMunkKS(0.5), 0.25);
  // The formula divides by the reflectance, so zero would give infinity. Anything below 0.0001
  // counts as 0.0001, negative values included.
  EXPECT_DOUBLE_EQ(KubelkaMunkKS(0.0), KubelkaMunkKS(0.0001));
  EXPECT_DOUBLE_EQ(KubelkaMunkKS(-3), KubelkaMunkKS(0.0001));
  // The upper limit of 0.9999 keeps the result slightly above zero even for a perfect white.
  EXPECT_DOUBLE_EQ(KubelkaMunkKS(1.0), KubelkaMunkKS(0.9999));
}

TEST(DyeColourSpace, HexIsUpperCase)
{
  EXPECT_EQ(DyeRGBToHex(kNatural), "#BB8E7B");
  // 10 must come out as 0A: each channel takes two digits, or the text would be shorter than six.
  EXPECT_EQ(DyeRGBToHex({10, 171, 0}), "#0AAB00");
}

TEST(DyeColourSpace, WhiteAndBlackInLab)
{
  const TDyeLab white = RGBToLab({255, 255, 255});
  EXPECT_NEAR(white.L, 100, 1e-4);
  EXPECT_NEAR(white.a, 0, 1e-4);
  EXPECT_NEAR(white.b, 0, 1e-4);
  const TDyeLab black = RGBToLab({0, 0, 0});
  // For black all three inputs of LabF are 0, so L is 116 · 16/116 − 16 = 0.
  EXPECT_DOUBLE_EQ(black.L, 0);
  EXPECT_NEAR(DeltaE76({255, 255, 255}, {0, 0, 0}), 100, 1e-4);
  EXPECT_DOUBLE_EQ(DeltaE76(kNatural, kNatural), 0);
  // Swapping the two colours merely flips the signs of the differences, which squaring removes.
  EXPECT_DOUBLE_EQ(DeltaE76({1, 2, 3}, {200, 100, 50}), DeltaE76({200, 100, 50}, {1, 2, 3}));
}

TEST(DyeColourSpace, LabFunctionBendsAtItsThreshold)
{
  // Below the threshold the function is the line (903.2963 · t + 16) / 116, and above it the cube
  // root. At 0 just 16/116 remains, while 0.125 lies on the cube root side and gives 0.5.
  EXPECT_DOUBLE_EQ(LabF(0), 16.0 / 116);
  EXPECT_DOUBLE_EQ(LabF(0.008), (903.2962962962963 * 0.008 + 16) / 116);
  EXPECT_DOUBLE_EQ(LabF(0.125), 0.5);
  EXPECT_NEAR(LabF(0.008856451679035631), LabF(0.008856451679035632), 1e-9) << "continuous at the bend";
}

TEST(DyeMixing, NothingButLiquidLeavesTheLeatherNatural)
{
  // In each case the absorbing dye adds up to nothing. The first two also have a total amount of
  // zero, so the mixer must not divide by the total there, or the colour would become NaN.
  const std::vector<TDyeRecipe> recipes = {
      {}, {{"navy_blue", 0}, {"lemon_yellow", 0}}, {{"natural", 1}}, {{"natural", 250}}, {{"no_such_dye", 3}},
  };
  for (size_t i = 0; i < recipes.size(); ++i) EXPECT_EQ(mix(recipes[i]), kNatural) << "case " << i;
  EXPECT_EQ(mix({{"diluent", 5}}, TDyeSystem::dsCrafters), kNatural);
  // The linear values are compared exactly, not just after rounding to bytes, so an empty recipe
  // has to return the leather's own values.
  EXPECT_EQ(MixDyeColor({}, TDyeSystem::dsREN).Linear, NaturalLinear());
}

TEST(DyeMixing, OneDyeWithAnEqualPartOfDiluentGivesItsChartColour)
{
  // Half of the liquid is dye, and the dye carries twice the chart's difference to the leather, so
  // 0.5 · 2 restores the chart colour. Without diluent the full double strength remains, which
  // explains the darker second result.
  EXPECT_EQ(mix({{"cherry_red", 1}, {"natural", 1}}), (TDyeRGB{133, 31, 29}));
  EXPECT_EQ(mix({{"cherry_red", 1}}), (TDyeRGB{111, 20, 19})) << "undiluted dye is darker";
  for (TDyeSystem system : {TDyeSystem::dsREN, TDyeSystem::dsCrafters}) {
    // Runs the same check for each dye of both charts, with amounts of 2 and 2 to show that
    // equality of the parts matters and not their size.
    for (const TDyePigment& dye : ListDyePigments(system))
      EXPECT_EQ(mix({{dye.Id, 2}, {DiluentId(system), 2}}, system), dye.RGB) << dye.Id;
  }
}

TEST(DyeMixing, OnlyTheRatiosCount)
{
  EXPECT_EQ(mix({{"navy_blue", 1}, {"sky_blue", 1}}), mix({{"navy_blue", 50}, {"sky_blue", 50}}));
  // 3 and 1 are shares of 3/4 and 1/4, the same as 0.75 and 0.25. Amounts are divided by their
  // total before mixing.
  EXPECT_EQ(mix({{"navy_blue", 3}, {"sky_blue", 1}}), mix({{"navy_blue", 0.75}, {"sky_blue", 0.25}}));
  // An unknown Id counts like diluent.
  EXPECT_EQ(mix({{"cherry_red", 1}, {"no_such_dye", 1}}), mix({{"cherry_red", 1}, {"natural", 1}}));
  // A dye of the other system is unknown here.
  EXPECT_EQ(mix({{"red", 1}}), kNatural);
}

TEST(DyeLeastSquares, SolvesTheNormalEquationsOfASubset)
{
  // The matrix has one row for each colour channel and one column for each dye. Here each channel
  // depends on a single dye, so the weights can be read off directly: 3 / 1, 4 / 2 and 8 / 4.
  const TDyeMatrix a = {std::vector<double>{1, 0, 0}, std::vector<double>{0, 2, 0}, std::vector<double>{0, 0, 4}};
  const auto w = SolveLinearSystem(a, {3, 4, 8}, {0, 1, 2});
  ASSERT_TRUE(w);
  ASSERT_EQ(w->size(), 3u);
  EXPECT_DOUBLE_EQ((*w)[0], 3);
  EXPECT_DOUBLE_EQ((*w)[1], 2);
  EXPECT_DOUBLE_EQ((*w)[2], 2);
  // The result has one entry for each column requested, in the order of the request. Column 1
  // alone therefore gives a single value at index 0 and not at index 1.
  const auto one = SolveLinearSystem(a, {3, 4, 8}, {1});
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, std::vector<double>{2});
}

TEST(DyeLeastSquares, PivotsOnTheLargerRow)
{
  // Columns (1, 1, 0) and (1, 1, 1e-4): the first pivot leaves a tiny one that must still solve.
  const TDyeMatrix a = {std::vector<double>{1, 1}, std::vector<double>{1, 1}, std::vector<double>{0, 1e-4}};
  // The normal equations are [2, 2; 2, 2 + 1e-8] with the right side (4, 4 + 1e-8). Removing the
  // first column leaves a pivot of 1e-8, which is above the 1e-12 limit, and both weights come out
  // as 1. That subtraction loses digits, hence the tolerance of 1e-6.
  const auto w = SolveLinearSystem(a, {2, 2, 1e-4}, {0, 1});
  ASSERT_TRUE(w);
  EXPECT_NEAR((*w)[0], 1, 1e-6);
  EXPECT_NEAR((*w)[1], 1, 1e-6);
}

TEST(DyeLeastSquares, DependentColumnsAreSingular)
{
  const TDyeMatrix same = {std::vector<double>{1, 1}, std::vector<double>{2, 2}, std::vector<double>{0, 0}};
  // The second column equals the first, so all four entries of the normal matrix are 5 and the
  // second pivot becomes 5 − 5 = 0.
  EXPECT_FALSE(SolveLinearSystem(same, {1, 1, 1}, {0, 1}));
  const TDyeMatrix zero = {std::vector<double>{0}, std::vector<double>{0}, std::vector<double>{1e-7}};
  // The limit applies to the normal matrix, which holds squares of the column values: 1e-7 squared
  // is 1e-14.
  EXPECT_FALSE(SolveLinearSystem(zero, {1, 1, 1}, {0})) << "a pivot of 1e-14 is below 1e-12";
}

TEST(DyeLeastSquares, NonNegativeFitDropsSubsetsWithNegativeWeights)
{
  // Unconstrained the weights would be 2 and −1.
  const TDyeMatrix a = {std::vector<double>{1, 1}, std::vector<double>{0, 1}, std::vector<double>{0, 0}};
  // Both columns together need the weight −1, so that subset is dropped. Column 0 alone takes
  // weight 1 and leaves a squared error of 1. Column 1 alone takes weight 0 and leaves 2. The
  // first wins, and the unused column is reported as 0.
  EXPECT_EQ(FitRecipeNNLS(a, 2, {1, -1, 0}), (std::vector<double>{1, 0}));
  // Here the full subset is admissible: the second channel fixes column 1 at 2, and 3 − 2 leaves 1
  // for column 0.
  EXPECT_EQ(FitRecipeNNLS(a, 2, {3, 2, 0}), (std::vector<double>{1, 2}));
}

TEST(DyeLeastSquares, TinyNegativeWeightsCountAsZero)
{
  const TDyeMatrix a = {std::vector<double>{1}, std::vector<double>{0}, std::vector<double>{0}};
  // −0.0000005 lies within the allowance of 0.000001 and is raised to 0. −0.000002 lies outside
  // it, and since the empty subset is not a candidate, the second fit returns no weights at all.
  EXPECT_EQ(FitRecipeNNLS(a, 1, {-0.0000005, 0, 0}), std::vector<double>{0});
  EXPECT_TRUE(FitRecipeNNLS(a, 1, {-0.000002, 0, 0}).empty()) << "no admissible subset";
}

TEST(DyeLeastSquares, EqualResidualsKeepTheLowerMask)
{
  // Two identical columns: each alone fits exactly, together they are singular.
  const TDyeMatrix a = {std::vector<double>{1, 1}, std::vector<double>{0, 0}, std::vector<double>{0, 0}};
  // Mask 1 and mask 2 both reach error 0 with weight 2. A later mask replaces the best one just
  // when its error is strictly smaller, so column 0 keeps the weight. Mask 3 is singular and
  // skipped.
  EXPECT_EQ(FitRecipeNNLS(a, 2, {2, 0, 0}), (std::vector<double>{2, 0}));
}

TEST(DyeLeastSquares, ColumnCountOutsideTheRangeFitsNothing)
{
  const TDyeMatrix a = {std::vector<double>{1}, std::vector<double>{0}, std::vector<double>{0}};
  // An empty vector means there is no fit, which differs from a vector of zeros. The count is
  // checked first, because columns beyond the matrix could not be read.
  EXPECT_TRUE(FitRecipeNNLS(a, 0, {1, 0, 0}).empty());
  EXPECT_TRUE(FitRecipeNNLS(a, 2, {1, 0, 0}).empty()) << "more columns than the matrix has";
  EXPECT_TRUE(FitRecipeNNLS(a, kMaxNNLSColumns + 1, {1, 0, 0}).empty());
}

TEST(DyeCombinations, RunInLexicographicOrderUntilStopped)
{
  const std::vector<std::string> ids = {"a", "b", "c", "d"};
  std::vector<std::string> seen;
  auto record = [&seen](const std::vector<std::string>& c) {
    std::string s;
    for (const auto& id : c) s += id;
    seen.push_back(s);
    return true;
  };
  ForEachCombination(ids, 2, record);
  EXPECT_EQ(seen, (std::vector<std::string>{"ab", "ac", "ad", "bc", "bd", "cd"}));

  seen.clear();
  ForEachCombination(ids, 3, record);
  EXPECT_EQ(seen, (std::vector<std::string>{"abc", "abd", "acd", "bcd"}));

  seen.clear();
  ForEachCombination(ids, 4, record);
  EXPECT_EQ(seen, std::vector<std::string>{"abcd"});

  int calls = 0;
  // The callback returns true for calls 1 and 2 and false for call 3, so the run ends there
  // although six pairs exist.
  ForEachCombination(ids, 2, [&calls](const std::vector<std::string>&) { return ++calls < 3; });
  EXPECT_EQ(calls, 3) << "false stops the run";

  calls = 0;
  // This callback returns true whenever it runs, so it cannot stop a run by itself. The count
  // stays 0 just because sizes 0, −1 and 5 out of four ids produce no combination, not even an
  // empty one.
  auto count = [&calls](const std::vector<std::string>&) { return ++calls > 0; };
  ForEachCombination(ids, 0, count);
  ForEachCombination(ids, -1, count);
  ForEachCombination(ids, 5, count);
  EXPECT_EQ(calls, 0);
}

TEST(DyeSearch, TheNaturalColourIsPureDiluentOfTheFirstCombination)
{
  // The leather needs no dye at all, so the first combination in chart order already reaches ΔE 0
  // and no later one can be strictly better. The recipe still lists its dyes, each with a share of
  // 0.
  const TInverseResults results = InverseSearch(TDyeSystem::dsREN, true, kNatural);
  const std::vector<std::string> first = {"navy_blue", "lemon_yellow", "cherry_red", "maron_brown"};
  for (int k = 2; k <= 4; ++k) {
    // The results are stored by number of dyes, with the two-dye recipe at index 0.
    const TInverseResult& r = results[k - 2];
    SCOPED_TRACE(k);
    ASSERT_TRUE(r.HasResult);
    EXPECT_EQ(r.K, k);
    EXPECT_EQ(r.DeltaE, 0);
    EXPECT_EQ(r.Dilution, 1);
    EXPECT_FALSE(r.OutOfGamut);
    EXPECT_EQ(r.PredictedRGB, kNatural);
    EXPECT_EQ(idsOf(r.Recipe), std::vector<std::string>(first.begin(), first.begin() + k));
    for (const auto& e : r.Recipe) EXPECT_EQ(e.Fraction, 0);
    EXPECT_EQ(r.Recipe[0].LabelJa, "ネイビーブルー");
  }
  EXPECT_EQ(idsOf(InverseSearch(TDyeSystem::dsCrafters, true, kNatural)[0].Recipe),
            (std::vector<std::string>{"yellow", "orange"}));
}

TEST(DyeSearch, TheNaturalColourWithoutDilutionHasNoRecipe)
{
  // Without dilution the shares must describe pure dye, but the fit for bare leather has only zero
  // weights, which cannot be scaled to a sum of 1. The entry is left without a result, yet still
  // states its number of dyes.
  const TInverseResults results = InverseSearch(TDyeSystem::dsREN, false, kNatural);
  for (int k = 2; k <= 4; ++k) {
    EXPECT_FALSE(results[k - 2].HasResult) << k;
    EXPECT_EQ(results[k - 2].K, k);
    EXPECT_TRUE(results[k - 2].Recipe.empty());
  }
}

TEST(DyeSearch, ATargetDarkerThanAnyMixIsOutOfGamut)
{
  for (bool allowDilution : {true, false}) {
    // Black asks for more dye than an undiluted mix can hold. Dilution cannot go below 1, so the
    // weights are scaled back to shares that sum to 1 and the result is marked out of gamut, with
    // or without dilution allowed.
    const TInverseResults results = InverseSearch(TDyeSystem::dsREN, allowDilution, {0, 0, 0});
    for (const TInverseResult& r : results) {
      SCOPED_TRACE(r.K);
      ASSERT_TRUE(r.HasResult);
      EXPECT_TRUE(r.OutOfGamut);
      EXPECT_EQ(r.Dilution, 1);
      // Dyes with a share of 0 stay in the recipe, so the number of rows matches the requested
      // number of dyes.
      EXPECT_EQ(int(r.Recipe.size()), r.K);
      double sum = 0;
      for (const auto& e : r.Recipe) sum += e.Fraction;
      EXPECT_NEAR(sum, 1, 1e-12);
    }
  }
}

TEST(DyeSearch, AFoundRecipeMixesToItsPredictedColour)
{
  for (TDyeSystem system : {TDyeSystem::dsREN, TDyeSystem::dsCrafters}) {
    // Three targets in two systems with three recipe sizes each give 18 results, and each is sent
    // back through the forward mixer.
    for (const TDyeRGB target : {TDyeRGB{0, 0, 128}, TDyeRGB{120, 60, 40}, TDyeRGB{160, 120, 100}}) {
      const TInverseResults results = InverseSearch(system, true, target);
      for (const TInverseResult& r : results) {
        ASSERT_TRUE(r.HasResult);
        // The dialog applies a card as shares in percent plus diluent for the dilution.
        TDyeRecipe applied;
        double shares = 0;
        for (const auto& e : r.Recipe) {
          applied.push_back({e.PigmentId, e.Fraction * 100});
          shares += e.Fraction * 100;
        }
        // Dilution counts all liquid for each part of dye, so the diluent is the dilution minus 1,
        // times the dye. With shares adding up to 100 and a dilution of 1.72 that is 72. At
        // exactly 1 no diluent row is needed.
        if (r.Dilution > 1) applied.push_back({DiluentId(system), (r.Dilution - 1) * shares});
        EXPECT_EQ(mix(applied, system), r.PredictedRGB) << DyeRGBToHex(target) << " k " << r.K;
        // ΔE is measured from the predicted bytes, after rounding, and not from the unrounded fit.
        // The number on a card therefore belongs to the colour it shows.
        EXPECT_DOUBLE_EQ(r.DeltaE, DeltaE76(target, r.PredictedRGB));
      }
    }
  }
}

TEST(DyeLeastSquares, ColumnsOutsideTheMatrixSolveNothing)
{
  const TDyeMatrix a = {std::vector<double>{1, 0}, std::vector<double>{0, 1}, std::vector<double>{0, 0}};
  // The matrix has columns 0 and 1. An index of 2 or −1 is refused before anything is read through
  // it.
  EXPECT_FALSE(SolveLinearSystem(a, {1, 1, 0}, {0, 2}));
  EXPECT_FALSE(SolveLinearSystem(a, {1, 1, 0}, {-1}));
  // An empty request succeeds with an empty list. Callers can tell it from a failed solve, which
  // holds no value.
  EXPECT_EQ(SolveLinearSystem(a, {1, 1, 0}, {}), std::vector<double>{}) << "no columns, nothing to weigh";
}
