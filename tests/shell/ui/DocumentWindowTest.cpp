// The main window's document commands offscreen: the File menu and its shortcuts, the caption of
// an untitled and a saved document, the memo marking the document changed and closing asking
// about it, the auto-save timer writing the run's file, and a second start reopening the work of
// a window that ended without saving (as after a crash) while a window still running keeps its
// own file; the auto-save after an Undo or a Redo writes the state they bring back, and none
// writes under the name of a failed Save As while its failure is shown. Open Demo
// reports the missing demo document. Save of an untitled document starts its dialog in the
// documents folder with a name of its own.
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "canvas/ui/RulerWidget.h"
#include "document/AutoSave.h"
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/FileReplace.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/UndoState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/Json.h"
#include "shell/DocumentCommands.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/TestEnvironment.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;
namespace fs = std::filesystem;

namespace {

struct Answers {
  std::deque<SaveChangesAnswer> saveChanges;
  std::deque<bool> yesNo;
  std::deque<QString> openFiles;
  std::deque<QString> saveFiles;
  std::vector<std::string> problems;
  int saveQuestions = 0;
  std::function<void()> whileProblemShown; // the message box's event loop
};

class ScriptedPrompts : public WindowPrompts {
public:
  explicit ScriptedPrompts(Answers& a) : m_a(a) {}
  bool showLicense(QWidget*, const std::string&, bool) override { return true; }
  void showReadMe(QWidget*, const std::string&) override {}
  SaveChangesAnswer askSaveChanges(QWidget*, const QString&) override
  {
    ++m_a.saveQuestions;
    if (m_a.saveChanges.empty()) return SaveChangesAnswer::Cancel;
    auto a = m_a.saveChanges.front();
    m_a.saveChanges.pop_front();
    return a;
  }
  void showProblem(QWidget*, const QString& text) override
  {
    m_a.problems.push_back(text.toStdString());
    if (m_a.whileProblemShown) m_a.whileProblemShown();
  }
  bool askYesNo(QWidget*, const QString&) override
  {
    if (m_a.yesNo.empty()) return false;
    bool a = m_a.yesNo.front();
    m_a.yesNo.pop_front();
    return a;
  }
  QString chooseFileToOpen(QWidget*) override { return take(m_a.openFiles); }
  QString chooseFileToSave(QWidget*, const QString&, const QString&) override { return take(m_a.saveFiles); }

private:
  static QString take(std::deque<QString>& q)
  {
    if (q.empty()) return {};
    QString s = q.front();
    q.pop_front();
    return s;
  }
  Answers& m_a;
};

std::unique_ptr<TfrmSkiv> startWindow(const fs::path& settings, Answers& answers)
{
  skivora::test::turnOffDemoAtStart(settings); // these tests begin with an empty drawing
  auto w = std::make_unique<TfrmSkiv>(StartupEnvironment{settings, {}}, std::make_unique<ScriptedPrompts>(answers));
  EXPECT_TRUE(w->FormCreate());
  return w;
}

// A line from `from` to `to` added to the first layer of `doc`.
void addLineTo(TShapeList& doc, TPointF from, TPointF to)
{
  auto line = std::make_unique<TSK_Path>(0, 0xFF00FFFF, 1.5f, TStrokeDash::Solid, doc.getNextID());
  line->drawLinePath(from, to);
  doc.add(std::move(line), 0);
}

// Moves the window's document clock on, so the auto-save's quiet time passes at once.
void advanceClock(TfrmSkiv& w, double seconds)
{
  w.documents().setClock([seconds] { return currentDocumentTime() + seconds / 86400.0; });
}

} // namespace

