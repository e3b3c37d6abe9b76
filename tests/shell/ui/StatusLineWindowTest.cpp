// The status line of the main window offscreen:
//  - at 1280 pixels the position with the offset tool's hint and the shape's details (its id, range
//    and length) all show whole, none cut by the others;
//  - a language or unit switch writes the position, the hint and the shape's details again at
//    once, in the new words and units, as the next pointer move would;
//  - each new picture of the canvas writes the details of the selected, ungrouped ellipse drawn
//    last with its handles: they show through every step of a drag and after a typed size, over
//    the details of another shape chosen later; a grouped ellipse writes nothing; a length typed
//    for the chosen line writes its new length;
//  - the canvas keeps its height at 1280 pixels without a hint, with a short one and with the
//    longest, in English, German and Japanese; the hint shows whole, wrapped;
//  - at 1280 × 800 the status is two lines high at least: a three-line status makes the bar
//    taller and a short one brings it back to two lines; a start with a document named on the
//    command line gives the canvas of a start without one, whose status reads "Coordinate Info:".
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/InputState.h"
#include "document/Options.h"
#include "document/SelectionState.h"
#include "document/SettingsState.h"
#include "document/ui/NumberBox.h"
#include "shell/ui/NumberBoxRegistry.h"
#include "shell/ui/TfrmOptions.h"
#include "support/MainWindowFixture.h"
#include "support/ShapeFactory.h"
#include "tools/ui/ToolsController.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <functional>
#include <string_view>

using namespace skivora;
using namespace skivora::ui;

namespace {

// Agrees to everything; a dialog shown goes to onDialog.
class DialogPrompts : public test::AgreeingPrompts {
public:
  std::function<bool(QDialog&)> onDialog;
  bool showDialog(QDialog& dialog) override { return onDialog ? onDialog(dialog) : false; }
};

class StatusLineWindow : public test::MainWindowFixture {
protected:
  StatusLineWindow()
      : MainWindowFixture("status-line-window", [this] {
          auto prompts = std::make_unique<DialogPrompts>();
          m_prompts = prompts.get();
          return prompts;
        })
  {
  }

