// The pricking-iron toolbox window offscreen: loading a group disables Apply and Delete as the
// group asks, edits make Apply pending, OK with pending edits asks (No closes with cancel and
// changes nothing), blade texts refused with their messages, the list's buttons, Enter evaluates
// arithmetic, lengths shown in inches are stored in millimetres, and the previews draw holes.
#include "document/ui/NumberBox.h"
#include "stitching/ui/TfrmChangeStitchingHoleType.h"
#include "translations/TMultiLang.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;

namespace {

// Runs the real dialog with its message and question boxes replaced by functions that record the
// text and return a preset answer, so no modal box holds up a test. A test picks a row with
// choose, sets inputs or clicks buttons, and then reads the widgets, the recorded texts and the
// groups, which the dialog edits in place. Members are destroyed in reverse order, so the dialog,
// declared last, goes before the groups, language table and options it was given. Row 0 is a
// system group and row 1 a user's group with an unknown blade type.
struct ToolboxWindow {
  PrickingIronGroupList groups;
  std::vector<QString> errors;
  std::vector<QString> questions;
  bool deleteAnswer = true;
  int applyAnswer = QMessageBox::No;
  TMultiLang table;
  TSK_Options options; // the dialog keeps a reference
  TSK_Options inch;
  std::unique_ptr<TfrmChangeStitchingHoleType> dialog;

  // The prompts capture this, so the object must stay where it was built; a moved copy would leave
  // them writing into the old one.
  ToolboxWindow()
  {
    groups.push_back(std::make_unique<TPrickingIronGroup>(true));
    TPrickingIron& builtIn = groups.back()->PrickingIron();
    builtIn.FName = "Diamond 4mm";
    builtIn.FBladeType = "D";
    builtIn.FWidth = 0.8f;
    builtIn.FHeight = 2.2f;
    builtIn.FAngle = 32;
    groups.back()->addPrickingIron(2);
    groups.push_back(std::make_unique<TPrickingIronGroup>(false));
    groups.back()->PrickingIron().FName = "Odd";
    // "Q" is none of D, F, L and R, so this group has no matching kind in the combo box.
    groups.back()->PrickingIron().FBladeType = "Q";

    TfrmChangeStitchingHoleType::Prompts prompts;
    prompts.showError = [this](const QString& text) { errors.push_back(text); };
    prompts.confirmDelete = [this](const QString& text) {
      questions.push_back(text);
      return deleteAnswer;
    };
    prompts.askApplyChanges = [this](const QString& text) {
      questions.push_back(text);
      return applyAnswer;
    };
    dialog = std::make_unique<TfrmChangeStitchingHoleType>(nullptr, nullptr, std::move(prompts));
    dialog->setMultiLang(&table, "en");
    dialog->setUnitMode(options);
    dialog->setPrickingIronGroups(groups);
    // Comes after the groups are handed over, as the rows are made from them.
    dialog->fillList();
  }
  // Changing the current row emits the list's signal just as a click does, and that loads the
  // group. Choosing the row that is already current emits nothing.
  void choose(int row) { dialog->lbPrickingIronGroups->setCurrentRow(row); }
};

} // namespace

