// The editing commands in the main window, offscreen: the actions carry their shortcuts, copy and
// paste go through the clipboard file (a text box keeps them to its text; a copy past its limit
// and a paste that cannot read it are told, the copy buffer kept), [ and ] turn the
// selection, the move-or-copy dialog and the typed angle reach the commands, the layer list
// adds, hides, renames and deletes layers with the active layer kept, each step undone in turn,
// Open makes the file's first layer active, the home bar's Symmetry, Delete and View All act,
// a selected group shows its dotted frame, also where an undo puts it back, and the menus: one
// Bezier submenu in the selection's pop-up menu and one in Tools, "Tidy up connected lines"
// third in the pop-up menu and "Close" last in the File menu.
#include "canvas/ShapeBounds.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/EditState.h"
#include "document/LayerState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/UndoState.h"
#include "document/ViewState.h"
#include "document/ui/GlobalEdit.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/Json.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/EditController.h"
#include "shell/ui/TfrmMoveOrCopy.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/AgreeingPrompts.h"
#include "support/MainWindowFixture.h"
#include "support/NumberBoxUiSupport.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"
#include "tools/TransformCommands.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;

namespace {

// Prompts that answer the editing dialogs as a test says.
class EditPrompts : public skivora::test::AgreeingPrompts {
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
  QString openFile;
  QString chooseFileToOpen(QWidget*) override { return openFile; }
};

class EditWindow : public skivora::test::MainWindowFixture {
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
  // Rows between y0 and y1 with a light grey to white pixel within a pixel of the column x (the
  // drawing's lines are cyan, the background black).
  int whiteInColumn(const QImage& image, int x, int y0, int y1) const
  {
    int n = 0;
    for (int y = y0; y <= y1; ++y) {
      bool light = false;
      for (int dx = -1; dx <= 1; ++dx) {
        const QRgb p = image.pixel(x + dx, y);
        light = light || (qRed(p) > 100 && qGreen(p) > 100 && qBlue(p) > 100);
      }
      n += light ? 1 : 0;
    }
    return n;
  }
  QImage renderCanvas() { return window->canvas().pbox->renderToImage(800, 600); }
  TSK_Path* addLine(TPointF a, TPointF b, bool selected)
  {
    auto line = skivora::test::makeLine(a, b, doc().getNextID());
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

// A copy larger than a paste reads is refused and told in the window's language, with a size
// that differs from the limit; a clipboard file a paste cannot read is told, nothing is pasted
// and the copy buffer keeps the copy before.
TEST_F(EditWindow, ACopyPastTheClipboardLimitAndAFailedPasteAreTold)
{
  window->ApplyLanguage("de");
  addLine({0, 0}, {10, 0}, true);
  trigger("actCopyToClipboard");
  const auto file = window->state().settings.FAppDataPath / "copied_shapes.json";
  const std::string first = skivora::test::readFileBytes(file);
  for (int i = 1; i < 40; ++i) addLine({0, float(i)}, {10, float(i)}, true);
  EditState& editing = window->state().editing;
  editing.FClipboardFileLimit = 3000;
  trigger("actCopyToClipboard");
  const std::string told = prompts->problem.toStdString();
  EXPECT_TRUE(skivora::test::readFileBytes(file) == first) << "the file holds the copy before";
  ASSERT_EQ(editing.FCopyBuffer.size(), 1u);

  // The size the refusal names is the size of the copy written within the limit.
  editing.FClipboardFileLimit = kMaxClipboardFileBytes;
  trigger("actCopyToClipboard");
  const std::string large = skivora::test::readFileBytes(file);
  const auto [size, limit] = tooLargeFigures(large.size(), 3000);
  EXPECT_NE(size, limit);
  EXPECT_EQ(told, "copied_shapes.json wurde nicht geschrieben: Die Datei wäre " + size + " groß, mehr als die " +
                      limit + ", die dieser Computer wieder öffnen kann.");

  // The large file is there; the buffer goes back to one line, and the limit down again.
  skivora::test::writeFileBytes(file, first);
  trigger("actPasteFromClipboard");
  ASSERT_EQ(doc().count(), 41);
  ASSERT_EQ(editing.FCopyBuffer.size(), 1u);
  window->tools().actUndo->trigger();
  ASSERT_EQ(doc().count(), 40);
  skivora::test::writeFileBytes(file, large);
  editing.FClipboardFileLimit = 3000;
  prompts->problem.clear();
  trigger("actPasteFromClipboard");
  EXPECT_EQ(prompts->problem.toStdString(),
            file.string() + " kann nicht gelesen werden: die Datei ist größer als 3000 bytes");
  EXPECT_EQ(doc().count(), 40) << "nothing pasted";
  ASSERT_EQ(editing.FCopyBuffer.size(), 1u) << "the copy buffer is kept";
  EXPECT_EQ(editing.FCopyBuffer[0]->FEndPt, TPointF(10, 0));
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

TEST_F(EditWindow, MoveOrCopyBoxesTakeArithmetic)
{
  const int32_t id = addLine({0, 0}, {10, 0}, true)->ID();
  prompts->fillDialog = [this](QDialog& dialog) {
    auto& form = static_cast<TfrmMoveOrCopy&>(dialog);
    form.chkCopyInsteadOfMove->setChecked(false);
    // The X box comes with its text selected, so what is typed replaces it.
    EXPECT_EQ(form.nbDistanceX->selectedText(), form.nbDistanceX->text());
    form.nbDistanceY->setValue(0);
    form.nbDistanceX->setText("12+3");
    ui::test::pressKey(form.nbDistanceX, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(form.nbDistanceX->Value(), 15);
    // The pointer over a box shows its length in both units.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(form.nbDistanceX, &enter);
    EXPECT_TRUE(form.nbDistanceX->Hint().startsWith("15.00 mm (")) << form.nbDistanceX->Hint().toStdString();
    // A click opens the shared overlay editor; Escape leaves the box as it was.
    ui::test::click(form.nbDistanceY);
    TGlobalEdit& overlay = window->globalEdit();
    EXPECT_EQ(overlay.NumberBox(), form.nbDistanceY);
    ASSERT_NE(overlay.Edit(), nullptr);
    ui::test::pressKey(overlay.Edit(), Qt::Key_Escape);
    EXPECT_DOUBLE_EQ(form.nbDistanceY->Value(), 0);
  };
  trigger("actMoveOrCopyWithSetDistance");
  ASSERT_EQ(doc().count(), 1);
  // A move is a cut and an insertion: the line comes back 15 mm on with a new id.
  EXPECT_NE(doc()[0]->ID(), id);
  EXPECT_EQ(doc()[0]->FStartPt, TPointF(15, 0));
  EXPECT_EQ(doc()[0]->FEndPt, TPointF(25, 0));
}

TEST_F(EditWindow, ATurnedLoneTextShowsItsRotationInTheTextPanel)
{
  auto made = skivora::test::makeTemplate({0, 0, 10, 4}, doc().getNextID());
  made->FShapeType = TShapeKind::Text;
  made->FRotation = 10;
  made->SetSelected(true);
  doc().add(std::move(made), window->state().layers.FActiveLayer);
  window->tools().TakeUndoSnapshot();
  prompts->typed = "32.5";
  trigger("actSpecifyRotationAngle");
  EXPECT_FLOAT_EQ(doc()[0]->FRotation, 42.5f);
  EXPECT_DOUBLE_EQ(window->numberBoxes().nbTextRotation->Value(), 42.5);
  EXPECT_FLOAT_EQ(doc()[0]->FRotation, 42.5f) << "showing the rotation restyles nothing";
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

// Open makes the opened file's first layer active, also when the layer active before has an id
// the file uses too: the list's first row is selected and a new line goes onto that layer.
TEST_F(EditWindow, OpenActivatesTheFirstLayerOfTheFile)
{
  edit().btnAddLayer->click();
  layers().setCurrentRow(1);
  ASSERT_EQ(window->state().layers.FActiveLayer, 1);

  const auto folder = skivora::test::makeScratchFolder("edit-open-first-layer");
  const auto file = folder / "bag.skc";
  skivora::test::writeFileBytes(file, "\xEF\xBB\xBF{\"layers\":[{\"id\":4,\"chk\":\"-1\",\"nam\":\"Lining\","
                                      "\"indp\":\"0\"},{\"id\":1,\"chk\":\"-1\",\"nam\":\"Outer\",\"indp\":\"0\"}],"
                                      "\"shapes\":[]}\r\n");
  prompts->openFile = QString::fromStdString(file.string());
  window->documentPart().actLoadProject->trigger();
  ASSERT_EQ(layers().count(), 2);
  EXPECT_EQ(layers().item(0)->text(), "Lining");
  EXPECT_EQ(window->state().layers.FActiveLayer, 4);
  EXPECT_EQ(layers().currentRow(), 0);

  key(Qt::Key_L, "l");
  click({10, 10});
  click({30, 10});
  ASSERT_EQ(doc().count(), 1);
  EXPECT_EQ(doc()[0]->FLayerID, 4);
}

// The home bar's Symmetry, Delete and View All buttons run their commands. Symmetry is enabled
// for a selection in a drawing of more than one shape, Delete for a selection.
TEST_F(EditWindow, HomeBarButtonsRunSymmetryDeleteAndViewAll)
{
  const struct {
    QToolButton* btnLineSymmetry;
    QToolButton* btnDelete;
    QToolButton* btnResetView;
  } home = {window->findChild<QToolButton*>("btnLineSymmetry"), window->findChild<QToolButton*>("btnDelete"),
            window->findChild<QToolButton*>("btnResetView")};
  ASSERT_TRUE(home.btnLineSymmetry && home.btnDelete && home.btnResetView);

  addLine({0, 0}, {30, 0}, false);
  click({15, 0});
  ASSERT_TRUE(doc()[0]->FSelected);
  EXPECT_FALSE(home.btnLineSymmetry->isEnabled()) << "one shape only";
  EXPECT_TRUE(home.btnDelete->isEnabled());
  addLine({0, 20}, {30, 20}, false);
  click({50, 50});
  ASSERT_FALSE(doc()[0]->FSelected);
  EXPECT_FALSE(home.btnLineSymmetry->isEnabled()) << "nothing selected";
  EXPECT_FALSE(home.btnDelete->isEnabled());
  click({15, 20});
  ASSERT_TRUE(doc()[1]->FSelected);
  EXPECT_TRUE(home.btnLineSymmetry->isEnabled());

  // Symmetry marks the selection and waits for the axis; Esc gives the selection back.
  home.btnLineSymmetry->click();
  EXPECT_TRUE(window->state().editing.FInLineSymmetryMode);
  EXPECT_TRUE(doc()[1]->FIsSymmetryTarget);
  key(Qt::Key_Escape, QString());
  EXPECT_FALSE(window->state().editing.FInLineSymmetryMode);
  ASSERT_TRUE(doc()[1]->FSelected);

  // Delete takes the selected line away.
  window->tools().UpdateSelectionActions();
  ASSERT_TRUE(home.btnDelete->isEnabled());
  home.btnDelete->click();
  ASSERT_EQ(doc().count(), 1);
  EXPECT_EQ(doc()[0]->FStartPt, TPointF(0, 0));

  // View All fits the drawing to the canvas.
  window->state().view.FScale = {1.0f, 1.0f};
  window->state().view.FOffset = {-3000.0f, 500.0f};
  home.btnResetView->click();
  const ViewTransform fitted = viewAll(doc(), float(canvas()->width()), float(canvas()->height()));
  EXPECT_EQ(window->state().view.FScale, fitted.scale);
  EXPECT_EQ(window->state().view.FOffset, fitted.offset);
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

TEST_F(EditWindow, AGroupShowsItsDottedFrameAlsoAfterAnUndo)
{
  window->state().view.FScale = {10.0f, 10.0f};
  window->state().view.FOffset = {0.0f, 0.0f};
  addLine({10, 10}, {30, 10}, true);
  addLine({10, 20}, {30, 30}, true);
  // Bounds (10, 10)-(30, 30) mm: 100 to 300 pixels, the frame 2 pixels outside.
  EXPECT_LT(whiteInColumn(renderCanvas(), 98, 100, 300), 15) << "no group yet";
  trigger("actCreateGroup");
  QImage image = renderCanvas();
  EXPECT_GT(whiteInColumn(image, 98, 100, 300), 40) << "the left side of the frame";
  EXPECT_GT(whiteInColumn(image, 302, 100, 300), 40) << "the right side";
  EXPECT_LT(whiteInColumn(image, 98, 100, 300), 190) << "dotted";

  // The group moves 20 mm to the right; the frame goes with it, and comes back with the undo.
  for (TSK_Path* s : doc()) MoveShapeBy(window->tools().editContext(), *s, {20, 0}, false);
  window->tools().TakeUndoSnapshot();
  image = renderCanvas();
  EXPECT_LT(whiteInColumn(image, 98, 100, 300), 15);
  EXPECT_GT(whiteInColumn(image, 298, 100, 300), 40);
  // Undo brings the drawing back with nothing selected; a click on a member selects the group,
  // framed where the undo put it.
  window->tools().actUndo->trigger();
  ASSERT_FALSE(doc()[0]->FSelected);
  EXPECT_LT(whiteInColumn(renderCanvas(), 98, 100, 300), 15);
  click({20, 10});
  ASSERT_TRUE(doc()[1]->FSelected) << "the whole group";
  image = renderCanvas();
  EXPECT_GT(whiteInColumn(image, 98, 100, 300), 40);
  EXPECT_LT(whiteInColumn(image, 298, 100, 300), 15);
  // Redo brings the moved group back selected, as it was recorded.
  window->tools().actRedo->trigger();
  image = renderCanvas();
  EXPECT_LT(whiteInColumn(image, 98, 100, 300), 15);
  EXPECT_GT(whiteInColumn(image, 298, 100, 300), 40);
}

TEST_F(EditWindow, MenusHaveOneBezierSubmenuEachTidyUpThirdAndCloseLast)
{
  auto* selection = window->findChild<QMenu*>("pmForSelectedItems");
  ASSERT_TRUE(selection);
  const auto names = [](const QMenu& menu) {
    QStringList out;
    for (const QAction* a : menu.actions()) out << a->objectName();
    return out;
  };
  QStringList submenus;
  const QMenu* bezier = nullptr;
  for (const QAction* a : selection->actions())
    if (a->menu()) {
      submenus << a->text();
      if (a->text().contains("Bezier")) bezier = a->menu();
    }
  EXPECT_EQ(submenus.filter("Bezier").size(), 1) << submenus.join(", ").toStdString();
  ASSERT_TRUE(bezier);
  EXPECT_EQ(names(*bezier),
            (QStringList{"actBezier_G1Smoothing", "actBezier_G2Smoothing", "actShowHideBeizerOffsetSupportLInes"}));
  EXPECT_EQ(names(*selection).mid(0, 3), (QStringList{"actResolveIssues", "actResolveAll", "miTrimToClose"}));
  EXPECT_EQ(selection->actions()[2]->text().left(26), "Tidy up connected lines of");

  const QMenu* toolsBezier = nullptr;
  for (const QAction* a : window->miTools->actions())
    if (a->menu() && a->objectName() == "actBezierMenu") toolsBezier = a->menu();
  ASSERT_TRUE(toolsBezier);
  EXPECT_EQ(toolsBezier->title(), "Bezier curve");
  EXPECT_EQ(names(*toolsBezier), QStringList{"actShowHideBeizerOffsetSupportLInes"});

  const QList<QAction*> file = window->miFile->actions();
  ASSERT_GE(file.size(), 3);
  EXPECT_EQ(file.back(), window->actClose);
  EXPECT_TRUE(file[file.size() - 2]->isSeparator());
}

// The commands on the selection and the layers follow what they need: moving or duplicating the
// selection onto the layer below a selection and a layer below the active one (Ctrl+Alt+Y), the
// layer of the shape under the pointer a shape of another layer there, "Simulate with leather
// picture" a selected piece of a closed outline, Symmetry a selection in a drawing of two shapes
// or more. Each follows the change of its input: the selection, the layer list, the pointer.
TEST_F(EditWindow, SelectionActionsFollowTheSelectionTheLayersAndThePointer)
{
  QAction* moveBelow = edit().action("actLayer_MoveSelectedShapesToTheLayerBelow");
  QAction* duplicateBelow = edit().action("actLayer_DuplicateSelectedShapesOnBelowLayer");
  QAction* activate = edit().action("actLayer_ActivateLayerOfSelectedShape");
  QAction* simulate = window->action("actSimulateWithLeatherPicture");
  QAction* symmetry = window->action("actLineSymmetry");
  ASSERT_TRUE(moveBelow && duplicateBelow && activate && simulate && symmetry);
  EXPECT_EQ(moveBelow->shortcut().toString(), "Ctrl+Alt+Y");

  // A closed triangle and a loose line, nothing selected.
  addLine({0, 0}, {30, 0}, false);
  addLine({30, 0}, {30, 20}, false);
  addLine({30, 20}, {0, 0}, false);
  addLine({50, 40}, {70, 40}, false);
  window->tools().UpdateSelectionActions();
  for (QAction* a : {moveBelow, duplicateBelow, activate, simulate, symmetry}) EXPECT_FALSE(a->isEnabled());

  // A side of the triangle selected: it closes an outline; no layer lies below yet.
  click({15, 0});
  ASSERT_TRUE(doc()[0]->FSelected);
  EXPECT_TRUE(simulate->isEnabled());
  EXPECT_TRUE(symmetry->isEnabled());
  EXPECT_FALSE(moveBelow->isEnabled());
  // The loose line closes nothing.
  click({60, 40});
  ASSERT_TRUE(doc()[3]->FSelected);
  EXPECT_FALSE(simulate->isEnabled());
  EXPECT_TRUE(symmetry->isEnabled());
  click({15, 0});

  // A new layer below the active one.
  edit().btnAddLayer->click();
  ASSERT_EQ(layers().count(), 2);
  EXPECT_TRUE(moveBelow->isEnabled());
  EXPECT_TRUE(duplicateBelow->isEnabled());
  moveBelow->trigger();
  EXPECT_EQ(doc()[0]->FLayerID, 1);
  EXPECT_EQ(window->state().layers.FActiveLayer, 1);
  EXPECT_FALSE(moveBelow->isEnabled()) << "the bottom layer is active, nothing selected";

  // The pointer over the shapes: only those of the other layer count.
  const struct {
    TPointF at;
    bool enabled;
  } pointer[] = {{{30, 10}, true}, {{50, 10}, false}, {{15, 0}, false}, {{60, 40}, true}};
  for (const auto& p : pointer) {
    moveTo(p.at);
    EXPECT_EQ(activate->isEnabled(), p.enabled) << p.at.x << ", " << p.at.y;
  }
  activate->trigger();
  EXPECT_EQ(window->state().layers.FActiveLayer, 0);
  EXPECT_EQ(layers().currentRow(), 0);
  moveTo({60, 40});
  EXPECT_FALSE(activate->isEnabled()) << "its layer is active now";

  // Duplicating the loose line onto the layer below.
  click({60, 40});
  ASSERT_TRUE(duplicateBelow->isEnabled());
  duplicateBelow->trigger();
  ASSERT_EQ(doc().count(), 5);
  EXPECT_EQ(doc()[4]->FLayerID, 1);
}

TEST_F(EditWindow, TheSelectionPopUpOffersTheLayerCommandsAndTheLineCommandsOnlyOnALine)
{
  QMenu* popup = window->menu(MainMenu::SelectionPopup);
  ASSERT_NE(popup, nullptr);
  QMenu* layerMenu = nullptr;
  for (QAction* a : popup->actions())
    if (a->menu() && a->menu()->actions().contains(edit().action("actLayer_MoveSelectedShapesToTheLayerBelow")))
      layerMenu = a->menu();
  ASSERT_NE(layerMenu, nullptr) << "the layer submenu is in the pop-up";
  for (const char* name : {"actLayer_DuplicateSelectedShapesOnBelowLayer", "actLayer_ActivateLayerOfSelectedShape"})
    EXPECT_TRUE(layerMenu->actions().contains(edit().action(name))) << name;

  QAction* horizontal = edit().action("actMakeSelectedLineHorizontal");
  QAction* vertical = edit().action("actMakeSelectedLineVertical");
  ASSERT_TRUE(horizontal && vertical);
  addLine({0, 0}, {30, 2}, true);
  auto arc = skivora::test::makeArc({60, 0}, 10, 0, 90, doc().getNextID());
  arc->SetSelected(true);
  doc().add(std::move(arc), window->state().layers.FActiveLayer);

  // A right click on the arc: the line commands have no line to turn.
  click({70, 0}, Qt::NoModifier, Qt::RightButton);
  popup->hide();
  EXPECT_FALSE(horizontal->isEnabled());
  EXPECT_FALSE(vertical->isEnabled());
  // On the line they turn the selection so that it lies level.
  click({15, 1}, Qt::NoModifier, Qt::RightButton);
  popup->hide();
  ASSERT_TRUE(horizontal->isEnabled());
  EXPECT_TRUE(vertical->isEnabled());
  horizontal->trigger();
  EXPECT_NEAR(doc()[0]->FStartPt.y, doc()[0]->FEndPt.y, 1e-3f);
}
