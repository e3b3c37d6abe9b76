#pragma once
// The main window offscreen for the tools' window tests: made and shown with agreeing prompts,
// the grid off so that clicks land exactly, and key presses and canvas clicks at model points
// (10 pixels per millimetre at the start).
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

class ToolsWindowFixture : public ::testing::Test {
protected:
  std::unique_ptr<ui::TfrmSkiv> window;

  explicit ToolsWindowFixture(std::string folder = "tools-window") : m_folder(std::move(folder)) {}

  void SetUp() override
  {
    window = std::make_unique<ui::TfrmSkiv>(StartupEnvironment{makeSettingsFolderWithoutDemo(m_folder), {}},
                                            std::make_unique<AgreeingPrompts>());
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

  void key(int code, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QApplication::sendEvent(window.get(), &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    QApplication::sendEvent(window.get(), &release);
  }
  static QPointF px(TPointF mm) { return {mm.x * 10.0f, mm.y * 10.0f}; }
  // The pointer moves over the canvas to a model point.
  void moveTo(TPointF mm)
  {
    const QPointF at = px(mm);
    QMouseEvent move(QEvent::MouseMove, at, canvas()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas(), &move);
  }
  // A click on the canvas at a model point.
  void click(TPointF mm, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    const QPointF at = px(mm);
    QMouseEvent press(QEvent::MouseButtonPress, at, canvas()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QApplication::sendEvent(canvas(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, canvas()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        modifiers);
    QApplication::sendEvent(canvas(), &release);
  }

private:
  std::string m_folder;
};

} // namespace skivora::test
