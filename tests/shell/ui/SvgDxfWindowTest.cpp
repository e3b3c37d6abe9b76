// The window's SVG and DXF commands offscreen: an empty document says there is nothing to export
// without a dialog; the options dialog takes and gives back the settings (diameter 1.0 keeps
// 0.5 as the dot radius); R14 disables the y flip; the save dialog proposes the document's name
// in its folder with the format's filter; an export where every shape is filtered out says so
// and writes nothing; a file that cannot be written is named and the program goes on; a bad
// dot-size expression keeps the old value; the import asks, splits and sizes as answered, and
// answered "No" in the real dialogs brings the drawing in whole, as outlines, at the typed width;
// what the import left out is told as a warning under the normal pointer; the rulers' band
// covers the imported shapes.
#include "canvas/CanvasScene.h"
#include "canvas/Selection.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "canvas/ui/RulerWidget.h"
#include "document/DocumentState.h"
#include "document/SettingsState.h"
#include "document/UndoState.h"
#include "document/ui/NumberBox.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"
#include "io/ui/ExchangePrompts.h"
#include "io/ui/SvgDxfController.h"
#include "io/ui/TfrmSVGExportOptions.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/RecordingExchangePrompts.h"
#include "support/RulerBand.h"
#include "support/ScriptedWindowPrompts.h"
#include "support/TestEnvironment.h"
#include "support/WaitFor.h"
#include "tools/ui/ToolsController.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;
namespace fs = std::filesystem;
using test::RecordingExchangePrompts;
using test::SaveRequest;
using ::testing::HasSubstr;

namespace {

class SvgDxfWindow : public ::testing::Test {
protected:
  void SetUp() override
  {
    test::turnOffDemoAtStart(m_folder / "skivora");
    m_window = std::make_unique<TfrmSkiv>(StartupEnvironment{m_folder / "skivora", {}},
                                          std::make_unique<test::ScriptedWindowPrompts>(m_answers));
    ASSERT_TRUE(m_window->FormCreate());
    // The pointers checked here are the commands' own. A paint slow enough shows the busy pointer
    // of its own, and a loaded machine makes any paint that slow: no paint here counts as long.
    m_window->canvas().pbox->setLongPaint(1e9, 1e9);
    auto prompts = std::make_unique<RecordingExchangePrompts>();
    m_prompts = prompts.get();
    m_window->svgDxf().setPrompts(std::move(prompts));
  }

  TShapeList& doc() { return *m_window->state().document.PathList; }
  SvgDxfController& part() { return m_window->svgDxf(); }
  TSK_Options& settings() { return m_window->state().settings.FOptions; }

  TSK_Path& addLine(TPointF a, TPointF b)
  {
    auto s = std::make_unique<TSK_Path>(1, 0xFF000000, 5.0f, TStrokeDash::Solid, doc().getNextID());
    s->drawLinePath(a, b);
    TSK_Path* kept = s.get();
    doc().add(std::move(s), 0);
    return *kept;
  }

  QString path(const char* name) const { return QString::fromStdString((m_folder / name).string()); }

