// The dye simulator's recipe: the first recipe and its diluent text, percent ↔ mL with remembered
// amounts, percent rows that always add up to 100 (typing, adding, deleting), the 2..4 row limits,
// the dilution of at least 1, product line changes and applying a found recipe.
#include "generators/DyeRecipeEditor.h"

#include "generators/DyeSimulatorTexts.h"
#include "platform/NumberText.h"

#include <gtest/gtest.h>

using namespace skivora;

namespace {

// The numbers are in the unit the editor is currently using, percent or mL. They are compared
// exactly, so tests with thirds use their own comparison.
std::vector<double> weightsOf(const DyeRecipeEditor& e)
{
  std::vector<double> w;
  for (const auto& row : e.rows()) w.push_back(row.Weight);
  return w;
}

std::vector<std::string> idsOf(const DyeRecipeEditor& e)
{
  std::vector<std::string> ids;
  for (const auto& row : e.rows()) ids.push_back(row.PigmentId);
  return ids;
}

// A found recipe of the given dyes and shares.
TInverseResult foundRecipe(std::vector<std::pair<std::string, double>> shares, double dilution)
{
  // The labels are looked up in the REN table whichever system the editor uses, and the lookup is
  // dereferenced directly, so the ids passed in must be REN ids. The number of dyes follows from
  // the shares.
  TInverseResult r;
  r.HasResult = true;
  r.K = int(shares.size());
  r.Dilution = dilution;
  for (const auto& [id, fraction] : shares)
    r.Recipe.push_back({id, FindPigment(TDyeSystem::dsREN, id)->LabelJa, fraction});
  return r;
}

} // namespace

TEST(DyeRecipeEditor, FirstRecipeIsNavyAndLemonAtChartDilution)
{
  const DyeRecipeEditor e;
  EXPECT_EQ(e.system(), TDyeSystem::dsREN);
  EXPECT_EQ(e.dilution(), 2);
  EXPECT_FALSE(e.unitIsML());
  EXPECT_EQ(idsOf(e), (std::vector<std::string>{"navy_blue", "lemon_yellow"}));
  EXPECT_EQ(weightsOf(e), (std::vector<double>{60, 40}));
  EXPECT_EQ(e.rowDye(0)->LabelJa, "ネイビーブルー");
  EXPECT_EQ(e.rowDye(1)->LabelJa, "レモンイエロー");
  // A dilution of 2 means one part of diluent for each part of dye: (2 − 1) · 100 % = 100 %, or
  // 1.0 times the dye.
  EXPECT_EQ(e.diluentText(), "→ 希釈液 100%  (染料の1.0倍量)");
  EXPECT_EQ(DyeRGBToHex(e.predictedColor()), "#333234");
  EXPECT_EQ(DyeRGBText(e.predictedColor()), "rgb(51, 50, 52)");
  // The diluent is not one of the editor's rows. It is appended last when the recipe is handed to
  // the mixer.
  EXPECT_EQ(e.effectiveRecipe().back(), (TDyeRecipeEntry{"natural", 100}));
  EXPECT_EQ(e.maxAmount(), 100);
}

TEST(DyeRecipeEditor, MillilitresAreRememberedAcrossPercent)
{
  DyeRecipeEditor e;
  // The return value tells whether anything changed, so choosing the current unit again reports
  // false.
  EXPECT_FALSE(e.setUnit(false)) << "already percent";
  ASSERT_TRUE(e.setUnit(true));
  // With no amounts remembered yet, percent turns into a tenth as many mL: 60 becomes 6 and 40
  // becomes 4. The diluent equals the 10 mL of dye, which makes 20 mL in total.
  EXPECT_EQ(weightsOf(e), (std::vector<double>{6, 4}));
  EXPECT_EQ(e.diluentText(), "→ 希釈液 10.0 mL  (合計 20.0 mL)");
  EXPECT_EQ(e.maxAmount(), 9999);
  EXPECT_EQ(e.predictedColor(), DyeRecipeEditor().predictedColor()) << "the same ratios";

  ASSERT_TRUE(e.setWeight(0, 12));
  EXPECT_EQ(weightsOf(e), (std::vector<double>{12, 4})) << "mL rows are independent";
  ASSERT_TRUE(e.setUnit(false));
  // 12 and 4 mL make 16 mL, so the shares are 12/16 = 75 % and 4/16 = 25 %. Leaving mL also stores
  // the amounts, and switching back restores 12 and 4 instead of computing new ones from the
  // percentages.
  EXPECT_EQ(weightsOf(e), (std::vector<double>{75, 25}));
  EXPECT_EQ(e.lastMLByPigment().at("navy_blue"), 12);
  EXPECT_EQ(e.lastMLByPigment().at("lemon_yellow"), 4);
  ASSERT_TRUE(e.setUnit(true));
  EXPECT_EQ(weightsOf(e), (std::vector<double>{12, 4}));
}