TEST(ToolboxDialog, LoadingAGroupShowsItsIronWithNothingPending)
{
  ToolboxWindow w;
  TfrmChangeStitchingHoleType& d = *w.dialog;
  EXPECT_EQ(d.size(), QSize(652, 576));
  EXPECT_EQ(d.windowTitle(), "Change Stitching Hole Type");
  EXPECT_EQ(d.pbMag->size(), QSize(105, 105));
  EXPECT_EQ(d.pbHorizontal->height(), 40);
  EXPECT_EQ(d.pbVertical->width(), 40);
  ASSERT_EQ(d.lbPrickingIronGroups->count(), 2);
  // With no row chosen there is no group to edit or delete, so both stay disabled.
  EXPECT_FALSE(d.pnlProperties->isEnabled());
  EXPECT_FALSE(d.btnDeletePrickingIronGroup->isEnabled());
  EXPECT_EQ(d.cmbStitchingHoleType->itemText(0), QString::fromUtf8("菱目 (Diamond Shape)"));
  EXPECT_EQ(d.cmbStitchingHoleType->itemText(3), QString::fromUtf8("丸目 (Round)"));

  w.choose(0);
  EXPECT_TRUE(d.pnlProperties->isEnabled());
  EXPECT_FALSE(d.btnDeletePrickingIronGroup->isEnabled()) << "a built-in group";
  // Filling the input fields changes them too, yet loading must not count as an edit.
  EXPECT_FALSE(d.btnPTB_ApplyChange->isEnabled());
  EXPECT_EQ(d.edPrickingIronName->text(), "Diamond 4mm");
  EXPECT_EQ(d.cmbStitchingHoleType->currentIndex(), 0);
  EXPECT_EQ(d.nbWidth1->text(), "0.80");
  EXPECT_EQ(d.nbAngle->Value(), 32.0);
  EXPECT_EQ(d.edNumOfBlades->text(), "1 2");
  EXPECT_EQ(d.getSelectedGroup(), w.groups[0].get());

  w.choose(1);
  EXPECT_EQ(d.cmbStitchingHoleType->currentIndex(), -1) << "an unknown blade type selects no kind";
  EXPECT_TRUE(d.btnDeletePrickingIronGroup->isEnabled());
  EXPECT_FALSE(d.btnPTB_ApplyChange->isEnabled());

  // The reverse box and the axis box repaint only; other inputs are edits.
  d.chkPTB_Invert->setChecked(true);
  d.chkShow5mm->setChecked(true);
  EXPECT_FALSE(d.btnPTB_ApplyChange->isEnabled());
  // Setting the value from code counts as an edit as well, since it differs from the loaded pitch
  // of 4.
  d.nbPitch1->setValue(5);
  EXPECT_TRUE(d.btnPTB_ApplyChange->isEnabled());
  // A pending edit is not an update yet; the groups are still as they were.
  EXPECT_FALSE(d.IsUpdated());
}

TEST(ToolboxDialog, OkWithPendingEditsAnsweredNoClosesWithCancelAndChangesNothing)
{
  ToolboxWindow w;
  TfrmChangeStitchingHoleType& d = *w.dialog;
  w.choose(1);
  // Both new values are valid, so the answer No is the one reason why they are not stored.
  d.edNumOfBlades->setText("2 4");
  d.nbWidth1->setValue(3);
  w.applyAnswer = QMessageBox::Cancel;
  d.Button1->click();
  // A result of 0 stands for a dialog that is still open as well as for Rejected; here it rules
  // out Accepted.
  EXPECT_EQ(d.result(), 0);
  EXPECT_TRUE(d.btnPTB_ApplyChange->isEnabled()) << "Cancel keeps the dialog open";
  w.applyAnswer = QMessageBox::No;
  d.Button1->click();
  EXPECT_EQ(d.result(), int(QDialog::Rejected));
  // Each click on OK asks again, so there is one question for Cancel and one for No.
  ASSERT_EQ(w.questions.size(), 2u);
  EXPECT_EQ(w.questions[0], "Do you want to apply changes before closing?");
  EXPECT_EQ(w.groups[1]->AvailableBlades(), std::vector<int32_t>{1});
  EXPECT_EQ(w.groups[1]->PrickingIron().FWidth, 1.0f);
  EXPECT_FALSE(d.IsUpdated());
}

