// The document commands over the editor state, with a window stand-in that records what the
// window is asked to do: Save and Save As, the question about unsaved changes, Open with its
// failures (a rejected file leaves the document untitled), New, Clear All (which also lets the
// mandala tool centre the view again), Open Demo (its drawing made exact once read), the memo,
// the auto-save tick with its three-second rule, the pictures of a document within their budget,
// stored pictures that cannot be used named and kept, unreadable layers and print pages told,
// and crash recovery: the auto-save file of a run that died is reopened by the next start, that of
// a window still running is left alone; whatever happens on the way (a cancelled recovery, a
// command that stops after No, an own file that cannot be written, a drawing rescued after a failed
// command) the work stays where a later start finds it, and never goes over the user's file
// half-done.
#include "shell/DocumentCommands.h"

#include "document/AppFolders.h"
#include "document/AutoSave.h"
#include "document/BackdropState.h"
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/EditState.h"
#include "document/EditorState.h"
#include "document/FileReplace.h"
#include "document/LayerState.h"
#include "document/MandalaState.h"
#include "document/MathExpParser.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "geometry/Intersection.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "io/StlExportSession.h"
#include "platform/FileLock.h"
#include "platform/Json.h"
#include "stitching/PrickingIron.h"
#include "stitching/PrickingIronToolbox.h"
#include "support/HostilePictures.h"
#include "support/PictureBytes.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"
#include "tools/QuietEditorServices.h"
#include "tools/StitchSimulationCommands.h"
#include "translations/TMultiLang.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

using namespace skivora;
using skivora::test::makeLine;
namespace fs = std::filesystem;

namespace {

constexpr double kSecond = 1.0 / 86400.0;

class FakeHost : public DocumentPrompts,
                 public DocumentView,
                 public DocumentUndo,
                 public BackdropPictures,
                 public DemoProjectFiles,
                 public DrawingRegularizer {
public:
  std::deque<SaveChangesAnswer> answers;
  std::deque<bool> yesNo;
  std::deque<std::optional<std::string>> openChoices;
  std::deque<std::optional<std::string>> saveChoices;
  std::vector<std::string> errors;
  std::vector<std::string> questions;
  std::vector<std::pair<std::string, std::string>> saveDialogStarts;
  std::string memo;
  bool memoExpanded = false;
  std::string caption = "(none)";
  std::string status;
  int snapshots = 0;
  int layerListRefreshes = 0;
  int timerRestarts = 0;
  int demoExtractions = 0;
  int regularizations = 0;
  bool demoPanel = false;
  bool highlight = false;
  std::function<void()> onSnapshot;
  std::function<void()> onExtractDemo;
  std::function<void()> onResetView;
  std::vector<fs::path> pdfFilesOpened;
  int pdfPagesChosen = 0;
  StoredPictureProblem pdfProblem = StoredPictureProblem::NoPageChosen;
  bool picturesDecode = true;
  // Runs while each question, message or file dialog is shown, as the window's event loop runs
  // the timers then.
  std::function<void()> whileShown;
  // The progress of a long reading; false cancels it. Without it the reading goes on.
  std::function<bool()> goOnAnswer;
  int progressAsked = 0;

  SaveChangesAnswer askSaveChanges(const std::string& text) override
  {
    questions.push_back(text);
    shown();
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  bool askYesNo(const std::string& text) override
  {
    questions.push_back(text);
    shown();
    bool a = yesNo.front();
    yesNo.pop_front();
    return a;
  }
  void showError(const std::string& text) override
  {
    errors.push_back(text);
    shown();
  }
  std::optional<std::string> chooseFileToOpen() override
  {
    shown();
    auto c = openChoices.front();
    openChoices.pop_front();
    return c;
  }
  std::optional<std::string> chooseFileToSave(const std::string& folder, const std::string& name) override
  {
    saveDialogStarts.emplace_back(folder, name);
    shown();
    auto c = saveChoices.front();
    saveChoices.pop_front();
    return c;
  }
  std::string memoText() const override { return memo; }
  void setMemoText(const std::string& text) override { memo = text; }
  void setMemoExpanded(bool expanded) override { memoExpanded = expanded; }
  void updateCaption(const std::string& filePath) override { caption = filePath; }
  void showStatus(const std::string& text) override { status = text; }
  void restartAutoSaveTimer() override { ++timerRestarts; }
  void setOpenDemoPanelVisible(bool visible) override { demoPanel = visible; }
  void setHighlightActiveLayer(bool checked) override { highlight = checked; }
  void refreshCanvas() override {}
  void showDrawingNow() override {}
  void setBusy(bool busy) override { busyTimes += busy ? 1 : 0; }
  int busyTimes = 0;
  void backdropsCleared() override {}
  void backdropsRead() override {}
  void resetView() override
  {
    if (onResetView) onResetView();
  }
  void refreshLayerList() override { ++layerListRefreshes; }
  void updateSelectionActions() override {}
  void refreshLint() override {}
  void takeUndoSnapshot() override
  {
    ++snapshots;
    if (onSnapshot) onSnapshot();
  }
  // A picture file whose bytes are of a picture the model holds (the window decodes the rest).
  std::unique_ptr<TBackdrop> loadBackdropPicture(const fs::path& file) override
  {
    auto b = std::make_unique<TBackdrop>();
    if (!b->setPicture(test::readFileBytes(file))) return nullptr;
    b->setDPI(kDefaultBackdropDpi);
    b->FFullPath = file.string();
    return b;
  }
  // Each PDF gives the number of pages chosen, 100 x 50 pixels each, named as the window names them;
  // with none, the chooser's reason.
  PdfPageChoice loadBackdropPdfPages(const fs::path& file) override
  {
    pdfFilesOpened.push_back(file);
    PdfPageChoice choice;
    for (int i = 0; i < pdfPagesChosen; ++i) {
      auto page = std::make_unique<TBackdrop>();
      page->setPicture(test::pngHeader(100, 50));
      page->setDPI(kDefaultBackdropDpi);
      page->FFullPath = "plan" + std::to_string(i + 1);
      choice.pages.push_back(std::move(page));
    }
    if (choice.pages.empty()) choice.problem = pdfProblem;
    return choice;
  }
  bool pictureDecodes(const TBackdrop&) override { return picturesDecode; }
  bool goOn(size_t, size_t) override
  {
    ++progressAsked;
    return !goOnAnswer || goOnAnswer();
  }
  void extractDemoProject() override
  {
    ++demoExtractions;
    if (onExtractDemo) onExtractDemo();
  }
  void regularizeDrawing() override { ++regularizations; }

  void shown()
  {
    if (whileShown) whileShown();
  }

  DocumentFeatures features()
  {
    DocumentFeatures f;
    f.view = this;
    f.undo = this;
    f.pictures = this;
    f.demo = this;
    f.regularizer = this;
    return f;
  }
};

// One program window's model: state, stand-in window and commands, on a settable clock.
struct Window {
  EditorState state;
  FakeHost host;
  DocumentCommands commands{state, host, host.features()};
  double clock = 45000.0;

  explicit Window(const fs::path& settings, const std::string& run = "42")
  {
    state.settings.CreateAppDataFolders(settings);
    state.CreateDocument();
    state.document.PathList->clearAll();
    state.document.FRandomStr = run;
    commands.setClock([this] { return clock; });
    // The auto-save's write runs at once, so each tick's outcome is known when it returns.
    commands.setBackgroundRun([](std::function<void()> job) {
      std::packaged_task<void()> task(std::move(job));
      std::future<void> done = task.get_future();
      task();
      return done;
    });
    // What an undo step does to the document's times until the undo subsystem takes over.
    host.onSnapshot = [this] {
      state.document.PathList->FLastOperatedTime = clock;
      commands.MarkModified(true);
    };
  }
  TShapeList& doc() { return *state.document.PathList; }
  void drawLine(TPointF a, TPointF b)
  {
    doc().add(makeLine(a, b, doc().getNextID()), state.layers.FActiveLayer);
    host.takeUndoSnapshot();
  }
  void wait(double seconds) { clock += seconds * kSecond; }
  // Ticks once a second for the given number of seconds.
  void run(int seconds)
  {
    for (int i = 0; i < seconds; ++i) {
      wait(1);
      commands.TimerAutoSaveTimer();
    }
  }
};

void writeText(const fs::path& file, const std::string& text)
{
  std::ofstream(file, std::ios::binary) << text;
}

} // namespace

// ---- PDF pages named by a document --------------------------------------------------------

TEST(DocumentCommands, StoredPdfPathOpensItsPageChoiceOnlyForARegularFile)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-pdf-backdrop");
  writeText(folder / "plan.pdf", "%PDF-1.4");
  ASSERT_EQ(mkfifo((folder / "pipe.pdf").c_str(), 0600), 0);
  fs::create_directories(folder / "dir.pdf");
  Window writer(folder / "a");
  writer.drawLine({0, 0}, {10, 0});
  const auto stored = [](const std::string& path) {
    return JsonValue{{"fullpath", path}, {"topleft", JsonValue::array({40.0, 50.0})},
                     {"angle", "15.0"},  {"dpi", "300.0"},
                     {"w", "8.4666"},    {"h", "4.2333"}};
  };
  writeDocumentFile(folder / "p.skc", writer.doc(),
                    {stored("C:\\scans\\plan.pdf"), stored((folder / "pipe.pdf").string()),
                     stored((folder / "dir.pdf").string()), stored("/etc/passwd.pdf")});

  Window w(folder / "b");
  w.host.pdfPagesChosen = 2;
  ASSERT_TRUE(w.commands.LoadProject((folder / "p.skc").string()));
  // Only the file beside the document was opened; the FIFO, the folder and the missing file never.
  ASSERT_EQ(w.host.pdfFilesOpened.size(), 1u);
  EXPECT_EQ(w.host.pdfFilesOpened[0], folder / "plan.pdf");
  const auto& list = w.state.backdrops.FBackdrops;
  ASSERT_EQ(list.size(), 2u);
  // The first page lines up as an added one; the last takes the stored place and turn.
  EXPECT_EQ(list[0]->FFullPath, "plan1");
  EXPECT_EQ(list[0]->FLeftTop, (TPointF{0, 0}));
  EXPECT_EQ(list[0]->undoCount(), 1u);
  EXPECT_EQ(list[1]->FFullPath, "plan2");
  EXPECT_EQ(list[1]->FLeftTop, (TPointF{40, 50}));
  EXPECT_EQ(list[1]->FAngle, 15.0f);
  EXPECT_EQ(list[1]->undoCount(), 1u);
  EXPECT_EQ(list[1]->performUndo().Dpi, -1.0f) << "no placement state to go back to";

  // A cancelled choice adds nothing.
  Window cancelled(folder / "c");
  ASSERT_TRUE(cancelled.commands.LoadProject((folder / "p.skc").string()));
  EXPECT_EQ(cancelled.host.pdfFilesOpened.size(), 1u);
  EXPECT_TRUE(cancelled.state.backdrops.FBackdrops.empty());
}

// ---- trace pictures that cannot be used --------------------------------------------------------

namespace {

JsonValue storedPicture(const JsonValue& fullPath)
{
  JsonValue stored{{"topleft", JsonValue::array({40.0, 50.0})},
                   {"angle", "15.0"},
                   {"dpi", "150.0"},
                   {"w", "6.7733332"},
                   {"h", "5.0799999"}};
  if (!fullPath.is_null()) stored["fullpath"] = fullPath;
  return stored;
}

} // namespace

// Every stored picture that cannot be used is named with what is wrong with it, in the order
// stored, and kept as it was read: saving writes it back in its place. Entries that name no file
// are kept without a word.
TEST(DocumentCommands, UnusablePicturesAreNamedWithTheirReasonAndKeptAsRead)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-unusable-pictures");
  test::writeFileBytes(folder / "good.png", test::pngHeader(40, 30));
  test::writeFileBytes(folder / "corrupt.png", "this is a text file");
  test::writeFileBytes(folder / "notes.txt", test::pngHeader(40, 30));
  test::writeFileBytes(folder / "giant.png", test::pngHeader(20000, 20000));
  fs::create_directories(folder / "folder.png");
  {
    std::ofstream huge(folder / "huge.png", std::ios::binary);
    huge.seekp(std::streamoff(kMaxBackdropFileBytes));
    huge.put('\0');
  }
  const auto at = [&folder](const char* name) { return (folder / name).string(); };
  JsonValue embedded = storedPicture(JsonValue());
  embedded["zipbmp"] = "QQ==";
  JsonValue emptyPath = storedPicture("");
  emptyPath["zipbmp"] = "QQ==";
  const std::vector<JsonValue> stored{storedPicture(at("missing.png")),
                                      storedPicture(at("good.png")),
                                      storedPicture(at("corrupt.png")),
                                      storedPicture(at("notes.txt")),
                                      storedPicture(at("folder.png")),
                                      storedPicture(at("huge.png")),
                                      storedPicture(at("giant.png")),
                                      embedded,
                                      emptyPath,
                                      JsonValue(7)};
  Window writer(folder / "a");
  writer.drawLine({0, 0}, {10, 0});
  writeDocumentFile(folder / "p.skc", writer.doc(), stored);

  Window w(folder / "b");
  ASSERT_TRUE(w.commands.LoadProject((folder / "p.skc").string()));
  EXPECT_EQ(w.host.errors,
            std::vector<std::string>{"File not found: " + at("missing.png") + "\nNot a picture: " + at("corrupt.png") +
                                     "\nNot a picture: " + at("notes.txt") + "\nNot a file: " + at("folder.png") +
                                     "\nToo large: " + at("huge.png") + "\nToo large: " + at("giant.png")});
  EXPECT_EQ(w.state.document.FFilename, (folder / "p.skc").string()) << "nothing of the file was lost";
  ASSERT_EQ(w.state.backdrops.FBackdrops.size(), 1u);
  EXPECT_EQ(w.state.backdrops.FBackdrops[0]->FLeftTop, (TPointF{40, 50}));
  EXPECT_EQ(w.state.backdrops.FKeptBackdrops.size(), stored.size() - 1);

  w.doc().FIsChanged = true;
  ASSERT_TRUE(w.commands.SaveProject());
  const JsonValue saved = parseJsonText(decodeTextFileBytes(readFileBytes(folder / "p.skc")));
  ASSERT_EQ(saved["backdrops"].size(), stored.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    if (i == 1) continue; // the picture that opened
    EXPECT_EQ(saved["backdrops"][i], stored[i]) << i;
  }
  EXPECT_EQ(saved["backdrops"][1]["fullpath"], at("good.png"));
}

