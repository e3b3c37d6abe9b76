// Two windows over one settings folder ("Open New Window" starts a second copy): an iron group
// added in each window's toolbox and a folder made in each window's repository reach the files
// as soon as the edit is done, so a crash loses none of them, and both windows' survive both
// closing. A repository tree file that does not parse is told of at start-up and kept aside. A
// file that cannot be written at close is asked about once, with what No really loses, and the
// question tries again by default and on Escape.
#include "document/DocumentState.h"
#include "document/FileReplace.h"
#include "document/PrickingIronFile.h"
#include "document/SharedSideFile.h"
#include "document/StitchState.h"
#include "platform/FileLock.h"
#include "shell/PartsRepository.h"
#include "shell/ui/RepositoryController.h"
#include "shell/ui/StitchCommandsController.h"
#include "shell/ui/TfrmRepository.h"
#include "shell/ui/TfrmSkiv.h"
#include "shell/ui/WindowPrompts.h"
#include "stitching/ui/TfrmChangeStitchingHoleType.h"
#include "support/AgreeingPrompts.h"
#include "support/PromptedWindow.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;
namespace fs = std::filesystem;

namespace {

class Prompts : public test::AgreeingPrompts {
public:
  std::function<bool(QDialog&)> onDialog;
  std::vector<QString> problems, questions;
  std::function<bool()> answer = [] { return false; };
  void showProblem(QWidget*, const QString& text) override { problems.push_back(text); }
  bool askYesNo(QWidget*, const QString& text) override
  {
    questions.push_back(text);
    return answer();
  }
  bool showDialog(QDialog& dialog) override { return onDialog ? onDialog(dialog) : false; }
};

struct Window : test::PromptedWindow<Prompts> {
  using PromptedWindow::PromptedWindow;
  // A new group named name, through the toolbox: add, type the name, apply, OK.
  void addIronGroup(const std::string& name)
  {
    prompts->onDialog = [name](QDialog& d) {
      auto& box = dynamic_cast<TfrmChangeStitchingHoleType&>(d);
      box.btnCreateNewGroup->click();
      box.edPrickingIronName->setText(QString::fromStdString(name));
      box.btnPTB_ApplyChange->click();
      box.Button1->click();
      return box.result() == QDialog::Accepted;
    };
    window->stitchCommands().actChangeStitchingHoleShapeExecute();
  }
  // A new folder at the top of the repository window; its id.
  std::string makeFolder()
  {
    window->repository().form().sbRT_NewFolder->click();
    return window->repository().repository().root().FTreeItems.back()->FID;
  }
  PartsRepository& repository() { return window->repository().repository(); }
  // Closes the window: the one question the close asked, after the problems told meanwhile.
  std::string closeQuestion()
  {
    EXPECT_TRUE(window->close());
    EXPECT_EQ(prompts->questions.size(), 1u);
    return prompts->questions.empty() ? std::string() : prompts->questions[0].toStdString();
  }
  // On screen, with what waited for it said.
  void showWindow()
  {
    window->show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
};

fs::path settingsFolder(const std::string& name)
{
  return test::settingsFolderTermsAccepted(name);
}

std::vector<std::string> ironNamesInFile(const fs::path& folder)
{
  PrickingIronGroupList groups;
  LoadPrickingIronGroups(folder, groups);
  std::vector<std::string> names;
  for (const auto& g : groups) names.push_back(g->PrickingIron().FName);
  return names;
}

bool contains(const std::vector<std::string>& list, const std::string& item)
{
  return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

TEST(SharedSideFilesWindows, IronsAndFoldersOfTwoWindowsAreWrittenAtOnceAndBothKept)
{
  const fs::path folder = settingsFolder("two-windows-side-files");
  const fs::path tree = folder / "repository" / kRepositoryTreeFile;
  Window b(folder);
  Window a(folder);
  const size_t foldersAtStart = a.repository().root().allFolders().size();

  a.addIronGroup("IronOfA");
  EXPECT_TRUE(contains(ironNamesInFile(folder), "IronOfA")) << "written when the toolbox closed";
  b.addIronGroup("IronOfB");
  EXPECT_TRUE(contains(ironNamesInFile(folder), "IronOfA")) << "B's write keeps A's group";
  EXPECT_TRUE(contains(ironNamesInFile(folder), "IronOfB"));

  const std::string folderOfA = a.makeFolder();
  EXPECT_NE(test::readFileBytes(tree).find(folderOfA), std::string::npos) << "written when the folder was made";
  const std::string folderOfB = b.makeFolder();
  EXPECT_NE(test::readFileBytes(tree).find(folderOfA), std::string::npos) << "B's write keeps A's folder";

  EXPECT_TRUE(a.window->close());
  EXPECT_TRUE(b.window->close());

  Window again(folder);
  std::vector<std::string> groups;
  for (const auto& g : again.window->state().stitch.FPrickingIronGroups) groups.push_back(g->PrickingIron().FName);
  EXPECT_TRUE(contains(groups, "IronOfA"));
  EXPECT_TRUE(contains(groups, "IronOfB"));
  EXPECT_EQ(again.repository().root().allFolders().size(), foldersAtStart + 2);
  EXPECT_NE(again.repository().root().findTreeItemByID(folderOfA), nullptr);
  EXPECT_NE(again.repository().root().findTreeItemByID(folderOfB), nullptr);
  again.window->close();
}

TEST(SharedSideFilesWindows, ACutOffTreeFileIsToldOfAndKeptAside)
{
  const fs::path folder = settingsFolder("window-damaged-tree");
  const fs::path tree = folder / "repository" / kRepositoryTreeFile;
  {
    Window first(folder);
    first.makeFolder();
    first.window->close();
  }
  const std::string whole = test::readFileBytes(tree);
  const std::string cut = whole.substr(0, whole.size() / 2);
  test::writeFileBytes(tree, cut);

  Window damaged(folder);
  EXPECT_TRUE(damaged.prompts->problems.empty()) << "told over the window, once it shows";
  damaged.showWindow();
  ASSERT_EQ(damaged.prompts->problems.size(), 1u);
  EXPECT_TRUE(damaged.prompts->problems[0].contains("The folders of the parts repository could not be read"))
      << damaged.prompts->problems[0].toStdString();
  EXPECT_TRUE(damaged.prompts->problems[0].endsWith(QString::fromStdString("kept as: " + tree.string() + ".bak")))
      << "the file written is named: " << damaged.prompts->problems[0].toStdString();
  damaged.window->close();
  EXPECT_EQ(test::readFileBytes(fs::path(tree.string() + ".bak")), cut);

  Window next(folder);
  next.showWindow();
  EXPECT_TRUE(next.prompts->problems.empty()) << "told once";
  next.window->close();
}

// Another window holds the iron file's lock while this window adds a group and closes: the edit's
// write is told, and the close asks whether to try again, promising no later write; once the other
// window let go, Yes writes the group.
TEST(SharedSideFilesWindows, ABusyIronFileAtCloseIsWrittenWhenTheUserTriesAgain)
{
  const fs::path folder = settingsFolder("window-busy-close");
  Window w(folder);
  auto other = std::make_unique<FileLock>(folder / ("." + std::string(kPrickingIronFileName) + ".lock"),
                                          std::chrono::milliseconds(0));
  ASSERT_TRUE(other->locked());
  w.addIronGroup("Held group");
  EXPECT_FALSE(contains(ironNamesInFile(folder), "Held group"));
  w.prompts->answer = [&] {
    other.reset();
    return true;
  };
  EXPECT_TRUE(w.window->close());
  ASSERT_EQ(w.prompts->questions.size(), 1u);
  const QString& question = w.prompts->questions[0];
  EXPECT_TRUE(question.contains("another window of the program kept it busy")) << question.toStdString();
  EXPECT_TRUE(question.contains("Try to write it again?")) << question.toStdString();
  EXPECT_FALSE(question.contains("written again")) << question.toStdString();
  EXPECT_TRUE(contains(ironNamesInFile(folder), "Held group"));
}

// The tree file damaged while the window runs is kept aside by the next write, and the user is
// told where.
TEST(SharedSideFilesWindows, ATreeFileDamagedWhileRunningIsToldWithItsBackup)
{
  const fs::path folder = settingsFolder("window-tree-damaged-running");
  const fs::path tree = folder / "repository" / kRepositoryTreeFile;
  Window w(folder);
  w.makeFolder();
  test::writeFileBytes(tree, "{ not a tree");
  w.prompts->problems.clear();
  w.makeFolder();
  ASSERT_EQ(w.prompts->problems.size(), 1u);
  EXPECT_TRUE(w.prompts->problems[0].endsWith(QString::fromStdString("kept as: " + tree.string() + ".bak")))
      << w.prompts->problems[0].toStdString();
  EXPECT_EQ(test::readFileBytes(fs::path(tree.string() + ".bak")), "{ not a tree");
  w.window->close();
}

namespace {

// A window in German over a new settings folder, in which `inWindow` works and which it closes;
// whether the part is there at the next start.
bool partThereAfterGermanWindow(const std::string& name, const std::string& guid,
                                const std::function<void(Window&)>& inWindow)
{
  const fs::path folder = settingsFolder(name);
  {
    Window w(folder);
    w.window->ApplyLanguage("de");
    inWindow(w);
  }
  Window again(folder);
  const bool there = again.repository().root().findShapeFromPartsList(guid) != nullptr;
  again.window->close();
  return there;
}

} // namespace

// Another window holds the repository index's lock while this window adds a part and closes: the
// close asks once, in the window's language, and says that no part is lost, which holds: the part
// is there at the next start. No second box follows the answer.
TEST(SharedSideFilesWindows, ABusyRepositoryIndexAtCloseIsAskedOnceAndLosesNoPart)
{
  const std::string guid = "{55555555-5555-4555-8555-555555555555}";
  EXPECT_TRUE(partThereAfterGermanWindow("window-busy-index-close", guid, [&](Window& w) {
    const fs::path index = w.repository().folder() / kRepositoryIndexFile;
    auto other = std::make_unique<FileLock>(sideFileLockOf(index), std::chrono::milliseconds(0));
    ASSERT_TRUE(other->locked());
    EXPECT_THROW(w.repository().AddPart(test::makeStoredPart("Geldbörse", guid)), FileIoError);
    w.prompts->problems.clear();
    const std::string question = w.closeQuestion();
    EXPECT_NE(question.find("hielt die Datei belegt"), std::string::npos) << question;
    EXPECT_NE(question.find("Kein Teil geht verloren"), std::string::npos) << question;
    EXPECT_TRUE(w.prompts->problems.empty()) << w.prompts->problems[0].toStdString();
  }));
}

// A part renamed while a folder stands in its file's place: the edit tells, in the window's
// language, that the change is written at the next change and that the close will ask if it still
// cannot be; the close asks once and names what No drops: the whole part, not only its rename.
TEST(SharedSideFilesWindows, APartWhoseFileIsAFolderIsToldAtTheEditAndItsCloseQuestionNamesWhatNoDrops)
{
  const std::string guid = "{66666666-6666-4666-8666-666666666666}";
  EXPECT_FALSE(partThereAfterGermanWindow("window-part-folder-close", guid, [&](Window& w) {
    TSK_Path& part = w.repository().AddPart(test::makeStoredPart("Geldbörse", guid));
    const fs::path file = w.repository().folder() / (guid + ".skcr");
    fs::remove(file);
    fs::create_directory(file);
    part.FName = "Umbenannt";
    w.repository().PartChanged(part);
    w.window->repository().saveAfterEdit();
    ASSERT_EQ(w.prompts->problems.size(), 1u);
    const std::string told = w.prompts->problems[0].toStdString();
    EXPECT_NE(told.find("werden bei der nächsten Änderung erneut geschrieben; können sie beim Schließen des "
                        "Programms noch immer nicht geschrieben werden, werden Sie gefragt."),
              std::string::npos)
        << told;
    const std::string question = w.closeQuestion();
    EXPECT_NE(question.find("das Teil „Umbenannt“ wird aus dem Teilearchiv entfernt"), std::string::npos) << question;
    EXPECT_EQ(w.prompts->problems.size(), 1u);
    fs::remove(file);
  }));
}

// The question whether to try a failed write again at close, as the program puts it: Yes is the
// default button, and Enter and Escape both keep the change (try again) rather than lose it.
TEST(SharedSideFilesWindows, TheCloseQuestionTriesAgainByDefaultAndOnEscape)
{
  const fs::path folder = settingsFolder("window-retry-question");
  TfrmSkiv window(StartupEnvironment{folder, {}}, makeModalPrompts());
  ASSERT_TRUE(window.FormCreate());
  for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
    SCOPED_TRACE(key == Qt::Key_Escape ? "Escape" : "Enter");
    bool asked = false, yesIsDefault = false;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || asked) return;
      asked = true;
      yesIsDefault = box->defaultButton() == box->button(QMessageBox::Yes);
      QTest::keyClick(box, key);
    });
    answer.start();
    EXPECT_TRUE(window.askRetryShutdownWrite("Cannot write the file."));
    answer.stop();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(yesIsDefault);
  }
  window.state().document.MarkModified(false);
}

