// The main window offscreen around its long steps, and as one document takes another's place:
//  - what Open and a recovery at start-up have to tell is read under the normal pointer, and the
//    busy pointer is gone afterwards;
//  - while a document opens, the canvas shows the drawing before or the opened one whole, never
//    the emptied document, and the caption never turns untitled in between; the progress of a
//    long open stays up until the opened drawing has been painted;
//  - after Open and after New no snap point under the pointer of the drawing that left is
//    painted or written in the status line;
//  - "Recalc Intersections" keeps the busy pointer until its undo step is taken and its marks
//    are painted, and its progress is gone by then.
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/SnapState.h"
#include "document/UndoState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/Json.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/ScriptedWindowPrompts.h"
#include "support/TestEnvironment.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressDialog>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace skivora;
using namespace skivora::ui;
namespace fs = std::filesystem;

namespace {

Qt::CursorShape pointerNow()
{
  const QCursor* pointer = QApplication::overrideCursor();
  return pointer ? pointer->shape() : Qt::ArrowCursor;
}

bool progressShows(const QWidget& window)
{
  for (const QProgressDialog* dialog : window.findChildren<QProgressDialog*>("dlgProgress"))
    if (dialog->isVisible()) return true;
  return false;
}

// The scripted prompts, with the pointer noted as each problem is shown.
class PointerPrompts : public test::ScriptedWindowPrompts {
public:
  PointerPrompts(test::PromptAnswers& answers, std::vector<Qt::CursorShape>& pointers)
      : ScriptedWindowPrompts(answers), m_pointers(pointers)
  {
  }
  void showProblem(QWidget* parent, const QString& text) override
  {
    m_pointers.push_back(pointerNow());
    ScriptedWindowPrompts::showProblem(parent, text);
  }

private:
  std::vector<Qt::CursorShape>& m_pointers;
};

void addLine(TShapeList& doc, TPointF from, TPointF to)
{
  auto line = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, doc.getNextID());
  line->drawLinePath(from, to);
  doc.add(std::move(line), 0);
}

// A document of the given lines, written as a file.
void writeLines(const fs::path& file, const std::vector<std::pair<TPointF, TPointF>>& lines,
                const std::vector<JsonValue>& backdrops = {})
{
  TShapeList doc;
  doc.clearPrintPagesInfo();
  for (const auto& [from, to] : lines) addLine(doc, from, to);
  writeDocumentFile(file, doc, backdrops);
}

// A backdrop stored by the path of a picture that is not there.
JsonValue missingBackdrop(const fs::path& folder)
{
  return JsonValue{{"fullpath", (folder / "gone" / "front.png").string()},
                   {"topleft", JsonValue::array({0.0, 0.0})},
                   {"angle", "0.0"},
                   {"rotc", JsonValue::array({3.3866666, 2.54})},
                   {"dpi", "150.0"},
                   {"w", "6.7733332"},
                   {"h", "5.0799999"}};
}

class BusyWindow : public ::testing::Test {
protected:
  fs::path folder = test::makeScratchFolder("busy-window");
  fs::path settings = folder / "skivora";
  test::PromptAnswers answers;
  std::vector<Qt::CursorShape> pointers; // one per problem shown
  std::unique_ptr<TfrmSkiv> window;

  void start()
  {
    test::turnOffDemoAtStart(settings);
    window = std::make_unique<TfrmSkiv>(StartupEnvironment{settings, {}},
                                        std::make_unique<PointerPrompts>(answers, pointers));
    ASSERT_TRUE(window->FormCreate());
    // The pointers looked at are the commands' own: the canvas shows none of its own for a paint
    // it finds long, however slow this machine paints.
    window->canvas().pbox->setLongPaint(1e9, 1e9);
    window->resize(1280, 900);
    window->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  void TearDown() override
  {
    if (!window) return;
    window->state().document.MarkModified(false);
    window.reset();
  }

  TShapeList& doc() { return *window->state().document.PathList; }
  CanvasController& canvas() { return window->canvas(); }
  void open(const fs::path& file)
  {
    answers.openFiles.push_back(QString::fromStdString(file.string()));
    window->documentPart().actLoadProject->trigger();
  }
  // Where the model point is on the canvas.
  TPointF toScreen(TPointF model)
  {
    const ViewState& view = window->state().view;
    return {model.x * view.FScale.x + view.FOffset.x, model.y * view.FScale.y + view.FOffset.y};
  }
  // The pointer moved onto the model point, as the user moves it over the canvas.
  void movePointerTo(TPointF model)
  {
    const TPointF at = toScreen(model);
    const QPointF p(at.x, at.y);
    QMouseEvent move(QEvent::MouseMove, p, canvas().pbox->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas().pbox, &move);
  }
};

} // namespace

