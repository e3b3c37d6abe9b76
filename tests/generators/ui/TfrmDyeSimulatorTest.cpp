// The dye simulator dialog: its first showing, the recipe rows (unit switch, typing, adding,
// deleting, dye choice) at their geometry, the delayed preview, the dilution box, the product
// line switch, the target colour's hex box and panel, the result cards and applying one.
#include "generators/ui/TfrmDyeSimulator.h"

#include "document/ui/NumberBox.h"
#include "generators/DyeSimulatorTexts.h"
#include "generators/ui/HsvColorPanel.h"
#include "support/NumberBoxUiSupport.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;
using namespace skivora::ui::test;

namespace {

// Lets the event loop run until the dialog's delay timers have fired (each switches itself off).
void waitPastTimers(const QObject& dialog)
{
  // Only timers parented directly to the dialog count, so a timer owned by one of its child
  // widgets cannot hold up the wait.
  const QList<QTimer*> timers = dialog.findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
  // With an empty list, none_of is true at once, and the wait would pass without having waited for
  // anything.
  EXPECT_FALSE(timers.isEmpty());
  EXPECT_TRUE(skivora::test::waitFor(
      [&] { return std::none_of(timers.begin(), timers.end(), [](const QTimer* t) { return t->isActive(); }); }));
}

// Googletest builds a new fixture, and so a new dialog, for each test. Named widgets are found by
// object name, row widgets by type below the rows area. Row look-ups are repeated on every call
// because changing the recipe can rebuild the rows, and a pointer kept from before may no longer
// be the widget on show.
class DyeSimulatorTest : public ::testing::Test {
protected:
  template <typename T> T* child(const char* name)
  {
    T* w = dlg.findChild<T*>(name);
    // ASSERT_NE cannot be used in a function that returns a value, so a missing child is reported
    // by name and the null pointer still goes back to the caller.
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QString text(const char* label) { return child<QLabel>(label)->text(); }
  // Searching below this container keeps the dilution box and the dialog's other buttons out of
  // the row lists. The tests treat index i in each list as row i.
  QWidget* rowsArea() { return child<QWidget>("layRows"); }
  QList<TNumberBox*> amountBoxes() { return rowsArea()->findChildren<TNumberBox*>(); }
  QList<QComboBox*> rowCombos() { return rowsArea()->findChildren<QComboBox*>(); }
  QList<QPushButton*> deleteButtons() { return rowsArea()->findChildren<QPushButton*>(); }
  QStringList amountTexts()
  {
    QStringList texts;
    for (TNumberBox* b : amountBoxes()) texts << b->text();
    return texts;
  }
  QStringList rowDyes()
  {
    QStringList names;
    for (QComboBox* c : rowCombos()) names << c->currentText();
    return names;
  }
  QStringList unitTexts()
  {
    QStringList units;
    // This relies on the unit being the only QLabel in a row; another label there would show up in
    // the list.
    for (QLabel* l : rowsArea()->findChildren<QLabel*>()) units << l->text();
    return units;
  }
  void typeInto(QLineEdit* box, const QString& typed)
  {
    // Selecting everything first makes the typed keys replace the old amount. No Return is sent,
    // so the box is left as it is in the middle of an edit.
    box->selectAll();
    type(box, typed);
  }
  // Every label text on a result card.
  QStringList cardTexts(int k)
  {
    QStringList texts;
    // Cards are numbered by their count of colours, 2 to 4, so card k shows inverseResults()[k -
    // 2].
    const auto* card = dlg.findChild<QFrame*>(QStringLiteral("panInvCard%1").arg(k));
    for (QLabel* l : card->findChildren<QLabel*>()) texts << l->text();
    return texts;
  }
  // Worked out afresh from the recipe, so comparing it with lblHex tells whether the delayed
  // preview has caught up.
  QString hexOfRecipe() { return QString::fromStdString(DyeRGBToHex(dlg.recipe().predictedColor())); }

  TfrmDyeSimulator dlg;
};

} // namespace

TEST_F(DyeSimulatorTest, FirstShowing)
{
  EXPECT_EQ(dlg.windowTitle(), "革染料カラーシミュレータ");
  EXPECT_EQ(dlg.size(), QSize(880, 560));
  auto* systems = child<QComboBox>("cmbDyeName");
  ASSERT_EQ(systems->count(), 2);
  EXPECT_EQ(systems->currentText(), "Lized REN");
  EXPECT_EQ(systems->itemText(1), "Crafters Ink");
  EXPECT_EQ(child<TNumberBox>("numDilution")->Value(), 2);
  EXPECT_EQ(child<TNumberBox>("numDilution")->text(), "2.0");
  EXPECT_TRUE(child<QPushButton>("btnUnitPct")->isChecked());
  EXPECT_FALSE(child<QPushButton>("btnUnitML")->isChecked());
  EXPECT_EQ(rowDyes(), (QStringList{"ネイビーブルー", "レモンイエロー"}));
  EXPECT_EQ(amountTexts(), (QStringList{"60.0", "40.0"}));
  EXPECT_EQ(unitTexts(), (QStringList{"%", "%"}));
  // The diluent is the dilution less one, times the dye: at 2.0 that is 1.0 times, or 100%.
  EXPECT_EQ(text("lblDiluentInfo"), "→ 希釈液 100%  (染料の1.0倍量)");
  EXPECT_EQ(text("lblHex"), "#333234");
  EXPECT_EQ(text("lblRGB"), "rgb(51, 50, 52)");
  EXPECT_EQ(text("lblNote").split('\n').size(), 3);
  EXPECT_EQ(text("lblNote").split('\n')[0], "ヌメ革ナチュラル（タンロー）に塗ったときの予測色です。");

  auto* tabs = dlg.findChild<QTabWidget*>();
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(0), "シミュレーション");
  EXPECT_EQ(tabs->tabText(1), "色から逆算");
  EXPECT_FALSE(tabs->isTabEnabled(2));
  EXPECT_EQ(tabs->currentIndex(), 0);

