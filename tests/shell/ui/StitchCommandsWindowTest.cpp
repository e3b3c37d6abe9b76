// The stitch commands in the main window offscreen: the toolbox adds a group whose blade counts
// the tree then lists, asks Yes or Cancel before it deletes one, gives the selected holes the
// chosen group's iron, rebuilds every hole of an edited iron in one undo step; the count message and the status
// bar's "# of selected holes:"; the gusset strip asks the stretch compensation, whose length is
// taken in millimetres whatever unit the box shows.
#include "canvas/ui/CanvasController.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "document/UndoState.h"
#include "document/ui/NumberBox.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "shell/ui/StitchCommandsController.h"
#include "shell/ui/TfrmLengthAdjustDialog.h"
#include "shell/ui/TfrmSkiv.h"
#include "stitching/ui/TfrmChangeStitchingHoleType.h"
#include "support/AgreeingPrompts.h"
#include "support/TestEnvironment.h"
#include "tools/ui/PrickingIronTree.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;

namespace {

// Drives the stitch commands through a complete main window, with a script in place of the user. A
// test fills the document with lines and holes, stores a lambda in the prompts and starts a
// command; the command's dialog reaches that lambda, which works its widgets and returns whether
// it was accepted. Yes or Cancel questions are the exception: they open a modal box that a queued
// timer has to click. Afterwards the tests compare the holes, the group list, the undo list and
// the texts shown. The prompts belong to the window, and the shapes belong to the document, so the
// pointers kept by the tests are borrowed.
struct DialogPrompts : test::AgreeingPrompts {
  // Its return value becomes the answer of showDialog. While it is empty a dialog counts as
  // refused.
  std::function<bool(QDialog&)> onDialog;
  std::vector<QString> notices;
  SaveChangesAnswer applyAnswer = SaveChangesAnswer::Yes;
  bool showDialog(QDialog& dialog) override { return onDialog ? onDialog(dialog) : false; }
  void showInformation(QWidget*, const QString& text) override { notices.push_back(text); }
  bool askYesNo(QWidget*, const QString&) override { return true; }
  // Put as the program puts it: a modal message box.
  std::unique_ptr<WindowPrompts> modal = makeModalPrompts();
  // Blocks until the box is answered, so a test must queue the click before it causes the
  // question.
  bool askYesCancel(QWidget* parent, const QString& text) override { return modal->askYesCancel(parent, text); }
  SaveChangesAnswer askSaveChanges(QWidget*, const QString&) override { return applyAnswer; }
};

struct StitchWindow {
  // Not owned: the window holds the prompts, so this pointer is good only as long as the window
  // lives.
  DialogPrompts* prompts = nullptr;
  std::unique_ptr<TfrmSkiv> window;

  explicit StitchWindow(const char* folder)
  {
    auto p = std::make_unique<DialogPrompts>();
    // Has to be taken before the move below, which leaves p empty.
    prompts = p.get();
    window =
        std::make_unique<TfrmSkiv>(StartupEnvironment{test::makeSettingsFolderWithoutDemo(folder), {}}, std::move(p));
    EXPECT_TRUE(window->FormCreate());
  }
  ~StitchWindow() { window->state().document.MarkModified(false); }

  TShapeList& doc() { return *window->state().document.PathList; }
  // The new line comes selected, unlike a hole from hole(), so the count and gusset tests can
  // start their command on it directly. The document owns the shape and the returned pointer is
  // borrowed.
  TSK_Path* line(TPointF a, TPointF b)
  {
    auto s = std::make_unique<TSK_Path>(0, 0xFF00FFFF, 1, TStrokeDash::Solid, doc().getNextID());
    s->drawLinePath(a, b);
    s->SetSelected(true);
    TSK_Path* added = s.get();
    doc().add(std::move(s), 0);
    return added;
  }
  // The hole stays unselected and is built at -90 degrees. Tests rely on both: one expects the
  // rotation to survive a change of iron, another builds a comparison hole with the same
  // arguments.
  TSK_Path* hole(TPointF at, std::shared_ptr<const TPrickingIron> iron)
  {
    auto s = std::make_unique<TSK_Path>(36, 0xFFFFFFFF, 1, TStrokeDash::Dot, doc().getNextID());
    s->createStichPath(at, false, std::move(iron), -90, 0);
    TSK_Path* added = s.get();
    doc().add(std::move(s), 0);
    return added;
  }
  // As from the menu: the action follows the selection first.
  void trigger(const char* name)
  {
    // The tests select shapes directly on the shape, so the enabled state is brought up to date
    // here before it is checked.
    window->tools().UpdateSelectionActions();
    QAction* action = window->stitchCommands().action(name);
    // A failed ASSERT leaves only this function; the calling test carries on without the command
    // having run.
    ASSERT_TRUE(action->isEnabled()) << name;
    action->trigger();
  }
};

} // namespace