TEST(DyeRecipeEditor, SixtyFortyRoundTripsThroughMillilitres)
{
  DyeRecipeEditor e;
  e.setUnit(true);
  EXPECT_EQ(weightsOf(e), (std::vector<double>{6, 4}));
  e.setUnit(false);
  EXPECT_EQ(weightsOf(e), (std::vector<double>{60, 40}));
  e.setUnit(true);
  EXPECT_EQ(weightsOf(e), (std::vector<double>{6, 4}));
}

TEST(DyeRecipeEditor, ADyeWithoutARememberedAmountGetsOneMillilitre)
{
  DyeRecipeEditor e;
  e.setUnit(true);
  e.setUnit(false);
  // Adding in percent mode sets all three rows to a third, but the switch to mL ignores those
  // shares for remembered dyes. They return as 6 and 4, and the new dye, which has no stored
  // amount, starts at 1.
  ASSERT_TRUE(e.addDye());
  e.setUnit(true);
  EXPECT_EQ(weightsOf(e), (std::vector<double>{6, 4, 1}));
  // In mL mode a new row starts at 1, because no total has to be kept.
  ASSERT_TRUE(e.addDye());
  EXPECT_EQ(e.rows().back(), (TDyeRecipeEntry{"maron_brown", 1}));
}

TEST(DyeRecipeEditor, PercentRowsTakeUpTheRest)
{
  DyeRecipeEditor e;
  // The other row takes what is left: 100 − 70 = 30. Input is first limited to 0..100, so 150 acts
  // as 100 and −5 as 0.
  ASSERT_TRUE(e.setWeight(0, 70));
  EXPECT_EQ(weightsOf(e), (std::vector<double>{70, 30}));
  ASSERT_TRUE(e.setWeight(0, 150));
  EXPECT_EQ(weightsOf(e), (std::vector<double>{100, 0}));
  ASSERT_TRUE(e.setWeight(1, 20));
  EXPECT_EQ(weightsOf(e), (std::vector<double>{80, 20}));
  ASSERT_TRUE(e.setWeight(1, -5));
  EXPECT_EQ(weightsOf(e), (std::vector<double>{100, 0}));
  // A row index outside the recipe is refused, unlike an amount outside the range, which is
  // limited.
  EXPECT_FALSE(e.setWeight(2, 10));
  EXPECT_FALSE(e.setWeight(-1, 10));

  // Three rows keep their proportions.
  e.applyInverseResult(foundRecipe({{"navy_blue", 0.5}, {"sky_blue", 0.3}, {"cherry_red", 0.2}}, 1));
  // The remaining rows stand at 30 and 20. They share the free 100 in that ratio, 30/50 and 20/50,
  // which gives 60 and 40.
  ASSERT_TRUE(e.setWeight(0, 0));
  EXPECT_DOUBLE_EQ(e.rows()[1].Weight, 60);
  EXPECT_DOUBLE_EQ(e.rows()[2].Weight, 40);
}

TEST(DyeRecipeEditor, OtherRowsAtZeroShareTheRestEqually)
{
  DyeRecipeEditor e;
  e.applyInverseResult(foundRecipe({{"navy_blue", 1}, {"sky_blue", 0}, {"cherry_red", 0}}, 1));
  // The other two rows add up to 0, so there are no proportions to keep and dividing by their sum
  // is impossible. The remaining 60 is split evenly, 30 each.
  ASSERT_TRUE(e.setWeight(0, 40));
  EXPECT_EQ(weightsOf(e), (std::vector<double>{40, 30, 30}));
}