TEST(DocumentWindow, FileMenuCommandsAndCaption)
{
  const auto folder = skivora::test::makeScratchFolder("docwin-menu");
  Answers answers;
  auto w = startWindow(folder / "skivora", answers);
  EXPECT_EQ(w->windowTitle(), "Skivora ver3.7.5");
  EXPECT_TRUE(answers.problems.empty());
  const QList<QAction*> file = w->miFile->actions();
  ASSERT_GE(file.size(), 6);
  EXPECT_EQ(file[0], w->documentPart().actNewProject);
  EXPECT_EQ(w->documentPart().actNewProject->shortcut(), QKeySequence("Ctrl+N"));
  EXPECT_EQ(w->documentPart().actLoadProject->shortcut(), QKeySequence("Ctrl+O"));
  EXPECT_EQ(w->documentPart().actSaveProject->shortcut(), QKeySequence("Ctrl+S"));
  EXPECT_EQ(w->documentPart().actSaveProjectAs->shortcut(), QKeySequence("Shift+Ctrl+S"));
  EXPECT_EQ(w->documentPart().actSaveProject->text(), "Save Project");
  EXPECT_EQ(w->documentPart().btnClearAll->defaultAction(), w->documentPart().actClearAll);
  EXPECT_EQ(w->documentPart().TimerAutoSave->interval(), 1000);
  EXPECT_TRUE(w->documentPart().TimerAutoSave->isActive());

  // Save As names the document; the caption follows.
  TShapeList& doc = *w->state().document.PathList;
  for (auto [from, to] : {std::pair{TPointF(0, 0), TPointF(10, 10)}, std::pair{TPointF(0, 10), TPointF(10, 0)}}) {
    auto line = std::make_unique<TSK_Path>(0, 0xFF00FFFF, 1.5f, TStrokeDash::Solid, doc.getNextID());
    line->drawLinePath(from, to);
    doc.add(std::move(line), 0);
  }
  answers.saveFiles.push_back(QString::fromStdString((folder / "wallet.skc").string()));
  w->documentPart().actSaveProjectAs->trigger();
  EXPECT_EQ(w->windowTitle(), "wallet.skc - Skivora ver3.7.5");
  EXPECT_EQ(w->canvas().lblStatus->text(), "Saved wallet.skc");
  EXPECT_EQ(readFileBytes(folder / "wallet.skc").substr(0, 4), "\xEF\xBB\xBF{");

  // New goes back to an untitled document.
  w->documentPart().actNewProject->trigger();
  EXPECT_EQ(w->windowTitle(), "Skivora ver3.7.5");
  EXPECT_TRUE(w->state().document.FFilename.empty());

  // Open reads it back.
  answers.openFiles.push_back(QString::fromStdString((folder / "wallet.skc").string()));
  w->documentPart().actLoadProject->trigger();
  EXPECT_EQ(w->windowTitle(), "wallet.skc - Skivora ver3.7.5");
  EXPECT_EQ(w->state().document.PathList->count(), 2);
  EXPECT_EQ(w->state().document.FIntersections.Count(), 1); // the crossing of the two lines
}

TEST(DocumentWindow, MemoEditMarksTheDocumentChangedAndClosingAsks)
{
  const auto folder = skivora::test::makeScratchFolder("docwin-memo");
  Answers answers;
  auto w = startWindow(folder / "skivora", answers);
  EXPECT_FALSE(w->state().document.PathList->FIsChanged);
  w->documentPart().memoProject->setPlainText("lining: 1.2 mm goat");
  EXPECT_TRUE(w->state().document.PathList->FIsChanged);
  answers.saveChanges.push_back(SaveChangesAnswer::Cancel);
  w->show();
  EXPECT_FALSE(w->close());
  EXPECT_EQ(answers.saveQuestions, 1);
  answers.saveChanges.push_back(SaveChangesAnswer::No);
  EXPECT_TRUE(w->close());
}

