// The editing commands in the main window, offscreen: the actions carry their shortcuts, copy and
// paste go through the clipboard file (a text box keeps them to its text), [ and ] turn the
// selection, the move-or-copy dialog and the typed angle reach the commands, and the layer list
// adds, hides, renames and deletes layers with the active layer kept, each step undone in turn.
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentState.h"
#include "document/LayerState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/UndoState.h"
#include "document/ui/NumberBox.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/Json.h"
#include "shell/ui/EditController.h"
#include "shell/ui/TfrmMoveOrCopy.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/AgreeingPrompts.h"
#include "support/MainWindowFixture.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;

namespace {

// Prompts that answer the editing dialogs as a test says.
class EditPrompts : public test::AgreeingPrompts {
public:
  std::optional<QString> typed;
  bool confirm = true;
  std::function<void(QDialog&)> fillDialog;
  int questions = 0;
  QString information;
  QString problem;

  std::optional<QString> askText(QWidget*, const QString&, const QString&, const QString&) override { return typed; }
  bool showDialog(QDialog& dialog) override
  {
    if (!fillDialog) return false;
    fillDialog(dialog);
    return true;
  }
  bool askYesNo(QWidget*, const QString&) override
  {
    ++questions;
    return confirm;
  }
  void showInformation(QWidget*, const QString& text) override { information = text; }
  void showProblem(QWidget*, const QString& text) override { problem = text; }
};

class EditWindow : public test::MainWindowFixture {
protected:
  EditPrompts* prompts = nullptr;

  EditWindow()
      : MainWindowFixture("edit-window", [this] {
          auto owned = std::make_unique<EditPrompts>();
          prompts = owned.get();
          return owned;
        })
  {
  }

  EditController& edit() { return window->edit(); }
  QListWidget& layers() { return *edit().lbLayers; }
  void trigger(const char* name)
  {
    QAction* a = edit().action(name);
    ASSERT_NE(a, nullptr) << name;
    a->trigger();
  }
  TSK_Path* addLine(TPointF a, TPointF b, bool selected)
  {
    auto line = test::makeLine(a, b, doc().getNextID());
    line->SetSelected(selected);
    TSK_Path* s = line.get();
    doc().add(std::move(line), window->state().layers.FActiveLayer);
    window->tools().TakeUndoSnapshot();
    return s;
  }
};

} // namespace

TEST_F(EditWindow, ActionsCarryTheirShortcuts)
{
  const std::pair<const char*, const char*> cases[] = {
      {"actCopyToClipboard", "Ctrl+C"},
      {"actCutToClipboard", "Ctrl+X"},
      {"actPasteFromClipboard", "Ctrl+V"},
      {"actCreateGroup", "Ctrl+G"},
      {"actUngroup", "Ctrl+U"},
      {"actFlipHorizontally", "Ctrl+I"},
      {"actFlipVertically", "Ctrl+J"},
      {"actLayer_DeleteLayer", "Ctrl+Alt+K"},
      {"actLayer_HideOtherLayers", "Ctrl+Alt+O"},
      {"actAlignMiddleH", "Ctrl+Alt+H"},
      {"actDeleteStitchingHolesOnSelectedPaths", "Ctrl+Del"},
  };
  for (const auto& [name, keys] : cases) EXPECT_EQ(edit().action(name)->shortcut().toString(), QString(keys)) << name;
}

TEST_F(EditWindow, CopyPasteAndUndo)
{
  addLine({0, 0}, {10, 0}, true);
  trigger("actCopyToClipboard");
  trigger("actPasteFromClipboard");
  ASSERT_EQ(doc().count(), 2);
  EXPECT_NE(doc()[0]->ID(), doc()[1]->ID());
  EXPECT_TRUE(doc()[1]->FSelected);
  window->tools().actUndo->trigger();
  EXPECT_EQ(doc().count(), 1);
}

TEST_F(EditWindow, ATextBoxKeepsCopyToItsText)
{
  addLine({0, 0}, {10, 0}, true);
  auto* box = window->findChild<QLineEdit*>("nbLineLength1");
  ASSERT_NE(box, nullptr);
  box->setFocus();
  QApplication::processEvents();
  if (QApplication::focusWidget() != box) GTEST_SKIP() << "the platform gives no focus";
  trigger("actCopyToClipboard");
  EXPECT_FALSE(std::filesystem::exists(window->state().settings.FAppDataPath / "copied_shapes.json"));
}