  fs::path m_folder = test::makeScratchFolder("svgdxf-window");
  test::PromptAnswers m_answers;
  std::unique_ptr<TfrmSkiv> m_window;
  RecordingExchangePrompts* m_prompts = nullptr;
};

TEST_F(SvgDxfWindow, CommandsAreInTheFileMenu)
{
  for (QAction* a : {part().actExportAsSVG, part().actExportAsDXF, part().actImportSVG})
    EXPECT_TRUE(m_window->miFile->actions().contains(a)) << a->objectName().toStdString();
  EXPECT_EQ(part().actExportAsSVG->text(), "Export as SVG...");
}

TEST_F(SvgDxfWindow, EmptyDocumentSaysNothingToExportWithoutTheDialog)
{
  part().actExportAsSVG->trigger();
  EXPECT_EQ(m_prompts->dialogs, 0);
  EXPECT_EQ(m_prompts->errors, std::vector<QString>{"There is nothing to export."});
}

TEST_F(SvgDxfWindow, ProposesTheDocumentNameInItsFolderAndWritesTheFile)
{
  addLine({0, 0}, {10, 0});
  m_window->state().document.FFilename = (m_folder / "wallet.skc").string();
  m_prompts->saveFiles = {path("wallet.svg")};
  part().actExportAsSVG->trigger();
  ASSERT_EQ(m_prompts->saves.size(), 1u);
  const SaveRequest& s = m_prompts->saves[0];
  EXPECT_EQ(s.title, "SVG Export");
  EXPECT_EQ(s.name, "wallet");
  EXPECT_EQ(s.folder, QString::fromStdString(m_folder.string()));
  EXPECT_EQ(s.filter, "SVG Format (*.svg)");
  EXPECT_EQ(s.suffix, "svg");
  EXPECT_EQ(part().dialog().windowTitle(), "SVG Export Options");
  EXPECT_TRUE(fs::exists(m_folder / "wallet.svg"));
  ASSERT_EQ(m_prompts->information.size(), 1u);
  EXPECT_EQ(m_prompts->information[0], "Exported as SVG format:\n" + path("wallet.svg"));
  EXPECT_TRUE(m_prompts->errors.empty());
}

// After an export: the format's message, a line break and the file's name, in either version of DXF.
TEST_F(SvgDxfWindow, AnExportSaysInWhichFormatAndWhere)
{
  addLine({0, 0}, {10, 0});
  struct Case {
    bool dxf, r14;
    const char* file;
    const char* message;
  };
  for (const Case& c : {Case{false, false, "a.svg", "Exported as SVG format:\n"},
                        Case{true, false, "a12.dxf", "Exported as DXF format:\n"},
                        Case{true, true, "a14.dxf", "Exported as DXF format:\n"}}) {
    SCOPED_TRACE(c.file);
    settings().UseDXFR14 = c.r14;
    m_prompts->information.clear();
    m_prompts->saveFiles = {path(c.file)};
    (c.dxf ? part().actExportAsDXF : part().actExportAsSVG)->trigger();
    EXPECT_TRUE(fs::exists(m_folder / c.file));
    EXPECT_EQ(m_prompts->information, std::vector<QString>{c.message + path(c.file)});
  }
  EXPECT_TRUE(m_prompts->errors.empty());
}

TEST_F(SvgDxfWindow, DiameterBoxKeepsHalfAsTheDotRadiusAndShowsItAgain)
{
  addLine({0, 0}, {10, 0});
  m_prompts->dialog = [](QDialog& d) {
    static_cast<TfrmSVGExportOptions&>(d).nbSVGDotRadius->setValue(1.0);
    return true;
  };
  part().actExportAsSVG->trigger(); // the save dialog is cancelled
  EXPECT_FLOAT_EQ(settings().SVGDotRadius, 0.5f);
  double shown = 0;
  m_prompts->dialog = [&shown](QDialog& d) {
    shown = static_cast<TfrmSVGExportOptions&>(d).nbSVGDotRadius->Value();
    return false;
  };
  part().actExportAsSVG->trigger();
  EXPECT_DOUBLE_EQ(shown, 1.0);
}

TEST_F(SvgDxfWindow, R14DisablesTheFlipAndSvgHidesTheDxfControls)
{
  addLine({0, 0}, {10, 0});
  TfrmSVGExportOptions& d = part().dialog();
  settings().UseDXFR14 = true;
  m_prompts->dialog = [](QDialog&) { return false; };
  part().actExportAsDXF->trigger();
  EXPECT_FALSE(d.chkDXFExportFlipY->isEnabled());
  EXPECT_FALSE(d.chkDXFExportFlipY->isHidden());
  d.rbDxfR12->setChecked(true);
  EXPECT_TRUE(d.chkDXFExportFlipY->isEnabled());
  part().actExportAsSVG->trigger();
  EXPECT_TRUE(d.rbDxfR14->isHidden());
  EXPECT_TRUE(d.chkDXFExportFlipY->isHidden());
}

// Regression: an SVG export left out shapes beyond single values without a word. The message
// after the export says how many were left out; with nothing else to write, the same with
// "nothing to export".
TEST_F(SvgDxfWindow, ShapesTheFormatCannotHoldAreCountedInTheMessage)
{
  addLine({0, 0}, {10, 0});
  addLine({-3e38f, 5}, {3e38f, 5});
  addLine({3e38f, 0}, {3e38f, 20});
  m_prompts->saveFiles = {path("far.svg")};
  part().actExportAsSVG->trigger();
  EXPECT_TRUE(fs::exists(m_folder / "far.svg"));
  const QString leftOut = "\n2 shape(s) were left out: they lie too far from the origin or are too large for this file "
                          "format.";
  EXPECT_EQ(m_prompts->information, std::vector<QString>{"Exported as SVG format:\n" + path("far.svg") + leftOut});

  doc().removeShapes({doc().at(0)});
  m_prompts->information.clear();
  m_prompts->saveFiles = {path("none.svg")};
  part().actExportAsSVG->trigger();
  EXPECT_FALSE(fs::exists(m_folder / "none.svg"));
  EXPECT_TRUE(m_prompts->information.empty());
  EXPECT_EQ(m_prompts->errors, std::vector<QString>{"There is nothing to export." + leftOut});
}

TEST_F(SvgDxfWindow, EverythingFilteredOutSaysNothingToExportAndWritesNoFile)
{
  addLine({0, 0}, {10, 0});
  m_prompts->dialog = [](QDialog& d) {
    static_cast<TfrmSVGExportOptions&>(d).chkSVGOPT_ExportOnlySelected->setChecked(true);
    return true;
  };
  m_prompts->saveFiles = {path("none.dxf")};
  part().actExportAsDXF->trigger();
  EXPECT_FALSE(fs::exists(m_folder / "none.dxf"));
  EXPECT_EQ(m_prompts->errors, std::vector<QString>{"There is nothing to export."});
  // The dialog keeps the choice for the next export.
  EXPECT_TRUE(part().dialog().chkSVGOPT_ExportOnlySelected->isChecked());
}

TEST_F(SvgDxfWindow, UnwritableFileIsNamedAndTheProgramGoesOn)
{
  addLine({0, 0}, {10, 0});
  m_prompts->saveFiles = {path("no-such-folder/out.dxf")};
  part().actExportAsDXF->trigger();
  ASSERT_EQ(m_prompts->errors.size(), 1u);
  EXPECT_THAT(m_prompts->errors[0].toStdString(), HasSubstr("The file could not be written:"));
  EXPECT_THAT(m_prompts->errors[0].toStdString(), HasSubstr("no-such-folder/out.dxf"));
}

TEST_F(SvgDxfWindow, DotSizeExpressionIsEvaluatedOnEnterAndABadOneKeepsTheValue)
{
  TfrmSVGExportOptions& d = part().dialog();
  d.nbSVGDotRadius->setValue(1.0);
  d.nbSVGDotRadius->setText("0.5*3");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(d.nbSVGDotRadius, &enter);
  EXPECT_DOUBLE_EQ(d.nbSVGDotRadius->Value(), 1.5);
  d.nbSVGDotRadius->setText("(2*");
  QCoreApplication::sendEvent(d.nbSVGDotRadius, &enter);
  EXPECT_DOUBLE_EQ(d.nbSVGDotRadius->Value(), 1.5);
  EXPECT_EQ(d.nbSVGDotRadius->text(), "1.50");
}

TEST_F(SvgDxfWindow, ImportSplitsIntoShapesAtTheTypedWidthWithOneUndoStep)
{
  test::writeFileBytes(m_folder / "part.SVG", "<svg width=\"100mm\" viewBox=\"0 0 100 100\">"
                                              "<path d=\"M0,0 L50,0 L50,20 Z\"/></svg>");
  addLine({0, 0}, {1, 1}).SetSelected(true);
  m_prompts->openFiles = {path("part.SVG")};
  m_prompts->yes = true;
  m_prompts->texts = {"25"};
  const size_t before = m_window->state().undo.FUndoList.size();
  part().actImportSVG->trigger();
  EXPECT_EQ(m_prompts->openFilters, std::vector<QString>{"SVG File (*.svg)"});
  // Two lines and the closing line of the "Z".
  ASSERT_EQ(doc().count(), 4);
  EXPECT_FALSE(doc()[0]->FSelected) << "the import deselects first";
  EXPECT_TRUE(isKind(*doc()[1], TShapeKind::Line));
  EXPECT_TRUE(doc()[1]->FSelected && doc()[2]->FSelected && doc()[3]->FSelected);
  EXPECT_NEAR(doc()[1]->FEndPt.x - doc()[1]->FStartPt.x, 25.0, 1e-3);
  EXPECT_EQ(m_window->state().undo.FUndoList.size(), before + 1);
  EXPECT_TRUE(m_prompts->errors.empty());
}

// Regression: the rulers' band followed a mouse selection only; the imported shapes, selected,
// had none.
TEST_F(SvgDxfWindow, TheRulersBandCoversTheImportedShapes)
{
  test::writeFileBytes(m_folder / "part.svg", "<svg width=\"100mm\" viewBox=\"0 0 100 100\">"
                                              "<path d=\"M0,0 L50,0 L50,20 Z\"/></svg>");
  m_window->resize(1280, 800);
  m_window->show();
  m_prompts->openFiles = {path("part.svg")};
  m_prompts->texts = {"25"};
  part().actImportSVG->trigger();
  ASSERT_EQ(doc().count(), 1);
  ASSERT_TRUE(doc()[0]->FSelected);
  const TRectF bounds = doc()[0]->getBoundary(false);
  const ViewTransform view = m_window->canvas().canvasScene().view();
  const auto band = test::rulerBand(*m_window->canvas().pbRulerX);
  ASSERT_TRUE(band);
  EXPECT_NEAR(band->first, view.worldToScreen(bounds.topLeft()).x, 2.0);
  EXPECT_NEAR(band->second, view.worldToScreen(bounds.bottomRight()).x, 2.0);
}

TEST_F(SvgDxfWindow, ImportOfABrokenFileNamesItAndAddsNothing)
{
  test::writeFileBytes(m_folder / "broken.svg", "<svg><g></svg>");
  m_prompts->openFiles = {path("broken.svg")};
  part().actImportSVG->trigger();
  EXPECT_EQ(doc().count(), 0);
  ASSERT_EQ(m_prompts->errors.size(), 1u);
  EXPECT_THAT(m_prompts->errors[0].toStdString(), HasSubstr("The file could not be read:"));
  EXPECT_THAT(m_prompts->errors[0].toStdString(), HasSubstr("broken.svg"));
}

TEST_F(SvgDxfWindow, AnsweredNoInTheDialogsTheDrawingComesInWholeAfterTheSizeQuestion)
{
  test::writeFileBytes(m_folder / "star.svg", "<svg width=\"100mm\" viewBox=\"0 0 100 100\">"
                                              "<g transform=\"translate(0,0)\"><path d=\"m 0,0 h 50 v 20 z\"/></g>"
                                              "<polygon points=\"60,0 80,0 70,20\"/></svg>");
  part().setPrompts(makeModalExchangePrompts(m_window.get()));
  m_prompts = nullptr;
  m_window->show();
  // Answers each dialog as a user would: the file, "No", then the width typed over the proposal.
  QStringList asked;
  QTimer answering;
  QObject::connect(&answering, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* files = qobject_cast<QFileDialog*>(modal)) {
      asked << "file";
      // Typed into the name box, as the dialog does for a box without focus; with focus it would
      // pick the file from its list, which may still be loading, and the answer would be lost.
      if (QWidget* focused = files->focusWidget()) focused->clearFocus();
      files->selectFile(path("star.svg"));
      static_cast<QDialog*>(files)->accept();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      QAbstractButton* no = box->button(QMessageBox::No);
      asked << (no ? "question" : "message " + box->text());
      if (no)
        no->click();
      else
        box->accept();
    } else if (auto* size = qobject_cast<QInputDialog*>(modal)) {
      asked << "size " + size->textValue();
      size->setTextValue("40");
      size->accept();
    }
  });
  answering.start(20);
  part().actImportSVG->trigger();
  answering.stop();
  EXPECT_EQ(asked, (QStringList{"file", "question", "size 80.00"}));
  ASSERT_EQ(doc().count(), 2) << "the path and the polygon, each one outline";
  for (const TSK_Path* shape : doc()) {
    EXPECT_TRUE(isKind(*shape, TShapeKind::Other));
    EXPECT_TRUE(shape->FSelected);
  }
  const auto bounds = doc()[0]->getBoundary(false);
  EXPECT_NEAR(bounds.width(), 25.0, 0.01) << "50 of the drawing's 80 at 40 mm";
}

