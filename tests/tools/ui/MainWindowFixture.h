/*
 * Builds a main window before a test's body runs and destroys it afterwards, so its state does not
 * carry over to the next test. In between, the helpers hand Qt events straight to their target,
 * keys to the window and mouse events to the canvas. sendEvent returns once the event is handled,
 * so a test can check the result on its next line.
 */
#pragma once
// The main window in a scratch settings folder, shown offscreen at 1280 × 800 with the grid off
// (grid nodes would snap the clicks; the tests place points exactly), and the keys and clicks a
// user gives it. Clicks are at model points: 10 pixels per millimetre at the start.
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentState.h"
#include "document/PaintState.h"
#include "geometry/ShapeList.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/AgreeingPrompts.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace skivora::test {

class MainWindowFixture : public ::testing::Test {
protected:
  explicit MainWindowFixture(std::string scratchName) : m_scratchName(std::move(scratchName)) {}

  std::unique_ptr<ui::TfrmSkiv> window;

  void SetUp() override
  {
    window = std::make_unique<ui::TfrmSkiv>(StartupEnvironment{makeScratchFolder(m_scratchName), {}},
                                            std::make_unique<AgreeingPrompts>());
    // A failed assertion here makes gtest skip the test's body but still run TearDown, which uses
    // the window made above.
    ASSERT_TRUE(window->FormCreate());
    window->resize(1280, 800);
    window->show();
    // Runs the pending show and resize events before the first click.
    QApplication::processEvents();
    window->state().paint.FShowGrid = false;
    window->state().paint.FGridTick = 1000.0f;
  }
  void TearDown() override
  {
    window->state().document.MarkModified(false);
    window.reset();
  }

  TShapeList& doc() { return *window->state().document.PathList; }

  void key(int code, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QApplication::sendEvent(window.get(), &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    QApplication::sendEvent(window.get(), &release);
  }
  // Holds at the starting scale and origin alone: (12, 3) mm gives (120, 30) pixels, whatever the
  // view is by then.
  static QPointF px(TPointF mm) { return {mm.x * 10.0f, mm.y * 10.0f}; }
  void click(TPointF mm)
  {
    const QPointF at = px(mm);
    QWidget* canvas = window->canvas().pbox;
    // Qt's last button argument is what is held after the event: Left on the press, none on the
    // release.
    QMouseEvent press(QEvent::MouseButtonPress, at, canvas->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(canvas, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, canvas->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(canvas, &release);
  }
  void move(TPointF mm)
  {
    QWidget* canvas = window->canvas().pbox;
    QMouseEvent e(QEvent::MouseMove, px(mm), canvas->mapToGlobal(px(mm)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &e);
  }

private:
  std::string m_scratchName;
};

} // namespace skivora::test