TEST(StitchCommandsWindow, TheToolboxAddsAGroupThatTheTreeListsAndGivesItsIronToTheSelectedHoles)
{
  StitchWindow w("stitch-toolbox");
  PrickingIronGroupList& groups = w.window->state().stitch.FPrickingIronGroups;
  // Serves as the old count and also as the index of the group added next, in the group list, the
  // tree and the dialog's list alike.
  const size_t builtIn = groups.size();
  const std::shared_ptr<const TPrickingIron> diamond = groups[0]->sharedPrickingIron();
  TSK_Path* a = w.hole({10, 10}, diamond);
  TSK_Path* b = w.hole({14, 10}, diamond);
  TSK_Path* untouched = w.hole({18, 10}, diamond);

  // Open, add a group, type its blades, apply, OK.
  w.prompts->onDialog = [](QDialog& d) {
    // The cast to a reference throws if another kind of dialog arrives, so a wrong dialog cannot
    // pass unnoticed.
    auto& box = dynamic_cast<TfrmChangeStitchingHoleType&>(d);
    box.btnCreateNewGroup->click();
    box.edPrickingIronName->setText("Belt 5");
    box.edNumOfBlades->setText("2 4");
    box.btnPTB_ApplyChange->click();
    box.Button1->click();
    // The dialog's own loop is not run by the script; the result is read after the click on
    // Button1 has set it.
    return box.result() == QDialog::Accepted;
  };
  // Nothing selected: the pricking tab's button opens it.
  w.window->stitchCommands().actChangeStitchingHoleShapeExecute();
  ASSERT_EQ(groups.size(), builtIn + 1);
  QTreeWidget& tree = *w.window->prickingIrons().tvPrickingIrons;
  ASSERT_EQ(tree.topLevelItemCount(), int(builtIn + 1));
  QTreeWidgetItem* added = tree.topLevelItem(int(builtIn));
  EXPECT_EQ(added->text(0), "Belt 5");
  // Typing "2 4" gives three entries, 1, 2 and 4: the single blade is listed although it was not
  // typed.
  ASSERT_EQ(added->childCount(), 3);
  EXPECT_EQ(added->child(0)->text(0), "Belt 5(1)");
  EXPECT_EQ(added->child(1)->text(0), "Belt 5(2)");
  EXPECT_EQ(added->child(2)->text(0), "Belt 5(4)");
  EXPECT_EQ(a->PrickingIron(), diamond.get()) << "no hole was selected";

  // Select two holes, choose the new group and close with OK.
  a->SetSelected(true);
  b->SetSelected(true);
  // Counted just before the command, so the difference of one at the end covers both changed holes
  // together.
  const size_t snapshots = w.window->state().undo.FUndoList.size();
  w.prompts->onDialog = [&](QDialog& d) {
    auto& box = dynamic_cast<TfrmChangeStitchingHoleType&>(d);
    box.lbPrickingIronGroups->setCurrentRow(int(builtIn));
    box.Button1->click();
    return box.result() == QDialog::Accepted;
  };
  w.trigger("actChangeStitchingHoleShape");
  // The holes share the group's own iron object, which is why addresses are compared and not
  // values.
  const TPrickingIron* belt = &groups.back()->PrickingIron();
  EXPECT_EQ(a->PrickingIron(), belt);
  EXPECT_EQ(b->PrickingIron(), belt);
  EXPECT_EQ(a->FRotation, -90.0f);
  EXPECT_EQ(untouched->PrickingIron(), diamond.get());
  EXPECT_EQ(w.window->state().undo.FUndoList.size(), snapshots + 1);
}

