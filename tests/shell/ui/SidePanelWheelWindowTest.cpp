// The mouse wheel over a side panel: the lists and number boxes in it take the wheel only once the
// user has clicked into them, and its tab bar never; over any other the wheel scrolls the panel and changes no value,
// for the controls the panel was built with and for one added to it later.
#include "document/SettingsState.h"
#include "document/ui/NumberBox.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/MainWindowFixture.h"
#include "tools/ui/PrickingController.h"

#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;

namespace {

class SidePanelWheelWindow : public test::MainWindowFixture {
protected:
  SidePanelWheelWindow() : MainWindowFixture("side-panel-wheel") {}

  void SetUp() override
  {
    MainWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    window->canvas().toolButton("sbStitch")->click();
    // Low enough for the pricking panel to scroll.
    window->resize(1280, 420);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    scroll = window->findChild<QScrollArea*>("sbRightTabs");
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(scroll->isVisible());
  }
  QScrollBar& bar() { return *scroll->verticalScrollBar(); }

  // Notches of the wheel over the widget's middle, as the window system delivers them: the
  // application hands the event on to the widgets behind while none takes it (an event the
  // program sends itself would reach the widget alone).
  static void turnWheel(QWidget* over, int notches)
  {
    const QPointF at(over->width() / 2.0, over->height() / 2.0);
    QWheelEvent e(at, over->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QApplication::instance()->notify(over, &e);
  }

  QScrollArea* scroll = nullptr;
};

} // namespace

TEST_F(SidePanelWheelWindow, TheWheelOverTheCornerModeScrollsThePanelAndKeepsTheChoice)
{
  PrickingController& pricking = window->pricking();
  pricking.cmbCornerMode->setCurrentIndex(0); // smart corners
  ASSERT_GT(bar().maximum(), 0) << "the panel scrolls";
  bar().setValue(0);
  QComboBox* list = pricking.cmbCornerMode;
  ASSERT_TRUE(list->isVisible());
  for (int i = 0; i < 3; ++i) turnWheel(list, -1);
  EXPECT_EQ(list->currentIndex(), 0) << "still smart corners";
  EXPECT_FALSE(list->hasFocus()) << "the wheel gives no focus";
  EXPECT_GT(bar().value(), 0) << "the panel scrolled";
  window->storeSettings();
  EXPECT_EQ(window->state().settings.FSettingsControls.cmbCornerMode, 0) << "the saved corner mode";

  // Clicked into, the list takes the wheel.
  QTest::mouseClick(list, Qt::LeftButton);
  list->hidePopup();
  ASSERT_TRUE(list->hasFocus());
  const int scrolled = bar().value();
  turnWheel(list, -1);
  EXPECT_EQ(list->currentIndex(), 1);
  EXPECT_EQ(bar().value(), scrolled);
}

TEST_F(SidePanelWheelWindow, NumberBoxesAndBoxesAddedLaterTakeTheWheelOnlyWhenClickedInto)
{
  // A spin box put into the panel after the window was built follows the same rule.
  auto* later = new QSpinBox(window->pricking().cmbCornerMode->parentWidget());
  later->setRange(0, 100);
  later->setValue(50);
  window->pricking().cmbCornerMode->parentWidget()->layout()->addWidget(later);
  later->show();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();

  const struct {
    const char* name;
    QWidget* box;
    std::function<double()> value;
  } cases[] = {
      {"threshold", window->pricking().nbCornerAngle, [this] { return window->pricking().nbCornerAngle->Value(); }},
      {"spin box added later", later, [later] { return later->value(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.box->isVisible());
    window->canvas().pbox->setFocus();
    scroll->ensureWidgetVisible(c.box);
    const double before = c.value();
    const int scrolled = bar().value();
    turnWheel(c.box, scrolled < bar().maximum() ? -1 : 1);
    EXPECT_EQ(c.value(), before) << "unchanged by the wheel";
    EXPECT_NE(bar().value(), scrolled) << "the panel scrolled";

    QTest::mouseClick(c.box, Qt::LeftButton);
    ASSERT_TRUE(c.box->hasFocus());
    turnWheel(c.box, 1);
    EXPECT_GT(c.value(), before);
  }
}

// Regression: the wheel over the panel's tab bar (Pricking Irons | Mandala | Leather) switched
// the tab under the pointer.
TEST_F(SidePanelWheelWindow, TheWheelOverTheTabBarScrollsThePanelAndKeepsTheTab)
{
  QTabBar* tabs = window->tabRight->tabBar();
  ASSERT_TRUE(tabs->isVisible());
  ASSERT_GE(tabs->count(), 2);
  ASSERT_GT(bar().maximum(), 0) << "the panel scrolls";
  for (const int tab : {0, tabs->count() - 1}) {
    SCOPED_TRACE(tab);
    tabs->setCurrentIndex(tab);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    if (bar().maximum() == 0) continue; // a short page
    bar().setValue(0);
    turnWheel(tabs, -1);
    EXPECT_EQ(tabs->currentIndex(), tab) << "the tab stays";
    EXPECT_GT(bar().value(), 0) << "the panel scrolled";
  }
}
