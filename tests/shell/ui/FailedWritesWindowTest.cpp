// No failed write ends the program or loses work: renaming a repository part whose file cannot be
// written is told, the program goes on, and the part is written at the next change of the
// repository or at shut-down once the file can be written again; and a command that ends in an
// exception nothing caught is told, with the drawing saved to the run's auto-save file, instead of
// ending the program; that drawing never goes over the user's own file until saved by hand.
#include "document/DocumentState.h"
#include "document/FileReplace.h"
#include "document/LayerState.h"
#include "document/SettingsState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "shell/DocumentCommands.h"
#include "shell/PartsRepository.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/RepositoryController.h"
#include "shell/ui/TfrmRepository.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/AgreeingPrompts.h"
#include "support/PromptedWindow.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;
namespace fs = std::filesystem;

namespace {

class Prompts : public test::AgreeingPrompts {
public:
  std::vector<std::string> problems;
  QString typed;
  void showProblem(QWidget*, const QString& text) override { problems.push_back(text.toStdString()); }
  std::optional<QString> askText(QWidget*, const QString&, const QString&, const QString&) override { return typed; }
};

struct Window : test::PromptedWindow<Prompts> {
  explicit Window(const fs::path& folder) : PromptedWindow(folder) { window->show(); }
  PartsRepository& repository() { return window->repository().repository(); }
  TfrmRepository& form() { return window->repository().form(); }
};

void selectOnly(QTreeWidget& tree, const TSK_Path& part)
{
  tree.clearSelection();
  for (QTreeWidgetItemIterator it(&tree); *it; ++it)
    if ((*it)->data(0, Qt::UserRole).value<quintptr>() == quintptr(&part)) (*it)->setSelected(true);
}

// The event a test object fails on.
class FailingObject : public QObject {
public:
  std::function<void()> fail;
  bool event(QEvent* e) override
  {
    if (e->type() != QEvent::User) return QObject::event(e);
    fail();
    return true;
  }
};

} // namespace