TEST(DocumentWindow, AutoSavedWorkIsReopenedByTheNextStartNotByAWindowStillRunning)
{
  const auto folder = skivora::test::makeScratchFolder("docwin-recover");
  const fs::path settings = folder / "skivora";
  Answers first;
  auto crashed = startWindow(settings, first);
  crashed->documentPart().memoProject->setPlainText("cut the gusset 2 mm wider");
  advanceClock(*crashed, 5);
  crashed->documentPart().TimerAutoSave->timeout({});
  crashed->documents().waitForAutoSave(); // written beside the window
  const fs::path autoSave = crashed->documents().GetAutoSaveFileName();
  ASSERT_TRUE(fs::exists(autoSave));
  EXPECT_EQ(crashed->windowTitle(), "Skivora ver3.7.5");
  EXPECT_TRUE(crashed->state().document.PathList->FIsChanged);

  // A second window while the first one runs leaves its file alone.
  Answers second;
  auto other = startWindow(settings, second);
  EXPECT_TRUE(other->documentPart().memoProject->toPlainText().isEmpty());
  EXPECT_TRUE(fs::exists(autoSave));
  other.reset();

  // The first window ends without saving or asking, as a killed process does.
  crashed.reset();
  ASSERT_TRUE(fs::exists(autoSave));

  Answers next;
  next.saveChanges.push_back(SaveChangesAnswer::Cancel); // keep the work when the demo would replace it
  auto w = startWindow(settings, next);
  EXPECT_EQ(w->documentPart().memoProject->toPlainText(), "cut the gusset 2 mm wider");
  EXPECT_FALSE(w->documentPart().memoProject->isHidden());
  EXPECT_TRUE(w->state().document.PathList->FIsChanged);
  EXPECT_EQ(w->windowTitle(), "Skivora ver3.7.5");
  EXPECT_FALSE(fs::exists(autoSave));
}

TEST(DocumentWindow, RecoveredWorkIsWhatTheStartShowsEvenWithTheDemoSettingOn)
{
  const fs::path settings = skivora::test::makeScratchFolder("docwin-recover-demo") / "skivora";
  fs::create_directories(settings);
  skivora::test::writeFileBytes(settings / "sk_options.ini",
                                "[Version]\nAppVersion=3.7.5\nLastLicVer=20240908\n[Demo]\nLoadAtStartup=1\n");
  // What a killed window left: its auto-save file holding one line.
  TShapeList left;
  auto line = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, left.getNextID());
  line->drawLinePath({10, 10}, {70, 40});
  left.add(std::move(line), 0);
  const fs::path autoSave = settings / "autosave_4711.tmp";
  writeDocumentFile(autoSave, left, {});

  Answers answers;
  answers.saveChanges.push_back(SaveChangesAnswer::No); // what loses the work if the question comes
  auto w = std::make_unique<TfrmSkiv>(StartupEnvironment{settings, {}}, std::make_unique<ScriptedPrompts>(answers));
  ASSERT_TRUE(w->FormCreate());
  EXPECT_EQ(answers.saveQuestions, 0) << "no question before the window is even shown";
  EXPECT_TRUE(answers.problems.empty());
  const TShapeList& doc = *w->state().document.PathList;
  ASSERT_EQ(doc.count(), 1);
  EXPECT_EQ(doc[0]->FStartPt, TPointF(10, 10));
  EXPECT_EQ(doc[0]->FEndPt, TPointF(70, 40));
  EXPECT_TRUE(doc.FIsChanged) << "the recovered work is not saved yet";
  EXPECT_TRUE(w->state().document.FFilename.empty());
  EXPECT_FALSE(fs::exists(autoSave));
  w->state().document.MarkModified(false);
}

namespace {

// The document's times moved back as if the user had left it alone that long: the auto-save's
// quiet time is over, on the real clock that Undo and Redo stamp their changes with.
void ageDocument(TShapeList& doc, double seconds)
{
  for (double* t : {&doc.FLastChangeTime, &doc.FLastOperatedTime, &doc.FLastSavedTime})
    if (*t != 0.0) *t -= seconds / 86400.0;
}

int shapesInFile(const fs::path& file)
{
  return int(parseJsonText(decodeTextFileBytes(readFileBytes(file)))["shapes"].size());
}

} // namespace