  QString text(QLabel* label) const { return label->text(); }
  // The canvas's lower edge in the window.
  int canvasBottom() { return canvas()->mapTo(window.get(), QPoint(0, canvas()->height())).y(); }
  CanvasController& c() { return window->canvas(); }
  void settle()
  {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  void chooseInches(bool inches)
  {
    m_prompts->onDialog = [inches](QDialog& d) {
      auto& options = static_cast<TfrmOptions&>(d);
      (inches ? options.rbUnitModeImperial : options.rbUnitModeMetrics)->setChecked(true);
      return true;
    };
    window->actOpenOptions->trigger();
  }
  // The label's text as the next pointer move at the same place writes it.
  QString afterAMove(QLabel* label)
  {
    const TPointF at = window->state().input.FLastMousePos;
    const QPointF p(at.x, at.y);
    QMouseEvent move(QEvent::MouseMove, p, canvas()->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas(), &move);
    return label->text();
  }

  // The left button pressed at a model point, moved through others, released at the last; each
  // step is followed by the pictures and labels it asks for, and check().
  void drag(TPointF from, std::initializer_list<TPointF> through, const std::function<void()>& check)
  {
    const auto send = [this, &check](QEvent::Type type, TPointF mm, Qt::MouseButtons held) {
      const QPointF at = px(mm);
      QMouseEvent e(type, at, canvas()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    held, Qt::NoModifier);
      QApplication::sendEvent(canvas(), &e);
      settle();
      check();
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    TPointF last = from;
    for (TPointF p : through) send(QEvent::MouseMove, last = p, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, last, Qt::NoButton);
  }
  TSK_Path* addShape(std::unique_ptr<TSK_Path> shape)
  {
    TSK_Path* raw = shape.get();
    doc().add(std::move(shape), 0);
    c().RefreshCanvas();
    settle();
    return raw;
  }

private:
  DialogPrompts* m_prompts = nullptr;
};

} // namespace

TEST_F(StatusLineWindow, PositionWithTheOffsetHintAndTheShapeDetailsAllShowWholeAt1280Pixels)
{
  ASSERT_EQ(window->width(), 1280);
  key(Qt::Key_L, "l");
  click({10, 10});
  click({80, 10});
  click({10, 30});
  click({80, 30});
  ASSERT_EQ(doc().count(), 2);
  // The offset tool: the first line chosen shows its details; over the second the hint for
  // adding it, the longest of the tool's hints.
  key(Qt::Key_O, "o");
  click({45, 10});
  moveTo({45, 30});
  ASSERT_TRUE(text(c().lblStatus).contains("Click: adds this piece")) << text(c().lblStatus).toStdString();
  ASSERT_TRUE(text(c().lblID).contains("ID=")) << text(c().lblID).toStdString();
  ASSERT_TRUE(text(c().lblLength).startsWith("Length=70.00 mm")) << text(c().lblLength).toStdString();
  settle();

  // The details are single lines as wide as their texts.
  for (QLabel* label : {c().lblID, c().lblRange, c().lblLength}) {
    SCOPED_TRACE(label->objectName().toStdString() + ": " + label->text().toStdString());
    EXPECT_TRUE(label->isVisible());
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
  }
  // The position with the hint wraps into the room beside them and shows every line.
  QLabel* status = c().lblStatus;
  EXPECT_TRUE(status->wordWrap());
  EXPECT_LE(status->heightForWidth(status->contentsRect().width()), status->contentsRect().height())
      << status->text().toStdString();
  EXPECT_LE(status->geometry().bottom(), window->statusBar()->rect().bottom());
  // And no taller than its lines: the bar takes no room from the canvas for nothing.
  EXPECT_LE(status->height(),
            std::max(status->heightForWidth(status->width()), 2 * status->fontMetrics().lineSpacing()));
  EXPECT_LE(window->statusBar()->height(), status->height() + 12);
  // Side by side, inside the window.
  EXPECT_LE(status->geometry().right(), c().lblID->geometry().left());
  EXPECT_LE(c().lblTotalLength->geometry().right(), window->statusBar()->width());
}

TEST_F(StatusLineWindow, LanguageSwitchWritesTheShapeDetailsAndTheHintAgainAtOnce)
{
  doc().add(test::makeCircle({40, 40}, 10, doc().getNextID()), 0);
  key(Qt::Key_O, "o");
  click({50, 40});
  ASSERT_TRUE(text(c().lblLength).startsWith("Diameter=")) << text(c().lblLength).toStdString();
  moveTo({100, 100});
  ASSERT_TRUE(text(c().lblStatus).contains("Click: places the offset of the chosen pieces (1)"))
      << text(c().lblStatus).toStdString();

  window->ApplyLanguage("de");
  EXPECT_TRUE(text(c().lblLength).startsWith("Durchmesser=")) << text(c().lblLength).toStdString();
  EXPECT_TRUE(text(c().lblLength).contains("Umfang=")) << text(c().lblLength).toStdString();
  EXPECT_TRUE(text(c().lblStatus).contains("Klick: setzt den Versatz der gewählten Teile (1)"))
      << text(c().lblStatus).toStdString();
  EXPECT_TRUE(text(c().lblID).startsWith("ID="));

  window->ApplyLanguage("en");
  EXPECT_TRUE(text(c().lblLength).startsWith("Diameter=")) << text(c().lblLength).toStdString();
  EXPECT_TRUE(text(c().lblStatus).contains("Click: places the offset of the chosen pieces (1)"))
      << text(c().lblStatus).toStdString();
}

TEST_F(StatusLineWindow, UnitSwitchWritesThePositionAndTheShapeDetailsAgainAtOnce)
{
  key(Qt::Key_L, "l");
  click({10, 10});
  click({60.8f, 10});
  ASSERT_EQ(doc().count(), 1);
  moveTo({25.4f, 50.8f});
  const QString millimetres = text(c().lblStatus);
  ASSERT_TRUE(millimetres.contains("Pos: (25.40, 50.80)")) << millimetres.toStdString();
  ASSERT_TRUE(text(c().lblLength).startsWith("Length=50.80 mm")) << text(c().lblLength).toStdString();

  chooseInches(true);
  ASSERT_EQ(window->state().settings.FOptions.UnitMode, TUnitMode::umIN);
  const QString status = text(c().lblStatus);
  const QString length = text(c().lblLength);
  const QString range = text(c().lblRange);
  EXPECT_NE(status.toStdString(), millimetres.toStdString());
  EXPECT_FALSE(length.contains("mm")) << length.toStdString();
  EXPECT_TRUE(length.startsWith("Length=2")) << length.toStdString();
  EXPECT_EQ(afterAMove(c().lblStatus).toStdString(), status.toStdString());

  chooseInches(false);
  EXPECT_EQ(text(c().lblStatus).toStdString(), millimetres.toStdString());
  EXPECT_TRUE(text(c().lblLength).startsWith("Length=50.80 mm")) << text(c().lblLength).toStdString();
  EXPECT_NE(text(c().lblRange).toStdString(), range.toStdString());
}

TEST_F(StatusLineWindow, SelectedEllipseDetailsShowThroughADragAndATypedSize)
{
  TSK_Path* circle = addShape(test::makeCircle({40, 40}, 5, doc().getNextID()));
  const int32_t id = circle->ID();
  addShape(test::makeLine({70, 10}, {100, 10}, doc().getNextID()));
  click({45, 40});
  click({85, 10}, Qt::ControlModifier);
  ASSERT_TRUE(circle->FSelected);
  ASSERT_EQ(window->state().selection.selected.size(), 2u);
  // The line chosen last wrote its details; the picture that follows writes the circle's.
  settle();
  const auto showsCircle = [&](const char* size) {
    const QString idText = QString("ID=%1; ").arg(id);
    EXPECT_TRUE(text(c().lblID).endsWith(idText)) << text(c().lblID).toStdString();
    EXPECT_TRUE(text(c().lblLength).startsWith(size)) << text(c().lblLength).toStdString();
    EXPECT_TRUE(text(c().lblRange).startsWith(" Palette=")) << text(c().lblRange).toStdString();
  };
  showsCircle("Diameter=10.00 mm; ");

  // Every step of a drag, and the release (which describes each moved shape, the line last).
  drag({40, 35}, {{42, 36}, {46, 38}, {50, 40}}, [&] { showsCircle("Diameter=10.00 mm; "); });
  EXPECT_EQ(circle->FCenter, (TPointF{50, 45}));

  // A typed diameter, Enter: the new size.
  MainNumberBoxes& boxes = window->numberBoxes();
  boxes.chkEllipseXlen->setChecked(true);
  boxes.chkEllipseYlen->setChecked(false);
  boxes.nbEllipseXlen1->setValue(20);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(boxes.nbEllipseXlen1, &enter);
  settle();
  ASSERT_EQ(circle->FWidth, 20.0f);
  showsCircle("Diameter=20.00 mm; Circumference=62.8");
}

// Regression: Enter in the line tool's Length box gave the chosen line its length but left the
// status line showing the old one (the circle's size box writes the new size).
TEST_F(StatusLineWindow, TypedLineLengthShowsTheNewLength)
{
  TSK_Path* line = addShape(test::makeLine({70, 10}, {100, 10}, doc().getNextID()));
  click({85, 10});
  ASSERT_TRUE(line->FSelected);
  settle();
  ASSERT_TRUE(text(c().lblLength).startsWith("Length=30.00 mm")) << text(c().lblLength).toStdString();

  TNumberBox* box = window->numberBoxes().nbLineLength1;
  box->setValue(45);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(box, &enter);
  settle();
  ASSERT_EQ(line->FEndPt, (TPointF{115, 10}));
  EXPECT_TRUE(text(c().lblLength).startsWith("Length=45.00 mm")) << text(c().lblLength).toStdString();
  EXPECT_TRUE(text(c().lblRange).contains("115")) << "the new end: " << text(c().lblRange).toStdString();
}

TEST_F(StatusLineWindow, GroupedEllipseLeavesTheDetailsOfTheShapeChosenLast)
{
  TSK_Path* circle = addShape(test::makeCircle({40, 40}, 10, doc().getNextID()));
  circle->FGroupID = 1;
  addShape(test::makeLine({70, 10}, {100, 10}, doc().getNextID()));
  click({50, 40});
  click({85, 10}, Qt::ControlModifier);
  ASSERT_TRUE(circle->FSelected);
  settle();
  const auto showsLine = [&] {
    EXPECT_TRUE(text(c().lblLength).startsWith("Length=30.00 mm")) << text(c().lblLength).toStdString();
  };
  showsLine();
  drag({85, 10}, {{87, 11}, {90, 12}}, showsLine);
}

TEST_F(StatusLineWindow, CanvasKeepsItsHeightAsHintsComeGoAndWrapAt1280Pixels)
{
  ASSERT_EQ(window->width(), 1280);
  addShape(test::makeLine({10, 10}, {80, 10}, doc().getNextID()));
  addShape(test::makeLine({10, 30}, {80, 30}, doc().getNextID()));
  int height = 0;
  const auto steady = [&](const char* step) {
    settle();
    SCOPED_TRACE(step);
    QLabel* status = c().lblStatus;
    EXPECT_EQ(canvas()->height(), height) << status->text().toStdString();
    // The hint wraps into the label's two lines and shows whole.
    EXPECT_LE(status->heightForWidth(status->contentsRect().width()), status->contentsRect().height())
        << status->text().toStdString();
  };
  for (const char* language : {"en", "de", "ja"}) {
    SCOPED_TRACE(language);
    // Other parts of the window may take another height in another language.
    window->ApplyLanguage(language);
    key(Qt::Key_A, "a");
    moveTo({45, 50});
    settle();
    height = canvas()->height();
    ASSERT_GT(height, 0);
    key(Qt::Key_O, "o");
    moveTo({45, 50});
    steady("pick a piece");
    moveTo({45, 10});
    steady("first piece");
    click({45, 10});
    steady("chosen piece, with the details of the line");
    moveTo({45, 30});
    steady("add a piece");
    moveTo({45, 50});
    steady("place the offset");
    key(Qt::Key_Escape, "");
    key(Qt::Key_A, "a");
    click({120, 80});
    moveTo({45, 50});
    steady("no hint again");
  }
  window->ApplyLanguage("en");
}

TEST_F(StatusLineWindow, AThreeLineStatusMakesTheBarTallerAndItShrinksBackToTwoLines)
{
  ASSERT_EQ(window->width(), 1280);
  settle();
  QLabel* status = c().lblStatus;
  const int lineSpacing = status->fontMetrics().lineSpacing();
  const int twoLines = status->height();
  const int bottom = canvasBottom();
  EXPECT_GE(twoLines, 2 * lineSpacing);
  EXPECT_LT(twoLines, 3 * lineSpacing);

  // Six pieces chosen for an offset, the pointer over a seventh: the hint for adding it beside
  // the details of the chosen ones needs three lines.
  for (int i = 0; i < 7; ++i) addShape(test::makeLine({10, 10.0f + 10 * i}, {80, 10.0f + 10 * i}, doc().getNextID()));
  key(Qt::Key_O, "o");
  for (int i = 0; i < 6; ++i) click({45, 10.0f + 10 * i});
  moveTo({45, 70});
  settle();
  ASSERT_TRUE(text(status).contains("Click: adds this piece")) << text(status).toStdString();
  ASSERT_GE(status->heightForWidth(status->width()), 3 * lineSpacing) << "three lines at the label's width";
  EXPECT_GT(status->height(), twoLines);
  EXPECT_LE(status->heightForWidth(status->contentsRect().width()), status->contentsRect().height());
  EXPECT_LT(canvasBottom(), bottom);

  // A short status again: two lines, and the canvas as tall as before.
  for (const char* step : {"the pointer off the pieces", "the selection tool, nothing selected"}) {
    SCOPED_TRACE(step);
    if (std::string_view(step).starts_with("the selection")) {
      key(Qt::Key_Escape, "");
      key(Qt::Key_A, "a");
      click({120, 150});
    }
    moveTo({45, 150});
    settle();
    EXPECT_EQ(status->height(), twoLines) << text(status).toStdString();
    EXPECT_EQ(canvasBottom(), bottom);
  }
}

TEST(StatusLineAtStartUp, ADocumentNamedOnTheCommandLineGivesTheCanvasOfAStartWithout)
{
  const auto folder = test::makeScratchFolder("status-line-start");
  {
    TShapeList shapes;
    for (int i = 0; i < 3; ++i) shapes.add(test::makeLine({10, 10.0f + 10 * i}, {80, 10.0f + 10 * i}, i + 1), 0);
    writeDocumentFile(folder / "three lines.skc", shapes, {});
  }
  struct Shown {
    int canvasBottom, statusHeight;
    QString status;
  };
  const auto start = [&](const char* name, std::vector<std::string> args) {
    TfrmSkiv window(StartupEnvironment{test::makeSettingsFolderWithoutDemo(name), std::move(args)},
                    std::make_unique<test::AgreeingPrompts>());
    EXPECT_TRUE(window.FormCreate());
    window.resize(1280, 800);
    window.show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    QWidget* canvas = window.canvas().pbox;
    const Shown shown{canvas->mapTo(&window, QPoint(0, canvas->height())).y(), window.canvas().lblStatus->height(),
                      window.canvas().lblStatus->text()};
    window.state().document.MarkModified(false);
    return shown;
  };
  const Shown without = start("status-line-start-empty", {});
  EXPECT_EQ(without.status.toStdString(), "Coordinate Info:");
  const Shown with = start("status-line-start-document", {(folder / "three lines.skc").string()});
  EXPECT_EQ(with.canvasBottom, without.canvasBottom) << with.status.toStdString();
  EXPECT_EQ(with.statusHeight, without.statusHeight) << with.status.toStdString();
}