TEST(ToolboxDialog, OkWithPendingEditsAnsweredYesAppliesThem)
{
  ToolboxWindow w;
  TfrmChangeStitchingHoleType& d = *w.dialog;
  w.choose(1);
  d.edPrickingIronName->setText("Round 3");
  d.cmbStitchingHoleType->setCurrentIndex(3);
  d.edNumOfBlades->setText("6 2 6");
  w.applyAnswer = QMessageBox::Yes;
  d.Button1->click();
  EXPECT_EQ(d.result(), int(QDialog::Accepted));
  // The repeated 6 is dropped and the 1 kept in front, as in the toolbox without its window.
  EXPECT_EQ(w.groups[1]->AvailableBlades(), (std::vector<int32_t>{1, 6, 2}));
  EXPECT_EQ(w.groups[1]->PrickingIron().FBladeType, "R");
  // Applying also renews the row's text, which shows the iron's name.
  EXPECT_EQ(d.lbPrickingIronGroups->item(1)->text(), "Round 3");
  EXPECT_TRUE(d.IsUpdated());
}

TEST(ToolboxDialog, RefusedBladeTextsShowTheirMessagesAndChangeNothing)
{
  ToolboxWindow w;
  TfrmChangeStitchingHoleType& d = *w.dialog;
  w.choose(1);
  d.edNumOfBlades->setText("2, 4");
  d.btnPTB_ApplyChange->click();
  d.edNumOfBlades->setText("0 2");
  d.btnPTB_ApplyChange->click();
  ASSERT_EQ(w.errors.size(), 2u);
  EXPECT_EQ(w.errors[0], "Error in number of blades. Please put numbers separated by space.");
  EXPECT_EQ(w.errors[1], "Please put 1 or larger number(s) in the numbers of blades field separated by space.");
  // After a refusal the edits remain pending, so the text can be corrected and applied again.
  EXPECT_TRUE(d.btnPTB_ApplyChange->isEnabled());
  EXPECT_EQ(w.groups[1]->AvailableBlades(), std::vector<int32_t>{1});

  // OK answered Yes with a refused text stays open with the message.
  w.applyAnswer = QMessageBox::Yes;
  d.Button1->click();
  // The field still holds "0 2", so Yes runs into the same refusal and adds a third message.
  EXPECT_EQ(w.errors.size(), 3u);
  EXPECT_EQ(d.result(), 0);
}

TEST(ToolboxDialog, AddDeleteAndMoveGroups)
{
  ToolboxWindow w;
  TfrmChangeStitchingHoleType& d = *w.dialog;
  w.choose(0);
  d.btnDeletePrickingIronGroup->click(); // disabled: nothing happens
  EXPECT_EQ(w.groups.size(), 2u);

  d.btnCreateNewGroup->click();
  ASSERT_EQ(w.groups.size(), 3u);
  EXPECT_EQ(d.lbPrickingIronGroups->count(), 3);
  // The new group goes to the end of the list, is chosen at once and its values are loaded.
  EXPECT_EQ(d.lbPrickingIronGroups->currentRow(), 2);
  EXPECT_EQ(d.edPrickingIronName->text(), "Unknown");
  // Index 1 is "F", the default blade type of a new iron.
  EXPECT_EQ(d.cmbStitchingHoleType->currentIndex(), 1);
  EXPECT_TRUE(d.btnDeletePrickingIronGroup->isEnabled());
  EXPECT_TRUE(d.IsUpdated());

  d.btnDown->click(); // the last item down
  EXPECT_EQ(d.lbPrickingIronGroups->currentRow(), 2);
  d.btnUp->click();
  // The choice moves along with the group. Rows and groups have to change places together, or a
  // row would stand for the wrong group.
  EXPECT_EQ(d.lbPrickingIronGroups->currentRow(), 1);
  EXPECT_EQ(d.lbPrickingIronGroups->item(1)->text(), "Unknown");
  EXPECT_EQ(w.groups[1]->PrickingIron().FName, "Unknown");
  EXPECT_EQ(w.groups[2]->PrickingIron().FName, "Odd");

  // Answering no still records the question, hence the two entries further down.
  w.deleteAnswer = false;
  d.btnDeletePrickingIronGroup->click();
  EXPECT_EQ(w.groups.size(), 3u);
  w.deleteAnswer = true;
  d.btnDeletePrickingIronGroup->click();
  ASSERT_EQ(w.questions.size(), 2u);
  EXPECT_EQ(w.questions[1], "Are you sure to delete Unknown?");
  EXPECT_EQ(w.groups.size(), 2u);
  EXPECT_EQ(d.lbPrickingIronGroups->count(), 2);
  // After a deletion no row is chosen, so the inputs are disabled again.
  EXPECT_EQ(d.getSelectedGroup(), nullptr);
  EXPECT_FALSE(d.pnlProperties->isEnabled());

  // A built-in group reached by a click on the button is refused with the message.
  w.choose(0);
  // Enabling the button by hand gets past the first barrier, so that the handler's own check for a
  // system group is reached.
  d.btnDeletePrickingIronGroup->setEnabled(true);
  d.btnDeletePrickingIronGroup->click();
  ASSERT_EQ(w.errors.size(), 1u);
  EXPECT_EQ(w.errors[0], "This pricking iron group is defined by system. Cannot be deleted.");
  w.choose(0);
  d.btnUp->click(); // the first item up
  EXPECT_EQ(w.groups[0]->PrickingIron().FName, "Diamond 4mm");
}