// A crash after an Undo must not bring back what the user undid: the auto-save after the Undo
// holds the undone state, and after a Redo the state redone.
TEST(DocumentWindow, TheAutoSaveAfterUndoHoldsTheUndoneState)
{
  const auto folder = skivora::test::makeScratchFolder("docwin-undo-autosave");
  Answers answers;
  auto w = startWindow(folder / "skivora", answers);
  TShapeList& doc = *w->state().document.PathList;
  for (float y : {0.0f, 10.0f}) {
    auto line = std::make_unique<TSK_Path>(0, 0xFF00FFFF, 1.5f, TStrokeDash::Solid, doc.getNextID());
    line->drawLinePath({0, y}, {10, y});
    doc.add(std::move(line), 0);
    w->tools().TakeUndoSnapshot();
  }
  const fs::path autoSave = w->documents().GetAutoSaveFileName();
  QTimer& tick = *w->documentPart().TimerAutoSave;
  ageDocument(doc, 5);
  tick.timeout({});
  w->documents().waitForAutoSave(); // written beside the window
  ASSERT_TRUE(fs::exists(autoSave));
  ASSERT_EQ(shapesInFile(autoSave), 2);

  w->tools().actUndo->trigger();
  ASSERT_EQ(doc.count(), 1);
  ageDocument(doc, 5);
  tick.timeout({});
  w->documents().waitForAutoSave(); // written beside the window
  EXPECT_EQ(shapesInFile(autoSave), 1) << "the auto-save holds the state the Undo brought back";

  w->tools().actRedo->trigger();
  ASSERT_EQ(doc.count(), 2);
  ageDocument(doc, 5);
  tick.timeout({});
  w->documents().waitForAutoSave(); // written beside the window
  EXPECT_EQ(shapesInFile(autoSave), 2);
  doc.FIsChanged = false;
}

// Regression: the auto-save timer, ticking while the failure of a Save As was shown, wrote the
// document under the refused name once the folder could be written, and showed that name in the
// caption. The name is back before the failure shows; the change goes to the run's auto-save file
// at the first tick after.
TEST(DocumentWindow, NoAutoSaveUnderTheNameOfAFailedSaveAs)
{
  const auto folder = skivora::test::makeScratchFolder("docwin-refused-name");
  Answers answers;
  auto w = startWindow(folder / "skivora", answers);
  w->state().settings.FOptions.UseAutoSave = true;
  TShapeList& doc = *w->state().document.PathList;
  auto line = std::make_unique<TSK_Path>(0, 0xFF00FFFF, 1.5f, TStrokeDash::Solid, doc.getNextID());
  line->drawLinePath({0, 0}, {10, 0});
  doc.add(std::move(line), 0);
  w->tools().TakeUndoSnapshot();
  const fs::path refused = folder / "not-yet" / "c.skc";
  QTimer& tick = *w->documentPart().TimerAutoSave;
  std::string captionWhileShown;
  answers.whileProblemShown = [&] {
    fs::create_directories(refused.parent_path()); // the user makes the folder meanwhile
    advanceClock(*w, 5);
    tick.timeout({});
    w->documents().waitForAutoSave();
    captionWhileShown = w->windowTitle().toStdString();
  };
  answers.saveFiles.push_back(QString::fromStdString(refused.string()));
  w->documentPart().actSaveProjectAs->trigger();
  answers.whileProblemShown = nullptr;
  ASSERT_EQ(answers.problems.size(), 1u);
  EXPECT_EQ(captionWhileShown, "Skivora ver3.7.5");
  EXPECT_FALSE(fs::exists(refused));
  EXPECT_TRUE(w->state().document.FFilename.empty());

  tick.timeout({});
  w->documents().waitForAutoSave();
  EXPECT_TRUE(fs::exists(w->documents().GetAutoSaveFileName())) << "the change was still due";
  EXPECT_FALSE(fs::exists(refused));
  EXPECT_EQ(w->windowTitle(), "Skivora ver3.7.5");
  doc.FIsChanged = false;
}

TEST(DocumentWindow, ClearAllAsksAndKeepsTheDocumentsName)
{
  const auto folder = skivora::test::makeScratchFolder("docwin-clear");
  Answers answers;
  auto w = startWindow(folder / "skivora", answers);
  TShapeList& doc = *w->state().document.PathList;
  auto line = std::make_unique<TSK_Path>(0, 0xFF00FFFF, 1.5f, TStrokeDash::Solid, doc.getNextID());
  line->drawLinePath({0, 0}, {10, 0});
  doc.add(std::move(line), 0);
  w->state().document.FFilename = (folder / "kept.skc").string();
  answers.yesNo.push_back(false);
  w->documentPart().btnClearAll->click();
  EXPECT_EQ(doc.count(), 1);
  answers.yesNo.push_back(true);
  w->documentPart().btnClearAll->click();
  EXPECT_EQ(doc.count(), 0);
  EXPECT_EQ(w->state().document.FFilename, (folder / "kept.skc").string());
  EXPECT_TRUE(doc.FIsChanged);
}