// The third picture of 100 million pixels passes what a document's pictures may hold in all: it
// is named and kept, not only counted.
TEST(DocumentCommands, APictureFileBeyondTheBudgetIsNamedAndKept)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-budget-path");
  std::vector<JsonValue> stored;
  for (const char* name : {"one.png", "two.png", "three.png"}) {
    test::writeFileBytes(folder / name, test::pngHeader(10000, 10000));
    stored.push_back(storedPicture((folder / name).string()));
  }
  Window writer(folder / "a");
  writeDocumentFile(folder / "p.skc", writer.doc(), stored);

  Window w(folder / "b");
  ASSERT_TRUE(w.commands.LoadProject((folder / "p.skc").string()));
  EXPECT_EQ(w.host.errors,
            std::vector<std::string>{"Beyond the document's picture limit: " + (folder / "three.png").string()});
  EXPECT_EQ(w.state.backdrops.FBackdrops.size(), 2u);
  ASSERT_EQ(w.state.backdrops.FKeptBackdrops.size(), 1u);
  EXPECT_EQ(w.state.backdrops.backdropObjects()[2], stored[2]);
}

// A PDF the document names that gives no page is told once, with why: the user chose none, it
// does not open as a PDF, or none of its chosen pages could be drawn. The entry keeps its reason.
TEST(DocumentCommands, AStoredPdfWithoutPagesIsToldWhyOnce)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-pdf-reasons");
  writeText(folder / "plan.pdf", "%PDF-1.4");
  Window writer(folder / "a");
  writer.drawLine({0, 0}, {10, 0});
  const std::string pdf = (folder / "plan.pdf").string();
  writeDocumentFile(folder / "p.skc", writer.doc(), {storedPicture(pdf)});
  const struct {
    StoredPictureProblem problem;
    const char* reason;
  } cases[] = {{StoredPictureProblem::NoPageChosen, "No page chosen"},
               {StoredPictureProblem::DamagedPdf, "Cannot be opened as a PDF"},
               {StoredPictureProblem::NoUsablePage, "No usable page"}};
  for (const auto& c : cases) {
    Window w(folder / c.reason);
    w.host.pdfProblem = c.problem;
    ASSERT_TRUE(w.commands.LoadProject((folder / "p.skc").string()));
    EXPECT_EQ(w.host.errors, std::vector<std::string>{std::string(c.reason) + ": " + pdf}) << c.reason;
    ASSERT_EQ(w.state.backdrops.FKeptBackdrops.size(), 1u) << c.reason;
    EXPECT_EQ(w.state.backdrops.FKeptBackdrops[0].reason, c.reason);
  }
}

// Each picture file that will not do has its own reason, found before anything decodes it: a
// link to nothing is not found, a FIFO, a device or a folder is no file, a file the user may not
// read is told so (from the system's error; the tests run with every right), one too large by its
// bytes or by the pixels its header states is too large, and one of no picture format is none.
TEST(DocumentCommands, EachUnusablePictureFileHasItsOwnReason)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-picture-reasons");
  test::writeFileBytes(folder / "good.png", test::pngHeader(40, 30));
  test::writeFileBytes(folder / "text.png", "this is a text file");
  test::writeFileBytes(folder / "giant.png", test::pngHeader(20000, 20000));
  fs::create_directories(folder / "folder.png");
  ASSERT_EQ(mkfifo((folder / "pipe.png").c_str(), 0600), 0);
  fs::create_symlink(folder / "gone.png", folder / "dangling.png");
  {
    std::ofstream huge(folder / "huge.png", std::ios::binary);
    huge.seekp(std::streamoff(kMaxBackdropFileBytes));
    huge.put('\0');
  }
  using P = StoredPictureProblem;
  const struct {
    fs::path file;
    std::optional<P> problem;
  } cases[] = {{folder / "good.png", std::nullopt},
               {folder / "missing.png", P::NotFound},
               {folder / "dangling.png", P::NotFound},
               {folder / "pipe.png", P::NotAFile},
               {"/dev/null", P::NotAFile},
               {folder / "folder.png", P::NotAFile},
               {folder / "huge.png", P::TooLarge},
               {folder / "giant.png", P::TooLarge},
               {folder / "text.png", P::NotAPicture}};
  for (const auto& c : cases) EXPECT_EQ(PictureFileProblem(c.file, kMaxBackdropFileBytes), c.problem) << c.file;

  const struct {
    int error;
    P problem;
  } errors[] = {{EACCES, P::NoPermission}, {EPERM, P::NoPermission}, {ENOENT, P::NotFound},
                {EISDIR, P::NotAFile},     {ENXIO, P::NotAFile},     {EIO, P::NotAPicture}};
  for (const auto& e : errors) EXPECT_EQ(OpenFailureProblem(e.error), e.problem) << e.error;
  EXPECT_EQ(StoredPictureReason("Fichier introuvable : "), "Fichier introuvable");
  EXPECT_EQ(StoredPictureReason("\xE6\x9C\xAA\xE6\x89\xBE\xE5\x88\xB0\xEF\xBC\x9A"),
            "\xE6\x9C\xAA\xE6\x89\xBE\xE5\x88\xB0");

  // A document naming the link is told the file is not found, not that it is no file.
  Window writer(folder / "a");
  writer.drawLine({0, 0}, {10, 0});
  writeDocumentFile(folder / "p.skc", writer.doc(), {storedPicture((folder / "dangling.png").string())});
  Window w(folder / "b");
  ASSERT_TRUE(w.commands.LoadProject((folder / "p.skc").string()));
  EXPECT_EQ(w.host.errors, std::vector<std::string>{"File not found: " + (folder / "dangling.png").string()});
}

// An entry that names a good picture file but holds no picture text (null, empty, a number), one
// whose picture text is damaged and one whose picture does not decode are each named with their
// stored path and reason, in the chosen language, and kept as read: saving writes them back whole.
TEST(DocumentCommands, EmbeddedPicturesThatCannotBeShownAreNamedAndKeptAsRead)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-embedded-reasons");
  test::writeFileBytes(folder / "good.png", test::pngHeader(40, 30));
  const std::string good = (folder / "good.png").string();
  const auto embedded = [&good](const JsonValue& text) {
    JsonValue e = storedPicture(good);
    e["zipbmp"] = text;
    return e;
  };
  const std::vector<JsonValue> stored{embedded(JsonValue()), embedded(""), embedded(7), embedded("QQ==")};
  Window writer(folder / "a");
  writer.drawLine({0, 0}, {10, 0});
  writeDocumentFile(folder / "p.skc", writer.doc(), stored);

  const struct {
    const char* language;
    const char* none;
    const char* damaged;
  } languages[] = {{"en", "No picture stored in the document", "Damaged picture in the document"},
                   {"de", "Kein Bild im Dokument gespeichert",
                    "Besch\xC3\xA4"
                    "digtes Bild im Dokument"}};
  for (const auto& l : languages) {
    Window w(folder / l.language);
    w.state.ApplyLanguage(l.language);
    ASSERT_TRUE(w.commands.LoadProject((folder / "p.skc").string()));
    const std::string none = std::string(l.none) + ": " + good;
    EXPECT_EQ(w.host.errors,
              std::vector<std::string>{none + "\n" + none + "\n" + none + "\n" + l.damaged + ": " + good});
    EXPECT_TRUE(w.state.backdrops.FBackdrops.empty());
    const auto& kept = w.state.backdrops.FKeptBackdrops;
    ASSERT_EQ(kept.size(), stored.size());
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].reason, i < 3 ? l.none : l.damaged) << i;
    w.doc().FIsChanged = true;
    ASSERT_TRUE(w.commands.SaveProject());
    const JsonValue saved = parseJsonText(decodeTextFileBytes(readFileBytes(folder / "p.skc")));
    for (size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(saved["backdrops"][i], stored[i]) << i;
  }

  // A picture the model holds but the window cannot decode is damaged too.
  writeDocumentFile(folder / "q.skc", writer.doc(),
                    {test::backdropObject(good, test::zeroPaddedPictureText(10, 10, 64))});
  Window w(folder / "c");
  w.host.picturesDecode = false;
  ASSERT_TRUE(w.commands.LoadProject((folder / "q.skc").string()));
  EXPECT_EQ(w.host.errors, std::vector<std::string>{"Damaged picture in the document: " + good});
  EXPECT_EQ(w.state.backdrops.FKeptBackdrops.size(), 1u);
}

TEST(DocumentCommands, AKeptEntryIsNamedByItsStoredPathOrTheFileBesideTheDocument)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-kept-naming");
  BackdropState backdrops;
  backdrops.FKeptBackdrops = {{0, storedPicture("C:\\scans\\front.png")},
                              {0, storedPicture((folder / "pictures" / "back.png").string())},
                              {0, storedPicture(JsonValue())}};
  const fs::path document = folder / "bag.skc";
  EXPECT_EQ(KeptBackdropNaming(backdrops, document, folder / "front.png"), 0u);
  EXPECT_EQ(KeptBackdropNaming(backdrops, document, folder / "pictures" / "back.png"), 1u);
  EXPECT_EQ(KeptBackdropNaming(backdrops, document, folder / "pictures" / ".." / "pictures" / "back.png"), 1u);
  EXPECT_EQ(KeptBackdropNaming(backdrops, document, folder / "back.png"), 1u) << "read beside the document too";
  EXPECT_FALSE(KeptBackdropNaming(backdrops, document, folder / "side.png"));
  EXPECT_FALSE(KeptBackdropNaming(backdrops, "", folder / "front.png")) << "an untitled document has no folder";
}

// The Trace Image box's row of a kept entry: its name, or a phrase for an entry without a path,
// and in brackets the reason told at open (in French without the blank before the colon).
TEST(DocumentCommands, AKeptEntryRowNamesItsReasonInTheLanguage)
{
  struct Case {
    const char* lang;
    const char* path;
    const char* reason;
    const char* row;
  };
  const Case cases[] = {
      {"en", "C:\\scans\\gone.png", "FileNotFound", "gone.png (File not found)"},
      {"de", "/pics/pic_missing.png", "FileNotFound", "pic_missing.png (Datei nicht gefunden)"},
      {"de", "/pics/notes.png", "BackdropNotAPicture", "notes.png (Kein Bild)"},
      {"fr", "/pics/big.png", "BackdropTooLarge", "big.png (Trop volumineux)"},
      {"en", "/pics/many.pdf", "BackdropOverBudget", "many.pdf (Beyond the document's picture limit)"},
      {"en", "", "", "Picture without a file name"},
      {"de", "", "", "Bild ohne Dateinamen"},
      {"en", "/pics/unread.png", "", "unread.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + c.row);
    EditorState state;
    state.ApplyLanguage(c.lang);
    // The reason as opening records it: the message's phrase without its colon.
    const std::string reason = *c.reason ? StoredPictureReason(state.settings.translate(c.reason)) : std::string();
    const KeptEntry kept{0, *c.path ? storedPicture(c.path) : storedPicture(JsonValue()), reason};
    EXPECT_EQ(KeptBackdropRowText(kept, state.settings), c.row);
  }
}

// Layer entries that are no objects and print pages without a readable position cannot be saved
// again: the user is told, and the document opens untitled so that Save cannot overwrite the file.
TEST(DocumentCommands, UnreadableLayersAndPrintPagesAreToldAndLeaveTheDocumentUntitled)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-unreadable-entries");
  TShapeList doc;
  doc.add(makeLine({0, 0}, {10, 0}, 1), 0);
  JsonValue root = documentToJson(doc, {});
  doc.clearAll();
  root["layers"].push_back("Stitch");
  root["printareas"].push_back(JsonValue{{"target", true}, {"scalepos", 0}});
  const fs::path file = folder / "entries.skc";
  writeText(file, jsonFileBytes(root));

  Window w(folder / "b");
  w.commands.LoadProject(file.string());
  EXPECT_EQ(w.host.errors, std::vector<std::string>{"2 layer or print page entry(ies) in this file could not be read "
                                                    "and were left out. The document is untitled, so saving it "
                                                    "does not overwrite the file."});
  EXPECT_TRUE(w.state.document.FFilename.empty());
  EXPECT_EQ(w.host.caption, "");
  EXPECT_EQ(w.doc().count(), 1);
}

// ---- save, save as, unsaved changes -----------------------------------------------------------