  EXPECT_EQ(child<QLineEdit>("edtInvHex")->text(), "#000080");
  EXPECT_EQ(text("lblInvRGB"), "rgb(0, 0, 128)");
  EXPECT_EQ(child<ColorBoxButton>("cbColorInv")->color(), QColor(0, 0, 128));
  EXPECT_TRUE(child<QCheckBox>("chkInvAllowDilution")->isChecked());
  EXPECT_EQ(dlg.inverseTarget(), (TDyeRGB{0, 0, 128}));
  // The expected values come from the same search function, so this checks that the dialog passes
  // on the right product line, switch and target and shows the outcome, not that the search itself
  // is good.
  const TInverseResults expected = InverseSearch(TDyeSystem::dsREN, true, {0, 0, 128});
  const auto best = BestInverseResult(expected);
  ASSERT_TRUE(best);
  int stars = 0;
  for (int k = 2; k <= 4; ++k) {
    const TInverseResult& r = dlg.inverseResults()[k - 2];
    ASSERT_TRUE(r.HasResult);
    EXPECT_EQ(r.DeltaE, expected[k - 2].DeltaE);
    const QStringList texts = cardTexts(k);
    EXPECT_EQ(texts.front(), QStringLiteral("%1色レシピ").arg(k));
    EXPECT_TRUE(texts.contains(QString::fromStdString(DeltaEText(r.DeltaE))));
    EXPECT_TRUE(texts.contains(QString::fromStdString(InverseDilutionText(r.Dilution))));
    for (const auto& e : r.Recipe) EXPECT_TRUE(texts.contains(QString::fromStdString(InverseRecipeLine(e))));
    // Compared as two booleans, so the notice must be there for a colour out of reach and absent
    // for one within reach.
    EXPECT_EQ(texts.contains("届かない（最も近い色）"), r.OutOfGamut);
    if (texts.contains("★ 最適")) {
      ++stars;
      EXPECT_EQ(k - 2, *best);
    }
  }
  // The check inside the loop runs only for a starred card; without this count, a dialog showing
  // no star at all would pass.
  EXPECT_EQ(stars, 1);
}

