#pragma once
// How long a test waits for something that is bound to happen before it counts as never
// happening. Only a hang reaches it, also on a loaded machine: tests assert what happens and in
// which order, never how fast (timings belong in the benchmarks).
#include <chrono>

namespace skivora::test {

inline constexpr std::chrono::milliseconds kHangGuard{60000};
inline constexpr int kHangGuardMs = int(kHangGuard.count());

} // namespace skivora::test