TEST(DocumentCommands, SaveWritesTheFileAndMarksTheDocumentSaved)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-save");
  Window w(folder / "settings");
  w.drawLine({0, 0}, {10, 0});
  w.host.memo = "typed but not yet stored";
  w.host.saveChoices.push_back((folder / "bag.skc").string());
  w.commands.actSaveProjectExecute();
  EXPECT_EQ(w.state.document.FFilename, (folder / "bag.skc").string());
  // Untitled, it starts in the documents folder with a name of its own.
  EXPECT_EQ(w.host.saveDialogStarts.at(0),
            (std::pair<std::string, std::string>{documentsFolderPath().string(), "Untitled"}));
  EXPECT_EQ(w.host.caption, w.state.document.FFilename);
  EXPECT_EQ(w.host.status, "Saved bag.skc");
  EXPECT_FALSE(w.doc().FIsChanged);
  EXPECT_EQ(w.doc().FLastSavedTime, w.clock);
  EXPECT_EQ(w.host.timerRestarts, 1);
  EXPECT_EQ(w.doc().FMemo, "typed but not yet stored");
  EXPECT_EQ(readFileBytes(folder / "bag.skc"), documentFileBytes(w.doc(), {}));

  // Save As starts in the file's folder with its name.
  w.host.saveChoices.push_back(std::nullopt);
  EXPECT_FALSE(w.commands.SaveProjectAs());
  EXPECT_EQ(w.host.saveDialogStarts.at(1), (std::pair<std::string, std::string>{folder.string(), "bag"}));
}

TEST(DocumentCommands, SaveFailureIsShownAndTheDocumentStaysChanged)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-save-fail");
  Window w(folder / "settings");
  w.drawLine({0, 0}, {10, 0});
  w.state.document.FFilename = (folder / "no-such-folder" / "x.skc").string();
  EXPECT_FALSE(w.commands.SaveProject());
  EXPECT_EQ(w.host.errors.size(), 1u);
  EXPECT_TRUE(w.doc().FIsChanged);
}

TEST(DocumentCommands, UnsavedChangesQuestion)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-ask");
  struct Case {
    bool changed;
    std::optional<SaveChangesAnswer> answer;
    std::optional<std::string> saveAs;
    bool result;
    bool autoSaveFileStays;
  };
  const Case cases[] = {
      {false, std::nullopt, std::nullopt, true, true},
      {true, SaveChangesAnswer::Cancel, std::nullopt, false, true},
      {true, SaveChangesAnswer::No, std::nullopt, true, false},
      {true, SaveChangesAnswer::Yes, std::nullopt, false, true}, // the save dialog cancelled
      {true, SaveChangesAnswer::Yes, "saved.skc", true, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto settings = folder / ("s" + std::to_string(i));
    Window w(settings);
    const fs::path autoSave = w.commands.GetAutoSaveFileName();
    writeText(autoSave, "x");
    w.doc().FIsChanged = cases[i].changed;
    if (cases[i].answer) w.host.answers.push_back(*cases[i].answer);
    if (cases[i].answer == SaveChangesAnswer::Yes)
      w.host.saveChoices.push_back(cases[i].saveAs ? std::optional((settings / *cases[i].saveAs).string())
                                                   : std::nullopt);
    EXPECT_EQ(w.commands.AskSaveProject(), cases[i].result) << "case " << i;
    EXPECT_EQ(fs::exists(autoSave), cases[i].autoSaveFileStays) << "case " << i;
    if (cases[i].answer)
      EXPECT_EQ(w.host.questions.at(0), "Do you want to save the changes to the current project?");
    else
      EXPECT_TRUE(w.host.questions.empty());
  }
}

// ---- open ------------------------------------------------------------------------------------

TEST(DocumentCommands, OpenReadsTheFileAndStartsAFreshHistory)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-open");
  Window writer(folder / "a");
  writer.drawLine({0, 0}, {10, 0});
  writer.drawLine({10, 0}, {10, 10});
  writer.doc().FMemo = "front panel";
  const std::vector<JsonValue> stored{JsonValue{{"fullpath", "C:\\pictures\\t.png"}, {"zipbmp", "QQ=="}}};
  writeDocumentFile(folder / "p.skc", writer.doc(), stored);

  Window w(folder / "b");
  w.drawLine({5, 5}, {6, 6});
  w.host.answers.push_back(SaveChangesAnswer::No);
  w.host.openChoices.push_back((folder / "p.skc").string());
  w.state.undo.FUndoList.push_back(std::make_unique<UndoSnapshot>());
  w.state.undo.FRedoList.push_back(std::make_unique<UndoSnapshot>());
  w.commands.actLoadProjectExecute();
  EXPECT_EQ(w.doc().count(), 2);
  EXPECT_EQ(w.state.document.FIntersections.Count(), 1); // the two lines meet at (10, 0)
  EXPECT_EQ(w.state.document.FFilename, (folder / "p.skc").string());
  EXPECT_EQ(w.host.caption, w.state.document.FFilename);
  EXPECT_EQ(w.host.memo, "front panel");
  EXPECT_TRUE(w.host.memoExpanded);
  // A picture that cannot be shown is kept as read, so saving loses nothing.
  EXPECT_TRUE(w.state.backdrops.FBackdrops.empty());
  ASSERT_EQ(w.state.backdrops.backdropObjects().size(), 1u);
  EXPECT_EQ(w.state.backdrops.backdropObjects()[0], stored[0]);
  EXPECT_TRUE(w.state.undo.FUndoList.empty());
  EXPECT_TRUE(w.state.undo.FRedoList.empty());
  EXPECT_FALSE(w.doc().FIsChanged);
  EXPECT_EQ(w.doc().FLastChangeTime, 0.0);
  EXPECT_EQ(w.doc().FLastSavedTime, 0.0);
  EXPECT_EQ(w.host.errors, std::vector<std::string>{"Damaged picture in the document: C:\\pictures\\t.png"});
}

// The reported document: eight backdrops of 256 MiB of zeros under a 10,000 x 10,000 header,
// between two small pictures. Those eight are left out, each named in one message; the others are
// kept, and saving writes every picture's text back as it came.
TEST(DocumentCommands, PicturesBeyondTheDocumentsBudgetAreLeftOutWithOneMessage)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-picture-budget");
  const std::string small = test::zeroPaddedPictureText(10, 10, 64);
  const std::string hostile = test::hostilePictureText();
  std::vector<JsonValue> stored{test::backdropObject("first.png", small)};
  for (int i = 0; i < 8; ++i) stored.push_back(test::backdropObject("hostile" + std::to_string(i) + ".png", hostile));
  stored.push_back(test::backdropObject("last.png", small));
  Window writer(folder / "a");
  writer.drawLine({0, 0}, {10, 0});
  writeDocumentFile(folder / "p.skc", writer.doc(), stored);

  Window w(folder / "b");
  ASSERT_TRUE(w.commands.LoadProject((folder / "p.skc").string()));
  std::string named;
  for (int i = 0; i < 8; ++i)
    named += std::string(i ? "\n" : "") + "Beyond the document's picture limit: hostile" + std::to_string(i) + ".png";
  EXPECT_EQ(w.host.errors, std::vector<std::string>{named});
  const auto& list = w.state.backdrops.FBackdrops;
  ASSERT_EQ(list.size(), 2u);
  for (const auto& b : list) EXPECT_TRUE(b->hasPicture());
  ASSERT_EQ(w.state.backdrops.FKeptBackdrops.size(), 8u);
  for (const KeptEntry& kept : w.state.backdrops.FKeptBackdrops)
    EXPECT_EQ(kept.reason, "Beyond the document's picture limit");
  const std::vector<JsonValue> saved = w.state.backdrops.backdropObjects();
  for (size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(saved[i]["zipbmp"], stored[i]["zipbmp"]) << i;
}

namespace {

// Prompts and nothing else: what a command line or a test has around the commands.
class PromptsOnly : public DocumentPrompts {
public:
  SaveChangesAnswer askSaveChanges(const std::string&) override { return SaveChangesAnswer::No; }
  bool askYesNo(const std::string&) override { return true; }
  void showError(const std::string& text) override { errors.push_back(text); }
  std::optional<std::string> chooseFileToOpen() override { return file; }
  std::optional<std::string> chooseFileToSave(const std::string&, const std::string&) override { return std::nullopt; }

  std::optional<std::string> file;
  std::vector<std::string> errors;
};

} // namespace

TEST(DocumentCommands, OpenWithoutAWindowBuildsTheIntersections)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-open-bare");
  Window writer(folder / "a");
  writer.drawLine({0, 0}, {10, 10});
  writer.drawLine({0, 10}, {10, 0});
  writer.doc().FMemo = "strap";
  writeDocumentFile(folder / "x.skc", writer.doc(), {});

  EditorState state;
  state.settings.CreateAppDataFolders(folder / "b");
  state.CreateDocument();
  PromptsOnly prompts;
  prompts.file = (folder / "x.skc").string();
  DocumentCommands commands(state, prompts);
  commands.actLoadProjectExecute();

  EXPECT_TRUE(prompts.errors.empty());
  EXPECT_EQ(state.document.FFilename, (folder / "x.skc").string());
  ASSERT_EQ(state.document.PathList->count(), 2);
  EXPECT_EQ(state.document.PathList->FMemo, "strap");
  ASSERT_EQ(state.document.FIntersections.Count(), 1);
  const TIntersection& crossing = *state.document.FIntersections[0];
  EXPECT_NEAR(crossing.FPoint.x, 5.0f, 1e-4f);
  EXPECT_NEAR(crossing.FPoint.y, 5.0f, 1e-4f);
  EXPECT_NE(crossing.FPath1, crossing.FPath2);
}

TEST(DocumentCommands, RejectedFileLeavesTheDocumentEmptyAndUntitled)
{
  // Text that is not JSON, and JSON nested past the reader's limit, are both not a document.
  const std::string deep =
      "{\"shapes\":[" + std::string(kMaxJsonNesting, '[') + std::string(kMaxJsonNesting, ']') + "]}";
  const std::string contents[] = {"this is not JSON", deep};
  for (size_t i = 0; i < std::size(contents); ++i) {
    const std::string& content = contents[i];
    SCOPED_TRACE(content.substr(0, 20));
    const auto folder = skivora::test::makeScratchFolder("cmd-notskc-" + std::to_string(i));
    writeText(folder / "notes.skc", content);
    Window w(folder / "s");
    w.state.document.FFilename = (folder / "earlier.skc").string();
    EXPECT_TRUE(w.commands.LoadProject((folder / "notes.skc").string()));
    EXPECT_EQ(w.host.errors, (std::vector<std::string>{"Not a Skivora file or the file is corrupted."}));
    EXPECT_TRUE(w.state.document.FFilename.empty());
    EXPECT_EQ(w.host.caption, "");
    EXPECT_EQ(w.doc().count(), 0);
    EXPECT_EQ(w.doc().Layers().size(), 1u);

    // A later Save asks for a name instead of overwriting the rejected file.
    w.drawLine({0, 0}, {1, 1});
    w.host.saveChoices.push_back(std::nullopt);
    EXPECT_FALSE(w.commands.SaveProject());
    EXPECT_EQ(readFileBytes(folder / "notes.skc"), content);
  }
}

TEST(DocumentCommands, MissingFileRaisesAndLeavesAnEmptyUntitledDocument)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-missing");
  Window w(folder / "s");
  w.drawLine({0, 0}, {1, 1});
  w.state.document.FFilename = (folder / "mine.skc").string();
  EXPECT_THROW(w.commands.LoadProject((folder / "gone.skc").string()), FileIoError);
  EXPECT_TRUE(w.state.document.FFilename.empty());
  EXPECT_EQ(w.doc().count(), 0);
  EXPECT_EQ(w.doc().Layers().size(), 1u);

  // The Open command shows the error.
  w.host.openChoices.push_back((folder / "gone.skc").string());
  w.commands.actLoadProjectExecute();
  EXPECT_EQ(w.host.errors.size(), 1u);
}

TEST(DocumentCommands, FailedOpenNeverLetsSaveOverwriteThePreviousFile)
{
  // Open A, then a file whose reading fails part-way: the window kept A's name with the other
  // file's shapes, and Ctrl+S replaced A.
  const auto folder = skivora::test::makeScratchFolder("cmd-open-fails");
  Window writer(folder / "w");
  writer.drawLine({0, 0}, {10, 0});
  writeDocumentFile(folder / "A.skc", writer.doc(), {});
  writer.drawLine({0, 5}, {10, 5});
  writeDocumentFile(folder / "B.skc", writer.doc(), {});
  const std::string bytesOfA = readFileBytes(folder / "A.skc");

  Window w(folder / "s");
  w.commands.LoadProject((folder / "A.skc").string());
  ASSERT_EQ(w.state.document.FFilename, (folder / "A.skc").string());
  w.host.onResetView = [] { throw std::runtime_error("out of memory"); };
  w.host.openChoices.push_back((folder / "B.skc").string());
  w.commands.actLoadProjectExecute();
  EXPECT_EQ(w.host.errors, (std::vector<std::string>{"out of memory"}));
  EXPECT_TRUE(w.state.document.FFilename.empty());
  EXPECT_EQ(w.host.caption, "");
  EXPECT_EQ(w.doc().count(), 0);
  EXPECT_EQ(w.doc().Layers(), std::vector<int32_t>{0});
  EXPECT_TRUE(w.state.document.FIntersections.Count() == 0);

  w.host.onResetView = nullptr;
  w.drawLine({1, 1}, {2, 2});
  w.host.saveChoices.push_back(std::nullopt);
  w.commands.actSaveProjectExecute();
  EXPECT_EQ(w.host.saveDialogStarts.size(), 1u); // Save asked for a name
  EXPECT_EQ(readFileBytes(folder / "A.skc"), bytesOfA);
}

