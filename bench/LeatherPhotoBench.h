#pragma once
// What the leather-catalogue benchmarks share: a photograph stand-in, prompts a benchmark scripts,
// and the clock and event steps they time with.
#include "BenchApplication.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <random>

namespace skivora::bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start)
{
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Lets the window handle what its last step posted.
inline void settleEvents()
{
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// A photograph stand-in of 2000 x 1500 pixels: grain over slow light and shade, which a JPEG
// packs as it packs a photo of leather (about 1 MB at quality 90) and PNG does not pack much.
// Tint shifts red up and blue down, so that photos of several leathers differ.
inline QImage leatherPhoto(int tint)
{
  QImage image(2000, 1500, QImage::Format_RGB32);
  std::mt19937 random(7);
  std::normal_distribution<float> grain(0.0f, 6.0f);
  const auto channel = [](float v) { return std::clamp(int(v), 0, 255); };
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const float base = 120.0f + 30.0f * std::sin(float(x) * 0.013f) * std::cos(float(y) * 0.011f) +
                         15.0f * std::sin(float(x + y) * 0.05f) + grain(random);
      line[x] = qRgb(channel(base + 20.0f + float(tint)), channel(base), channel(base - 20.0f - float(tint)));
    }
  }
  return image;
}

// The longest the window's event loop was held from a step until done() holds: a timer ticks
// every millisecond, and the hold is the longest gap between two ticks. The step runs inside the
// loop; it may tell the part of it to count (from a dialog's OK, say), else all of it counts.
inline double longestHold(const std::function<std::optional<double>()>& step, const std::function<bool()>& done,
                          int timeoutMs = 120000)
{
  QEventLoop loop;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(1);
  Clock::time_point last = Clock::now();
  const Clock::time_point start = last;
  double longest = 0.0;
  bool stepped = false;
  const auto mark = [&] {
    const Clock::time_point now = Clock::now();
    longest = std::max(longest, std::chrono::duration<double>(now - last).count());
    last = now;
  };
  QObject::connect(&tick, &QTimer::timeout, [&] {
    mark();
    if ((stepped && done()) || secondsSince(start) * 1000.0 > timeoutMs) loop.quit();
  });
  QTimer::singleShot(0, [&] {
    mark();
    const std::optional<double> counted = step();
    if (counted)
      last = Clock::now() - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*counted));
    mark();
    stepped = true;
  });
  tick.start();
  loop.exec();
  return longest;
}

// Answers every question with Yes and hands each dialog to the script of the moment.
class ScriptedPrompts final : public QuietPrompts {
public:
  std::function<bool(QDialog&)> dialog;
  bool showDialog(QDialog& d) override { return dialog && dialog(d); }
  bool askYesNo(QWidget*, const QString&) override { return true; }
};

} // namespace skivora::bench
