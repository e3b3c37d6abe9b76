#pragma once
// Two pieces of work timed in turn in the same loop, so that both figures come from the same
// moments of a machine whose speed drifts: their ratio then holds where two rows run apart would
// not.
#include <benchmark/benchmark.h>
#include <chrono>
#include <utility>

namespace skivora::bench {

class PairedTimes {
public:
  // Runs first, then second, and adds each one's time; gives both, in seconds.
  template <class First, class Second> std::pair<double, double> time(First&& first, Second&& second)
  {
    const auto start = Clock::now();
    first();
    const auto middle = Clock::now();
    second();
    const auto end = Clock::now();
    m_first += middle - start;
    m_second += end - middle;
    return {seconds(middle - start), seconds(end - middle)};
  }

  // The mean of the first in milliseconds (and of the second, when it is named), and the ratio
  // of the second to the first, as the row's counters.
  void report(benchmark::State& state, const char* firstName, const char* secondName = nullptr) const
  {
    const double n = double(state.iterations());
    if (n <= 0.0) return;
    const double firstMs = milliseconds(m_first) / n;
    const double secondMs = milliseconds(m_second) / n;
    state.counters[firstName] = firstMs;
    if (secondName) state.counters[secondName] = secondMs;
    state.counters["ratio"] = firstMs > 0.0 ? secondMs / firstMs : 0.0;
  }

private:
  using Clock = std::chrono::steady_clock;
  static double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
  static double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

  Clock::duration m_first{};
  Clock::duration m_second{};
};

} // namespace skivora::bench
