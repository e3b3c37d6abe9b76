// The leather catalogue with a real photograph: a 2000 x 1500 photo (a JPEG of about 1 MB) taken
// as a new leather with the whole picture, the same leather opened and closed with OK unchanged,
// and a switch to its shop. Timed is what holds the window: from OK (or the switch) until the
// panel has painted the result. The files are written on a thread of their own meanwhile;
// "written_ms" is how long after OK they were done. Aims: the unchanged OK and the switch under
// 100 ms, the new leather under 500 ms.
#include "BenchApplication.h"
#include "shell/Catalog.h"
#include "shell/ui/LeatherController.h"
#include "shell/ui/TfrmCatalogItem.h"
#include "shell/ui/TfrmSkiv.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>

using namespace skivora;
using namespace skivora::ui;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A photograph stand-in: grain over slow light and shade, which a JPEG packs as it packs a photo
// of leather (about 1 MB at quality 90) and PNG does not pack much.
fs::path photoFile()
{
  const fs::path path = bench::benchHome() / "photo.jpg";
  if (!fs::exists(path)) {
    QImage image(2000, 1500, QImage::Format_RGB32);
    std::mt19937 random(7);
    std::normal_distribution<float> grain(0.0f, 6.0f);
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        const float base = 120.0f + 30.0f * std::sin(float(x) * 0.013f) * std::cos(float(y) * 0.011f) +
                           15.0f * std::sin(float(x + y) * 0.05f) + grain(random);
        const auto channel = [](float v) { return std::clamp(int(v), 0, 255); };
        line[x] = qRgb(channel(base + 40.0f), channel(base), channel(base - 40.0f));
      }
    }
    image.save(QString::fromStdString(path.string()), "JPEG", 90);
  }
  return path;
}

// Answers every question with Yes and hands each dialog to the script of the moment.
class ScriptedPrompts final : public bench::QuietPrompts {
public:
  std::function<bool(QDialog&)> dialog;
  bool showDialog(QDialog& d) override { return dialog && dialog(d); }
  bool askYesNo(QWidget*, const QString&) override { return true; }
};

struct PhotoWindow {
  TfrmSkiv* window = nullptr;
  ScriptedPrompts* prompts = nullptr;
  int photoShop = -1;
  int otherShop = -1;
  LeatherController& leather() { return window->leather(); }
};

void settle()
{
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// A window of its own (its prompts answer the leather dialogs) with the starter shop and a shop
// "Photo shop" with a brand, its Leather tab shown.
PhotoWindow& photoWindow()
{
  static PhotoWindow made = [] {
    bench::application();
    auto prompts = std::make_unique<ScriptedPrompts>();
    PhotoWindow w;
    w.prompts = prompts.get();
    w.window =
        new TfrmSkiv(StartupEnvironment{bench::benchHome() / "config" / "skivora-photo", {}}, std::move(prompts));
    w.window->FormCreate();
    w.window->resize(1920, 1080);
    w.window->show();
    LeatherController& leather = w.window->leather();
    const auto named = [](const char* name) {
      return [name](QDialog& d) {
        auto& form = dynamic_cast<TfrmCatalogShop&>(d);
        form.edName->setText(name);
        form.edURL->clear();
        form.memoMemo->clear();
        return true;
      };
    };
    w.prompts->dialog = named("Photo shop");
    leather.sbLeather_addShopClick();
    w.prompts->dialog = named("Photo brand");
    leather.sbLeather_addBrandClick();
    w.photoShop = leather.cmbLeatherShop->currentIndex();
    w.otherShop = 0;
    leather.sbLeatherSimulatorClick();
    leather.waitForCatalogWrite();
    settle();
    return w;
  }();
  return made;
}

// Adds the photo as a leather of the selected brand, with the whole picture; returns the seconds
// from OK until the panel painted it.
double addPhotoLeather(PhotoWindow& w)
{
  LeatherController& leather = w.leather();
  const QString file = QString::fromStdString(photoFile().string());
  leather.itemDialog().chooseImageFile = [file] { return file; };
  Clock::time_point ok;
  w.prompts->dialog = [&ok](QDialog& d) {
    auto& form = dynamic_cast<TfrmCatalogItem&>(d);
    form.edName->setText("Photo leather");
    form.btnCatalogItemImportImageClick();
    form.btnCatalogItemMaxClick(); // the frame is square after the import: Max takes the whole picture
    ok = Clock::now();
    form.Button1Click();
    return form.PressedButton() == 1;
  };
  leather.sbLeather_addLeatherClick();
  settle();
  return secondsSince(ok);
}

// Shows the photo shop with a photo leather written in it (added once, for the benchmarks that
// open or show it).
LeatherController& showPhotoLeather(PhotoWindow& w)
{
  LeatherController& leather = w.leather();
  leather.cmbLeatherShop->setCurrentIndex(w.photoShop);
  if (leather.lbLeatherItems->count() < 2) {
    addPhotoLeather(w);
    leather.waitForCatalogWrite();
  }
  return leather;
}

void BM_NewPhotoLeatherOk(benchmark::State& run)
{
  PhotoWindow& w = photoWindow();
  LeatherController& leather = w.leather();
  leather.cmbLeatherShop->setCurrentIndex(w.photoShop);
  double written = 0.0;
  for (auto _ : run) {
    const double held = addPhotoLeather(w);
    run.SetIterationTime(held);
    const Clock::time_point start = Clock::now();
    leather.waitForCatalogWrite();
    written += held + secondsSince(start);
    // The brand keeps one photo: the next OK writes a shop of the same size.
    run.PauseTiming();
    leather.lbLeatherItems->setCurrentRow(leather.lbLeatherItems->count() - 1);
    leather.sbLeather_deleteLeatherClick();
    leather.waitForCatalogWrite();
    run.ResumeTiming();
  }
  run.counters["written_ms"] = benchmark::Counter(1000.0 * written, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NewPhotoLeatherOk)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_UnchangedPhotoLeatherOk(benchmark::State& run)
{
  PhotoWindow& w = photoWindow();
  LeatherController& leather = showPhotoLeather(w);
  Clock::time_point ok;
  w.prompts->dialog = [&ok](QDialog& d) {
    auto& form = dynamic_cast<TfrmCatalogItem&>(d);
    ok = Clock::now();
    form.Button1Click();
    return form.PressedButton() == 1;
  };
  double written = 0.0;
  for (auto _ : run) {
    leather.lbLeatherItems->setCurrentRow(1);
    const Clock::time_point opened = Clock::now();
    leather.sbLeather_editLeatherClick();
    settle();
    run.SetIterationTime(secondsSince(opened));
    leather.waitForCatalogWrite();
    written += secondsSince(ok);
  }
  run.counters["written_ms"] = benchmark::Counter(1000.0 * written, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UnchangedPhotoLeatherOk)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_SwitchToPhotoShop(benchmark::State& run)
{
  PhotoWindow& w = photoWindow();
  LeatherController& leather = showPhotoLeather(w);
  for (auto _ : run) {
    leather.cmbLeatherShop->setCurrentIndex(w.otherShop);
    settle();
    const Clock::time_point start = Clock::now();
    leather.cmbLeatherShop->setCurrentIndex(w.photoShop);
    settle();
    run.SetIterationTime(secondsSince(start));
  }
}
BENCHMARK(BM_SwitchToPhotoShop)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
