// A shop of 40 photo leathers (each a 2000 x 1500 JPEG of about 1 MB, loaded whole) in the window:
// - start: from making the window until it shows (aim: under 1 s), with how many photos were
//   decoded by then (aim: none);
// - the first visit of the shop: from choosing it until the panel painted it (aim: under 0.2 s);
// - a memo change: how long the shop dialog's OK holds the window, a second change made while
//   the first is still being written included (aim: under 50 ms each), and how long until the
//   second is in the file ("written_ms", aim: under 1 s);
// - closing with nothing to write (aim: under 1 s);
// - the longest hold of the window's event loop (aim: under 50 ms each): scrolling the list
//   through all 40 rows a row at a time, each row's picture decoded beside the window ("rss_mb":
//   the memory the program holds then, "scroll_rss_growth_mb": how much the scroll added); a
//   3000 x 3000 crop of a photo, from the dialog's OK until its picture is stored; the shop's
//   export; its import ("import_ms").
// Each run checks that the shop is written, read back and shown whole: 40 leathers, each with its
// picture.
#include "LeatherPhotoBench.h"
#include "shell/Catalog.h"
#include "shell/CatalogFiles.h"
#include "shell/ui/LeatherController.h"
#include "shell/ui/TfrmCatalogItem.h"
#include "shell/ui/TfrmSkiv.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>

using namespace skivora;
using namespace skivora::ui;
namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::ScriptedPrompts;
using bench::secondsSince;
using bench::settleEvents;

constexpr int kLeathers = 40;
constexpr const char* kShopName = "Photo shop";

// Each leather's photo in its own tint.
std::string photoBytes(int tint)
{
  const QImage tinted = bench::leatherPhoto(tint);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  tinted.save(&buffer, "JPEG", 90);
  return bytes.toStdString();
}

// A settings folder whose catalogue holds the small starter shop's place (an empty shop) first
// and the photo shop second, written once for the run.
const fs::path& settingsFolder()
{
  static const fs::path folder = [] {
    bench::application();
    const fs::path made = bench::benchHome() / "config" / "skivora-photo-shop";
    TSK_CatalogDict dict;
    auto other = std::make_unique<TSK_CatalogShop>();
    other->FName = "Other shop";
    other->Brands.push_back(std::make_unique<TSK_CatalogGroup>());
    other->FIsModified = true;
    dict.addShop(std::move(other));
    auto shop = std::make_unique<TSK_CatalogShop>();
    shop->FName = kShopName;
    auto brand = std::make_unique<TSK_CatalogGroup>();
    brand->FName = "Photo brand";
    for (int i = 0; i < kLeathers; ++i) {
      auto item = std::make_unique<TSK_Catalog>();
      item->FName = "Photo leather " + std::to_string(i + 1);
      item->setPicture(photoBytes(i % 16));
      brand->Items.push_back(std::move(item));
    }
    shop->Brands.push_back(std::move(brand));
    shop->FIsModified = true;
    dict.addShop(std::move(shop));
    fs::create_directories(made / "catalogs");
    dict.saveShops(made / "catalogs", "3.7.5");
    return made;
  }();
  return folder;
}

struct Started {
  TfrmSkiv* window = nullptr;
  ScriptedPrompts* prompts = nullptr;
  double seconds = 0.0;
  int decodedAtShow = 0;
};

Started startWindow()
{
  const fs::path& folder = settingsFolder();
  Started s;
  auto prompts = std::make_unique<ScriptedPrompts>();
  s.prompts = prompts.get();
  const Clock::time_point start = Clock::now();
  s.window = new TfrmSkiv(StartupEnvironment{folder, {}}, std::move(prompts));
  s.window->FormCreate();
  s.window->resize(1920, 1080);
  s.window->show();
  s.window->leather().sbLeatherSimulatorClick();
  settleEvents();
  s.seconds = secondsSince(start);
  s.decodedAtShow = s.window->leather().pictureWork().decoded;
  return s;
}

void closeWindow(Started& s)
{
  s.window->leather().waitForCatalogWrite();
  delete s.window;
  s.window = nullptr;
}

int photoShopIndex(LeatherController& leather)
{
  return leather.cmbLeatherShop->findText(kShopName);
}

