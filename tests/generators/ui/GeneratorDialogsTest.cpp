// The generators' dialogs on their own: their controls' defaults and ranges, the inputs they hand
// on in millimetres (also while they show inches), the jigsaw's new seeds, the strap wizard's
// Enter arithmetic and its total in the display unit, and the box designer's lid choices.
#include "document/Options.h"
#include "document/ui/NumberBox.h"
#include "generators/ui/TfrmBoxJoint.h"
#include "generators/ui/TfrmJigsaw.h"
#include "generators/ui/TfrmWatchWizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <set>

using namespace skivora;
using namespace skivora::ui;

namespace {

TSK_Options inches()
{
  TSK_Options options;
  options.SetUnitMode(TUnitMode::umIN);
  return options;
}

// sendEvent delivers the key before it returns and does not take ownership, so the event can live
// on the stack and the caller can read the box's value at once.
void typeAndEnter(TNumberBox& box, const QString& text)
{
  box.setText(text);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&box, &enter);
}

} // namespace

TEST(JigsawDialog, StartsAtItsDefaultsWithinItsRanges)
{
  TfrmJigsaw dialog;
  const JigsawInputs in = dialog.inputs();
  EXPECT_FLOAT_EQ(in.pieceLength, 30);
  EXPECT_EQ(in.across, 2);
  EXPECT_EQ(in.down, 2);
  EXPECT_EQ(in.seed, 65535);
  EXPECT_TRUE(in.straightBorders);
  EXPECT_FALSE(in.asVectorPaths);
  EXPECT_EQ(dialog.nbJIGSAW_PieceLen1->Min(), 5);
  EXPECT_EQ(dialog.nbJIGSAW_PieceLen1->Max(), 1000);
  EXPECT_EQ(dialog.nbJIGSAW_NumPiecesX->Max(), 50);
  // The limits are those of a signed 32-bit integer. A double holds each of them exactly, so plain
  // equality is enough.
  EXPECT_EQ(dialog.nbJIGSAW_RandomSeed->Min(), -2147483648.0);
  EXPECT_EQ(dialog.nbJIGSAW_RandomSeed->Max(), 2147483647.0);
  dialog.nbJIGSAW_RandomSeed->setValue(-5);
  EXPECT_EQ(dialog.inputs().seed, -5);
}

TEST(JigsawDialog, ThePieceLengthFollowsTheUnitAndIsHandedOnInMillimetres)
{
  TfrmJigsaw dialog;
  const TSK_Options options = inches();
  dialog.setUnitMode(options);
  // 30 mm is about 1.18 in, so a box still holding the unconverted 30 fails here.
  EXPECT_LT(dialog.nbJIGSAW_PieceLen1->Value(), 2.0);
  // The tolerance leaves room for rounding in the box: 1.18 in, for example, comes back as 29.97
  // mm.
  EXPECT_NEAR(dialog.inputs().pieceLength, 30.0f, 0.5f);
  EXPECT_EQ(dialog.inputs().across, 2); // counts have no unit
}

TEST(JigsawDialog, RandomizeSeedPutsANewSeedInTheBox)
{
  TfrmJigsaw dialog;
  std::set<double> seeds;
  for (int i = 0; i < 3; ++i) {
    dialog.btnJIGSAW_Random->click();
    seeds.insert(dialog.nbJIGSAW_RandomSeed->Value());
  }
  // Fails only if all three clicks left the starting seed 65535 in the box. A draw that happens to
  // hit that number once, or two equal draws, does not fail the test.
  EXPECT_FALSE(seeds.count(65535.0) && seeds.size() == 1);
}

TEST(WatchWizard, EnterEvaluatesArithmeticAndAnyChangeWaitsForACalculation)
{
  TfrmWatchWizard dialog;
  EXPECT_EQ(dialog.windowTitle(), "Watch Band Wizard");
  EXPECT_FALSE(dialog.btnWB_Create->isEnabled());
  // Create is enabled by a calculation and disabled again by the typed wrist below, so it cannot
  // be pressed while the lengths belong to older inputs.
  dialog.btnWB_CalcClick();
  EXPECT_TRUE(dialog.btnWB_Create->isEnabled());
  typeAndEnter(*dialog.nbWristLength1, "170+2.5*2");
  // Multiplication binds first: 170 + 5 = 175, where working from left to right would give 345.
  EXPECT_DOUBLE_EQ(dialog.nbWristLength1->Value(), 175);
  EXPECT_FALSE(dialog.btnWB_Create->isEnabled());
  dialog.btnWB_CalcClick();
  // These are the inputs the latest calculation used, so the typed 175 appears only after the
  // second click.
  EXPECT_FLOAT_EQ(dialog.calculatedInputs().wrist, 175);
  EXPECT_EQ(dialog.Memo1->toPlainText().split('\n').size(), 2);
}

TEST(WatchWizard, TheTotalIsWrittenInTheDisplayUnit)
{
  TfrmWatchWizard dialog;
  const TSK_Options options = inches();
  dialog.setUnitMode(options);
  // Calculated after the unit is set, since the memo text checked below has to be written in
  // inches.
  dialog.btnWB_CalcClick();
  const QString line = dialog.Memo1->toPlainText();
  EXPECT_TRUE(line.startsWith("Total len = ")) << line.toStdString();
  EXPECT_TRUE(line.contains(" in")) << line.toStdString();
  // The box shows 185 mm in inches, and hands on 185 mm.
  EXPECT_NEAR(dialog.calculatedInputs().wrist, 185.0f, 1.0f);
}

TEST(BoxJointDialog, TheLidChoicesFollowTheOpenBoxAndTheGroovesTheSlidingLid)
{
  TfrmBoxJoint dialog;
  EXPECT_FALSE(dialog.rbBJ_WithLid->isEnabled());
  EXPECT_TRUE(dialog.chkBJ_IsSameThickness->isChecked());
  EXPECT_FALSE(dialog.nbBJ_Thickness[1]->isEnabled());
  // Qt's click() does nothing on a disabled button, so the open box has to be chosen before a lid
  // choice that depends on it.
  dialog.rbBJ_OpenBox->click();
  EXPECT_TRUE(dialog.rbBJ_WithLid->isEnabled());
  dialog.rbBJ_WithSlidingLid->click();
  EXPECT_TRUE(dialog.nbBJ_GrooveDepth->isEnabled());
  EXPECT_EQ(dialog.readInputs().lid, BoxLid::Sliding);
  // The engraving path exists for the sliding lid. Going back to the closed box below must empty
  // it, although no other lid button is clicked in between.
  EXPECT_FALSE(dialog.EngravePath().IsEmpty());
  dialog.rbBJ_ClosedBox->click();
  EXPECT_FALSE(dialog.rbBJ_WithLid->isEnabled());
  EXPECT_TRUE(dialog.EngravePath().IsEmpty()); // a closed box has no lid, whatever was chosen
  EXPECT_EQ(dialog.nbBJ_Kerf->DecimalDigits(), 3);
}
