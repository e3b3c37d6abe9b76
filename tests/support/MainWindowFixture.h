#pragma once
// The main window offscreen for the window tests: made and shown with agreeing prompts,
// the grid off so that clicks land exactly, and key presses and canvas clicks at model points
// (10 pixels per millimetre at the start, or as the view has been moved).
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "geometry/ShapeList.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/AgreeingPrompts.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace skivora::test {

class MainWindowFixture : public ::testing::Test {
protected:
  std::unique_ptr<ui::TfrmSkiv> window;

  explicit MainWindowFixture(std::string folder = "main-window",
                             std::function<std::unique_ptr<ui::WindowPrompts>()> prompts = {})
      : m_folder(std::move(folder)), m_prompts(std::move(prompts))
  {
  }

  void SetUp() override
  {
    window = std::make_unique<ui::TfrmSkiv>(StartupEnvironment{makeSettingsFolderWithoutDemo(m_folder), {}},
                                            m_prompts ? m_prompts() : std::make_unique<AgreeingPrompts>());
    ASSERT_TRUE(window->FormCreate());
    window->resize(1280, 800);
    window->show();
    QApplication::processEvents();
    // Grid nodes would snap the clicks; the tests place points exactly.
    window->state().paint.FShowGrid = false;
    window->state().paint.FGridTick = 1000.0f;
  }
  void TearDown() override
  {
    window->state().document.MarkModified(false);
    window.reset();
  }

  TShapeList& doc() { return *window->state().document.PathList; }
  QWidget* canvas() { return window->canvas().pbox; }

  // The window closed and started again on its settings folder, with prompts of the fixture's.
  void restartWindow()
  {
    const auto folder = window->state().settings.FAppDataPath;
    window->state().document.MarkModified(false);
    window.reset();
    window = std::make_unique<ui::TfrmSkiv>(StartupEnvironment{folder, {}},
                                            m_prompts ? m_prompts() : std::make_unique<AgreeingPrompts>());
    ASSERT_TRUE(window->FormCreate());
    window->resize(1280, 800);
    window->show();
    QApplication::processEvents();
  }

  void key(int code, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QApplication::sendEvent(window.get(), &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    QApplication::sendEvent(window.get(), &release);
  }
  // The canvas pixel of a model point in the present view.
  QPointF px(TPointF mm) const
  {
    const TPointF p = window->canvas().canvasScene().view().worldToScreen(mm);
    return {p.x, p.y};
  }
  // The pointer moves over the canvas to a model point.
  void moveTo(TPointF mm)
  {
    const QPointF at = px(mm);
    QMouseEvent move(QEvent::MouseMove, at, canvas()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas(), &move);
  }
  // A click on the canvas at a model point.
  void click(TPointF mm, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
  {
    const QPointF at = px(mm);
    QMouseEvent press(QEvent::MouseButtonPress, at, canvas()->mapToGlobal(at), button, button, modifiers);
    QApplication::sendEvent(canvas(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, canvas()->mapToGlobal(at), button, Qt::NoButton, modifiers);
    QApplication::sendEvent(canvas(), &release);
  }

private:
  std::string m_folder;
  std::function<std::unique_ptr<ui::WindowPrompts>()> m_prompts;
};

} // namespace skivora::test