// Regression: Open showed what it had to tell (a file that is no document, a backdrop not found)
// while its busy pointer was still set, so the animated wait pointer stayed over the message and
// its OK button. The messages come once the wait is over, as the import's do.
TEST_F(BusyWindow, OpensMessagesAreReadUnderTheNormalPointer)
{
  start();
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> write;
  };
  const Case cases[] = {
      {"no document", [](const fs::path& file) { test::writeFileBytes(file, "[1, 2, 3]"); }},
      {"a backdrop not found",
       [this](const fs::path& file) {
         writeLines(file, {{{0, 0}, {40, 10}}}, {missingBackdrop(folder)});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder / "told.skc";
    c.write(file);
    answers.problems.clear();
    pointers.clear();
    open(file);
    ASSERT_FALSE(answers.problems.empty()) << "the open has something to tell";
    for (const Qt::CursorShape pointer : pointers) EXPECT_EQ(pointer, Qt::ArrowCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy pointer is gone after the open";
  }
}

// Work a window that ended without saving left behind, with a backdrop not found, recovered at
// the next start: what the recovery has to tell is read under the normal pointer too.
TEST_F(BusyWindow, ARecoverysMessagesAreReadUnderTheNormalPointer)
{
  fs::create_directories(settings);
  writeLines(settings / "autosave_4711.tmp", {{{10, 10}, {70, 40}}}, {missingBackdrop(folder)});
  start();
  for (int i = 0; i < 5 && answers.problems.empty(); ++i) QApplication::processEvents();
  ASSERT_EQ(doc().count(), 1) << "the work was recovered";
  ASSERT_FALSE(answers.problems.empty()) << "the recovery has something to tell";
  for (const Qt::CursorShape pointer : pointers) EXPECT_EQ(pointer, Qt::ArrowCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

namespace {

// Notes, at each paint of the canvas and each change of the caption, what the window had then.
class ShownSteps : public QObject {
public:
  ShownSteps(TfrmSkiv& window, const TShapeList& doc) : m_window(window), m_doc(doc)
  {
    window.canvas().pbox->installEventFilter(this);
    window.installEventFilter(this);
  }
  ~ShownSteps() override
  {
    m_window.canvas().pbox->removeEventFilter(this);
    m_window.removeEventFilter(this);
  }
  struct Paint {
    int shapes;
    bool layers;
    bool progress;
  };
  std::vector<Paint> paints;
  QStringList captions;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (watched == m_window.canvas().pbox && event->type() == QEvent::Paint)
      paints.push_back({m_doc.count(), !m_doc.Layers().empty(), progressShows(m_window)});
    if (watched == &m_window && event->type() == QEvent::WindowTitleChange) captions << m_window.windowTitle();
    return false;
  }

private:
  TfrmSkiv& m_window;
  const TShapeList& m_doc;
};

} // namespace

// Regression: once the progress of a large open closed, the window showed an empty untitled
// canvas for seconds before the opened drawing came. The drawing before stays on screen, under
// the progress, until the opened one is in place and painted; the caption goes from the one
// file's name to the other's.
TEST_F(BusyWindow, TheDrawingBeforeStaysUntilTheOpenedOneIsShown)
{
  start();
  // The pile: 800 lines through one point, every one crossing every other.
  std::vector<std::pair<TPointF, TPointF>> pile;
  for (int i = 0; i < 800; ++i) {
    const float x = float(i) * 0.05f;
    pile.push_back({{x, 0.0f}, {50.0f - x, 10.0f}});
  }
  writeLines(folder / "pile.skc", pile);
  writeLines(folder / "belt.skc", {{{20, 0}, {30, 10}}, {{20, 10}, {30, 0}}, {{40, 0}, {50, 0}}});
  open(folder / "belt.skc");
  ASSERT_EQ(doc().count(), 3);
  ASSERT_EQ(window->windowTitle(), "belt.skc - Skivora ver3.7.5");
  QApplication::processEvents();

  ShownSteps shown(*window, doc());
  open(folder / "pile.skc");
  ASSERT_EQ(doc().count(), 800);
  ASSERT_FALSE(shown.paints.empty()) << "the opened drawing was painted before the open ended";
  for (size_t i = 0; i < shown.paints.size(); ++i) {
    SCOPED_TRACE(i);
    const ShownSteps::Paint& paint = shown.paints[i];
    EXPECT_TRUE(paint.layers) << "a paint of the emptied document";
    EXPECT_TRUE(paint.shapes == 3 || paint.shapes == 800) << paint.shapes << " shapes painted";
  }
  const auto opened = std::find_if(shown.paints.begin(), shown.paints.end(),
                                   [](const ShownSteps::Paint& p) { return p.shapes == 800; });
  ASSERT_NE(opened, shown.paints.end());
  const bool progressShowed =
      std::any_of(shown.paints.begin(), shown.paints.end(), [](const ShownSteps::Paint& p) { return p.progress; });
  if (progressShowed) {
    EXPECT_TRUE(opened->progress) << "the progress went before the opened drawing showed";
  }
  EXPECT_EQ(shown.captions, QStringList{"pile.skc - Skivora ver3.7.5"});
  EXPECT_FALSE(progressShows(*window));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Regression: after Open and New the snap point under the pointer of the drawing that left stayed
// painted on the new one, and the status line read "Pos: (17.00, 41.00)<Sticky>" until the pointer
// crossed the canvas.
TEST_F(BusyWindow, OpenAndNewLeaveNoSnapPointOfTheDrawingBefore)
{
  start();
  // Opened: a drawing about the point, with nothing to snap to there.
  writeLines(folder / "strap.skc", {{{0, 0}, {100, 0}}, {{0, 60}, {100, 60}}});
  struct Case {
    const char* name;
    std::function<void()> replace;
  };
  const Case cases[] = {
      {"New", [this] { window->documentPart().actNewProject->trigger(); }},
      {"Open", [this] { open(folder / "strap.skc"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addLine(doc(), {17, 41}, {60, 41});
    canvas().RefreshCanvas();
    QApplication::processEvents();
    movePointerTo({17, 41});
    ASSERT_TRUE(window->state().snap.FStickyExists);
    ASSERT_NE(canvas().lblStatus->text().toStdString().find("Pos: (17.00, 41.00)<Sticky>"), std::string::npos)
        << canvas().lblStatus->text().toStdString();
    window->state().document.MarkModified(false);

    c.replace();
    QApplication::processEvents();
    EXPECT_FALSE(window->state().snap.FStickyExists);
    EXPECT_EQ(canvas().lblStatus->text().toStdString().find("<Sticky>"), std::string::npos)
        << canvas().lblStatus->text().toStdString();
    // What is painted is what a canvas without a snap point paints.
    const TPointF stale = toScreen({17, 41});
    ASSERT_TRUE(canvas().pbox->rect().contains(QPoint(int(stale.x), int(stale.y))))
        << "the old point lies on the canvas";
    const QImage painted = canvas().pbox->grab().toImage();
    window->state().snap.FStickyExists = false;
    const QImage without = canvas().pbox->grab().toImage();
    EXPECT_TRUE(painted == without) << "a snap point is painted";
  }
}

// Regression: after Recalc's progress closed on a pile, its undo step and the first paint of its
// marks held the window for more than half a second under the normal pointer. The busy pointer
// stays until both are done; the progress is gone by then.
TEST_F(BusyWindow, RecalcKeepsTheBusyPointerUntilItsStepIsTakenAndItsMarksArePainted)
{
  start();
  addLine(doc(), {20, 0}, {30, 10});
  addLine(doc(), {20, 10}, {30, 0});
  QApplication::processEvents();
  const size_t steps = window->state().undo.FUndoList.size();
  std::vector<std::pair<Qt::CursorShape, bool>> atSteps; // the pointer, and whether the progress showed
  QObject::connect(&canvas(), &CanvasController::documentChanged, window.get(),
                   [&] { atSteps.emplace_back(pointerNow(), progressShows(*window)); });
  int busyPaints = 0;
  struct BusyPaints : QObject {
    int& count;
    explicit BusyPaints(int& c) : count(c) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
      if (event->type() == QEvent::Paint && pointerNow() == Qt::WaitCursor) ++count;
      return false;
    }
  } busy(busyPaints);
  canvas().pbox->installEventFilter(&busy);
  canvas().actRecalcIntersections->trigger();
  canvas().pbox->removeEventFilter(&busy);
  ASSERT_EQ(window->state().document.FIntersections.Count(), 1);
  ASSERT_EQ(atSteps.size(), 1u);
  EXPECT_EQ(atSteps[0].first, Qt::WaitCursor) << "the undo step was taken under the normal pointer";
  EXPECT_FALSE(atSteps[0].second);
  EXPECT_EQ(window->state().undo.FUndoList.size(), steps + 1);
  EXPECT_GE(busyPaints, 1) << "the marks were painted under the busy pointer";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
