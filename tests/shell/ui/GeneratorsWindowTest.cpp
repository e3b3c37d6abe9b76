// The bonus-features launcher in the main window: the "Bonus Features" menu with its one item and
// the right-hand panel's button open it; closing it runs nothing; each tile runs its tool (the
// dye simulator, the STL export, the dice cup and the letter stamp simulator). Through the launcher a user makes a box
// with a sliding lid, a 3 × 2 puzzle and a watch strap, and undoes each; the box refuses a kerf too large, the strap a
// drawing that is not empty, and its Create waits for a calculation after every change.
#include "canvas/LinePalette.h"
#include "canvas/ui/CanvasController.h"
#include "document/DocumentState.h"
#include "document/SnapState.h"
#include "document/ui/NumberBox.h"
#include "generators/ui/GeneratorsController.h"
#include "generators/ui/PatternAidsController.h"
#include "generators/ui/TfrmBoxJoint.h"
#include "generators/ui/TfrmDyeSimulator.h"
#include "generators/ui/TfrmJigsaw.h"
#include "generators/ui/TfrmSecretFeatures.h"
#include "generators/ui/TfrmWatchWizard.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"
#include "support/MainWindowFixture.h"
#include "support/RecordingExchangePrompts.h"
#include "support/ScriptedWindowPrompts.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

using namespace skivora;
using namespace skivora::ui;

namespace {

// Drives the launcher and its tools in a real main window with no dialog waiting for a user. The
// fixture swaps the controller's dialog runner for one that notes the dialog's name in `shown` and
// hands the dialog to a script, whose bool stands for accepted or cancelled. A test registers its
// scripts first, then triggers the launcher and checks the names, the document and the problems
// reported through this global. The global feeds the window's prompts, so it must outlive the
// window.
test::PromptAnswers g_answers;

class GeneratorsWindow : public test::MainWindowFixture {
protected:
  using Script = std::function<bool(QDialog&)>;

  GeneratorsWindow()
      : MainWindowFixture("generators-window", [] { return std::make_unique<test::ScriptedWindowPrompts>(g_answers); })
  {
    // The answers are shared by the tests of one process, so they start empty here; otherwise a
    // problem reported in an earlier test would be counted in the next.
    g_answers = {};
  }

  void SetUp() override
  {
    MainWindowFixture::SetUp();
    // The runner can be replaced only once the base SetUp has made the window, since part()
    // reaches through it. The name is noted before the script runs, so `shown` keeps the order of
    // opening even for a dialog that is cancelled.
    part().setRunDialog([this](QDialog& dialog) {
      const std::string name = dialog.objectName().toStdString();
      shown.push_back(name);
      const auto script = scripts.find(name);
      return script != scripts.end() && script->second(dialog);
    });
  }

  GeneratorsController& part() { return window->generators(); }
  // The launcher closes with the tile of `key` chosen.
  void chooseInLauncher(const std::string& key)
  {
    // The key is captured by value because the script runs later, when the parameter is gone. A
    // second call replaces the launcher's script, which lets a loop choose one tile after another.
    scripts["frmSecretFeatures"] = [this, key](QDialog&) {
      part().launcher().chooseTool(key);
      return true;
    };
  }
  void undo() { window->tools().actUndoExecute(); }

  std::map<std::string, Script> scripts; // by dialog name; a dialog without one is cancelled
  std::vector<std::string> shown;
};

} // namespace

