#pragma once
// Lets the event loop run until a condition holds or the time is up; true when it held. Without a
// time, it waits up to the hang guard: for what is bound to happen, however loaded the machine.
#include "support/HangGuard.h"

#include <QApplication>
#include <QElapsedTimer>

namespace skivora::test {

template <typename Predicate> bool waitFor(Predicate done, int timeoutMs = kHangGuardMs)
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
