/*
 * Drives widgets by handing key and mouse events straight to them with sendEvent, so the handlers
 * have run by the time a helper returns. Typing and clicking are built from press and release
 * pairs. What a handler posts for later needs settle(), and a box that must hold the focus needs
 * its window passed through activate() first.
 */
#pragma once
// Small helpers for driving number boxes and the overlay editor with synthetic events.
#include "document/ui/NumberBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

namespace skivora::ui::test {

// A shown, active window for boxes that need the focus.
inline void activate(QWidget& window)
{
  window.resize(400, 300);
  window.show();
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

inline void pressKey(QWidget* w, int key, const QString& text = {})
{
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(w, &release);
}

inline void type(QWidget* w, const QString& text)
{
  // Letters are sent with the key code of their capital: 'a' (97) goes as key 65, Qt::Key_A, with
  // the text still "a". Digits and capitals keep their own code.
  for (const QChar c : text)
    pressKey(w, c.unicode() >= 'a' && c.unicode() <= 'z' ? c.toUpper().unicode() : c.unicode(), QString(c));
}

inline void mouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons)
{
  // The button is the left one for every type; `buttons` is what is still held after the event, so
  // a release passes none.
  QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

inline void click(QWidget* w)
{
  const QPointF p(5, 5);
  mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton);
  mouse(w, QEvent::MouseButtonRelease, p, Qt::NoButton);
}

// Runs queued steps and queued deletions.
inline void settle()
{
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    // processEvents() leaves deleteLater() deletions waiting, so they are sent by hand; the next
    // round catches what this one posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

inline TNumberBox* makeBox(QWidget* parent, double value, double min = 0, double max = 1000, double horz = 1,
                           double vert = 5)
{
  auto* box = new TNumberBox(parent);
  box->setRange(min, max);
  box->setValue(value);
  box->setHorzIncrement(horz);
  box->setVertIncrement(vert);
  return box;
}

// The fields of two boxes, each named when it differs.
inline ::testing::AssertionResult sameBox(const NumberBoxValues& a, const NumberBoxValues& b)
{
  std::string diff;
  const auto field = [&](const char* name, double x, double y) {
    // Compared exactly, with no tolerance. to_string prints six decimals, so 0.1 against
    // 0.10000001 fails yet reads 0.100000 != 0.100000.
    if (x != y) diff += std::string(" ") + name + " " + std::to_string(x) + " != " + std::to_string(y);
  };
  field("Value", a.Value, b.Value);
  field("Min", a.Min, b.Min);
  field("Max", a.Max, b.Max);
  field("HorzIncrement", a.HorzIncrement, b.HorzIncrement);
  field("VertIncrement", a.VertIncrement, b.VertIncrement);
  field("DecimalDigits", a.DecimalDigits, b.DecimalDigits);
  if (diff.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << diff;
}

} // namespace skivora::ui::test
