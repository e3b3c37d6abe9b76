#pragma once
// Lets the event loop run until a condition holds or the time is up; true when it held.
#include <QApplication>
#include <QElapsedTimer>

namespace skivora::test {

template <typename Predicate> bool waitFor(Predicate done, int timeoutMs)
{
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

} // namespace skivora::test