TEST(ToolboxDialog, EnterEvaluatesArithmeticAndInchesAreStoredAsMillimetres)
{
  ToolboxWindow w;
  TfrmChangeStitchingHoleType& d = *w.dialog;
  w.inch.SetUnitMode(TUnitMode::umIN);
  // The unit is set before a group is chosen, so the lengths are converted on loading: 4 mm
  // becomes 4 / 25.4, about 0.1575 inch.
  d.setUnitMode(w.inch);
  w.choose(1);
  EXPECT_NEAR(d.nbPitch1->Value(), 4 / 25.4, 1e-6);

  // setText only puts the expression into the field; the Enter key is what makes the box work it
  // out.
  d.nbHeight1->setText("0.1+0.05");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  // sendEvent delivers at once and does not take ownership, so the event may live on the stack.
  QApplication::sendEvent(d.nbHeight1, &enter);
  EXPECT_NEAR(d.nbHeight1->Value(), 0.15, 1e-9);
  EXPECT_TRUE(d.btnPTB_ApplyChange->isEnabled());

  TPrickingIron stored;
  d.StoreInputsToIron(stored);
  // 0.15 inch is 3.81 mm. The tolerance allows for the way through float and inches.
  EXPECT_NEAR(stored.FHeight, 0.15 * 25.4, 1e-4);
  EXPECT_NEAR(stored.FPitch, 4, 1e-4);
  // The chosen group has no known kind, so the combo box is at -1, and that index stands for an
  // empty blade type.
  EXPECT_EQ(stored.FBladeType, "");
}

TEST(ToolboxDialog, ThePreviewsDrawTheChosenIronInWhiteOnBlack)
{
  ToolboxWindow w;
  TfrmChangeStitchingHoleType& d = *w.dialog;
  d.show();
  // Lets the window handle its pending layout and paint events before its boxes are grabbed.
  QApplication::processEvents();
  // Counts pixels brighter than middle grey, so soft edges do not have to be pure white to be
  // seen.
  const auto whitePixels = [](QWidget* box) {
    const QImage image = box->grab().toImage();
    int white = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) white += qGray(image.pixel(x, y)) > 128;
    return white;
  };
  EXPECT_EQ(whitePixels(d.pbMag), 0) << "no group chosen: black";
  w.choose(0);
  // A lower bound is enough: the exact number depends on how edges are smoothed, while an empty
  // preview gives 0.
  EXPECT_GT(whitePixels(d.pbMag), 20);
  EXPECT_GT(whitePixels(d.pbHorizontal), 20);
  EXPECT_GT(whitePixels(d.pbVertical), 20);
  d.close();
}