TEST_F(DyeSimulatorTest, TheLeatherPictureIsTintedToThePrediction)
{
  EXPECT_EQ(dlg.leather().texture().size(), QSize(279, 114));
  const QImage& preview = dlg.previewImage();
  ASSERT_EQ(preview.size(), QSize(360, 240));
  EXPECT_EQ(child<QLabel>("imgPreview")->size(), QSize(360, 240));
  // The pixels are read as 32-bit words, so the stride is given in pixels: bytesPerLine() divided
  // by 4.
  const LeatherAverage avg = AverageLeatherColour(reinterpret_cast<const uint32_t*>(preview.constBits()),
                                                  preview.width(), preview.height(), preview.bytesPerLine() / 4);
  // The texture makes single pixels vary, so the average is compared, within 2 per channel, with
  // the predicted #333234, which is 51, 50, 52.
  EXPECT_NEAR(avg[0], 51, 2);
  EXPECT_NEAR(avg[1], 50, 2);
  EXPECT_NEAR(avg[2], 52, 2);
}

TEST_F(DyeSimulatorTest, RowsStandAtTheirPlaces)
{
  ASSERT_EQ(rowCombos().size(), 2);
  for (int i = 0; i < 2; ++i) {
    QWidget* row = rowCombos()[i]->parentWidget();
    // Rows are 32 high with a gap of 4, so the second one starts at y = 36.
    EXPECT_EQ(row->geometry(), QRect(0, 36 * i, 400, 32));
    EXPECT_EQ(rowCombos()[i]->geometry(), QRect(32, 4, 220, 24));
    EXPECT_EQ(amountBoxes()[i]->geometry(), QRect(260, 4, 80, 24));
    EXPECT_EQ(deleteButtons()[i]->geometry(), QRect(372, 4, 28, 24));
    EXPECT_EQ(deleteButtons()[i]->text(), "×");
    EXPECT_EQ(amountBoxes()[i]->Max(), 100);
  }
}

TEST_F(DyeSimulatorTest, UnitSwitchRemembersMillilitres)
{
  click(child<QPushButton>("btnUnitML"));
  EXPECT_TRUE(child<QPushButton>("btnUnitML")->isChecked());
  // 60% and 40% become shares of 10 mL in total, giving 6.0 and 4.0.
  EXPECT_EQ(amountTexts(), (QStringList{"6.0", "4.0"}));
  EXPECT_EQ(unitTexts(), (QStringList{"mL", "mL"}));
  EXPECT_EQ(amountBoxes()[0]->Max(), 9999);
  // 10 mL of dye at dilution 2 makes 20 mL in total, of which 10 mL is diluent.
  EXPECT_EQ(text("lblDiluentInfo"), "→ 希釈液 10.0 mL  (合計 20.0 mL)");
  // The colour depends on the proportions, and 6 to 4 is the same as 60 to 40.
  EXPECT_EQ(text("lblHex"), "#333234");
  click(child<QPushButton>("btnUnitPct"));
  EXPECT_EQ(amountTexts(), (QStringList{"60.0", "40.0"}));
  click(child<QPushButton>("btnUnitML"));
  EXPECT_EQ(amountTexts(), (QStringList{"6.0", "4.0"}));
}

TEST_F(DyeSimulatorTest, TypingAPercentSetsTheOtherRowAndThePreviewFollowsLater)
{
  typeInto(amountBoxes()[0], "70");
  EXPECT_EQ(amountTexts(), (QStringList{"70", "30.0"})) << "the typed box keeps its text";
  EXPECT_EQ(text("lblHex"), "#333234") << "the preview waits for a pause";
  waitPastTimers(dlg);
  EXPECT_EQ(text("lblHex"), hexOfRecipe());
  // Without this, the line above would also pass if typing had changed neither the recipe nor the
  // label.
  EXPECT_NE(text("lblHex"), "#333234");

  typeInto(amountBoxes()[0], "150");
  // 150 counts as 100 while it is still being typed, leaving 0 for the other row; the box's own
  // text is put right only on Return.
  EXPECT_EQ(amountBoxes()[1]->text(), "0.0");
  pressKey(amountBoxes()[0], Qt::Key_Return);
  EXPECT_EQ(amountBoxes()[0]->text(), "100.0");
  EXPECT_EQ(dlg.recipe().rows()[0].Weight, 100);
  EXPECT_EQ(dlg.recipe().rows()[1].Weight, 0);
}

