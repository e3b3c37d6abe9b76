// The leather catalogue with a real photograph: a 2000 x 1500 photo (a JPEG of about 1 MB) taken
// as a new leather with the whole picture, the same leather opened and closed with OK unchanged,
// and a switch to its shop. Timed is what holds the window: from OK (or the switch) until the
// panel has painted the result. The files are written on a thread of their own meanwhile;
// "written_ms" is how long after OK they were done. Aims: the unchanged OK and the switch under
// 100 ms, the new leather under 500 ms.
#include "LeatherPhotoBench.h"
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
#include <filesystem>

using namespace skivora;
using namespace skivora::ui;
namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::ScriptedPrompts;
using bench::secondsSince;
using bench::settleEvents;

// The photograph stand-in as a JPEG file, written once for the run.
fs::path photoFile()
{
  const fs::path path = bench::benchHome() / "photo.jpg";
  if (!fs::exists(path)) bench::leatherPhoto(20).save(QString::fromStdString(path.string()), "JPEG", 90);
  return path;
}

struct PhotoWindow {
  TfrmSkiv* window = nullptr;
  ScriptedPrompts* prompts = nullptr;
  int photoShop = -1;
  int otherShop = -1;
  LeatherController& leather() { return window->leather(); }
};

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
    settleEvents();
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
  settleEvents();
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
    settleEvents();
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
    settleEvents();
    const Clock::time_point start = Clock::now();
    leather.cmbLeatherShop->setCurrentIndex(w.photoShop);
    settleEvents();
    run.SetIterationTime(secondsSince(start));
  }
}
BENCHMARK(BM_SwitchToPhotoShop)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