TEST(DocumentCommands, FileWithDuplicateIdsBesideTheLargestIdOpensWhole)
{
  // Ids 1, 1, 2147483647 made the load fail with "No shape id is left".
  const auto folder = skivora::test::makeScratchFolder("cmd-open-ids");
  TShapeList doc;
  doc.add(makeLine({0, 0}, {10, 0}, 1), 0);
  doc.add(makeLine({0, 5}, {10, 5}, 1), 0);
  doc.add(makeLine({0, 9}, {10, 9}, INT32_MAX), 0);
  writeDocumentFile(folder / "ids.skc", doc, {});
  doc.clearAll();

  Window w(folder / "s");
  w.commands.LoadProject((folder / "ids.skc").string());
  EXPECT_TRUE(w.host.errors.empty());
  EXPECT_EQ(w.state.document.FFilename, (folder / "ids.skc").string());
  ASSERT_EQ(w.doc().count(), 3);
  std::set<int32_t> ids;
  for (const TSK_Path* s : w.doc()) ids.insert(s->ID());
  EXPECT_EQ(ids, (std::set<int32_t>{1, 2, INT32_MAX}));
  // Drawing goes on with free ids.
  w.drawLine({20, 0}, {30, 0});
  EXPECT_EQ(w.doc()[3]->ID(), 3);
}

TEST(DocumentCommands, ShapeOnLayerMinusOneKeepsTheLayerListOverOpenSaveReopen)
{
  // Each open and save added one more layer: 0, 1, 2, then -1, then another.
  const auto folder = skivora::test::makeScratchFolder("cmd-layer-minus-one");
  TShapeList doc;
  doc.addLayer(1, "Middle", true);
  doc.addLayer(2, "Top", true);
  doc.add(makeLine({0, 0}, {10, 0}, 1), 2);
  doc.add(makeLine({0, 5}, {10, 5}, 2), -1);
  writeDocumentFile(folder / "layers.skc", doc, {});
  doc.clearAll();

  Window w(folder / "s");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    w.commands.LoadProject((folder / "layers.skc").string());
    EXPECT_EQ(w.doc().Layers(), (std::vector<int32_t>{0, 1, 2}));
    ASSERT_EQ(w.doc().count(), 2);
    EXPECT_EQ(w.doc()[1]->FLayerID, w.state.layers.FActiveLayer);
    ASSERT_TRUE(w.commands.SaveProject());
  }
}

TEST(DocumentCommands, ALayerNamedByShapesButMissingFromTheListIsRestoredAndKeptOverSaveAndReopen)
{
  // Shapes on layers 0 and 2, a list holding layer 0 only: layer 2 comes back as "Layer 3".
  const auto folder = skivora::test::makeScratchFolder("cmd-layer-restored");
  TShapeList doc;
  doc.add(makeLine({0, 0}, {10, 0}, 1), 0);
  doc.add(makeLine({0, 5}, {10, 5}, 2), 2);
  writeDocumentFile(folder / "layers.skc", doc, {});
  doc.clearAll();

  Window w(folder / "s");
  std::string saved;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    w.commands.LoadProject((folder / "layers.skc").string());
    EXPECT_EQ(w.doc().Layers(), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(w.doc().GetLayerName(2), "Layer 3");
    EXPECT_TRUE(w.doc().GetlayerVisible(2));
    EXPECT_FALSE(w.doc().GetIsIndependentLayer(2));
    ASSERT_EQ(w.doc().count(), 2);
    EXPECT_EQ(w.doc()[0]->FLayerID, 0);
    EXPECT_EQ(w.doc()[1]->FLayerID, 2);
    ASSERT_TRUE(w.commands.SaveProject());
    const std::string bytes = skivora::test::readFileBytes(folder / "layers.skc");
    if (round > 0) {
      EXPECT_EQ(bytes, saved);
    }
    saved = bytes;
  }
}

TEST(DocumentCommands, OpenRemovesDuplicatesAndActiveLayerStaysALayer)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-dups");
  TShapeList doc;
  doc.clearAll();
  doc.deleteLayer(0);
  doc.addLayer(3, "Only", true);
  doc.add(makeLine({0, 0}, {10, 0}, 1), 3);
  doc.add(makeLine({0, 0}, {10, 0}, 2), 3);
  doc.add(makeLine({10, 0}, {0, 0}, 3), 3);
  doc.add(makeLine({5, -5}, {5, 5}, 4), 3);
  writeDocumentFile(folder / "d.skc", doc, {});
  doc.clearAll();

  Window w(folder / "s");
  // The copies take no part in the intersections, already in the first step: they are about to go.
  std::vector<int> recordsAtSnapshot;
  const std::function<void()> snapshot = w.host.onSnapshot;
  w.host.onSnapshot = [&] {
    recordsAtSnapshot.push_back(w.state.document.FIntersections.Count());
    if (snapshot) snapshot();
  };
  w.commands.LoadProject((folder / "d.skc").string());
  EXPECT_EQ(w.doc().count(), 2);
  EXPECT_EQ(w.state.layers.FActiveLayer, 3);
  EXPECT_EQ(w.host.snapshots, 2); // the first step and the removal
  EXPECT_EQ(recordsAtSnapshot, (std::vector<int>{1, 1}));
}

// The window's undo side over the editor's own history.
class HistoryUndo : public DocumentUndo {
public:
  explicit HistoryUndo(EditorState& state) : m_state(state) {}
  void takeUndoSnapshot() override { TakeUndoSnapshot(context()); }
  bool takeUndoSnapshotThenRemove(const std::vector<TSK_Path*>& leaving) override
  {
    TakeUndoSnapshotThenRemove(context(), leaving);
    return true;
  }
  UndoContext context() { return UndoContext{m_state, m_services, nullptr}; }

private:
  EditorState& m_state;
  QuietEditorServices m_services;
};

// The first step of an open keeps the copies themselves as they leave: undoing the removal
// brings them back in their places with their ids, and redo takes them away again.
TEST(DocumentCommands, UndoAfterOpenBringsTheCopiesBackInTheirPlaces)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-dups-undo");
  TShapeList file;
  file.clearAll();
  file.add(makeLine({0, 0}, {10, 0}, 1), 0);
  file.add(makeLine({0, 0}, {10, 0}, 2), 0);
  file.add(makeLine({5, -5}, {5, 5}, 3), 0);
  file.add(makeLine({10, 0}, {0, 0}, 4), 0);
  file.add(makeLine({5, -5}, {5, 5}, 5), 0);
  writeDocumentFile(folder / "d.skc", file, {});
  file.clearAll();

  EditorState state;
  state.settings.CreateAppDataFolders(folder / "s");
  state.CreateDocument();
  FakeHost host;
  HistoryUndo undo(state);
  DocumentFeatures features = host.features();
  features.undo = &undo;
  DocumentCommands commands{state, host, features};
  const auto ids = [&state] {
    std::vector<int32_t> out;
    for (const TSK_Path* s : *state.document.PathList) out.push_back(s->ID());
    return out;
  };

  commands.LoadProject((folder / "d.skc").string());
  EXPECT_EQ(ids(), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(state.undo.FUndoList.size(), 2u);
  EXPECT_EQ(state.document.FIntersections.Count(), 1);
  ASSERT_TRUE(UndoLastChange(undo.context()));
  EXPECT_EQ(ids(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(state.document.FIntersections.Count(), 1) << "the copies took no part";
  ASSERT_TRUE(RedoLastChange(undo.context()));
  EXPECT_EQ(ids(), (std::vector<int32_t>{1, 3}));
}

// ---- new, clear all, demo, memo ---------------------------------------------------------------

TEST(DocumentCommands, NewEmptiesEverythingAndIsUntitled)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-new");
  Window w(folder / "s");
  w.drawLine({0, 0}, {10, 0});
  w.state.document.FFilename = "/somewhere/x.skc";
  w.state.backdrops.FBackdrops.push_back(std::make_unique<TBackdrop>());
  w.state.layers.FActiveLayer = 2;
  w.host.memo = "old memo";
  w.host.answers.push_back(SaveChangesAnswer::No);
  w.commands.actNewProjectExecute();
  EXPECT_EQ(w.doc().count(), 0);
  EXPECT_TRUE(w.state.document.FFilename.empty());
  EXPECT_EQ(w.host.caption, "");
  EXPECT_TRUE(w.state.backdrops.FBackdrops.empty());
  EXPECT_EQ(w.state.layers.FActiveLayer, 0);
  EXPECT_EQ(w.host.memo, "");
  EXPECT_FALSE(w.doc().FIsChanged);
  EXPECT_EQ(w.state.backdrops.FBackdropAlpha, 0.8f);

  // Cancel keeps the drawing.
  w.drawLine({0, 0}, {10, 0});
  w.host.answers.push_back(SaveChangesAnswer::Cancel);
  w.commands.actNewProjectExecute();
  EXPECT_EQ(w.doc().count(), 1);
}

TEST(DocumentCommands, NewWithoutAskingReplacesChangedWorkWithoutAQuestion)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-new-quiet");
  Window w(folder / "s");
  w.drawLine({0, 0}, {10, 0});
  w.state.document.FFilename = "/somewhere/x.skc";
  w.state.layers.FActiveLayer = 2;
  w.host.memo = "old memo";
  ASSERT_TRUE(w.doc().FIsChanged);
  w.commands.NewProjectWithoutAsking();
  EXPECT_TRUE(w.host.questions.empty());
  EXPECT_EQ(w.doc().count(), 0);
  EXPECT_TRUE(w.state.document.FFilename.empty());
  EXPECT_EQ(w.state.layers.FActiveLayer, 0);
  EXPECT_EQ(w.host.memo, "");
  EXPECT_FALSE(w.doc().FIsChanged);
}

TEST(DocumentCommands, ClearAllAsksFirstAndKeepsBackdropsAndName)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-clearall");
  Window w(folder / "s");
  w.state.mandala.FMandalaToolUsed = true;
  w.drawLine({0, 0}, {10, 0});
  w.drawLine({0, 0}, {0, 10});
  w.state.backdrops.FBackdrops.push_back(std::make_unique<TBackdrop>());
  w.state.document.FFilename = "/x/y.skc";
  w.doc().addLayer(-1, "Stitching", true);
  w.state.layers.FActiveLayer = 1;
  const int before = w.host.snapshots;
  w.host.yesNo.push_back(false);
  w.commands.btnClearAllClick();
  EXPECT_EQ(w.doc().count(), 2);
  EXPECT_EQ(w.host.questions.back(), "Is it okay to delete all the shapes?");
  EXPECT_EQ(w.host.snapshots, before);
  EXPECT_TRUE(w.state.mandala.FMandalaToolUsed);
  w.host.yesNo.push_back(true);
  w.commands.btnClearAllClick();
  EXPECT_EQ(w.doc().count(), 0);
  EXPECT_FALSE(w.state.mandala.FMandalaToolUsed) << "the mandala tool centres the view again";
  EXPECT_EQ(w.state.document.FIntersections.Count(), 0);
  EXPECT_EQ(w.state.backdrops.FBackdrops.size(), 1u);
  EXPECT_EQ(w.state.document.FFilename, "/x/y.skc");
  EXPECT_EQ(w.host.snapshots, before + 1); // Clear All can be undone
  // Only the default layer is left, and the layer list shows it active.
  EXPECT_EQ(w.doc().Layers(), std::vector<int32_t>{0});
  EXPECT_EQ(w.state.layers.FActiveLayer, 0);
  EXPECT_GE(w.host.layerListRefreshes, 1);
}

TEST(DocumentCommands, OpenDemoByLanguageOrReportsItMissing)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-demo");
  Window w(folder / "s");
  EXPECT_EQ(w.commands.demoProjectPath(), folder / "s" / "demo" / "demo_2.0.8_en.skc");
  w.state.ApplyLanguage("ja");
  EXPECT_EQ(w.commands.demoProjectPath(), folder / "s" / "demo" / "demo_2.0.8_ja.skc");

  w.commands.actOpenDemoProjectExecute();
  EXPECT_EQ(w.host.demoExtractions, 1);
  EXPECT_EQ(w.host.errors, (std::vector<std::string>{"Demo project file not found."}));
  EXPECT_EQ(w.host.regularizations, 0);

  w.host.onExtractDemo = [&] {
    fs::create_directories(folder / "s" / "demo");
    TShapeList demo;
    demo.add(makeLine({0, 0}, {50, 0}, 1), 0);
    writeDocumentFile(w.commands.demoProjectPath(), demo, {});
    demo.clearAll();
  };
  w.commands.actOpenDemoProjectExecute();
  EXPECT_EQ(w.doc().count(), 1);
  EXPECT_EQ(w.state.document.FFilename, w.commands.demoProjectPath().string());
  EXPECT_TRUE(w.host.demoPanel);
  EXPECT_TRUE(w.host.highlight);
  EXPECT_EQ(w.host.regularizations, 1) << "the demo drawing is made exact once it is read";
  EXPECT_FALSE(w.doc().FIsChanged);
}

