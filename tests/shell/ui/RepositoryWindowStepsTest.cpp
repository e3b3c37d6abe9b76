// The parts repository in the window: part files that cannot be read at start-up are named over
// the main window once it is on screen, not before; and pressing Move leaves the folder tree where
// it is, so the click aimed at a folder as the destination lands on that folder.
#include "shell/PartsRepository.h"
#include "shell/ui/RepositoryController.h"
#include "shell/ui/TfrmRepository.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/AgreeingPrompts.h"
#include "support/PromptedWindow.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;
namespace fs = std::filesystem;

namespace {

// Each message with whether the main window was on screen when it came.
class Prompts : public test::AgreeingPrompts {
public:
  QWidget* window = nullptr;
  std::vector<std::pair<std::string, bool>> problems;
  void showProblem(QWidget*, const QString& text) override
  {
    problems.emplace_back(text.toStdString(), window && window->isVisible());
  }
};

void settle()
{
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The repository window over the shown main window, opened as its button does.
RepositoryController& openRepository(test::PromptedWindow<Prompts>& w)
{
  w.window->show();
  RepositoryController& controller = w.window->repository();
  controller.btnOpenRepositoryClick();
  return controller;
}

} // namespace

TEST(RepositoryWindowSteps, UnreadablePartFilesAreNamedOverTheShownWindow)
{
  const fs::path folder = test::settingsFolderTermsAccepted("repository-unreadable-at-start");
  const fs::path damaged = folder / "repository" / "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}.skcr";
  fs::create_directories(damaged.parent_path());
  test::writeFileBytes(damaged, "{\"meta\": {\"file_type\": \"Skivora_Repos");

  test::PromptedWindow<Prompts> w(folder);
  w.prompts->window = w.window.get();
  EXPECT_TRUE(w.prompts->problems.empty()) << "nothing is said before the window is on screen";
  w.window->show();
  settle();
  ASSERT_EQ(w.prompts->problems.size(), 1u);
  EXPECT_EQ(w.prompts->problems[0].first, "These part files of the repository could not be read. They keep their "
                                          "place and come back once repaired:\n" +
                                              damaged.string());
  EXPECT_TRUE(w.prompts->problems[0].second) << "over the window";
  w.window->close();
}

TEST(RepositoryWindowSteps, MoveLeavesTheTreeWhereItIsForTheDestinationClick)
{
  test::PromptedWindow<Prompts> w(test::settingsFolderTermsAccepted("repository-move-keeps-tree"));
  RepositoryController& controller = openRepository(w);
  TfrmRepository& form = controller.form();
  form.sbRT_NewFolder->click();
  settle();
  PartsRepository& repository = controller.repository();
  ASSERT_GE(repository.root().FTreeItems.size(), 3u);
  const std::string moved = repository.root().FTreeItems.front()->FID;
  const std::string destination = repository.root().FTreeItems.back()->FID;
  QTreeWidget& tree = *form.tvRepository;
  QTreeWidgetItem* movedItem = tree.topLevelItem(0);
  QTreeWidgetItem* destinationItem = tree.topLevelItem(int(repository.root().FTreeItems.size()) - 1);
  ASSERT_EQ(destinationItem->text(0), "New Folder1");
  tree.clearSelection();
  movedItem->setSelected(true);

  // Where the user sees the destination folder as Move is pressed.
  const QPoint aimed = tree.viewport()->mapTo(&form, tree.visualItemRect(destinationItem).center());
  QTest::mouseClick(form.sbRT_Move, Qt::LeftButton);
  settle();
  ASSERT_TRUE(form.moveMode());
  EXPECT_TRUE(form.pnlMoveCaption->isVisible());
  EXPECT_FALSE(form.pnlMoveCaption->geometry().intersects(tree.geometry())) << "the caption covers no folder";
  EXPECT_EQ(tree.viewport()->mapTo(&form, tree.visualItemRect(destinationItem).center()), aimed)
      << "the folder stays where it was";

  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.viewport()->mapFrom(&form, aimed));
  EXPECT_FALSE(form.moveMode());
  const TRepositoryTreeItem* into = repository.root().findTreeItemByID(destination);
  ASSERT_NE(into, nullptr);
  ASSERT_EQ(into->FTreeItems.size(), 1u) << "moved into the folder aimed at";
  EXPECT_EQ(into->FTreeItems.front()->FID, moved);
  w.window->close();
}

// Regression: with the tree scrolled to its end, the caption shown as Move is pressed took its
// room from the tree and covered the last rows: the click aimed at the last folder landed on it.
TEST(RepositoryWindowSteps, MoveKeepsTheLastRowsOfATreeScrolledToItsEnd)
{
  test::PromptedWindow<Prompts> w(test::settingsFolderTermsAccepted("repository-move-scrolled"));
  TfrmRepository& form = openRepository(w).form();
  form.resize(360, 300);
  settle();
  QTreeWidget& tree = *form.tvRepository;
  for (int i = 0; i < 60 && tree.verticalScrollBar()->maximum() == 0; ++i) {
    form.sbRT_NewFolder->click();
    settle();
  }
  ASSERT_GT(tree.verticalScrollBar()->maximum(), 0) << "the tree scrolls";
  QTreeWidgetItem* last = tree.topLevelItem(tree.topLevelItemCount() - 1);
  QTreeWidgetItem* first = tree.topLevelItem(0);
  tree.clearSelection();
  first->setSelected(true);
  tree.verticalScrollBar()->setValue(tree.verticalScrollBar()->maximum());
  settle();
  const QRect lastRow = tree.visualItemRect(last);
  ASSERT_TRUE(tree.viewport()->rect().contains(lastRow)) << "the last folder is in view";
  const QPoint aimed = tree.viewport()->mapTo(&form, lastRow.center());

  QTest::mouseClick(form.sbRT_Move, Qt::LeftButton);
  settle();
  ASSERT_TRUE(form.moveMode());
  ASSERT_TRUE(form.pnlMoveCaption->isVisible());
  EXPECT_FALSE(form.pnlMoveCaption->geometry().contains(aimed)) << "the caption covers the last folder";
  EXPECT_EQ(form.childAt(aimed), tree.viewport()) << "the click lands on the tree";
  EXPECT_EQ(tree.itemAt(tree.viewport()->mapFrom(&form, aimed)), last) << "on the last folder";
  w.window->close();
}