// The shop as the files hold it, and as the panel shows it: 40 leathers, each with its picture.
bool shopWhole(LeatherController& leather)
{
  TSK_CatalogDict read;
  read.loadShops(settingsFolder() / "catalogs");
  for (const auto& shop : read.shops())
    if (shop->FName == kShopName) {
      if (shop->Brands.empty() || shop->Brands[0]->Items.size() != size_t(kLeathers)) return false;
      for (const auto& item : shop->Brands[0]->Items)
        if (!item->hasPicture() || item->pixelWidth() != 2000) return false;
      return leather.lbLeatherItems->count() == kLeathers + 1;
    }
  return false;
}

void BM_StartWithPhotoShop(benchmark::State& run)
{
  double decoded = 0.0;
  for (auto _ : run) {
    Started s = startWindow();
    run.SetIterationTime(s.seconds);
    decoded += s.decodedAtShow;
    run.PauseTiming();
    closeWindow(s);
    run.ResumeTiming();
  }
  run.counters["decoded_at_show"] = benchmark::Counter(decoded, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartWithPhotoShop)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FirstVisitOfPhotoShop(benchmark::State& run)
{
  double decoded = 0.0;
  for (auto _ : run) {
    Started s = startWindow();
    LeatherController& leather = s.window->leather();
    const int before = leather.pictureWork().decoded;
    const Clock::time_point start = Clock::now();
    leather.cmbLeatherShop->setCurrentIndex(photoShopIndex(leather));
    settleEvents();
    run.SetIterationTime(secondsSince(start));
    decoded += leather.pictureWork().decoded - before;
    if (!shopWhole(leather)) run.SkipWithError("the photo shop is not shown whole");
    closeWindow(s);
  }
  run.counters["decoded_rows"] = benchmark::Counter(decoded, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstVisitOfPhotoShop)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Two memo changes of the photo shop, the second while the first is being written. Timed: the
// longer of the two OKs; "written_ms": from the second OK until it is in the file.
void BM_MemoChangesOfPhotoShop(benchmark::State& run)
{
  Started s = startWindow();
  LeatherController& leather = s.window->leather();
  leather.cmbLeatherShop->setCurrentIndex(photoShopIndex(leather));
  settleEvents();
  int change = 0;
  s.prompts->dialog = [&change](QDialog& d) {
    auto& form = dynamic_cast<TfrmCatalogShop&>(d);
    form.memoMemo->setPlainText(QString("memo %1").arg(++change));
    return true;
  };
  double written = 0.0;
  for (auto _ : run) {
    double held = 0.0;
    Clock::time_point ok;
    for (int i = 0; i < 2; ++i) {
      ok = Clock::now();
      leather.sbLeather_editShopClick();
      settleEvents();
      held = std::max(held, secondsSince(ok));
    }
    run.SetIterationTime(held);
    leather.waitForCatalogWrite();
    written += secondsSince(ok);
    TSK_CatalogDict read;
    read.loadShops(settingsFolder() / "catalogs");
    const TSK_CatalogShop* shop = nullptr;
    for (const auto& candidate : read.shops())
      if (candidate->FName == kShopName) shop = candidate.get();
    if (!shop || shop->FMemo != "memo " + std::to_string(change)) run.SkipWithError("the memo is not in the file");
  }
  if (!shopWhole(leather)) run.SkipWithError("the photo shop is not written whole");
  run.counters["written_ms"] = benchmark::Counter(1000.0 * written, benchmark::Counter::kAvgIterations);
  closeWindow(s);
}
BENCHMARK(BM_MemoChangesOfPhotoShop)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_CloseWithNothingToWrite(benchmark::State& run)
{
  for (auto _ : run) {
    run.PauseTiming();
    Started s = startWindow();
    LeatherController& leather = s.window->leather();
    leather.cmbLeatherShop->setCurrentIndex(photoShopIndex(leather));
    settleEvents();
    run.ResumeTiming();
    leather.SaveShopCatalogs();
    delete s.window;
  }
}
BENCHMARK(BM_CloseWithNothingToWrite)->Iterations(3)->Unit(benchmark::kMillisecond);

// The memory the program holds, in MB.
double residentMb()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0.0;
}

bool pictureWorkDone(LeatherController& leather)
{
  return !leather.pictureWorkBusy();
}

void BM_ScrollThroughPhotoShop(benchmark::State& run)
{
  double rss = 0.0;
  double growth = 0.0;
  for (auto _ : run) {
    Started s = startWindow();
    LeatherController& leather = s.window->leather();
    leather.cmbLeatherShop->setCurrentIndex(photoShopIndex(leather));
    settleEvents();
    leather.waitForPictureWork();
    QListWidget& list = *leather.lbLeatherItems;
    const double rssBefore = residentMb();
    double held = 0.0;
    for (int row = 1; row < list.count(); ++row)
      held = std::max(held, bench::longestHold(
                                [&]() -> std::optional<double> {
                                  list.scrollToItem(list.item(row), QAbstractItemView::PositionAtBottom);
                                  return std::nullopt;
                                },
                                [&] { return pictureWorkDone(leather); }));
    run.SetIterationTime(held);
    rss += residentMb();
    growth += residentMb() - rssBefore;
    if (list.verticalScrollBar()->value() != list.verticalScrollBar()->maximum())
      run.SkipWithError("the list did not reach its end");
    closeWindow(s);
  }
  run.counters["rss_mb"] = benchmark::Counter(rss, benchmark::Counter::kAvgIterations);
  run.counters["scroll_rss_growth_mb"] = benchmark::Counter(growth, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScrollThroughPhotoShop)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A photo of 3200 x 3200 pixels whose 3000 x 3000 middle becomes a leather.
const fs::path& largePhotoFile()
{
  static const fs::path file = [] {
    const fs::path made = bench::benchHome() / "large-photo.jpg";
    QImage photo = bench::leatherPhoto(3).scaled(3200, 3200);
    photo.save(QString::fromStdString(made.string()), "JPEG", 90);
    return made;
  }();
  return file;
}

void BM_LargeCropOfPhoto(benchmark::State& run)
{
  Started s = startWindow();
  LeatherController& leather = s.window->leather();
  leather.cmbLeatherShop->setCurrentIndex(leather.cmbLeatherShop->findText("Other shop"));
  settleEvents();
  const QString file = QString::fromStdString(largePhotoFile().string());
  leather.itemDialog().chooseImageFile = [file] { return file; };
  Clock::time_point ok;
  s.prompts->dialog = [&ok](QDialog& d) {
    auto& form = dynamic_cast<TfrmCatalogItem&>(d);
    form.edName->setText("Large crop");
    form.btnCatalogItemImportImageClick();
    form.pictureView().setFrame({100.0f, 100.0f, 3100.0f, 3100.0f});
    ok = Clock::now();
    form.Button1Click();
    return form.PressedButton() == 1;
  };
  for (auto _ : run) {
    const double held = bench::longestHold(
        [&]() -> std::optional<double> {
          leather.sbLeather_addLeatherClick();
          return secondsSince(ok); // from the OK: the photo's import is the user's own wait
        },
        [&] { return pictureWorkDone(leather); });
    run.SetIterationTime(held);
    const TSK_Catalog* added = leather.itemAt(leather.lbLeatherItems->count() - 1);
    if (!added || added->pixelWidth() != 3000) run.SkipWithError("the crop is not stored");
  }
  closeWindow(s);
}
BENCHMARK(BM_LargeCropOfPhoto)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

class ExchangeFile final : public CatalogFileChooser {
public:
  QString file = QString::fromStdString((bench::benchHome() / "photo-shop.ctlg").string());
  QString exportFile(const QString&) override { return file; }
  QString importFile() override { return file; }
};

void BM_ExportAndImportOfPhotoShop(benchmark::State& run)
{
  Started s = startWindow();
  LeatherController& leather = s.window->leather();
  ExchangeFile exchange;
  leather.setFileChooser(&exchange);
  double importHeld = 0.0;
  for (auto _ : run) {
    leather.cmbLeatherShop->setCurrentIndex(photoShopIndex(leather));
    settleEvents();
    leather.waitForPictureWork();
    run.SetIterationTime(bench::longestHold(
        [&]() -> std::optional<double> {
          leather.actExportCatalogExecute();
          return std::nullopt;
        },
        [&] { return pictureWorkDone(leather); }));
    importHeld += bench::longestHold(
        [&]() -> std::optional<double> {
          leather.actImportCatalogExecute();
          return std::nullopt;
        },
        [&] { return pictureWorkDone(leather); });
    leather.waitForCatalogWrite();
    leather.cmbLeatherShop->setCurrentIndex(photoShopIndex(leather));
    settleEvents();
    if (!shopWhole(leather)) run.SkipWithError("the imported shop is not whole");
  }
  run.counters["import_ms"] = benchmark::Counter(1000.0 * importHeld, benchmark::Counter::kAvgIterations);
  leather.setFileChooser(nullptr);
  closeWindow(s);
}
BENCHMARK(BM_ExportAndImportOfPhotoShop)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