TEST(DocumentWindow, RecalcIntersectionsFromTheToolsMenu)
{
  const auto folder = skivora::test::makeScratchFolder("docwin-recalc");
  Answers answers;
  auto w = startWindow(folder / "skivora", answers);
  ASSERT_NE(w->canvas().actRecalcIntersections, nullptr);
  EXPECT_TRUE(w->miTools->actions().contains(w->canvas().actRecalcIntersections));
  EXPECT_EQ(w->canvas().actRecalcIntersections->text(), "Recalc Intersections");

  // Two lines whose ends are 0.07 mm apart, added without the upkeep: the recalculation finds
  // the outline finder's end contact and shows the markers.
  TShapeList& doc = *w->state().document.PathList;
  for (auto [from, to] : {std::pair{TPointF(0, 0), TPointF(10, 0)}, std::pair{TPointF(10.07f, 0), TPointF(20, 5)}}) {
    auto line = std::make_unique<TSK_Path>(0, 0xFF00FFFF, 1.5f, TStrokeDash::Solid, doc.getNextID());
    line->drawLinePath(from, to);
    doc.add(std::move(line), 0);
  }
  w->state().paint.FShow_intersections = false;
  ASSERT_EQ(w->state().document.FIntersections.Count(), 0);
  w->canvas().actRecalcIntersections->trigger();
  ASSERT_EQ(w->state().document.FIntersections.Count(), 1);
  EXPECT_EQ(w->state().document.FIntersections[0]->FPoint, TPointF(10, 0));
  EXPECT_TRUE(w->state().paint.FShow_intersections);
}

// Regression: with no documents folder, Save of an untitled document started its dialog in the
// home folder with the name "Documents" (the missing folder's), and wrote ~/Documents.skc. The
// dialog starts in the documents folder, made for it, with a name of its own.
TEST(DocumentWindow, SaveOfAnUntitledDocumentProposesANameInTheDocumentsFolder)
{
  const auto folder = skivora::test::makeScratchFolder("docwin-untitled-save");
  const fs::path documents = folder / "home" / "Documents";
  const std::string before = std::getenv("XDG_DOCUMENTS_DIR") ? std::getenv("XDG_DOCUMENTS_DIR") : "";
  setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
  // The real save dialog; every other question answered by the script.
  struct RealSaveDialog : ScriptedPrompts {
    using ScriptedPrompts::ScriptedPrompts;
    std::unique_ptr<WindowPrompts> modal = makeModalPrompts();
    QString chooseFileToSave(QWidget* parent, const QString& start, const QString& name) override
    {
      return modal->chooseFileToSave(parent, start, name);
    }
  };
  Answers answers;
  skivora::test::turnOffDemoAtStart(folder / "skivora");
  auto w =
      std::make_unique<TfrmSkiv>(StartupEnvironment{folder / "skivora", {}}, std::make_unique<RealSaveDialog>(answers));
  ASSERT_TRUE(w->FormCreate());
  w->show();
  QString shownFolder, shownName;
  QTimer answering;
  QObject::connect(&answering, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    shownFolder = dialog->directory().absolutePath();
    if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) shownName = name->text();
    dialog->reject();
  });
  answering.start(20);
  w->documentPart().actSaveProjectAs->trigger();
  answering.stop();
  setenv("XDG_DOCUMENTS_DIR", before.c_str(), 1);
  EXPECT_EQ(shownFolder.toStdString(), documents.string());
  EXPECT_EQ(shownName, "Untitled");
  EXPECT_TRUE(fs::is_directory(documents)) << "the documents folder is made";
  EXPECT_FALSE(fs::exists(folder / "home" / "Documents.skc"));
  w->state().document.MarkModified(false);
}