TEST(DocumentCommands, MemoMarksTheDocumentChangedAndIsStoredOnLeaving)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-memo");
  Window w(folder / "s");
  w.host.memo = "a";
  w.commands.memoProjectChangeTracking();
  EXPECT_TRUE(w.doc().FIsChanged);
  EXPECT_EQ(w.doc().FMemo, "");
  w.commands.memoProjectMouseLeave(false);
  EXPECT_EQ(w.doc().FMemo, "");
  w.commands.memoProjectMouseLeave(true);
  EXPECT_EQ(w.doc().FMemo, "a");
  w.host.memo = "ab";
  w.commands.memoProjectExit();
  EXPECT_EQ(w.doc().FMemo, "ab");
}

// ---- auto-save and recovery -------------------------------------------------------------------

TEST(AutoSaveTick, UntitledDocumentGoesToTheRunsFileOnceThreeSecondsAfterTheEdit)
{
  const auto folder = skivora::test::makeScratchFolder("tick-untitled");
  Window w(folder / "s", "4711");
  const fs::path autoSave = folder / "s" / "autosave_4711.tmp";
  w.drawLine({0, 0}, {10, 0});
  w.run(2);
  EXPECT_FALSE(fs::exists(autoSave));
  w.run(1);
  ASSERT_TRUE(fs::exists(autoSave));
  EXPECT_EQ(w.host.caption, "");
  EXPECT_TRUE(w.doc().FIsChanged);
  EXPECT_TRUE(w.state.document.FFilename.empty());
  EXPECT_EQ(w.host.status, "Saved autosave_4711.tmp");
  const auto written = fs::last_write_time(autoSave);
  fs::remove(autoSave);
  w.run(10);
  EXPECT_FALSE(fs::exists(autoSave)); // once per burst of changes
  (void)written;

  // Saving the document deletes the run's file.
  w.drawLine({0, 5}, {10, 5});
  w.run(4);
  ASSERT_TRUE(fs::exists(autoSave));
  w.host.saveChoices.push_back((folder / "kept.skc").string());
  w.commands.actSaveProjectExecute();
  EXPECT_FALSE(fs::exists(autoSave));
}

TEST(AutoSaveTick, MemoTypedAfterAnAutoSaveIsAutoSavedToo)
{
  const auto folder = skivora::test::makeScratchFolder("tick-memo");
  Window w(folder / "s");
  auto savedMemo = [&] {
    return (*parseProgramFile(readFileBytes(w.commands.GetAutoSaveFileName())))["meta"]["memo"].get<std::string>();
  };
  w.host.memo = "Wider";
  w.commands.memoProjectChangeTracking();
  w.run(4);
  EXPECT_EQ(savedMemo(), "Wider");
  w.host.memo = "Wider gusset";
  w.commands.memoProjectChangeTracking(); // the box still has the focus
  w.run(4);
  EXPECT_EQ(savedMemo(), "Wider gusset");
}

TEST(AutoSaveTick, TitledDocumentWithAutoSaveOnRewritesItsOwnFile)
{
  const auto folder = skivora::test::makeScratchFolder("tick-titled");
  Window w(folder / "s");
  w.state.settings.FOptions.UseAutoSave = true;
  w.state.document.FFilename = (folder / "own.skc").string();
  w.drawLine({0, 0}, {10, 0});
  w.run(4);
  EXPECT_TRUE(fs::exists(folder / "own.skc"));
  EXPECT_TRUE(fs::is_empty(folder / "s") || !fs::exists(folder / "s" / "autosave_42.tmp"));
  EXPECT_TRUE(w.doc().FIsChanged); // closing still asks
  EXPECT_EQ(w.host.caption, w.state.document.FFilename);

  // With auto-save off the titled document goes to the run's file instead.
  w.state.settings.FOptions.UseAutoSave = false;
  w.drawLine({0, 5}, {10, 5});
  w.run(4);
  EXPECT_TRUE(fs::exists(folder / "s" / "autosave_42.tmp"));
  EXPECT_EQ(w.state.document.FFilename, (folder / "own.skc").string());
}

TEST(AutoSaveTick, NothingIsWrittenWhileTheThreadPickerIsOpen)
{
  const auto folder = skivora::test::makeScratchFolder("tick-picker");
  Window w(folder / "s");
  w.state.settings.FOptions.UseAutoSave = true;
  w.state.document.FFilename = (folder / "own.skc").string();
  w.drawLine({0, 0}, {10, 0});
  w.state.stitch.FThreadDialogOpen = true;
  w.run(10);
  EXPECT_FALSE(fs::exists(folder / "own.skc"));
  w.state.stitch.FThreadDialogOpen = false;
  w.run(1);
  EXPECT_TRUE(fs::exists(folder / "own.skc"));
}

TEST(AutoSaveTick, FailedAutoSaveKeepsNameAndChangedFlag)
{
  const auto folder = skivora::test::makeScratchFolder("tick-fail");
  Window w(folder / "s");
  w.state.settings.FOptions.UseAutoSave = true;
  w.state.document.FFilename = (folder / "missing" / "own.skc").string();
  w.drawLine({0, 0}, {10, 0});
  w.run(4);
  EXPECT_EQ(w.state.document.FFilename, (folder / "missing" / "own.skc").string());
  EXPECT_TRUE(w.doc().FIsChanged);
  EXPECT_EQ(w.host.status.rfind("Auto-save failed: ", 0), 0u) << w.host.status;
  EXPECT_TRUE(w.host.errors.empty());
}

TEST(AutoSaveRecovery, WorkOfARunThatDiedIsReopenedUntitledAndChanged)
{
  const auto folder = skivora::test::makeScratchFolder("recover-crash");
  const fs::path settings = folder / "s";
  fs::path autoSave;
  {
    auto crashed = std::make_unique<Window>(settings, "17");
    crashed->drawLine({0, 0}, {10, 0});
    crashed->drawLine({10, 0}, {10, 10});
    crashed->host.memo = "edited just before the crash";
    crashed->run(4);
    autoSave = crashed->commands.GetAutoSaveFileName();
    ASSERT_TRUE(fs::exists(autoSave));
    // The process dies: its lock goes with it, its file stays.
  }
  ASSERT_TRUE(fs::exists(autoSave));

  Window next(settings, "17");
  EXPECT_TRUE(next.commands.RecoverAutoSave());
  EXPECT_NE(next.state.document.FRandomStr, "17"); // the left-over file's number was not free at the claim
  EXPECT_EQ(next.doc().count(), 2);
  EXPECT_EQ(next.host.memo, "edited just before the crash");
  EXPECT_TRUE(next.host.memoExpanded);
  EXPECT_TRUE(next.state.document.FFilename.empty());
  EXPECT_EQ(next.host.caption, "");
  EXPECT_TRUE(next.doc().FIsChanged);
  EXPECT_FALSE(fs::exists(autoSave));
  EXPECT_FALSE(fs::exists(settings / "delete_anytime_17.tmp"));
  EXPECT_TRUE(next.host.errors.empty());

  // The recovered work is auto-saved again under the new run's number.
  next.run(4);
  EXPECT_TRUE(fs::exists(next.commands.GetAutoSaveFileName()));
}

TEST(AutoSaveRecovery, FileOfAWindowStillRunningIsLeftAlone)
{
  const auto folder = skivora::test::makeScratchFolder("recover-running");
  const fs::path settings = folder / "s";
  Window running(settings, "8");
  running.drawLine({0, 0}, {10, 0});
  running.run(4);
  const fs::path autoSave = running.commands.GetAutoSaveFileName();
  ASSERT_TRUE(fs::exists(autoSave));

  Window second(settings, "8");
  EXPECT_FALSE(second.commands.RecoverAutoSave());
  EXPECT_TRUE(fs::exists(autoSave));
  EXPECT_EQ(second.doc().count(), 0);
  EXPECT_NE(second.state.document.FRandomStr, "8");
}

TEST(AutoSaveRecovery, UnreadableFileIsReportedAndKept)
{
  const auto folder = skivora::test::makeScratchFolder("recover-bad");
  const fs::path settings = folder / "s";
  fs::create_directories(settings);
  // A file whose reading fails for any user, root included: offset 0 of a process's memory
  // is never mapped.
  fs::create_symlink("/proc/self/mem", settings / "autosave_5.tmp");
  Window w(settings);
  EXPECT_FALSE(w.commands.RecoverAutoSave());
  ASSERT_EQ(w.host.errors.size(), 1u);
  // The file's name, then why it could not be read.
  const std::string named = "Autosave data error: \r" + (settings / "delete_anytime_5.tmp").string() + "\n";
  EXPECT_EQ(w.host.errors[0].rfind(named, 0), 0u) << w.host.errors[0];
  EXPECT_GT(w.host.errors[0].size(), named.size()) << "says why";
  EXPECT_TRUE(fs::exists(settings / "delete_anytime_5.tmp"));
}

TEST(AutoSaveRecovery, FileReadOnlyInPartIsKept)
{
  // One unreadable shape: the message said the file was kept, then it was deleted.
  const auto folder = skivora::test::makeScratchFolder("recover-partial");
  const fs::path settings = folder / "s";
  fs::create_directories(settings);
  TShapeList doc;
  doc.add(makeLine({0, 0}, {10, 0}, 1), 0);
  doc.add(makeLine({0, 5}, {10, 5}, 2), 0);
  JsonValue root = documentToJson(doc, {});
  doc.clearAll();
  root["shapes"][1].erase("w");
  writeText(settings / "autosave_6.tmp", jsonFileBytes(root));

  Window w(settings);
  EXPECT_TRUE(w.commands.RecoverAutoSave());
  EXPECT_EQ(w.doc().count(), 1);
  ASSERT_EQ(w.host.errors.size(), 1u);
  EXPECT_NE(w.host.errors[0].find("could not be read"), std::string::npos);
  EXPECT_TRUE(fs::exists(settings / "delete_anytime_6.tmp"));
  EXPECT_TRUE(w.state.document.FFilename.empty());
  EXPECT_TRUE(w.doc().FIsChanged);
}

TEST(DocumentCommands, UnreadableShapesAreToldInTheWindowsLanguage)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-unreadable-lang");
  TShapeList doc;
  for (int i = 1; i <= 3; ++i) doc.add(makeLine({0, float(i)}, {10, float(i)}, i), 0);
  JsonValue root = documentToJson(doc, {});
  doc.clearAll();
  root["shapes"][0].erase("w");
  root["shapes"][2].erase("w");
  const fs::path file = folder / "two-bad.skc";
  writeText(file, jsonFileBytes(root));

  TMultiLang table;
  const struct {
    const char* lang;
    const char* message;
  } cases[] = {
      {"en", "2 shape(s) in this file could not be read and were left out. The document is untitled, so saving it "
             "does not overwrite the file."},
      {"de", "2 Form(en) in dieser Datei konnten nicht gelesen werden und wurden weggelassen. Das Dokument ist "
             "unbenannt, daher überschreibt Speichern die Datei nicht."},
      {"ja", "このファイルの 2 個の図形を読み込めなかったため、除外しました。文書は無題になっているので、保存してもこの"
             "ファイルは上書きされません。"},
      {"fr", "2 forme(s) de ce fichier n'ont pas pu être lues et ont été omises. Le document est sans titre : "
             "l'enregistrer n'écrase pas le fichier."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    Window w(folder / c.lang);
    w.state.settings.FMultiLang = &table;
    w.state.settings.FLangID = c.lang;
    w.commands.LoadProject(file.string());
    EXPECT_EQ(w.doc().count(), 1);
    ASSERT_EQ(w.host.errors.size(), 1u);
    EXPECT_EQ(w.host.errors[0], c.message);
  }
}

// ---- clipboard file --------------------------------------------------------------------------

TEST(DocumentCommands, ClipboardFileIsSharedBySettingsFolder)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-clip");
  Window one(folder / "s");
  Window two(folder / "s");
  one.state.editing.FCopyBuffer.push_back(makeLine({0, 0}, {3, 4}, 7));
  one.state.editing.FCopyBuffer.push_back(makeLine({1, 1}, {2, 2}, 8));
  one.commands.CopyShapesToClipboardFile();
  EXPECT_EQ(one.commands.GetClipboardFileName(), folder / "s" / "copied_shapes.json");
  two.commands.PasteShapesJson(two.state.editing.FCopyBuffer);
  ASSERT_EQ(two.state.editing.FCopyBuffer.size(), 2u);
  EXPECT_EQ(two.state.editing.FCopyBuffer[1]->FEndPt, TPointF(2, 2));
}

// The window in German or Japanese: an Open of a file that is not there, a Save into a folder
// that is gone, an STL save that cannot be written and an expression without a value each say so
// in that language, with the system's own reason after the sentence.
TEST(DocumentCommands, FailuresAreToldInTheWindowsLanguage)
{
  const struct {
    const char* lang;
    const char* cannotRead;
    const char* cannotWrite;
    const char* division;
  } cases[] = {
      {"de", "kann nicht gelesen werden: ", "kann nicht geschrieben werden: ", "Division durch null"},
      {"ja", "を読み込めません: ", "に書き込めません: ", "0 で割ることはできません"},
      {"en", "Cannot read ", "Cannot write ", "Division by zero"},
  };
  const auto folder = test::makeScratchFolder("messages-language");
  const std::string missing = (folder / "missing.skc").string();
  const fs::path gone = folder / "gone";
  const std::string noSuchFile = std::strerror(ENOENT);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    Window w(folder / "settings");
    w.state.ApplyLanguage(c.lang);
    const auto told = [&](const std::string& text, const char* sentence, const std::string& file) {
      EXPECT_NE(text.find(sentence), std::string::npos) << text;
      EXPECT_NE(text.find(file), std::string::npos) << text;
      EXPECT_NE(text.find(noSuchFile), std::string::npos) << text;
    };

    w.host.openChoices = {missing};
    w.commands.actLoadProjectExecute();
    ASSERT_EQ(w.host.errors.size(), 1u);
    told(w.host.errors[0], c.cannotRead, missing);

    w.drawLine({0, 0}, {10, 0});
    w.state.document.FFilename = (gone / "p.skc").string();
    EXPECT_FALSE(w.commands.SaveProject());
    ASSERT_EQ(w.host.errors.size(), 2u);
    told(w.host.errors[1], c.cannotWrite, (gone / "p.skc").string());

    const auto circle = test::makeCircle({20, 20}, 10);
    StlExportSession session({circle.get()}, {}, TUnitMode::umMM);
    const TSTLExportOptions options;
    ASSERT_EQ(session.rebuildPattern(options).State, TSTLRebuildState::Built);
    told(session.savePattern(gone / "p.stl", options).Error, c.cannotWrite, (gone / "p.stl").string());

    try {
      TExpressionParser('.', 4).ParseExpressionToFloat("1/0");
      ADD_FAILURE() << "no error";
    } catch (const ExpressionError& e) {
      EXPECT_EQ(std::string(e.what()), c.division);
    }
  }
}