// A part and a folder renamed while another window holds the part file's and the tree's locks:
// the edit tells both files that wait, not the first alone, and the window shows the busy cursor
// while it waits for each lock.
TEST(SharedSideFilesWindows, ARenameWithThePartsAndTheTreesLocksHeldTellsBothUnderTheBusyCursor)
{
  const std::string guid = "{77777777-7777-4777-8777-777777777777}";
  Window w(settingsFolder("window-rename-two-locks"));
  TSK_Path& part = w.repository().AddPart(test::makeStoredPart("Geldbörse", guid));
  const std::string folderId = w.makeFolder();
  const fs::path partFile = w.repository().folder() / (guid + ".skcr");
  const fs::path tree = w.repository().folder() / kRepositoryTreeFile;
  auto partLock = std::make_unique<FileLock>(sideFileLockOf(partFile), std::chrono::milliseconds(0));
  auto treeLock = std::make_unique<FileLock>(sideFileLockOf(tree), std::chrono::milliseconds(0));
  ASSERT_TRUE(partLock->locked());
  ASSERT_TRUE(treeLock->locked());
  w.prompts->problems.clear();
  // The window's own notice, watched: what the pointer is once each wait has begun.
  std::vector<Qt::CursorShape> whileWaiting;
  const FileLock::WaitNotice shown = FileLock::waitNotice();
  ASSERT_TRUE(shown) << "the window shows its waits";
  const FileLock::WaitNoticeScope watch([&](bool waiting) {
    shown(waiting);
    if (waiting)
      whileWaiting.push_back(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                                            : Qt::ArrowCursor);
  });
  part.FName = "Umbenannt";
  w.repository().PartChanged(part);
  w.repository().root().findTreeItemByID(folderId)->FName = "Taschen";
  w.window->repository().saveAfterEdit();
  EXPECT_EQ(whileWaiting, (std::vector<Qt::CursorShape>{Qt::WaitCursor, Qt::WaitCursor}));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the pointer is back after";
  ASSERT_EQ(w.prompts->problems.size(), 1u);
  const std::string told = w.prompts->problems[0].toStdString();
  EXPECT_NE(told.find(partFile.string()), std::string::npos) << told;
  EXPECT_NE(told.find(tree.string()), std::string::npos) << told;
  partLock.reset();
  treeLock.reset();
  w.window->close();
}