// "Recalc Intersections" on a pile of copies, every one crossing every other: a progress dialog
// with a Cancel shows; the Cancel leaves the intersections the document had and shows them as
// they were.
TEST(DocumentWindow, RecalcIntersectionsOnAPileShowsItsProgressAndACancelKeepsTheListItHad)
{
  const auto folder = skivora::test::makeScratchFolder("docwin-recalc-pile");
  Answers answers;
  auto w = startWindow(folder / "skivora", answers);
  w->show();
  TShapeList& doc = *w->state().document.PathList;
  const auto addLine = [&doc](TPointF from, TPointF to) { addLineTo(doc, from, to); };
  addLine({20, 0}, {30, 10});
  addLine({20, 10}, {30, 0});
  w->canvas().actRecalcIntersections->trigger();
  ASSERT_EQ(w->state().document.FIntersections.Count(), 1);
  const TPointF crossing = w->state().document.FIntersections[0]->FPoint;
  // Each a hair beside the last, every one crossing every other.
  for (int i = 0; i < 2000; ++i) {
    const float x = float(i) * 0.002f;
    addLine({x, 0.0f}, {10.0f - x - 1e-6f * float(i) * float(i), 10.0f});
  }
  w->state().paint.FShow_intersections = false;

  bool shown = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QProgressDialog* dialog : w->findChildren<QProgressDialog*>("dlgProgress"))
      if (dialog->isVisible() && !shown) {
        shown = true;
        EXPECT_FALSE(dialog->labelText().isEmpty());
        dialog->cancel();
      }
  });
  poll.start(20);
  w->canvas().actRecalcIntersections->trigger();
  poll.stop();
  EXPECT_TRUE(shown);
  ASSERT_EQ(w->state().document.FIntersections.Count(), 1);
  EXPECT_EQ(w->state().document.FIntersections[0]->FPoint, crossing);
  EXPECT_FALSE(w->state().paint.FShow_intersections);
  EXPECT_TRUE(w->findChildren<QProgressDialog*>("dlgProgress").isEmpty());
}

// Open of a pile of lines, every one crossing every other: the progress shows with a Cancel, as
// an import's does; the Cancel leaves the document that was open as it was (its shapes, their
// intersections, its name, its memo and its history).
TEST(DocumentWindow, OpeningAPileShowsItsProgressAndACancelLeavesTheDocumentAsItWas)
{
  const auto folder = skivora::test::makeScratchFolder("docwin-open-pile");
  Answers answers;
  auto w = startWindow(folder / "skivora", answers);
  // The pointer checked is the open's own. A paint slow enough shows the busy pointer of its
  // own, and a loaded machine makes any paint that slow: no paint here counts as long.
  w->canvas().pbox->setLongPaint(1e9, 1e9);
  w->show();
  TShapeList& doc = *w->state().document.PathList;
  const auto addLine = [&doc](TPointF from, TPointF to) { addLineTo(doc, from, to); };
  // The pile, saved: 2,000 lines through one point, 0.02 mm apart at their ends.
  for (int i = 0; i < 2000; ++i) {
    const float x = float(i) * 0.02f;
    addLine({x, 0.0f}, {50.0f - x, 10.0f});
  }
  const std::string pile = (folder / "pile.skc").string();
  answers.saveFiles.push_back(QString::fromStdString(pile));
  w->documentPart().actSaveProjectAs->trigger();
  ASSERT_TRUE(fs::exists(pile));
  w->documentPart().actNewProject->trigger();
  ASSERT_EQ(doc.count(), 0);

  // The document that is open: two crossing lines, saved, with a memo, then a third line.
  addLine({20, 0}, {30, 10});
  addLine({20, 10}, {30, 0});
  w->tools().TakeUndoSnapshot();
  w->canvas().actRecalcIntersections->trigger();
  const std::string belt = (folder / "belt.skc").string();
  answers.saveFiles.push_back(QString::fromStdString(belt));
  w->documentPart().actSaveProjectAs->trigger();
  addLine({40, 0}, {50, 0});
  w->tools().TakeUndoSnapshot();
  doc.FMemo = "belt memo";
  const std::vector<int32_t> ids = [&doc] {
    std::vector<int32_t> out;
    for (TSK_Path* s : doc) out.push_back(s->ID());
    return out;
  }();
  const int records = w->state().document.FIntersections.Count();
  ASSERT_EQ(records, 1);
  const size_t undoSteps = w->state().undo.FUndoList.size();
  const bool changed = doc.FIsChanged;

  bool shown = false;
  QString label;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QProgressDialog* dialog : w->findChildren<QProgressDialog*>("dlgProgress"))
      if (dialog->isVisible() && !shown) {
        shown = true;
        label = dialog->labelText();
        dialog->cancel();
      }
  });
  poll.start(20);
  answers.saveChanges.push_back(SaveChangesAnswer::No);
  answers.openFiles.push_back(QString::fromStdString(pile));
  w->documentPart().actLoadProject->trigger();
  poll.stop();
  ASSERT_TRUE(shown) << "the open showed its progress";
  EXPECT_EQ(label.toStdString(), "Opening the project…");
  EXPECT_TRUE(w->findChildren<QProgressDialog*>("dlgProgress").isEmpty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  const std::vector<int32_t> idsAfter = [&doc] {
    std::vector<int32_t> out;
    for (TSK_Path* s : doc) out.push_back(s->ID());
    return out;
  }();
  EXPECT_EQ(idsAfter, ids);
  EXPECT_EQ(w->state().document.FIntersections.Count(), records);
  EXPECT_EQ(w->state().document.FFilename, belt);
  EXPECT_EQ(doc.FMemo, "belt memo");
  EXPECT_EQ(doc.FIsChanged, changed);
  EXPECT_EQ(w->state().undo.FUndoList.size(), undoSteps);
  EXPECT_TRUE(answers.problems.empty());
}