// The start of the save dialog: the current file's folder and name; untitled, the documents
// folder (made when missing, else the nearest folder above it) and the untitled name.
TEST(DocumentCommands, SaveDialogStartsWithTheFilesNameOrAProperUntitledOne)
{
  const auto folder = skivora::test::makeScratchFolder("save-dialog-start");
  skivora::test::writeFileBytes(folder / "a-file", "x");
  fs::create_directories(folder / "work");
  const struct {
    std::string current;
    fs::path documents;
    std::string folder, name;
  } cases[] = {
      {(folder / "work" / "wallet.skc").string(), folder / "docs", (folder / "work").string(), "wallet"},
      {"", folder / "docs", (folder / "docs").string(), "Untitled"},
      {"", folder / "deep" / "er" / "docs", (folder / "deep" / "er" / "docs").string(), "Untitled"},
      // Under a file no folder can be made: the dialog starts in the folder above.
      {"", folder / "a-file" / "docs", folder.string(), "Untitled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.documents.string() + " " + c.current);
    const SaveDialogStart start = saveDialogStart(c.current, c.documents, "Untitled");
    EXPECT_EQ(start.folder, c.folder);
    EXPECT_EQ(start.name, c.name);
    EXPECT_TRUE(fs::is_directory(start.folder));
  }
}

// ---- auto-save beside the window --------------------------------------------------------------

namespace {

// A window over the editor's own undo history whose background work waits until the test runs it.
struct HistoryWindow {
  EditorState state;
  FakeHost host;
  HistoryUndo undo{state};
  std::unique_ptr<DocumentCommands> commands;
  std::deque<std::packaged_task<void()>> held;
  double clock = 0.0;

  explicit HistoryWindow(const fs::path& settings)
  {
    state.settings.CreateAppDataFolders(settings);
    state.CreateDocument();
    state.document.FRandomStr = "7";
    DocumentFeatures features = host.features();
    features.undo = &undo;
    commands = std::make_unique<DocumentCommands>(state, host, features);
    commands->setClock([this] { return clock; });
    commands->setBackgroundRun([this](std::function<void()> job) {
      held.emplace_back(std::move(job));
      return held.back().get_future();
    });
  }
  TShapeList& doc() { return *state.document.PathList; }
  void drawLine(TPointF a, TPointF b)
  {
    doc().add(makeLine(a, b, doc().getNextID()), state.layers.FActiveLayer);
    TakeUndoSnapshot(undo.context());
  }
  // The auto-save's tick once the document has been left alone long enough.
  void tickAfterQuiet()
  {
    clock = currentDocumentTime() + 10.0 * kSecond;
    commands->TimerAutoSaveTimer();
  }
  fs::path autoSaveFile() { return commands->GetAutoSaveFileName(); }
};

} // namespace

// The auto-save is written on another thread from the undo steps' copies: the window's tick only
// hands them over (with new copies of the shapes changed without a step), and the file gets the
// document as it was at the tick, byte for byte what a Save of it writes, whatever the window
// does meanwhile.
TEST(DocumentCommands, AutoSaveWritesTheStepsCopiesBesideTheWindowAsASaveWould)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-autosave-copy");
  HistoryWindow w(folder / "s");
  w.drawLine({0, 0}, {10, 0});
  w.drawLine({5, -5}, {5, 5});
  const std::string atTick = documentFileBytes(w.doc(), {});
  w.tickAfterQuiet();
  ASSERT_EQ(w.held.size(), 1u) << "the write went to another thread";
  EXPECT_FALSE(fs::exists(w.autoSaveFile()));
  w.tickAfterQuiet(); // a tick while it is being written starts no other
  EXPECT_EQ(w.held.size(), 1u);

  // The window goes on: a shape is added and another moved, before the write runs.
  w.drawLine({20, 0}, {30, 10});
  w.doc()[0]->drawLinePath({1, 1}, {9, 1});
  w.held.front()();
  w.commands->waitForAutoSave();
  EXPECT_EQ(readFileBytes(w.autoSaveFile()), atTick);
  EXPECT_EQ(w.host.status, "Saved autosave_7.tmp");
  w.held.clear();

  // A change no step holds is written beside the window too, as it stood at the tick.
  w.doc().add(makeLine({40, 0}, {50, 0}, w.doc().getNextID()), w.state.layers.FActiveLayer);
  w.commands->MarkModified(true);
  w.doc().FLastSavedTime = 0.0;
  const std::string unstepped = documentFileBytes(w.doc(), {});
  w.tickAfterQuiet();
  ASSERT_EQ(w.held.size(), 1u);
  w.doc()[0]->drawLinePath({2, 2}, {8, 2});
  w.held.front()();
  w.commands->waitForAutoSave();
  EXPECT_EQ(readFileBytes(w.autoSaveFile()), unstepped);
  w.held.clear();

  // A Save shows the busy cursor while it writes.
  const int busy = w.host.busyTimes;
  w.state.document.FFilename = (folder / "saved.skc").string();
  ASSERT_TRUE(w.commands->SaveProject());
  EXPECT_GT(w.host.busyTimes, busy);
  EXPECT_EQ(readFileBytes(folder / "saved.skc"), documentFileBytes(w.doc(), {}));
}

// The toolbox's Apply changes a group's iron in place, and the document's holes share it: an
// auto-save being written while Apply runs still writes every hole with the iron as it stood at
// the tick, as a Save at the tick would have, never a mix of two irons.
TEST(DocumentCommands, AutoSaveWritesTheIronsAsTheyStoodAtTheTickWhateverApplyDoesMeanwhile)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-autosave-iron");
  HistoryWindow w(folder / "s");
  PrickingIronGroupList& groups = w.state.stitch.FPrickingIronGroups;
  groups.push_back(std::make_unique<TPrickingIronGroup>(false));
  groups.back()->PrickingIron().FBladeType = "F";
  groups.back()->PrickingIron().FPitch = 4.0f;
  for (int i = 0; i < 40; ++i) {
    auto hole = std::make_unique<TSK_Path>(36, 0xFFFFFFFF, 0.5f, TStrokeDash::Solid, w.doc().getNextID());
    hole->createStichPath({float(i) * 4.0f, 0.0f}, false, groups.back()->sharedPrickingIron(), 0, 0);
    w.doc().add(std::move(hole), w.state.layers.FActiveLayer);
  }
  TakeUndoSnapshot(w.undo.context());
  const std::string atTick = documentFileBytes(w.doc(), {});
  w.tickAfterQuiet();
  ASSERT_EQ(w.held.size(), 1u);

  // Between the tick and the write, the toolbox applies a new blade type and pitch.
  PrickingIronToolbox toolbox(groups);
  toolbox.select(0);
  PrickingIronInputs inputs = InputsOfGroup(*groups[0]);
  inputs.kindIndex = BladeTypeToIndex("D");
  inputs.pitchMm = 5.0f;
  ASSERT_EQ(toolbox.apply(inputs), BladeTextError::None);
  w.held.front()();
  w.commands->waitForAutoSave();

  const std::string written = readFileBytes(w.autoSaveFile());
  EXPECT_EQ(written, atTick);
  const JsonValue file = *parseProgramFile(written);
  ASSERT_EQ(file["shapes"].size(), 40u);
  const std::string before = writeJsonText(TPrickingIron::minimalJson("F", 4.0f));
  for (const JsonValue& hole : file["shapes"]) EXPECT_EQ(writeJsonText(hole["pr"]), before);
}

// Showing the stitches mends a broken stitch order without an undo step of its own. The
// auto-save then writes the links the mend made, byte for byte what a Save writes: after an edit
// the auto-save had not written yet (the newest step's copies of the holes are the old ones), and
// after an auto-save (the mend alone makes the document due again).
TEST(DocumentCommands, AutoSaveWritesTheLinksTheStitchOrderMendMadeAsASaveWould)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-autosave-mend");
  HistoryWindow w(folder / "s");
  const int32_t layer = w.state.layers.FActiveLayer;
  w.doc().add(makeLine({0, 0}, {100, 0}, w.doc().getNextID()), layer);
  // Holes pricked along the line without links: loose holes side by side, a broken order.
  std::vector<TSK_Path*> holes;
  const auto prick = [&](float from, int count) {
    for (int i = 0; i < count; ++i) {
      auto hole = skivora::test::makeHole({from + 4.0f * float(i), 0}, w.doc().getNextID());
      holes.push_back(hole.get());
      w.doc().add(std::move(hole), layer);
    }
  };
  prick(2, 10);
  TakeUndoSnapshot(w.undo.context());
  const auto linkedHoles = [&] {
    return std::count_if(holes.begin(), holes.end(), [](const TSK_Path* h) { return h->FNextStitchID >= 0; });
  };
  const auto writeTick = [&] {
    w.tickAfterQuiet();
    ASSERT_EQ(w.held.size(), 1u) << "the document is due";
    w.held.front()();
    w.commands->waitForAutoSave();
    w.held.clear();
    // The test's clock runs ahead of the document's times: the write counts as made at the
    // document's last change, so that a change made after it is due again.
    w.doc().FLastSavedTime = w.doc().FLastChangeTime;
  };

  // An edit, then the Show Stitches box mends the order before the tick.
  w.drawLine({0, 10}, {40, 10});
  StoreShowStitchesBox(w.state, true);
  ASSERT_EQ(linkedHoles(), 9);
  const std::string mended = documentFileBytes(w.doc(), {});
  writeTick();
  EXPECT_EQ(readFileBytes(w.autoSaveFile()), mended);

  // Ten more holes, unlinked, in a step of their own, auto-saved while the stitches are hidden;
  // then the box mends them with no edit after the auto-save.
  StoreShowStitchesBox(w.state, false);
  prick(50, 10);
  TakeUndoSnapshot(w.undo.context());
  const std::string broken = documentFileBytes(w.doc(), {});
  writeTick();
  ASSERT_EQ(readFileBytes(w.autoSaveFile()), broken);
  StoreShowStitchesBox(w.state, true);
  ASSERT_GT(linkedHoles(), 9);
  const std::string mendedAgain = documentFileBytes(w.doc(), {});
  ASSERT_NE(mendedAgain, broken);
  writeTick();
  EXPECT_EQ(readFileBytes(w.autoSaveFile()), mendedAgain);
}

// A background write that failed leaves the document due: the tick after the failure tries
// again, and once the cause is gone (a folder that took the file's name) the file is written.
TEST(DocumentCommands, AFailedAutoSaveIsTriedAgainAtTheNextTick)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-autosave-retry");
  HistoryWindow w(folder / "s");
  w.state.settings.FOptions.UseAutoSave = true;
  const fs::path own = folder / "own.skc";
  w.state.document.FFilename = own.string();
  fs::create_directories(own / "inside");
  w.drawLine({0, 0}, {10, 0});
  w.tickAfterQuiet();
  ASSERT_EQ(w.held.size(), 1u);
  w.held.front()();
  w.tickAfterQuiet(); // tells the failure, and tries again
  EXPECT_EQ(w.host.status.rfind("Auto-save failed: ", 0), 0u) << w.host.status;
  ASSERT_EQ(w.held.size(), 2u);
  w.held[1]();
  w.tickAfterQuiet();
  ASSERT_EQ(w.held.size(), 3u);

  fs::remove_all(own); // the cause is gone
  w.held[2]();
  w.tickAfterQuiet();
  ASSERT_TRUE(fs::is_regular_file(own));
  EXPECT_EQ(readFileBytes(own), documentFileBytes(w.doc(), {}));
  EXPECT_EQ(w.host.status, "Saved own.skc");
  EXPECT_TRUE(w.doc().FIsChanged); // closing still asks
  w.tickAfterQuiet();
  EXPECT_EQ(w.held.size(), 3u) << "saved: nothing is due until the next change";
}