// The question before a group is deleted offers Yes and Cancel; Cancel keeps the group.
TEST(StitchCommandsWindow, TheToolboxAsksYesOrCancelBeforeDeletingAGroup)
{
  StitchWindow w("stitch-toolbox-delete");
  PrickingIronGroupList& groups = w.window->state().stitch.FPrickingIronGroups;
  const size_t builtIn = groups.size();
  // Collects the buttons of each box that was really open. A question that never appears leaves a
  // gap here and fails the final comparison.
  std::vector<QMessageBox::StandardButtons> asked;
  const auto answerWith = [&asked](QMessageBox::StandardButton answer) {
    // The zero timer fires once an event loop runs, which is the message box's own loop. It is
    // therefore started before the delete button is clicked, as that click returns only after the
    // answer.
    QTimer::singleShot(0, [&asked, answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      asked.push_back(box->standardButtons());
      if (QAbstractButton* button = box->button(answer)) button->click();
    });
  };
  w.prompts->onDialog = [&](QDialog& d) {
    auto& box = dynamic_cast<TfrmChangeStitchingHoleType&>(d);
    box.btnCreateNewGroup->click();
    box.lbPrickingIronGroups->setCurrentRow(int(builtIn));
    answerWith(QMessageBox::Cancel);
    box.btnDeletePrickingIronGroup->click();
    // Checked inside the script, between the two answers, because the final count alone could not
    // tell which answer removed the group.
    EXPECT_EQ(groups.size(), builtIn + 1) << "Cancel keeps the group";
    answerWith(QMessageBox::Yes);
    box.btnDeletePrickingIronGroup->click();
    EXPECT_EQ(groups.size(), builtIn);
    box.Button1->click();
    return box.result() == QDialog::Accepted;
  };
  w.window->stitchCommands().actChangeStitchingHoleShapeExecute();
  const QMessageBox::StandardButtons yesCancel = QMessageBox::Yes | QMessageBox::Cancel;
  EXPECT_EQ(asked, (std::vector<QMessageBox::StandardButtons>{yesCancel, yesCancel}));
}

// The rebuilt holes are what Save writes now: one undo step, the document marked changed, and the
// undo of a later step keeps them (regression: nothing was heard of them).
TEST(StitchCommandsWindow, AnEditedWidthRebuildsEveryHoleOfTheIronInOneUndoStep)
{
  StitchWindow w("stitch-rebuild");
  PrickingIronGroupList& groups = w.window->state().stitch.FPrickingIronGroups;
  // The list holds the group through a unique_ptr, so this reference stays valid if the list
  // grows.
  TPrickingIronGroup& mine = *groups.emplace_back(std::make_unique<TPrickingIronGroup>(false));
  mine.PrickingIron().FName = "Mine";
  mine.PrickingIron().FBladeType = "L";
  TSK_Path* hole = w.hole({0, 0}, mine.sharedPrickingIron());
  // A copy of the outline at the old width, to show that the edit really changed the hole.
  const TPathData before = hole->Data();
  // Puts the unedited hole into the undo history first, so the step counted later belongs to the
  // rebuild alone.
  w.window->tools().TakeUndoSnapshot();
  const size_t steps = w.window->state().undo.FUndoList.size();
  w.doc().FIsChanged = false; // as after a save

  w.prompts->onDialog = [&](QDialog& d) {
    auto& box = dynamic_cast<TfrmChangeStitchingHoleType&>(d);
    box.lbPrickingIronGroups->setCurrentRow(int(groups.size()) - 1);
    box.nbWidth1->setValue(2.5);
    box.btnPTB_ApplyChange->click();
    box.Button2->click(); // cancel: the applied edit stays
    return false;
  };
  w.window->stitchCommands().actChangeStitchingHoleShapeExecute();
  EXPECT_EQ(mine.PrickingIron().FWidth, 2.5f);
  EXPECT_NE(hole->Data(), before);
  // A hole built from scratch with the edited iron at the same place and angle. Colour and dash
  // differ from the document's hole, but only the outline data is compared.
  TSK_Path fresh(36, 0, 1, TStrokeDash::Solid, 1);
  fresh.createStichPath({0, 0}, false, mine.sharedPrickingIron(), -90, 0);
  EXPECT_EQ(hole->Data(), fresh.Data());
  EXPECT_EQ(w.window->state().undo.FUndoList.size(), steps + 1);
  EXPECT_TRUE(w.doc().FIsChanged);

  // Adds a second shape as a later step and takes it back. The undo returns to the state recorded
  // before it, so one hole at the new width shows that the rebuild was recorded; otherwise the old
  // width would return.
  w.line({0, 20}, {10, 20});
  w.window->tools().TakeUndoSnapshot();
  w.window->tools().actUndo->trigger();
  ASSERT_EQ(w.doc().count(), 1);
  EXPECT_EQ(w.doc()[0]->Data(), fresh.Data()) << "the later step's undo keeps the rebuilt hole";

  // An iron edit that no hole uses changes nothing the document saves: no step.
  const size_t kept = w.window->state().undo.FUndoList.size();
  w.prompts->onDialog = [&](QDialog& d) {
    auto& box = dynamic_cast<TfrmChangeStitchingHoleType&>(d);
    box.lbPrickingIronGroups->setCurrentRow(0);
    // Adding to the present value makes this a real edit whatever width the first group has.
    box.nbWidth1->setValue(box.nbWidth1->Value() + 0.5);
    box.btnPTB_ApplyChange->click();
    box.Button2->click();
    return false;
  };
  w.window->stitchCommands().actChangeStitchingHoleShapeExecute();
  EXPECT_EQ(w.window->state().undo.FUndoList.size(), kept);
}