TEST(DyeRecipeEditor, MillilitreAmountsAreNotCappedAtAHundred)
{
  DyeRecipeEditor e;
  e.setUnit(true);
  // The limit here is the 9999 of mL mode, and row 0 keeps its 6 because mL rows do not depend on
  // each other.
  e.setWeight(1, 150);
  EXPECT_EQ(weightsOf(e), (std::vector<double>{6, 150}));
}

TEST(DyeRecipeEditor, AddingADyeGivesEveryRowAnEqualShare)
{
  DyeRecipeEditor e;
  // Navy and lemon are taken, so the next dye in chart order is offered.
  EXPECT_EQ(e.pickUnusedPigment(), "cherry_red");
  ASSERT_TRUE(e.addDye());
  ASSERT_EQ(e.rowCount(), 3);
  EXPECT_EQ(e.rows()[2].PigmentId, "cherry_red");
  for (double w : weightsOf(e)) {
    // The weights keep the full 100 / 3 and are rounded just for display. Storing 33.3 would make
    // the rows add up to 99.9.
    EXPECT_DOUBLE_EQ(w, 100.0 / 3);
    EXPECT_EQ(formatFixed(w, 1), "33.3");
  }
}

TEST(DyeRecipeEditor, DeletingARowSharesItsAmountOut)
{
  DyeRecipeEditor e;
  e.applyInverseResult(foundRecipe({{"navy_blue", 0.5}, {"sky_blue", 0.3}, {"cherry_red", 0.2}}, 1));
  EXPECT_EQ(weightsOf(e), (std::vector<double>{50, 30, 20}));
  // The 20 set free goes to the others by their 50 : 30 ratio: 50/80 = 62.5 % and 30/80 = 37.5 %.
  ASSERT_TRUE(e.deleteRow(2));
  EXPECT_EQ(weightsOf(e), (std::vector<double>{62.5, 37.5}));
  EXPECT_EQ(idsOf(e), (std::vector<std::string>{"navy_blue", "sky_blue"}));
}

TEST(DyeRecipeEditor, RowsStayBetweenTwoAndFour)
{
  DyeRecipeEditor e;
  EXPECT_FALSE(e.canDeleteRow());
  EXPECT_FALSE(e.deleteRow(0));
  EXPECT_EQ(e.rowCount(), 2);
  EXPECT_TRUE(e.canAddDye());
  ASSERT_TRUE(e.addDye());
  EXPECT_TRUE(e.canDeleteRow());
  // With three rows deleting is allowed, so this call fails because of its index and not because
  // of the lower limit.
  EXPECT_FALSE(e.deleteRow(3));
  ASSERT_TRUE(e.addDye());
  EXPECT_FALSE(e.canAddDye());
  EXPECT_FALSE(e.addDye());
  EXPECT_EQ(e.rowCount(), 4);
  EXPECT_EQ(idsOf(e), (std::vector<std::string>{"navy_blue", "lemon_yellow", "cherry_red", "maron_brown"}));
  for (double w : weightsOf(e)) EXPECT_DOUBLE_EQ(w, 25);
}

TEST(DyeRecipeEditor, DilutionOfOneIsUndiluted)
{
  DyeRecipeEditor e;
  e.setDilution(1);
  EXPECT_EQ(e.diluentText(), "希釈なし");
  // At dilution 1 no diluent row is appended, not even one with amount 0, so the two lists are
  // equal.
  EXPECT_EQ(e.effectiveRecipe(), e.rows());
  EXPECT_EQ(e.predictedColor(), MixDyeColor(e.rows(), TDyeSystem::dsREN).RGB);
  e.setDilution(0.5);
  // Values below 1 would need a negative amount of diluent, so they are raised to 1.
  EXPECT_EQ(e.dilution(), 1);
  e.setDilution(3);
  EXPECT_EQ(e.diluentText(), "→ 希釈液 200%  (染料の2.0倍量)");
}

