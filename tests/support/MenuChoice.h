#pragma once
// A command of the main menu bar chosen as a user chooses it: a click on the menu's title opens
// the menu (the focus moves to it as it opens, as for a user) and a click on the item runs it.
// The clicks go through QTest, so a test program using this links Qt6::Test.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <string>

namespace skivora::test {

// Empty when the item was chosen, else what stood in the way.
inline std::string chooseFromMenuBar(QMenuBar& bar, QMenu& menu, QAction& item)
{
  const QRect title = bar.actionGeometry(menu.menuAction());
  if (!title.isValid()) return "the menu is not in the menu bar";
  QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, title.center());
  if (!QTest::qWaitFor([&] { return menu.isVisible(); })) return "the menu did not open";
  if (!item.isEnabled()) {
    menu.hide();
    return "the item is greyed out";
  }
  const QRect row = menu.actionGeometry(&item);
  if (!row.isValid()) return "the item is not in the menu";
  QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, row.center());
  QApplication::processEvents();
  if (menu.isVisible()) return "the menu stayed open";
  return {};
}

} // namespace skivora::test