// A writer killed while it wrote the document's own file leaves its hidden temporary copy beside
// it. Opening or saving the document removes it, unless another window is writing the file at
// that moment (it holds the file's lock): that window's copy stays.
TEST(DocumentCommands, AKilledWritersCopyBesideTheDocumentGoesAtOpenAndSave)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-own-leftover");
  Window w(folder / "s");
  const fs::path own = folder / "own.skc";
  w.drawLine({0, 0}, {10, 0});
  w.state.document.FFilename = own.string();
  ASSERT_TRUE(w.commands.SaveProject());
  const fs::path killed = folder / ".own.skc.Ab12Cd";
  const auto leaveCopy = [&] { writeText(killed, "{\"meta\":"); };
  const auto lockFile = folder / ".own.skc.lock";

  leaveCopy();
  {
    // Another window is writing the file right now.
    const FileLock writing(lockFile, std::chrono::milliseconds(0));
    ASSERT_TRUE(writing.locked());
    ASSERT_TRUE(w.commands.LoadProject(own.string()));
    EXPECT_TRUE(fs::exists(killed));
  }
  ASSERT_TRUE(w.commands.LoadProject(own.string()));
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_FALSE(fs::exists(lockFile));
  EXPECT_EQ(w.doc().count(), 1);

  leaveCopy();
  ASSERT_TRUE(w.commands.SaveProject());
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_FALSE(fs::exists(lockFile));

  // The auto-save into the document's own file clears them as well.
  leaveCopy();
  w.state.settings.FOptions.UseAutoSave = true;
  w.wait(1);
  w.drawLine({0, 5}, {10, 5});
  w.run(4);
  EXPECT_EQ(w.host.status, "Saved own.skc");
  EXPECT_FALSE(fs::exists(killed));
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_TRUE(entry.path().filename() == "own.skc" || entry.path().filename() == "s") << entry.path();
}

// A document is never written larger than can be read back: Save refuses before it writes and
// keeps the old file, the auto-save tells on the status line and keeps the older auto-save, and
// Open refuses a larger file.
TEST(DocumentCommands, ADocumentPastTheReadLimitIsNeitherSavedNorAutoSaved)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-size-limit");
  HistoryWindow w(folder / "s");
  w.commands->setDocumentSizeLimit(4000);
  const fs::path own = folder / "own.skc";
  w.drawLine({0, 0}, {10, 0});
  w.state.document.FFilename = own.string();
  ASSERT_TRUE(w.commands->SaveProject());
  const std::string small = readFileBytes(own);
  w.drawLine({0, 1}, {10, 1});
  w.tickAfterQuiet();
  ASSERT_EQ(w.held.size(), 1u);
  w.held.front()();
  w.commands->waitForAutoSave();
  w.held.clear();
  const std::string olderAutoSave = readFileBytes(w.autoSaveFile());

  // Now past the limit.
  for (int i = 2; i < 20; ++i) w.drawLine({0, float(i)}, {10, float(i)});
  const size_t bytes = documentFileBytes(w.doc(), {}).size();
  ASSERT_GT(bytes, 4000u);
  EXPECT_FALSE(w.commands->SaveProject());
  ASSERT_EQ(w.host.errors.size(), 1u);
  const auto [size, limit] = tooLargeFigures(bytes, 4000);
  EXPECT_NE(size, limit);
  EXPECT_EQ(w.host.errors[0], "own.skc was not written: it would be " + size + ", more than the " + limit +
                                  " this computer can open again.");
  EXPECT_EQ(readFileBytes(own), small);
  EXPECT_TRUE(w.doc().FIsChanged);

  w.doc().FLastSavedTime = 0.0; // the test's clock runs ahead of the edits' own times
  w.tickAfterQuiet();
  ASSERT_EQ(w.held.size(), 1u);
  w.held.front()();
  w.tickAfterQuiet();
  EXPECT_EQ(w.host.status.rfind("Auto-save failed: autosave_7.tmp was not written", 0), 0u) << w.host.status;
  EXPECT_EQ(readFileBytes(w.autoSaveFile()), olderAutoSave);
  EXPECT_EQ(w.held.size(), 1u) << "the same document is not written again until it changes";
  EXPECT_EQ(w.host.errors.size(), 1u);

  // A file past the limit is not opened.
  w.commands->setDocumentSizeLimit(100);
  EXPECT_THROW(w.commands->LoadProject(own.string()), FileIoError);
}

// Open and the reopening of a crashed run's work read a file only within the limit: past it the
// file is refused with its reason and nothing of it is read (the auto-save is kept on disk under
// its new name); at the limit it opens and is recovered as usual.
TEST(DocumentCommands, OpenAndRecoveryReadAFileWithinTheLimitAndRefuseOnePastIt)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-read-limit");
  TShapeList file;
  file.clearAll();
  file.add(makeLine({0, 0}, {10, 0}, 1), 0);
  file.add(makeLine({0, 5}, {10, 5}, 2), 0);
  const std::string bytes = documentFileBytes(file, {});
  file.clearAll();
  const uint64_t size = bytes.size();
  struct Case {
    uint64_t limit;
    bool read;
  };
  for (const Case c : {Case{size - 1, false}, Case{size, true}}) {
    SCOPED_TRACE(c.limit);
    const fs::path settings = folder / ("s" + std::to_string(c.limit));
    const fs::path opened = folder / ("open" + std::to_string(c.limit) + ".skc");
    writeText(opened, bytes);
    {
      Window w(settings);
      w.commands.setDocumentSizeLimit(c.limit);
      w.host.openChoices.push_back(opened.string());
      w.commands.actLoadProjectExecute();
      EXPECT_EQ(w.doc().count(), c.read ? 2 : 0);
      EXPECT_EQ(w.state.document.FFilename, c.read ? opened.string() : "");
      if (c.read) {
        EXPECT_TRUE(w.host.errors.empty());
      } else {
        ASSERT_EQ(w.host.errors.size(), 1u);
        EXPECT_EQ(w.host.errors[0],
                  "Cannot read " + opened.string() + ": the file is larger than " + std::to_string(c.limit) + " bytes");
      }
    }

    fs::create_directories(settings);
    writeText(settings / "autosave_9.tmp", bytes);
    Window w(settings);
    w.commands.setDocumentSizeLimit(c.limit);
    EXPECT_EQ(w.commands.RecoverAutoSave(), c.read);
    EXPECT_EQ(w.doc().count(), c.read ? 2 : 0);
    EXPECT_EQ(fs::exists(settings / "delete_anytime_9.tmp"), !c.read) << "refused work stays on disk";
    if (c.read) {
      EXPECT_TRUE(w.host.errors.empty());
      EXPECT_TRUE(w.doc().FIsChanged);
    } else {
      ASSERT_EQ(w.host.errors.size(), 1u);
      const std::string kept = (settings / "delete_anytime_9.tmp").string();
      EXPECT_EQ(w.host.errors[0], "Autosave data error: \r" + kept + "\nCannot read " + kept +
                                      ": the file is larger than " + std::to_string(c.limit) + " bytes");
    }
  }
}

// A failed Open leaves the emptied document as the first step of its history: the next edit can
// be undone.
TEST(DocumentCommands, AfterAFailedOpenTheNextEditCanBeUndone)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-failed-open-undo");
  HistoryWindow w(folder / "s");
  w.drawLine({0, 0}, {10, 0});
  w.host.answers.push_back(SaveChangesAnswer::No);
  w.host.openChoices.push_back((folder / "missing.skc").string());
  w.commands->actLoadProjectExecute();
  ASSERT_EQ(w.host.errors.size(), 1u);
  EXPECT_EQ(w.doc().count(), 0);
  EXPECT_FALSE(w.doc().FIsChanged);
  w.drawLine({0, 5}, {10, 5});
  ASSERT_TRUE(CanUndo(w.state.undo));
  ASSERT_TRUE(UndoLastChange(w.undo.context()));
  EXPECT_EQ(w.doc().count(), 0);
}