TEST_F(GeneratorsWindow, TheMenuAndThePanelButtonOpenTheLauncher)
{
  QStringList titles;
  for (QAction* a : window->menuBar()->actions()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"File", "Edit", "View", "Tools", "Bonus Features", "Language", "Help"}));
  QMenu* menu = part().miSecretMenu;
  // Asserted rather than expected, because front() of an empty list is undefined.
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions().front(), part().actOpenSecretFeatureList);
  EXPECT_EQ(part().actOpenSecretFeatureList->text(), "Open Bonus Features");
  EXPECT_EQ(part().lblSecretMenu->text(), "Bonus Features");

  part().actOpenSecretFeatureList->trigger();
  part().btnOpenSecretFeatureList->click();
  part().lblSecretMenu->click(); // the heading opens nothing
  // One entry comes from the menu item and one from the button; both openings are cancelled for
  // want of a script. A third entry would mean that the heading opened the launcher too.
  EXPECT_EQ(shown, (std::vector<std::string>{"frmSecretFeatures", "frmSecretFeatures"}));
  EXPECT_EQ(part().launcher().windowTitle(), "Secret Features");
  // This build has no tutorial-video address: the link stays hidden.
  EXPECT_TRUE(part().launcher().lblYouTubeTutorials->isHidden());
}

TEST_F(GeneratorsWindow, ClosingTheLauncherRunsNothing)
{
  bool ran = false;
  part().setTool(GeneratorsController::kJigsaw, [&ran] { ran = true; });
  part().launcher().chooseTool("jigsaw"); // the key of an earlier opening stays
  // The launcher has no script here, so the runner answers false, and the key chosen above must
  // not be acted on.
  part().actOpenSecretFeatureListExecute();
  EXPECT_FALSE(ran);
  EXPECT_EQ(doc().count(), 0);
}

TEST_F(GeneratorsWindow, TheDyeTileShowsTheDyeSimulator)
{
  chooseInLauncher("dye_simulator");
  part().actOpenSecretFeatureListExecute();
  // The launcher is entry 0 and the tool's dialog entry 1, so the size is asserted before entry 1
  // is read.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], part().dyeSimulator().objectName().toStdString());
}

TEST_F(GeneratorsWindow, TheStlTileRunsTheStlExportWhichAsksForASelection)
{
  chooseInLauncher("3d_pattern");
  part().actOpenSecretFeatureListExecute();
  // Nothing selected: the export says so instead of showing its dialog.
  EXPECT_EQ(shown.size(), 1u);
  ASSERT_EQ(g_answers.problems.size(), 1u);
}

TEST_F(GeneratorsWindow, TheCupAndStampTilesOpenTheirDialogs)
{
  const std::pair<const char*, const char*> tiles[] = {{GeneratorsController::kDiceCup, "frmDiceCup"},
                                                       {GeneratorsController::kLetterStamp, "frmLetterStampSimulator"}};
  for (const auto& [key, dialog] : tiles) {
    EXPECT_TRUE(part().hasTool(key)) << key;
    chooseInLauncher(key);
    auto prompts = std::make_unique<test::RecordingExchangePrompts>();
    // The pointer is taken before the prompts are moved into the controller, as the unique_ptr is
    // empty afterwards. New prompts in each round also start the dialog count afresh, so 1 is
    // expected both times.
    test::RecordingExchangePrompts* seen = prompts.get();
    QString opened;
    seen->dialog = [&opened](QDialog& d) {
      opened = d.objectName();
      return false;
    };
    window->patternAids().setPrompts(std::move(prompts));
    part().actOpenSecretFeatureListExecute();
    EXPECT_EQ(seen->dialogs, 1) << key;
    EXPECT_EQ(opened.toStdString(), dialog);
    EXPECT_TRUE(window->state().document.PathList->isEmpty()) << key;
  }
}