// Regression: the message that copies were left out showed the error icon, under the busy cursor.
// It tells of work that went on: the warning icon, and the normal pointer while it is read.
TEST_F(SvgDxfWindow, TheLeftOutCopiesMessageIsAWarningWithTheNormalPointer)
{
  // Uses nested deeper than the import follows: what the deepest would copy is left out.
  std::string svg = "<svg width=\"100mm\" viewBox=\"0 0 100 100\"><defs><g id=\"g0\"><path d=\"M0,0 H10\"/></g>";
  for (int i = 1; i <= 40; ++i)
    svg += "<g id=\"g" + std::to_string(i) + "\"><use href=\"#g" + std::to_string(i - 1) + "\"/></g>";
  svg += "</defs><use href=\"#g40\"/><path d=\"M0,20 H50\"/></svg>";
  test::writeFileBytes(m_folder / "deep.svg", svg);
  part().setPrompts(makeModalExchangePrompts(m_window.get()));
  m_prompts = nullptr;
  m_window->show();
  struct Message {
    QString text;
    QMessageBox::Icon icon;
    Qt::CursorShape pointer;
  };
  std::vector<Message> messages;
  QTimer answering;
  QObject::connect(&answering, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* files = qobject_cast<QFileDialog*>(modal)) {
      if (QWidget* focused = files->focusWidget()) focused->clearFocus();
      files->selectFile(path("deep.svg"));
      static_cast<QDialog*>(files)->accept();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      if (QAbstractButton* no = box->button(QMessageBox::No)) {
        no->click();
        return;
      }
      const QCursor* pointer = QApplication::overrideCursor();
      messages.push_back({box->text(), box->icon(), pointer ? pointer->shape() : Qt::ArrowCursor});
      box->accept();
    } else if (auto* size = qobject_cast<QInputDialog*>(modal)) {
      size->accept();
    }
  });
  answering.start(20);
  part().actImportSVG->trigger();
  answering.stop();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_THAT(messages[0].text.toStdString(), HasSubstr("left out"));
  EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
  EXPECT_EQ(messages[0].pointer, Qt::ArrowCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor is gone after the import";
}