TEST_F(EditWindow, BracketsTurnTheSelection)
{
  TSK_Path* line = addLine({0, 0}, {10, 0}, true);
  window->canvas().pbox->setFocus();
  key(Qt::Key_BracketRight, "]");
  EXPECT_NEAR(line->FStartPt.y, -5.0f * std::sin(1.0f * float(M_PI) / 180.0f), 1e-3f);
  key(Qt::Key_BracketLeft, "[");
  EXPECT_NEAR(line->FStartPt.y, 0.0f, 1e-3f);
  window->tools().actUndo->trigger();
  // Undo brings back the document's copy of the shapes, so the line is read from the document.
  ASSERT_EQ(window->state().document.PathList->count(), 1);
  line = window->state().document.PathList->at(0);
  EXPECT_NEAR(line->FStartPt.y, -5.0f * std::sin(1.0f * float(M_PI) / 180.0f), 1e-3f);
}

TEST_F(EditWindow, MoveOrCopyDialogAndTypedAngle)
{
  addLine({0, 0}, {10, 0}, true);
  prompts->fillDialog = [](QDialog& dialog) {
    auto& form = static_cast<TfrmMoveOrCopy&>(dialog);
    form.nbDistanceX->setValue(10);
    form.nbDistanceY->setValue(0);
    form.chkCopyInsteadOfMove->setChecked(false);
  };
  trigger("actMoveOrCopyWithSetDistance");
  ASSERT_EQ(doc().count(), 1);
  EXPECT_EQ(doc()[0]->FStartPt, TPointF(10, 0));

  prompts->typed = "90";
  trigger("actSpecifyRotationAngle");
  EXPECT_NEAR(doc()[0]->FStartPt.x, 15.0f, 1e-3f);
  EXPECT_NEAR(doc()[0]->FStartPt.y, -5.0f, 1e-3f);
  prompts->typed = "360";
  trigger("actSpecifyRotationAngle");
  EXPECT_NEAR(doc()[0]->FStartPt.y, -5.0f, 1e-3f) << "out of range";
}

TEST_F(EditWindow, DuplicatesAreCountedInAnInformationBox)
{
  addLine({0, 0}, {10, 0}, false);
  addLine({0, 0}, {10, 0}, false);
  trigger("actDeleteDuplicates");
  EXPECT_EQ(prompts->information, "Number of deleted duplicates: 1");
  EXPECT_EQ(doc().count(), 1);
}

TEST_F(EditWindow, LayerListAddHideRenameDeleteAndUndo)
{
  ASSERT_EQ(layers().count(), 1);
  EXPECT_EQ(layers().item(0)->text(), "Layer 1");
  EXPECT_EQ(layers().item(0)->checkState(), Qt::Checked);
  EXPECT_FALSE(edit().action("actLayer_DeleteLayer")->isEnabled());

  edit().btnAddLayer->click();
  ASSERT_EQ(layers().count(), 2);
  EXPECT_EQ(layers().item(1)->text(), "Layer 2");
  EXPECT_EQ(layers().currentRow(), 0);
  EXPECT_EQ(window->state().layers.FActiveLayer, 0);
  EXPECT_TRUE(edit().action("actLayer_DeleteLayer")->isEnabled());

  // Hiding the second layer by its check box keeps the first one active.
  layers().item(1)->setCheckState(Qt::Unchecked);
  EXPECT_FALSE(doc().GetlayerVisible(1));
  EXPECT_EQ(window->state().layers.FActiveLayer, 0);

  // Choosing the second row makes its layer active; renaming names it.
  layers().setCurrentRow(1);
  EXPECT_EQ(window->state().layers.FActiveLayer, 1);
  prompts->typed = "Lining";
  trigger("actLayer_ChangeName");
  EXPECT_EQ(layers().item(1)->text(), "Lining");

  window->tools().actUndo->trigger(); // the name
  EXPECT_EQ(layers().item(1)->text(), "Layer 2");
  window->tools().actUndo->trigger(); // the check box
  EXPECT_EQ(layers().item(1)->checkState(), Qt::Checked);
  window->tools().actUndo->trigger(); // the new layer
  EXPECT_EQ(layers().count(), 1);
  EXPECT_EQ(window->state().layers.FActiveLayer, 0);
}

TEST_F(EditWindow, DeletingALayerWithShapesAsksFirst)
{
  edit().btnAddLayer->click();
  layers().setCurrentRow(1);
  addLine({0, 0}, {10, 0}, false);
  prompts->confirm = false;
  edit().btnDeleteLayer->click();
  EXPECT_EQ(prompts->questions, 1);
  EXPECT_EQ(layers().count(), 2);
  prompts->confirm = true;
  edit().btnDeleteLayer->click();
  EXPECT_EQ(layers().count(), 1);
  EXPECT_EQ(doc().count(), 0);
  EXPECT_EQ(window->state().layers.FActiveLayer, 0);
}

TEST_F(EditWindow, IndependentLayersReadInRed)
{
  edit().btnAddLayer->click();
  layers().setCurrentRow(1);
  trigger("actLayer_ToggleIndependentLayer");
  EXPECT_EQ(layers().item(1)->text(), "** Layer 2 **");
  EXPECT_EQ(layers().item(1)->foreground().color(), QColor(255, 0, 0));
}
