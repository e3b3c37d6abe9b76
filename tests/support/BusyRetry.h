#pragma once
// Copies of the program writing one side file at once each wait for the file's lock a few
// seconds, then give up and tell it (the write changes nothing). On a loaded machine the others'
// writes can take that long, so a test of copies writing at once writes again what was refused as
// busy, as the user would after being told: what it checks is that no copy's change is lost, not
// how fast the machine writes.
#include "document/SideFileError.h"
#include "support/HangGuard.h"
#include "translations/ToldMessage.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <vector>

namespace skivora::test {

// Whether the write failed only because other copies kept the file's lock for the whole wait.
inline bool failedOnlyAsBusy(const std::exception& e)
{
  if (const auto* one = dynamic_cast<const SideFileError*>(&e)) return one->busy();
  if (const auto* list = dynamic_cast<const ToldFailureList*>(&e)) {
    const std::vector<ToldMessage>& all = list->toldAll();
    return !all.empty() &&
           std::all_of(all.begin(), all.end(), [](const ToldMessage& m) { return m.key == "sideFileBusy"; });
  }
  return false;
}

// Runs write; while it fails only as busy, runs `again` (write itself when none is given) until it
// succeeds. A lock never let go still fails, at the hang guard.
inline void writeRetryingWhileBusy(const std::function<void()>& write, const std::function<void()>& again = {})
{
  const auto giveUp = std::chrono::steady_clock::now() + kHangGuard;
  const std::function<void()>* next = &write;
  for (;;) {
    try {
      (*next)();
      return;
    } catch (const std::exception& e) {
      if (!failedOnlyAsBusy(e) || std::chrono::steady_clock::now() > giveUp) throw;
    }
    if (again) next = &again;
  }
}

} // namespace skivora::test