TEST_F(GeneratorsWindow, AUserMakesABoxWithASlidingLidAndUndoesIt)
{
  // Something drawn already: the net goes to its right.
  auto line = window->tools().editContext().newShape();
  line->drawLinePath({0, 0}, {20, 10});
  window->tools().editContext().addToDocument(std::move(line));
  // The earlier line gets an undo step of its own, so the single undo at the end takes away the
  // net and leaves the line.
  window->tools().TakeUndoSnapshot();

  chooseInLauncher("boxjoint");
  // The cast relies on the dialog name that the script is registered under; a script under the
  // wrong name would cast to the wrong class.
  scripts["frmBoxJoint"] = [this](QDialog& dialog) {
    auto& box = static_cast<TfrmBoxJoint&>(dialog);
    EXPECT_EQ(box.windowTitle(), "Box Joint Designer");
    box.rbBJ_OpenBox->click();
    EXPECT_TRUE(box.rbBJ_WithSlidingLid->isEnabled());
    box.rbBJ_WithSlidingLid->click();
    EXPECT_TRUE(box.nbBJ_GrooveOffset->isEnabled());
    EXPECT_TRUE(box.btnBJ_MakePattern->isEnabled());
    EXPECT_FALSE(box.EngravePath().IsEmpty());
    return true;
  };
  part().actOpenSecretFeatureListExecute();
  ASSERT_GT(doc().count(), 100);
  std::set<int> entries;
  // Starts far above any coordinate expected, so the first net line replaces it.
  float left = 1e9f;
  for (TSK_Path* s : doc().items()) {
    // The first item is the line drawn beforehand. It must be skipped, as its start at x = 0 would
    // hide the net's left edge.
    if (s == doc().items().front()) {
      EXPECT_FALSE(s->FSelected);
      continue;
    }
    EXPECT_EQ(s->FShapeType, TShapeKind::Line);
    EXPECT_TRUE(s->FSelected);
    entries.insert(s->FPalletIndex);
    left = std::min({left, s->FStartPt.x, s->FEndPt.x});
  }
  EXPECT_EQ(entries, (std::set<int>{0, 2}));
  // The earlier line ends at x = 20 and the net begins at 25, a gap of 5.
  EXPECT_NEAR(left, 25, 1e-3f);
  undo();
  EXPECT_EQ(doc().count(), 1);
}

TEST_F(GeneratorsWindow, AKerfTooLargeIsShownInRedAndMakesNoPattern)
{
  TfrmBoxJoint& box = part().boxJointDialog();
  box.nbBJ_Kerf->setValue(2.5);
  EXPECT_FALSE(box.btnBJ_MakePattern->isEnabled());
  EXPECT_EQ(box.warningText(), "The kerf is too large: the slots would have no width.");
  box.nbBJ_Kerf->setValue(2.4);
  EXPECT_TRUE(box.btnBJ_MakePattern->isEnabled());
  EXPECT_EQ(box.warningText(), "");
  EXPECT_EQ(box.innerSizeText(), "Inner Dimension: Width=39.00 mm / Height=44.00 mm / Depth=54.00 mm");
}

TEST_F(GeneratorsWindow, ThicknessChangesFollowTheFirstBoxWithOneRebuild)
{
  TfrmBoxJoint& box = part().boxJointDialog();
  const int before = box.buildCount();
  box.nbBJ_Thickness[0]->setValue(4);
  // The other boxes take over the value 4 as well, yet the pattern is built once and not once per
  // box.
  EXPECT_EQ(box.buildCount(), before + 1);
  for (TNumberBox* t : box.nbBJ_Thickness) EXPECT_EQ(t->Value(), 4);
  EXPECT_FLOAT_EQ(box.pattern().innerWidth, 37);
  box.chkBJ_IsSameThickness->setChecked(false);
  EXPECT_TRUE(box.nbBJ_Thickness[5]->isEnabled());
  box.nbBJ_Thickness[5]->setValue(2);
  EXPECT_FLOAT_EQ(box.readInputs().thickness[5], 2);
  // Ticking the box again overwrites the separate 2 with the first box's 4 and locks the field.
  box.chkBJ_IsSameThickness->setChecked(true);
  EXPECT_EQ(box.nbBJ_Thickness[5]->Value(), 4);
  EXPECT_FALSE(box.nbBJ_Thickness[5]->isEnabled());
}