// A Save or Save As that fails leaves the document's name as it was: an untitled document stays
// untitled, so the next Save asks for a name again instead of failing at the same place.
TEST(DocumentCommands, AFailedSaveAsLeavesTheNameAsItWas)
{
  const auto folder = skivora::test::makeScratchFolder("cmd-failed-save-name");
  writeText(folder / "plain.txt", "x");
  struct Case {
    std::string name; // before
    fs::path chosen;
  };
  const std::vector<Case> cases = {
      {"", folder / "plain.txt" / "doc.skc"},
      {"", folder / "missing" / "doc.skc"},
      {(folder / "titled.skc").string(), folder / "plain.txt" / "other.skc"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    Window w(folder / ("s" + std::to_string(i)));
    w.drawLine({0, 0}, {10, 0});
    w.state.document.FFilename = cases[i].name;
    w.host.saveChoices.push_back(cases[i].chosen.string());
    w.commands.actSaveProjectAsExecute();
    EXPECT_EQ(w.host.errors.size(), 1u) << "case " << i;
    EXPECT_EQ(w.state.document.FFilename, cases[i].name) << "case " << i;
    EXPECT_EQ(w.host.caption, cases[i].name) << "case " << i;
    EXPECT_TRUE(w.doc().FIsChanged) << "case " << i;
    if (!cases[i].name.empty()) continue;
    // Save asks for a name again.
    w.host.saveChoices.push_back((folder / ("saved" + std::to_string(i) + ".skc")).string());
    w.commands.actSaveProjectExecute();
    EXPECT_TRUE(w.host.saveChoices.empty()) << "case " << i;
    EXPECT_TRUE(fs::exists(folder / ("saved" + std::to_string(i) + ".skc"))) << "case " << i;
  }
}

// Regression: a failed Save As told its failure while the document still held the refused name,
// and the auto-save, ticking in the message's event loop, wrote the whole document there once the
// cause was gone (the folder made meanwhile), marked it saved and left nothing due for the
// document's own file or the run's auto-save file. Now the name is back before the failure is
// told, nothing is written while it is shown, and the change is still due afterwards.
TEST(AutoSaveTick, NothingIsWrittenUnderARefusedNameWhileTheFailureIsShown)
{
  const auto folder = skivora::test::makeScratchFolder("tick-refused-name");
  for (const bool titled : {false, true}) {
    SCOPED_TRACE(titled ? "titled" : "untitled");
    const std::string kind = titled ? "titled" : "untitled";
    const fs::path settings = folder / ("s-" + kind);
    Window w(settings);
    w.state.settings.FOptions.UseAutoSave = true; // the auto-save into the document's own file
    const fs::path own = folder / "doc1.skc";
    w.drawLine({0, 0}, {10, 0});
    std::string older;
    if (titled) {
      w.state.document.FFilename = own.string();
      ASSERT_TRUE(w.commands.SaveProject());
      older = readFileBytes(own);
      w.wait(1);
      w.drawLine({0, 5}, {10, 5});
    }
    const std::string name = w.state.document.FFilename;
    const fs::path refused = folder / ("later-" + kind) / "c.skc";
    const fs::path autoSave = settings / "autosave_42.tmp";
    struct Seen {
      std::string name;
      std::string caption;
      bool refusedWritten = false;
      bool ownWritten = false;
      bool autoSaved = false;
    } seen;
    w.host.whileShown = [&] {
      if (w.host.errors.empty()) return;             // the save dialog
      fs::create_directories(refused.parent_path()); // the cause goes while the failure is shown
      w.run(10);
      seen = {w.state.document.FFilename, w.host.caption, fs::exists(refused), titled && readFileBytes(own) != older,
              fs::exists(autoSave)};
    };
    w.host.saveChoices.push_back(refused.string());
    w.commands.actSaveProjectAsExecute();
    w.host.whileShown = nullptr;
    ASSERT_EQ(w.host.errors.size(), 1u);
    EXPECT_EQ(seen.name, name) << "the name is back before the failure is told";
    EXPECT_EQ(seen.caption, name);
    EXPECT_FALSE(seen.refusedWritten);
    EXPECT_FALSE(seen.ownWritten);
    EXPECT_FALSE(seen.autoSaved);
    EXPECT_FALSE(fs::exists(refused));
    EXPECT_EQ(w.state.document.FFilename, name);
    EXPECT_TRUE(w.doc().FIsChanged);
    EXPECT_TRUE(autoSaveDue(w.doc(), w.clock)) << "the change is still due";

    // The first tick after writes it where the document's name says.
    w.run(1);
    EXPECT_EQ(readFileBytes(titled ? own : autoSave), documentFileBytes(w.doc(), {}));
    EXPECT_FALSE(fs::exists(refused));
    EXPECT_EQ(w.state.document.FFilename, name);
    EXPECT_EQ(w.host.caption, name);
  }
}

// While a command that may change the document's name or contents asks, tells or lets the user
// choose a file, no tick writes the document; the change is written at the first tick after.
TEST(AutoSaveTick, NothingIsWrittenWhileACommandAsksOrTells)
{
  const auto folder = skivora::test::makeScratchFolder("tick-held");
  const struct {
    const char* name;
    std::function<void(Window&)> run;
  } commands[] = {
      {"New",
       [](Window& w) {
         w.host.answers.push_back(SaveChangesAnswer::Cancel);
         w.commands.actNewProjectExecute();
       }},
      {"Open",
       [](Window& w) {
         w.host.answers.push_back(SaveChangesAnswer::Cancel);
         w.commands.actLoadProjectExecute();
       }},
      {"Open Demo",
       [](Window& w) {
         w.host.answers.push_back(SaveChangesAnswer::Cancel);
         w.commands.actOpenDemoProjectExecute();
       }},
      {"the close question",
       [](Window& w) {
         w.host.answers.push_back(SaveChangesAnswer::Cancel);
         EXPECT_FALSE(w.commands.AskSaveProject());
       }},
      {"Save As",
       [](Window& w) {
         w.host.saveChoices.push_back(std::nullopt);
         w.commands.actSaveProjectAsExecute();
       }},
      {"Clear All",
       [](Window& w) {
         w.host.yesNo.push_back(false);
         w.commands.btnClearAllClick();
       }},
  };
  for (size_t i = 0; i < std::size(commands); ++i) {
    SCOPED_TRACE(commands[i].name);
    Window w(folder / ("s" + std::to_string(i)));
    w.state.settings.FOptions.UseAutoSave = true;
    const fs::path own = folder / ("own" + std::to_string(i) + ".skc");
    w.state.document.FFilename = own.string();
    w.drawLine({0, 0}, {10, 0});
    int shown = 0;
    bool written = false;
    w.host.whileShown = [&] {
      ++shown;
      w.run(5);
      written = written || fs::exists(own);
    };
    commands[i].run(w);
    w.host.whileShown = nullptr;
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(written);
    w.run(1);
    EXPECT_TRUE(fs::exists(own)) << "written at the first tick after";
  }
}

// ---- the work of a crash, kept whatever the user does --------------------------------------------

// Regression: a Cancel in the progress of a recovery counted as a reading in part: the file
// stayed under a name no start offers, the empty document was marked changed and auto-saved, and
// after the next crash that empty file was what the start reopened. Now the work waits for the
// next start under a name it offers, the user is told so, and the empty document is not changed.
TEST(AutoSaveRecovery, ACancelledRecoveryKeepsTheWorkOfferedAndAutoSavesNoEmptyDocument)
{
  const auto folder = skivora::test::makeScratchFolder("recover-cancelled");
  const fs::path settings = folder / "s";
  {
    Window crashed(settings, "17");
    crashed.drawLine({0, 0}, {10, 0});
    crashed.drawLine({10, 0}, {10, 10});
    crashed.run(4);
    ASSERT_TRUE(fs::exists(settings / "autosave_17.tmp"));
  }

  fs::path runFile;
  {
    // The start as the window runs it: the recovery, else the empty document's first step.
    Window cancelled(settings, "17");
    cancelled.host.goOnAnswer = [] { return false; };
    const bool recovered = cancelled.commands.RecoverAutoSave();
    if (!recovered) {
      cancelled.host.takeUndoSnapshot();
      cancelled.commands.MarkModified(false);
    }
    EXPECT_FALSE(recovered);
    EXPECT_GT(cancelled.host.progressAsked, 0);
    EXPECT_EQ(cancelled.doc().count(), 0);
    EXPECT_FALSE(cancelled.doc().FIsChanged);
    ASSERT_EQ(cancelled.host.errors.size(), 1u);
    EXPECT_EQ(cancelled.host.errors[0], "The auto-saved work was not reopened. It is kept in " +
                                            (settings / "autosave_17a.tmp").string() +
                                            " and offered again at the next start.");
    cancelled.run(10);
    runFile = cancelled.commands.GetAutoSaveFileName();
    EXPECT_FALSE(fs::exists(runFile)) << "no empty document is auto-saved";
    // The run ends as a killed process does.
  }
  EXPECT_FALSE(fs::exists(runFile));

  Window next(settings, "17");
  EXPECT_TRUE(next.commands.RecoverAutoSave());
  EXPECT_EQ(next.doc().count(), 2) << "the crashed run's work, reopened";
  EXPECT_TRUE(next.doc().FIsChanged);
  EXPECT_TRUE(next.host.errors.empty());
  EXPECT_FALSE(fs::exists(settings / "autosave_17a.tmp"));
}

// Regression: a recovery refused because the file is past the read limit said only "Autosave data
// error:" with the file's name, and left an undo step of the emptied document under the start's
// own first one: Undo was enabled, and pressing it marked the empty drawing changed.
TEST(AutoSaveRecovery, ARecoveryRefusedPastTheReadLimitSaysWhyAndLeavesNothingToUndo)
{
  const auto folder = skivora::test::makeScratchFolder("recover-too-large");
  const fs::path settings = folder / "s";
  fs::create_directories(settings);
  TShapeList file;
  file.clearAll();
  file.add(makeLine({0, 0}, {10, 0}, 1), 0);
  const std::string bytes = documentFileBytes(file, {});
  file.clearAll();
  writeText(settings / "autosave_9.tmp", bytes);

  HistoryWindow w(settings);
  w.commands->setDocumentSizeLimit(bytes.size() - 1);
  // The start as the window runs it.
  const bool recovered = w.commands->RecoverAutoSave();
  if (!recovered) {
    TakeUndoSnapshot(w.undo.context());
    w.state.document.MarkModified(false);
  }
  EXPECT_FALSE(recovered);
  const std::string kept = (settings / "delete_anytime_9.tmp").string();
  ASSERT_EQ(w.host.errors.size(), 1u);
  EXPECT_EQ(w.host.errors[0], "Autosave data error: \r" + kept + "\nCannot read " + kept +
                                  ": the file is larger than " + std::to_string(bytes.size() - 1) + " bytes");
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_EQ(w.doc().count(), 0);
  EXPECT_FALSE(w.doc().FIsChanged);
  EXPECT_FALSE(CanUndo(w.state.undo)) << "the empty drawing is the history's only step";
}

// Regression: No to "Save changes?" deleted this run's auto-save file at once; when the open then
// did not happen, the changed document stayed on screen without it, and none was written until
// the next edit. The file now goes only once another document has taken the place.
TEST(AutoSaveTick, ACommandThatStopsAfterNoKeepsTheAutoSaveFile)
{
  const auto folder = skivora::test::makeScratchFolder("tick-no-then-stop");
  const fs::path other = folder / "other.skc";
  {
    TShapeList file;
    file.clearAll();
    file.add(makeLine({0, 20}, {5, 20}, 1), 0);
    writeDocumentFile(other, file, {});
    file.clearAll();
  }
  const struct {
    const char* name;
    std::function<void(Window&)> run;
    bool replaced;
  } cases[] = {
      {"Open, its dialog closed",
       [](Window& w) {
         w.host.openChoices.push_back(std::nullopt);
         w.commands.actLoadProjectExecute();
       },
       false},
      {"Open, its progress cancelled",
       [&other](Window& w) {
         w.host.openChoices.push_back(other.string());
         w.host.goOnAnswer = [] { return false; };
         w.commands.actLoadProjectExecute();
       },
       false},
      {"Open Demo, its progress cancelled",
       [&other](Window& w) {
         fs::create_directories(w.commands.demoProjectPath().parent_path());
         fs::copy_file(other, w.commands.demoProjectPath());
         w.host.goOnAnswer = [] { return false; };
         w.commands.actOpenDemoProjectExecute();
       },
       false},
      {"Open Demo, the demo missing",
       [](Window& w) {
         w.commands.actOpenDemoProjectExecute();
         EXPECT_EQ(w.host.errors, (std::vector<std::string>{"Demo project file not found."}));
       },
       false},
      {"Open, the file read",
       [&other](Window& w) {
         w.host.openChoices.push_back(other.string());
         w.commands.actLoadProjectExecute();
       },
       true},
      {"New", [](Window& w) { w.commands.actNewProjectExecute(); }, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    Window w(folder / ("s" + std::to_string(i)));
    const fs::path autoSave = w.commands.GetAutoSaveFileName();
    w.drawLine({0, 0}, {10, 0});
    w.run(4);
    ASSERT_TRUE(fs::exists(autoSave)); // the change is written: nothing is due until the next edit
    w.host.answers.push_back(SaveChangesAnswer::No);
    cases[i].run(w);
    w.host.goOnAnswer = nullptr;
    EXPECT_EQ(w.host.questions.size(), 1u);
    if (cases[i].replaced) {
      EXPECT_FALSE(fs::exists(autoSave));
      continue;
    }
    EXPECT_EQ(w.doc().count(), 1);
    EXPECT_TRUE(w.doc().FIsChanged);
    w.run(4);
    ASSERT_TRUE(fs::exists(autoSave)) << "the auto-save file stays with the changed document";
    EXPECT_EQ(readFileBytes(autoSave), documentFileBytes(w.doc(), {})) << "and holds the document";
  }
}

// Regression: with the auto-save into the document's own file on and that file not writable,
// every tick failed and nothing was written anywhere: after a crash the edit was gone. The work
// now goes to this run's auto-save file, which the next start offers; the status line keeps
// telling why the own file was not written, and once it can be written again it takes the work.
TEST(AutoSaveTick, WhenTheOwnFileCannotBeWrittenTheWorkGoesWhereTheNextStartFindsIt)
{
  const auto folder = skivora::test::makeScratchFolder("tick-own-unwritable");
  const struct {
    const char* name;
    std::function<fs::path(const fs::path&)> make; // the own file, made unwritable
    std::function<void(const fs::path&)> mend;
  } cases[] = {
      {"its folder gone",
       [](const fs::path& at) {
         fs::create_directories(at / "gone");
         fs::path own = at / "gone" / "v.skc";
         writeText(own, "saved");
         fs::remove_all(at / "gone");
         return own;
       },
       [](const fs::path& own) { fs::create_directories(own.parent_path()); }},
      {"a folder in its place",
       [](const fs::path& at) {
         fs::create_directories(at / "v.skc" / "inside");
         return at / "v.skc";
       },
       [](const fs::path& own) { fs::remove_all(own); }},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const fs::path at = folder / ("c" + std::to_string(i));
    const fs::path settings = at / "s";
    const fs::path own = cases[i].make(at);
    fs::path runFile;
    {
      Window crashed(settings, "23");
      crashed.state.settings.FOptions.UseAutoSave = true;
      crashed.state.document.FFilename = own.string();
      crashed.drawLine({0, 0}, {10, 0});
      crashed.run(4);
      runFile = crashed.commands.GetAutoSaveFileName();
      EXPECT_EQ(crashed.host.status.rfind("Auto-save failed: ", 0), 0u) << crashed.host.status;
      EXPECT_NE(crashed.host.status.find(own.string()), std::string::npos) << crashed.host.status;
      ASSERT_TRUE(fs::is_regular_file(runFile));
      EXPECT_EQ(readFileBytes(runFile), documentFileBytes(crashed.doc(), {}));
      EXPECT_EQ(crashed.state.document.FFilename, own.string());
      EXPECT_TRUE(crashed.host.errors.empty());

      // The own file is tried again at each tick, and still told.
      crashed.host.status.clear();
      crashed.run(1);
      EXPECT_EQ(crashed.host.status.rfind("Auto-save failed: ", 0), 0u) << crashed.host.status;

      crashed.drawLine({0, 5}, {10, 5});
      crashed.run(4);
      EXPECT_EQ(readFileBytes(runFile), documentFileBytes(crashed.doc(), {}));
    }
    // Killed: the next start offers the work.
    {
      Window next(settings, "23");
      EXPECT_TRUE(next.commands.RecoverAutoSave());
      EXPECT_EQ(next.doc().count(), 2);
    }

    // A window whose own file can be written again: it takes the work, and the older copy beside
    // it goes.
    Window again(settings, "24");
    again.state.settings.FOptions.UseAutoSave = true;
    again.state.document.FFilename = own.string();
    again.drawLine({0, 0}, {10, 0});
    again.run(4);
    const fs::path besides = again.commands.GetAutoSaveFileName();
    ASSERT_TRUE(fs::exists(besides));
    cases[i].mend(own);
    again.drawLine({0, 5}, {10, 5});
    again.run(4);
    ASSERT_TRUE(fs::is_regular_file(own));
    EXPECT_EQ(readFileBytes(own), documentFileBytes(again.doc(), {}));
    EXPECT_EQ(again.host.status, "Saved v.skc");
    EXPECT_FALSE(fs::exists(besides));
  }
}

// Regression: after a command failed part-way and its drawing was rescued beside the user's file,
// the next tick with the auto-save into the own file on wrote the half-done drawing over the
// user's saved file. Until the user saves by hand, the auto-save writes the run's file only.
TEST(AutoSaveTick, ARescuedDrawingNeverGoesOverTheUsersFileUntilSavedByHand)
{
  const auto folder = skivora::test::makeScratchFolder("tick-rescued");
  Window w(folder / "s");
  w.state.settings.FOptions.UseAutoSave = true;
  const fs::path own = folder / "v.skc";
  w.state.document.FFilename = own.string();
  w.drawLine({0, 0}, {10, 0});
  ASSERT_TRUE(w.commands.SaveProject());
  const std::string saved = readFileBytes(own);

  // A command fails part-way: its half-done shape is in the document, and the drawing is rescued.
  w.wait(1);
  w.doc().add(makeLine({0, 5}, {10, 5}, w.doc().getNextID()), w.state.layers.FActiveLayer);
  const fs::path rescue = w.commands.SaveRescueCopy();
  EXPECT_EQ(rescue, w.commands.GetAutoSaveFileName());
  w.run(5);
  EXPECT_EQ(readFileBytes(own), saved) << "the own file keeps what was saved";
  w.drawLine({0, 10}, {10, 10});
  w.run(5);
  EXPECT_EQ(readFileBytes(own), saved);
  EXPECT_EQ(readFileBytes(rescue), documentFileBytes(w.doc(), {})) << "the edits go beside it";
  EXPECT_EQ(w.host.status, "Saved " + rescue.filename().string());

  // Saved by hand: the own file takes the drawing, and the auto-save writes it again.
  w.commands.actSaveProjectExecute();
  EXPECT_EQ(readFileBytes(own), documentFileBytes(w.doc(), {}));
  EXPECT_FALSE(fs::exists(rescue));
  w.wait(1);
  w.drawLine({0, 15}, {10, 15});
  w.run(5);
  EXPECT_EQ(readFileBytes(own), documentFileBytes(w.doc(), {}));
  EXPECT_EQ(w.host.status, "Saved v.skc");
  EXPECT_FALSE(fs::exists(rescue));
}