TEST_F(DyeSimulatorTest, AddingAndDeletingRows)
{
  for (QPushButton* b : deleteButtons()) EXPECT_FALSE(b->isEnabled()) << "two rows stay";
  click(child<QPushButton>("btnAddDye"));
  // Adding a dye shares the 100% out evenly, dropping the earlier 60 and 40: 100 / 3 shows as
  // 33.3.
  EXPECT_EQ(amountTexts(), (QStringList{"33.3", "33.3", "33.3"}));
  EXPECT_EQ(rowDyes().last(), "チェリーレッド");
  for (QPushButton* b : deleteButtons()) EXPECT_TRUE(b->isEnabled());
  click(child<QPushButton>("btnAddDye"));
  EXPECT_EQ(amountBoxes().size(), 4);
  // Four rows are the upper limit, as two are the lower one.
  EXPECT_FALSE(child<QPushButton>("btnAddDye")->isEnabled());

  // The row's own button asked for the rebuild: it happens once the click has returned.
  click(deleteButtons()[3]);
  // The recipe loses the row at once while the four row widgets stay until settle() lets the event
  // loop run.
  EXPECT_EQ(dlg.recipe().rowCount(), 3);
  EXPECT_EQ(amountBoxes().size(), 4);
  settle();
  EXPECT_EQ(amountBoxes().size(), 3);
  EXPECT_EQ(amountTexts(), (QStringList{"33.3", "33.3", "33.3"}));
  EXPECT_TRUE(child<QPushButton>("btnAddDye")->isEnabled());
}

TEST_F(DyeSimulatorTest, ChoosingADyeRebuildsTheRowAfterTheEvent)
{
  rowCombos()[1]->setCurrentIndex(2);
  // The recipe takes the new dye at once; only the row widgets wait, since the combo box is still
  // sending its signal.
  EXPECT_EQ(dlg.recipe().rows()[1].PigmentId, "cherry_red");
  settle();
  EXPECT_EQ(rowDyes(), (QStringList{"ネイビーブルー", "チェリーレッド"}));
  EXPECT_EQ(text("lblHex"), hexOfRecipe());
  rowCombos()[1]->setCurrentIndex(0);
  settle();
  EXPECT_EQ(rowDyes(), (QStringList{"ネイビーブルー", "ネイビーブルー"})) << "a dye may stand twice";
}

TEST_F(DyeSimulatorTest, DilutionOfOneIsUndiluted)
{
  auto* dilution = child<TNumberBox>("numDilution");
  typeInto(dilution, "1");
  // At dilution 1 the diluent is (1 - 1) times the dye, so a fixed text replaces the amount. This
  // label does not wait for the delay timer; the hex label does.
  EXPECT_EQ(text("lblDiluentInfo"), "希釈なし");
  waitPastTimers(dlg);
  EXPECT_EQ(text("lblHex"),
            QString::fromStdString(DyeRGBToHex(MixDyeColor(dlg.recipe().rows(), TDyeSystem::dsREN).RGB)));

  typeInto(dilution, "0.5");
  pressKey(dilution, Qt::Key_Return);
  // The lower bound is 1, and an entry below it is raised when Return is pressed.
  EXPECT_EQ(dilution->text(), "1.0");
  EXPECT_EQ(dlg.recipe().dilution(), 1);
}