TEST_F(GeneratorsWindow, AUserMakesAThreeByTwoPuzzleAndUndoesIt)
{
  // A rotation centre set by the user must survive the making of the puzzle, so a recognisable one
  // is put in place first.
  window->state().snap.FRotationCenter = {5, 6};
  window->state().snap.FIsRotationCenterSpecified = true;
  chooseInLauncher("jigsaw");
  scripts["frmJigsaw"] = [](QDialog& dialog) {
    auto& jigsaw = static_cast<TfrmJigsaw&>(dialog);
    EXPECT_EQ(jigsaw.windowTitle(), "JigSaw Puzzle Piece Settings");
    jigsaw.nbJIGSAW_NumPiecesX->setValue(3);
    jigsaw.nbJIGSAW_NumPiecesY->setValue(2);
    return true;
  };
  // Each of the 7 knobbed edges counts as three shapes and the border as 2 · (3 + 2) = 10, so 31
  // are due.
  part().actOpenSecretFeatureListExecute();
  // Inner edges only are knobbed: 2 · 2 vertical and 3 · 1 horizontal, and 10 border lines.
  EXPECT_EQ(doc().count(), 7 * 3 + 10);
  for (TSK_Path* s : doc().items()) EXPECT_FALSE(s->FSelected);
  EXPECT_EQ(window->state().snap.FRotationCenter, (TPointF{5, 6}));
  EXPECT_TRUE(window->state().snap.FIsRotationCenterSpecified);
  undo();
  EXPECT_EQ(doc().count(), 0);
}

TEST_F(GeneratorsWindow, AUserMakesAStrapAfterCalculatingAndUndoesIt)
{
  chooseInLauncher("watchband");
  scripts["frmWatchWizard"] = [](QDialog& dialog) {
    auto& wizard = static_cast<TfrmWatchWizard&>(dialog);
    EXPECT_EQ(wizard.windowTitle(), "Watch Band Wizard");
    EXPECT_FALSE(wizard.btnWB_Create->isEnabled());
    wizard.btnWB_Calc->click();
    EXPECT_TRUE(wizard.btnWB_Create->isEnabled());
    EXPECT_EQ(wizard.Memo1->toPlainText().split('\n').last(), "Total len = 205.00 mm");
    // A width changed after the calculation must be calculated again.
    wizard.nbBandWidthBucke1->setValue(20);
    EXPECT_FALSE(wizard.btnWB_Create->isEnabled());
    wizard.nbBandWidthBucke1->setValue(18);
    wizard.btnWB_Calc->click();
    EXPECT_TRUE(wizard.btnWB_Create->isEnabled());
    return true;
  };
  // An entry other than 0 is selected first, so that finding 0 afterwards shows that making the
  // strap changed the selection.
  window->canvas().SelectPalette(6);
  part().actOpenSecretFeatureListExecute();
  ASSERT_EQ(doc().count(), 16);
  EXPECT_EQ(window->canvas().FPalletList().GetSelectedPalletIndex(), 0);
  EXPECT_EQ(doc().items()[15]->FPalletIndex, 4);
  EXPECT_NEAR(doc().items()[15]->FEndPt.x, 121.2f, 1e-3f);
  // The next opening waits for a calculation again.
  scripts["frmWatchWizard"] = [](QDialog& dialog) {
    EXPECT_FALSE(static_cast<TfrmWatchWizard&>(dialog).btnWB_Create->isEnabled());
    return false;
  };
  // The undo has to come before the second opening: the wizard refuses a drawing that is not
  // empty, and the new script would not run.
  undo();
  ASSERT_EQ(doc().count(), 0);
  part().actOpenSecretFeatureListExecute();
  EXPECT_EQ(doc().count(), 0);
}

TEST_F(GeneratorsWindow, TheStrapWizardRefusesADrawingThatIsNotEmpty)
{
  auto line = window->tools().editContext().newShape();
  line->drawLinePath({0, 0}, {20, 10});
  window->tools().editContext().addToDocument(std::move(line));
  chooseInLauncher("watchband");
  part().actOpenSecretFeatureListExecute();
  // The refusal comes before the wizard is shown, so the launcher is the sole dialog noted.
  EXPECT_EQ(shown, (std::vector<std::string>{"frmSecretFeatures"}));
  EXPECT_EQ(g_answers.problems,
            (std::vector<std::string>{"To use this feature, please perform \"New Project\" first."}));
  EXPECT_EQ(doc().count(), 1);
}