TEST(FailedWritesWindow, APartThatCannotBeWrittenWhenRenamedIsToldAndWrittenLater)
{
  const struct {
    const char* name;
    bool atShutdown; // else at the next change of the repository
  } cases[] = {{"rename-unwritable-next-change", false}, {"rename-unwritable-shutdown", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = test::settingsFolderTermsAccepted(c.name);
    std::string guid;
    {
      Window w(folder);
      w.window->repository().btnOpenRepositoryClick();
      ASSERT_FALSE(w.repository().parts().empty());
      TSK_Path& part = *w.repository().parts().front();
      guid = part.FGUID;
      const fs::path file = w.repository().folder() / (guid + ".skcr");
      ASSERT_TRUE(fs::is_regular_file(file));
      fs::remove(file);
      fs::create_directory(file); // a folder of its name stands in its place

      selectOnly(*w.form().tvRepository, part);
      w.prompts->typed = "Renamed part";
      QTest::mouseClick(w.form().sbRename, Qt::LeftButton);
      ASSERT_EQ(w.prompts->problems.size(), 1u);
      EXPECT_NE(w.prompts->problems[0].find("The parts repository could not be written"), std::string::npos)
          << w.prompts->problems[0];
      EXPECT_NE(w.prompts->problems[0].find(guid), std::string::npos) << "names the file";
      EXPECT_EQ(part.FName, "Renamed part") << "the program goes on with the new name";
      EXPECT_TRUE(w.window->isVisible());

      fs::remove(file); // the user clears the way
      if (c.atShutdown) {
        EXPECT_TRUE(w.window->close());
      } else {
        w.form().sbRT_NewFolder->click();
        EXPECT_EQ(w.prompts->problems.size(), 1u) << "nothing more to tell";
      }
      ASSERT_TRUE(fs::is_regular_file(file));
      EXPECT_NE(test::readFileBytes(file).find("Renamed part"), std::string::npos);
      if (!c.atShutdown) {
        EXPECT_TRUE(w.window->close());
      }
    }
    Window again(folder);
    TSK_Path* part = again.repository().root().findShapeFromPartsList(guid);
    ASSERT_NE(part, nullptr) << "the part is still there at the next start";
    EXPECT_EQ(part->FName, "Renamed part");
    again.window->close();
  }
}

TEST(FailedWritesWindow, ACommandThatThrowsIsToldWithTheDrawingSavedAndTheProgramGoesOn)
{
  const struct {
    const char* name;
    std::function<void()> fail;
    bool posted; // else sent
    const char* told;
  } cases[] = {
      {"std-exception-sent", [] { throw FileIoError("Cannot write /gone/part.skcr: No space left"); }, false,
       "Cannot write /gone/part.skcr: No space left"},
      {"other-exception-posted", [] { throw 42; }, true, "A command failed and was stopped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Window w(test::settingsFolderTermsAccepted(std::string("command-fails-") + c.name));
    TShapeList& doc = *w.window->state().document.PathList;
    doc.add(test::makeLine({0, 0}, {30, 0}), w.window->state().layers.FActiveLayer);
    w.window->documentPart().memoProject->setPlainText("memo before the failure");
    w.window->state().document.MarkModified(false);

    FailingObject failing;
    failing.fail = c.fail;
    if (c.posted) {
      QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
      QCoreApplication::processEvents();
    } else {
      QEvent event(QEvent::User);
      QCoreApplication::sendEvent(&failing, &event);
    }

    ASSERT_EQ(w.prompts->problems.size(), 1u);
    const std::string& told = w.prompts->problems[0];
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
    const fs::path copy = w.window->documents().GetAutoSaveFileName();
    EXPECT_NE(told.find(copy.string()), std::string::npos) << "names where the drawing went: " << told;
    ASSERT_TRUE(fs::is_regular_file(copy));
    const std::string bytes = test::readFileBytes(copy);
    EXPECT_NE(bytes.find("memo before the failure"), std::string::npos);
    EXPECT_NE(bytes.find("LINE"), std::string::npos);
    EXPECT_TRUE(doc.FIsChanged) << "closing asks whether to save";

    // The program goes on: the next event is handled as usual.
    failing.fail = [] {};
    QEvent next(QEvent::User);
    QCoreApplication::sendEvent(&failing, &next);
    EXPECT_EQ(w.prompts->problems.size(), 1u);
    EXPECT_TRUE(w.window->isVisible());
    w.window->state().document.MarkModified(false);
    w.window->close();
  }
}

// Regression: with the auto-save into the document's own file on, the tick after a failed command
// wrote the half-done drawing over the user's saved file, while the message said it was saved
// beside it. Until the user saves by hand, the auto-save writes the run's file only.
TEST(FailedWritesWindow, TheDrawingOfAFailedCommandIsAutoSavedBesideTheUsersFileUntilSavedByHand)
{
  const fs::path folder = test::settingsFolderTermsAccepted("command-fails-own-file");
  Window w(folder);
  TfrmSkiv& window = *w.window;
  window.state().settings.FOptions.UseAutoSave = true;
  TShapeList& doc = *window.state().document.PathList;
  doc.add(test::makeLine({0, 0}, {30, 0}), window.state().layers.FActiveLayer);
  fs::create_directories(folder / "documents");
  const fs::path own = folder / "documents" / "v.skc";
  window.state().document.FFilename = own.string();
  ASSERT_TRUE(window.documents().SaveProject());
  const std::string saved = test::readFileBytes(own);

  // A command fails after it added half of its work.
  FailingObject failing;
  failing.fail = [&] {
    doc.add(test::makeLine({0, 10}, {30, 10}), window.state().layers.FActiveLayer);
    throw FileIoError("Cannot write /gone/part.skcr: No space left");
  };
  QEvent event(QEvent::User);
  QCoreApplication::sendEvent(&failing, &event);
  ASSERT_EQ(w.prompts->problems.size(), 1u);
  const fs::path rescue = window.documents().GetAutoSaveFileName();

  // A tick once the document has been left alone long enough: its times moved back, on the real
  // clock that the commands stamp their changes with.
  const auto tickAfterQuiet = [&window, &doc] {
    for (double* t : {&doc.FLastChangeTime, &doc.FLastOperatedTime, &doc.FLastSavedTime})
      if (*t != 0.0) *t -= 10.0 / 86400.0;
    window.documentPart().TimerAutoSave->timeout({});
    window.documents().waitForAutoSave();
  };
  tickAfterQuiet();
  tickAfterQuiet();
  EXPECT_EQ(test::readFileBytes(own), saved) << "the own file keeps what was saved";
  doc.add(test::makeLine({0, 20}, {30, 20}), window.state().layers.FActiveLayer);
  window.state().document.MarkModified(true);
  tickAfterQuiet();
  EXPECT_EQ(test::readFileBytes(own), saved);
  EXPECT_NE(test::readFileBytes(rescue).find("[0.0,20.0]"), std::string::npos) << "the edit went beside it";

  // Saved by hand: the auto-save writes the own file again.
  window.documents().actSaveProjectExecute();
  doc.add(test::makeLine({0, 30}, {30, 30}), window.state().layers.FActiveLayer);
  window.state().document.MarkModified(true);
  tickAfterQuiet();
  EXPECT_NE(test::readFileBytes(own).find("[0.0,30.0]"), std::string::npos);
  EXPECT_FALSE(fs::exists(rescue));
  window.state().document.MarkModified(false);
  window.close();
}