TEST_F(DyeSimulatorTest, ResetRestoresTheFirstRecipe)
{
  click(child<QPushButton>("btnAddDye"));
  typeInto(child<TNumberBox>("numDilution"), "3");
  click(child<QPushButton>("btnResetRecipe"));
  EXPECT_EQ(amountTexts(), (QStringList{"60.0", "40.0"}));
  EXPECT_EQ(child<TNumberBox>("numDilution")->Value(), 2);
  EXPECT_EQ(text("lblHex"), "#333234");
}

TEST_F(DyeSimulatorTest, AnotherProductLineResetsTheRecipeAndSearchesAgain)
{
  click(child<QPushButton>("btnAddDye"));
  typeInto(child<TNumberBox>("numDilution"), "1.5");
  child<QComboBox>("cmbDyeName")->setCurrentIndex(1);
  EXPECT_EQ(rowDyes(), (QStringList{"イエロー", "オレンジ"}));
  EXPECT_EQ(amountTexts(), (QStringList{"60.0", "40.0"}));
  EXPECT_EQ(child<TNumberBox>("numDilution")->Value(), 2);
  EXPECT_EQ(dlg.recipe().system(), TDyeSystem::dsCrafters);
  // The recipe has already moved to the new line, but the results still hold a pigment of the old
  // one until the delay has passed.
  EXPECT_TRUE(FindPigment(TDyeSystem::dsREN, dlg.inverseResults()[0].Recipe[0].PigmentId)) << "not yet searched";
  waitPastTimers(dlg);
  // The target colour and the dilution switch survive the change of product line, so the new
  // search uses the same 0, 0, 128.
  const TInverseResults expected = InverseSearch(TDyeSystem::dsCrafters, true, {0, 0, 128});
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(dlg.inverseResults()[i].Recipe.size(), expected[i].Recipe.size());
    EXPECT_EQ(dlg.inverseResults()[i].Recipe[0].PigmentId, expected[i].Recipe[0].PigmentId);
    EXPECT_EQ(dlg.inverseResults()[i].DeltaE, expected[i].DeltaE);
  }
}

TEST_F(DyeSimulatorTest, HexTextMovesThePanelAndSearchesAfterAPause)
{
  auto* hex = child<QLineEdit>("edtInvHex");
  auto* panel = child<HsvColorPanel>("ColorPanelInv");
  // Surrounding spaces, lower-case digits and a missing # are all accepted: 1f, 3f, 7d give 31,
  // 63, 125.
  hex->setText("  1f3f7d ");
  EXPECT_EQ(panel->color(), QColor(0x1F, 0x3F, 0x7D));
  EXPECT_EQ(child<ColorBoxButton>("cbColorInv")->color(), QColor(0x1F, 0x3F, 0x7D));
  EXPECT_EQ(text("lblInvRGB"), "rgb(31, 63, 125)");
  EXPECT_EQ(hex->text(), "  1f3f7d ") << "the typed text stays";
  waitPastTimers(dlg);
  EXPECT_EQ(dlg.inverseResults()[1].DeltaE, InverseSearch(TDyeSystem::dsREN, true, {31, 63, 125})[1].DeltaE);

  // Five digits, seven digits and letters that are not hex: each leaves the last valid colour in
  // place.
  for (const char* invalid : {"#1F3F7", "#1F3F7D0", "zz"}) {
    hex->setText(invalid);
    EXPECT_EQ(panel->color(), QColor(0x1F, 0x3F, 0x7D)) << invalid;
    EXPECT_EQ(text("lblInvRGB"), "rgb(31, 63, 125)");
  }
}

TEST_F(DyeSimulatorTest, PanelColourWritesUpperCaseHex)
{
  child<HsvColorPanel>("ColorPanelInv")->setColor(QColor(10, 171, 30));
  // The opposite direction from typing: here the box is rewritten, with each channel padded to two
  // digits, so 10 becomes 0A.
  EXPECT_EQ(child<QLineEdit>("edtInvHex")->text(), "#0AAB1E");
  EXPECT_EQ(text("lblInvRGB"), "rgb(10, 171, 30)");
  EXPECT_EQ(dlg.inverseTarget(), (TDyeRGB{10, 171, 30}));
}