// Regression: a Cancel in the progress of the start's recovery left the crashed run's file under a
// name no start offers, marked the empty document changed and auto-saved it, so that after the next
// crash the start reopened the empty file. Now the start says where the work waits, the empty
// document is left unchanged, and the work is what the start after offers.
TEST(DocumentWindow, ACancelledRecoveryAtTheStartKeepsTheWorkForTheNextStart)
{
  const auto folder = skivora::test::makeScratchFolder("docwin-recover-cancel");
  const fs::path settings = folder / "skivora";
  fs::create_directories(settings);
  // What a killed window left: a pile of 2,000 lines through one point, long to reopen.
  TShapeList left;
  for (int i = 0; i < 2000; ++i) {
    const float x = float(i) * 0.02f;
    addLineTo(left, {x, 0.0f}, {50.0f - x, 10.0f});
  }
  writeDocumentFile(settings / "autosave_4711.tmp", left, {});
  left.clearAll();

  bool shown = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&shown] {
    for (QWidget* widget : QApplication::allWidgets())
      if (auto* dialog = qobject_cast<QProgressDialog*>(widget);
          dialog && dialog->objectName() == "dlgProgress" && dialog->isVisible() && !shown) {
        shown = true;
        dialog->cancel();
      }
  });
  poll.start(20);
  Answers cancelling;
  auto w = startWindow(settings, cancelling);
  poll.stop();
  ASSERT_TRUE(shown) << "the recovery showed its progress";
  w->show();
  QCoreApplication::processEvents(); // what the start has to say, once the window is up
  const fs::path kept = settings / "autosave_4711a.tmp";
  ASSERT_EQ(cancelling.problems.size(), 1u);
  EXPECT_EQ(cancelling.problems[0], "The auto-saved work was not reopened. It is kept in " + kept.string() +
                                        " and offered again at the next start.");
  EXPECT_TRUE(fs::exists(kept));
  TShapeList& doc = *w->state().document.PathList;
  EXPECT_EQ(doc.count(), 0);
  EXPECT_FALSE(doc.FIsChanged);
  EXPECT_FALSE(w->tools().actUndo->isEnabled());
  advanceClock(*w, 5);
  w->documentPart().TimerAutoSave->timeout({});
  w->documents().waitForAutoSave();
  const fs::path runFile = w->documents().GetAutoSaveFileName();
  EXPECT_FALSE(fs::exists(runFile)) << "no empty document is auto-saved";

  // Killed: the work is what the next start offers (reopening it is the document commands' test).
  w.reset();
  EXPECT_EQ(listRecoverableAutoSaveFiles(settings), (std::vector<fs::path>{kept}));
}