// Counts the paints of a widget, and those made under the busy cursor.
class PaintCounter : public QObject {
public:
  explicit PaintCounter(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
  int paints = 0;
  int busyPaints = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override
  {
    if (event->type() != QEvent::Paint) return false;
    ++paints;
    const QCursor* cursor = QApplication::overrideCursor();
    if (cursor && cursor->shape() == Qt::WaitCursor) ++busyPaints;
    return false;
  }
};

TEST_F(SvgDxfWindow, TheImportKeepsTheBusyCursorUntilItIsShown)
{
  test::writeFileBytes(m_folder / "part.svg", "<svg width=\"100mm\" viewBox=\"0 0 100 100\">"
                                              "<path d=\"M0,0 L50,0 L50,20 Z\"/></svg>");
  m_window->show();
  QCoreApplication::processEvents();
  auto* counter = new PaintCounter(m_window->canvas().pbox);
  m_prompts->openFiles = {path("part.svg")};
  m_prompts->yes = true;
  m_prompts->texts = {"25"};
  part().actImportSVG->trigger();
  ASSERT_EQ(doc().count(), 3);
  EXPECT_EQ(counter->busyPaints, 1) << "the import's frame painted before the busy cursor went";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SvgDxfWindow, AfterALargeImportEveryBlinkOfTheDrawingCheckWalksTheDocumentOnceForAllGroupFrames)
{
  // Outlines as a tracing gives them, split into shapes: each outline a group, all selected, and
  // each with a line almost level, which the drawing check marks with blinking rings.
  std::string svg = "<svg width=\"300mm\" viewBox=\"0 0 300 300\">";
  for (int i = 0; i < 300; ++i)
    svg += "<path d=\"M" + std::to_string((i % 20) * 10) + "," + std::to_string((i / 20) * 10) +
           " l6,14 l6,-14 l6,14 l-18,-6 z m0,-3 l8,0.05\"/>";
  test::writeFileBytes(m_folder / "traced.svg", svg + "</svg>");
  m_window->resize(1200, 800);
  m_window->show();
  auto* counter = new PaintCounter(m_window->canvas().pbox);
  m_prompts->openFiles = {path("traced.svg")};
  m_prompts->yes = true;
  m_prompts->texts = {"300"};
  part().actImportSVG->trigger();
  ASSERT_GT(doc().count(), 1000);
  ASSERT_TRUE(std::all_of(doc().begin(), doc().end(), [](const TSK_Path* s) { return s->FSelected; }));
  const GroupBoundsCache& frames = m_window->tools().groupBounds();
  test::waitFor([] { return false; }, 1000);
  const int paints = counter->paints;
  const size_t passes = frames.documentPasses();
  // The rings blink every 450 ms: each blink is a frame with the 300 group frames.
  ASSERT_TRUE(test::waitFor([&] { return counter->paints >= paints + 2; })) << "the warnings blink";
  EXPECT_LE(frames.documentPasses() - passes, size_t(counter->paints - paints))
      << "more than one pass over the document for a frame";
}

} // namespace