TEST(StitchCommandsWindow, CountsTheHolesOnTheSelectedLine)
{
  StitchWindow w("stitch-count");
  const auto iron = w.window->state().stitch.FPrickingIronGroups[0]->sharedPrickingIron();
  w.line({0, 0}, {48, 0});
  // The centres run from 2 to 46 mm (2 + 4 * 11), so all twelve lie on the 48 mm line.
  for (int i = 0; i < 12; ++i) w.hole({2.0f + 4.0f * float(i), 0}, iron);
  w.trigger("actCountNumOfStitchingHolesOnSelectedPaths");
  ASSERT_EQ(w.prompts->notices.size(), 1u);
  EXPECT_EQ(w.prompts->notices[0], "Number of stitching holes: 12");
  // The holes were added unselected, yet the label reads 12 once the command has run.
  EXPECT_EQ(w.window->canvas().lblNumOfStitches->text(), "# of selected holes:12  ");
  auto* menu = w.window->findChild<QMenu*>("pmForSelectedItems");
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->actions().contains(w.window->stitchCommands().action("actEndsStitchHere")));
}

TEST(StitchCommandsWindow, TheGussetStripTakesTheTypedLengthInMillimetresInEitherUnit)
{
  for (const TUnitMode unit : {TUnitMode::umMM, TUnitMode::umIN}) {
    // Each unit gets its own window and settings folder, so the first round leaves nothing for the
    // second.
    StitchWindow w(unit == TUnitMode::umMM ? "stitch-gusset-mm" : "stitch-gusset-inch");
    w.window->state().settings.FOptions.SetUnitMode(unit);
    const auto iron = w.window->state().stitch.FPrickingIronGroups[0]->sharedPrickingIron();
    w.window->state().stitch.FSelectedPrickingIron = iron;
    w.line({0, 0}, {100, 0});
    for (int i = 0; i < 25; ++i) w.hole({2.0f + 4.0f * float(i), 0}, iron);

    double shownLength = 0;
    w.prompts->onDialog = [&](QDialog& d) {
      auto& stretch = dynamic_cast<TfrmLengthAdjustDialog&>(d);
      shownLength = stretch.nbLength->Value();
      stretch.rbUseLength->setChecked(true);
      // Both rounds enter the same 120 mm: in inches the box is given 120 / 25.4, about 4.724.
      stretch.nbLength->setValue(unit == TUnitMode::umIN ? 120 / 25.4 : 120);
      return true;
    };
    w.trigger("actExtractAsBoxStitchLine");
    // The box opens with the line's 100 mm in the current unit, about 3.937 in inches.
    EXPECT_NEAR(shownLength, unit == TUnitMode::umIN ? 100 / 25.4 : 100, 0.01);
    const TSK_Path* strip = nullptr;
    // Keeps the last selected line found. The source line was selected too, but at 100 long it
    // could not pass the length check below.
    for (const TSK_Path* s : w.doc())
      if (s->FShapeType == TShapeKind::Line && s->FSelected) strip = s;
    ASSERT_NE(strip, nullptr);
    // Shape coordinates are millimetres in both rounds, so the strip must span 120; an unconverted
    // inch value would give about 4.7.
    EXPECT_NEAR(strip->FEndPt.x - strip->FStartPt.x, 120, 0.01) << "unit " << int(unit);
  }
}