TEST(DyeRecipeEditor, ChangingTheSystemStartsItsDefaultRecipe)
{
  DyeRecipeEditor e;
  e.addDye();
  e.setDilution(1.5);
  // Choosing the current system does nothing and keeps the edited recipe. A real change discards
  // the rows and the dilution of 1.5, because the ids of one system are unknown in the other.
  EXPECT_FALSE(e.setSystem(TDyeSystem::dsREN));
  ASSERT_TRUE(e.setSystem(TDyeSystem::dsCrafters));
  EXPECT_EQ(idsOf(e), (std::vector<std::string>{"yellow", "orange"}));
  EXPECT_EQ(weightsOf(e), (std::vector<double>{60, 40}));
  EXPECT_EQ(e.dilution(), 2);
  EXPECT_EQ(e.effectiveRecipe().back().PigmentId, "diluent");
  e.setUnit(true);
  ASSERT_TRUE(e.setSystem(TDyeSystem::dsREN));
  EXPECT_EQ(weightsOf(e), (std::vector<double>{1, 1})) << "mL mode starts at 1 and 1";
}

TEST(DyeRecipeEditor, ResetForgetsRememberedAmounts)
{
  DyeRecipeEditor e;
  e.setUnit(true);
  e.setWeight(0, 9);
  // This switch stores the 9 and 4 mL, so reset has remembered amounts to forget.
  e.setUnit(false);
  e.addDye();
  e.setDilution(4);
  e.reset();
  EXPECT_TRUE(e.lastMLByPigment().empty());
  EXPECT_EQ(weightsOf(e), (std::vector<double>{60, 40}));
  EXPECT_EQ(e.dilution(), 2);
}

TEST(DyeRecipeEditor, AnyDyeMayStandInAnyRow)
{
  DyeRecipeEditor e;
  // The arguments are the row and the dye's position in the list without the diluent. A dye
  // already used in another row is accepted.
  ASSERT_TRUE(e.setPigment(1, 0));
  EXPECT_EQ(idsOf(e), (std::vector<std::string>{"navy_blue", "navy_blue"}));
  ASSERT_TRUE(e.setPigment(0, 9));
  EXPECT_EQ(e.rows()[0].PigmentId, "deep_black");
  EXPECT_EQ(e.dyeIndexOfRow(0), 9);
  // The list holds ten dyes, so 9 is the last valid position.
  EXPECT_FALSE(e.setPigment(0, 10));
  EXPECT_FALSE(e.setPigment(0, -1));
  EXPECT_FALSE(e.setPigment(2, 0));
}

TEST(DyeRecipeEditor, AppliedCardSwitchesToPercentWithItsShares)
{
  DyeRecipeEditor e;
  e.setUnit(true);
  e.setUnit(false);
  e.setUnit(true);
  // The 8 is typed in mL mode and not stored, because storing happens on the switch to percent
  // through setUnit. Applying a found recipe changes the unit without it, so 6 is still remembered
  // for navy.
  e.setWeight(0, 8);
  ASSERT_TRUE(e.applyInverseResult(foundRecipe({{"navy_blue", 0.625}, {"sky_blue", 0}, {"deep_black", 0.375}}, 1.72)));
  EXPECT_FALSE(e.unitIsML());
  EXPECT_EQ(idsOf(e), (std::vector<std::string>{"navy_blue", "sky_blue", "deep_black"}));
  // Shares become percent, 0.625 · 100 = 62.5, and a dye with share 0 keeps its row.
  EXPECT_EQ(weightsOf(e), (std::vector<double>{62.5, 0, 37.5}));
  EXPECT_EQ(e.dilution(), 1.72);
  EXPECT_EQ(e.lastMLByPigment().at("navy_blue"), 6) << "remembered amounts stay";

  // A search result without a recipe is refused and leaves the three rows as they were.
  EXPECT_FALSE(e.applyInverseResult(TInverseResult{}));
  EXPECT_EQ(e.rowCount(), 3);
  TInverseResult weak = foundRecipe({{"navy_blue", 0.5}, {"sky_blue", 0.5}}, 0.9995);
  ASSERT_TRUE(e.applyInverseResult(weak));
  EXPECT_EQ(e.dilution(), 1) << "at least 1";
}