TEST_F(DyeSimulatorTest, WithoutDilutionTheNaturalColourHasNoCandidates)
{
  child<QLineEdit>("edtInvHex")->setText("#BB8E7B");
  child<QCheckBox>("chkInvAllowDilution")->setChecked(false);
  waitPastTimers(dlg);
  for (int k = 2; k <= 4; ++k) {
    EXPECT_FALSE(dlg.inverseResults()[k - 2].HasResult);
    // The whole list is compared, so an empty card holds its title and the notice and no other
    // label.
    EXPECT_EQ(cardTexts(k), (QStringList{QStringLiteral("%1色レシピ").arg(k), "候補なし"}));
  }
  // child() would report a missing widget as a failure, so the search is made directly; a card
  // without a result has no apply button.
  EXPECT_EQ(dlg.findChildren<QPushButton*>(QStringLiteral("btnApplyInv3")).size(), 0);
}

TEST_F(DyeSimulatorTest, ApplyingACardCopiesItIntoTheFirstTabInPercent)
{
  // Starting in millilitres makes the switch back to percent visible after applying.
  click(child<QPushButton>("btnUnitML"));
  auto* tabs = dlg.findChild<QTabWidget*>();
  tabs->setCurrentIndex(1);
  // A copy, so the expected values stay fixed whatever applying the card does to the dialog.
  const TInverseResult card = dlg.inverseResults()[1];
  click(child<QPushButton>("btnApplyInv3"));
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_TRUE(child<QPushButton>("btnUnitPct")->isChecked()) << "the unit buttons follow";
  EXPECT_FALSE(dlg.recipe().unitIsML());
  ASSERT_EQ(rowDyes().size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rowDyes()[i], QString::fromStdString(card.Recipe[i].LabelJa));
    EXPECT_DOUBLE_EQ(dlg.recipe().rows()[i].Weight, card.Recipe[i].Fraction * 100);
  }
  // The recipe's dilution cannot go below 1, so a smaller value on the card is raised to 1.
  EXPECT_EQ(dlg.recipe().dilution(), std::max(1.0, card.Dilution));
  EXPECT_EQ(child<TNumberBox>("numDilution")->Value(), std::max(1.0, card.Dilution));
  EXPECT_EQ(text("lblHex"), QString::fromStdString(DyeRGBToHex(card.PredictedRGB)));
}

TEST_F(DyeSimulatorTest, EnterInAnAmountBoxPressesNoButton)
{
  // In a QDialog, Return can press a default button; the dialog is shown and activated so that the
  // box has real focus and this could happen.
  dlg.show();
  activate(dlg);
  dlg.resize(880, 560);
  for (TNumberBox* box : {amountBoxes()[0], child<TNumberBox>("numDilution")}) {
    box->setFocus();
    QApplication::processEvents();
    // The same 50 suits both boxes: as an amount it leaves 50 for the other row, and in the second
    // round it is a dilution of 50.
    typeInto(box, "50");
    pressKey(box, Qt::Key_Return);
    settle();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.recipe().rowCount(), 2) << "no dye was added";
    EXPECT_FALSE(dlg.recipe().unitIsML());
  }
  EXPECT_EQ(amountTexts(), (QStringList{"50.0", "50.0"}));
  EXPECT_EQ(dlg.recipe().dilution(), 50);
}

TEST_F(DyeSimulatorTest, ArrowKeysStepTheExactAmount)
{
  click(child<QPushButton>("btnAddDye"));
  pressKey(amountBoxes()[0], Qt::Key_Up);
  // The step adds 1 to the stored 33.333…, giving 34.333…; starting from the rounded text would
  // give 34.3.
  EXPECT_DOUBLE_EQ(dlg.recipe().rows()[0].Weight, 100.0 / 3 + 1) << "not the shown 33.3 + 1";
  // The other two rows share what is left evenly: (100 - 34.333…) / 2 is about 32.83 each.
  EXPECT_DOUBLE_EQ(dlg.recipe().rows()[1].Weight, (100 - (100.0 / 3 + 1)) / 2);
}
