// The pricking tab offscreen: after start-up the tree lists the twenty built-in irons with their
// blade counts and shows the diamond 4 mm iron chosen; a click on a closed group chooses its
// blade count 1 and shows its pitch; a blade count can be chosen; keys in the tree reach the
// window's key handler; a switch to Japanese renames the tree, and after a restart the tree and
// the iron file hold the Japanese names.
#include "tools/ui/PrickingIronTree.h"

#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/PrickingIronFile.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "document/ui/NumberBox.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/AgreeingPrompts.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;

namespace {

// The folder holds the settings and the iron file, so starting again with the same folder acts as
// a restart. The window is created but not shown.
std::unique_ptr<TfrmSkiv> startWindow(const std::filesystem::path& folder)
{
  auto window = std::make_unique<TfrmSkiv>(StartupEnvironment{folder, {}}, std::make_unique<test::AgreeingPrompts>());
  EXPECT_TRUE(window->FormCreate());
  return window;
}

// Without the recursive flag the search covers top-level items only, so a blade count row is never
// returned. The result is null when no group has the name.
QTreeWidgetItem* groupItem(QTreeWidget& tree, const QString& name)
{
  const auto found = tree.findItems(name, Qt::MatchExactly);
  return found.isEmpty() ? nullptr : found.front();
}

} // namespace

