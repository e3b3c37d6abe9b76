#pragma once
// What the leather-catalogue benchmarks share: a photograph stand-in, prompts a benchmark scripts,
// and the clock and event steps they time with.
#include "BenchApplication.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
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

// Answers every question with Yes and hands each dialog to the script of the moment.
class ScriptedPrompts final : public QuietPrompts {
public:
  std::function<bool(QDialog&)> dialog;
  bool showDialog(QDialog& d) override { return dialog && dialog(d); }
  bool askYesNo(QWidget*, const QString&) override { return true; }
};

} // namespace skivora::bench