TEST(PrickingIronTree, ListsTheBuiltInIronsWithTheDefaultChosen)
{
  auto window = startWindow(test::makeScratchFolder("iron-tree-list"));
  PrickingIronTree& irons = window->prickingIrons();
  QTreeWidget& tree = *irons.tvPrickingIrons;
  // Checked with ASSERT because the items 0, 3 and 19 are used below, and topLevelItem returns
  // null for an index out of range.
  ASSERT_EQ(tree.topLevelItemCount(), 20);
  QTreeWidgetItem* first = tree.topLevelItem(0);
  EXPECT_EQ(first->text(0), "Diamond 3mm");
  ASSERT_EQ(first->childCount(), 4);
  const QStringList blades{"Diamond 3mm(1)", "Diamond 3mm(2)", "Diamond 3mm(5)", "Diamond 3mm(10)"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(first->child(i)->text(0), blades[i]);
  EXPECT_EQ(tree.topLevelItem(19)->text(0), "Round 5mm");

  QTreeWidgetItem* four = tree.topLevelItem(3);
  EXPECT_TRUE(four->isExpanded());
  // Child 0 is the row for blade count 1, so the start selects a blade count and not the group
  // itself.
  EXPECT_EQ(tree.currentItem(), four->child(0));
  EXPECT_EQ(irons.nbFixedPitchLen1->Value(), 4.0);
  EXPECT_EQ(window->findChild<QTreeWidget*>("tvPrickingIrons"), &tree);
  auto* tabs = window->findChild<QTabWidget*>("tabRight");
  ASSERT_NE(tabs, nullptr);
  // indexOf gives -1 for a widget that is not a page of these tabs.
  EXPECT_GE(tabs->indexOf(window->findChild<QWidget*>("TabPrickingIrons")), 0);
  window->close();
}

TEST(PrickingIronTree, TheDefaultPitchIsConvertedToInchesOnce)
{
  const auto folder = test::makeScratchFolder("iron-tree-inch");
  // Has to be written before the window starts, since the unit is read from this file; Unit=1
  // stands for inches here.
  test::writeFileBytes(folder / "sk_options.ini",
                       "[Version]\nAppVersion=3.7.5\nLastLicVer=20240908\n[General]\nUnit=1\n");
  auto window = startWindow(folder);
  window->show();
  // Asks for the set-up again in case showing the window has already run it. A repeated call must
  // leave the pitch alone.
  window->ApplyUnitModeOnce();
  // Once, not twice (4 mm would be 0.006 then); the conversion rounds to the inch box steps.
  EXPECT_NEAR(window->prickingIrons().nbFixedPitchLen1->Value(), 4.0 / 25.4, 0.01);
  window->close();
}

TEST(PrickingIronTree, ClickingAGroupOrABladeCountChoosesTheIron)
{
  auto window = startWindow(test::makeScratchFolder("iron-tree-click"));
  PrickingIronTree& irons = window->prickingIrons();
  QTreeWidget& tree = *irons.tvPrickingIrons;
  const StitchState& stitch = window->state().stitch;

  QTreeWidgetItem* group = groupItem(tree, "Diamond 3.38mm");
  ASSERT_NE(group, nullptr);
  ASSERT_FALSE(group->isExpanded());
  // Emits the signal directly, so the tree needs neither to be visible nor to be hit at the right
  // pixel.
  emit tree.itemClicked(group, 0);
  EXPECT_TRUE(group->isExpanded());
  EXPECT_FALSE(tree.topLevelItem(3)->isExpanded()) << "the other groups close";
  EXPECT_EQ(stitch.FSelectedPrickingIron->FName, "Diamond 3.38mm");
  EXPECT_EQ(stitch.FSelectedNumOfBlades, 1);
  EXPECT_EQ(irons.nbFixedPitchLen1->text(), "3.38");

  // A blade row is found by its group and its blade count, not by its text. Group 1 is the
  // "Diamond 3.38mm" clicked above.
  QTreeWidgetItem* five = FindTreeChildByTag(group, stitch.FPrickingIronGroups[1].get(), 5);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->text(0), "Diamond 3.38mm(5)");
  emit tree.itemClicked(five, 0);
  EXPECT_EQ(stitch.FSelectedNumOfBlades, 5);
  // Compares addresses: the chosen iron is the group's own object and not a copy of it.
  EXPECT_EQ(stitch.FSelectedPrickingIron.get(), &stitch.FPrickingIronGroups[1]->PrickingIron());

  emit tree.itemClicked(group, 0); // already open: nothing changes
  EXPECT_EQ(stitch.FSelectedNumOfBlades, 5);

  // The pitch shows in the display unit.
  window->ApplyUnitModeOnce();
  // The one-time set-up has already run in millimetres and the option is changed directly, so
  // nothing converts the box. Only the next click writes inches: 3 mm become about 0.118.
  window->state().settings.FOptions.LengthFormatSettings = makeLengthFormatSettings(TUnitMode::umIN);
  emit tree.itemClicked(groupItem(tree, "French 3mm"), 0);
  EXPECT_NEAR(irons.nbFixedPitchLen1->Value(), 3.0 / 25.4, 1e-3);
  EXPECT_EQ(stitch.FSelectedPrickingIron->FName, "French 3mm");

  QKeyEvent key(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
  // sendEvent delivers the key before it returns, so the result can be read on the next line.
  QApplication::sendEvent(&tree, &key);
  EXPECT_EQ(window->state().input.FLastKey, Qt::Key_F8) << "the window's key handler had the key";
  window->close();
}

TEST(PrickingIronTree, JapaneseNamesInTheTreeAndTheFileAfterARestart)
{
  const auto folder = test::makeScratchFolder("iron-tree-ja");
  {
    // The inner block ends the life of the first window before the second one starts on the same
    // folder.
    auto window = startWindow(folder);
    window->ApplyLanguage("ja");
    QTreeWidget& tree = *window->prickingIrons().tvPrickingIrons;
    EXPECT_EQ(tree.topLevelItem(0)->text(0), QString::fromUtf8("菱目 3mm"));
    EXPECT_EQ(tree.topLevelItem(0)->child(2)->text(0), QString::fromUtf8("菱目 3mm(5)"));
    // Going to English and back shows that the names are also found again when the irons currently
    // carry Japanese ones.
    window->ApplyLanguage("en");
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "Diamond 3mm");
    window->ApplyLanguage("ja");
    window->close();
  }
  // No language is applied to this window, so the Japanese names can only come from what the first
  // one left in the folder.
  auto window = startWindow(folder);
  EXPECT_EQ(window->prickingIrons().tvPrickingIrons->topLevelItem(8)->text(0), QString::fromUtf8("ヨーロッパ目 3mm"));
  PrickingIronGroupList stored;
  // Reads the iron file on its own, without the window, to see what was really stored.
  LoadPrickingIronGroups(folder, stored);
  ASSERT_EQ(stored.size(), 20u);
  EXPECT_EQ(stored[1]->PrickingIron().FName, "菱目 3.38mm");
  window->close();
}
