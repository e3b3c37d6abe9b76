// What a shop's file costs in memory to read and to write, counted by this program's allocator:
// - a write of a changed shop (a memo) holds little more than the file beside the catalogue
//   (no picture's text is copied: the file is written piece by piece from where each lies);
// - the shop read back is the shop written;
// - the figures (read and write, as multiples of the file) are printed for the limit's reasoning.
// And what a document's Save and auto-save hold beyond the document: no copy of the file's text.
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/SettingsState.h"
#include "document/UndoHistory.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "shell/Catalog.h"
#include "shell/CatalogFiles.h"
#include "shell/DocumentCommands.h"
#include "support/PictureBytes.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"
#include "tools/QuietEditorServices.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <malloc.h>
#include <new>
#include <random>

namespace {

// Every allocation of the program is counted while counting is on (a test runs alone).
std::atomic<bool> g_counting{false};
std::atomic<int64_t> g_held{0};
std::atomic<int64_t> g_peak{0};

void counted(void* p)
{
  if (!p || !g_counting.load(std::memory_order_relaxed)) return;
  const int64_t held = g_held.fetch_add(int64_t(malloc_usable_size(p))) + int64_t(malloc_usable_size(p));
  int64_t peak = g_peak.load();
  while (held > peak && !g_peak.compare_exchange_weak(peak, held)) {
  }
}

void* allocate(size_t size)
{
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  counted(p);
  return p;
}

void release(void* p)
{
  if (p && g_counting.load(std::memory_order_relaxed)) g_held.fetch_sub(int64_t(malloc_usable_size(p)));
  std::free(p);
}

// The most held at once while f ran, and what it left held, beyond what was held before.
struct Held {
  int64_t peak = 0;
  int64_t after = 0;
};
template <typename F> Held heldWhile(F&& f)
{
  g_held = 0;
  g_peak = 0;
  g_counting = true;
  f();
  g_counting = false;
  return {g_peak.load(), g_held.load()};
}

} // namespace

void* operator new(size_t size)
{
  return allocate(size);
}
void* operator new[](size_t size)
{
  return allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept
{
  release(p);
}
void operator delete[](void* p) noexcept
{
  release(p);
}
void operator delete(void* p, size_t) noexcept
{
  release(p);
}
void operator delete[](void* p, size_t) noexcept
{
  release(p);
}

namespace skivora {
namespace {

namespace fs = std::filesystem;

// Pictures that do not pack: their texts are as large as pictures get.
std::string noisePicture(size_t bytes, unsigned seed)
{
  std::mt19937 random(seed);
  std::string picture = test::pngHeader(2000, 1500);
  picture.reserve(bytes);
  while (picture.size() < bytes) picture += char(random() & 0xFF);
  return picture;
}

TEST(CatalogWriteMemory, AChangedShopIsWrittenWithLittleMoreMemoryThanItsFile)
{
  constexpr int kPictures = 8;
  constexpr size_t kPictureBytes = 3 << 20;
  const fs::path folder = test::makeScratchFolder("catalog-write-memory");
  {
    TSK_CatalogDict dict;
    auto shop = std::make_unique<TSK_CatalogShop>();
    shop->FName = "Photos";
    auto brand = std::make_unique<TSK_CatalogGroup>();
    for (int i = 0; i < kPictures; ++i) {
      auto item = std::make_unique<TSK_Catalog>();
      item->FName = "Photo " + std::to_string(i);
      ASSERT_TRUE(item->setPicture(noisePicture(kPictureBytes, unsigned(i))));
      brand->Items.push_back(std::move(item));
    }
    shop->Brands.push_back(std::move(brand));
    shop->FIsModified = true;
    dict.addShop(std::move(shop));
    dict.saveShops(folder, "3.7.5");
  }
  uint64_t fileBytes = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".json") fileBytes = entry.file_size();
  ASSERT_GT(fileBytes, uint64_t(kPictures) * kPictureBytes);

  TSK_CatalogDict dict;
  const Held read = heldWhile([&] { ASSERT_TRUE(dict.loadShops(folder)); });
  TSK_CatalogShop& shop = *dict.shops()[0];
  shop.FMemo = "a memo changed";
  shop.FIsModified = true;
  const Held write = heldWhile([&] { dict.saveShops(folder, "3.7.5"); });
  const double file = double(fileBytes);
  std::printf("shop file %.1f MB, as multiples of it: the read peaks at %.2f and leaves %.2f held; the memo's write "
              "adds %.2f at its peak\n",
              file / (1 << 20), double(read.peak) / file, double(read.after) / file, double(write.peak) / file);
  EXPECT_LT(double(write.peak), 1.2 * file) << "the write holds the file read for its merge, and no copy";
  EXPECT_LT(double(read.peak), 3.0 * file);

  TSK_CatalogDict back;
  ASSERT_TRUE(back.loadShops(folder));
  ASSERT_EQ(back.shops().size(), 1u);
  EXPECT_EQ(back.shops()[0]->FMemo, "a memo changed");
  ASSERT_EQ(back.shops()[0]->Brands[0]->Items.size(), size_t(kPictures));
  for (int i = 0; i < kPictures; ++i)
    EXPECT_TRUE(back.shops()[0]->Brands[0]->Items[size_t(i)]->pictureBytes() ==
                noisePicture(kPictureBytes, unsigned(i)))
        << i;
}

class QuietPrompts : public DocumentPrompts {
public:
  SaveChangesAnswer askSaveChanges(const std::string&) override { return SaveChangesAnswer::No; }
  bool askYesNo(const std::string&) override { return true; }
  void showError(const std::string& text) override { errors.push_back(text); }
  std::optional<std::string> chooseFileToOpen() override { return std::nullopt; }
  std::optional<std::string> chooseFileToSave(const std::string&, const std::string&) override { return std::nullopt; }
  std::vector<std::string> errors;
};

// A document is written to its file piece by piece: a Save, and an auto-save from the undo
// step's copies, hold a small part of the file beside the document, never the file's whole text.
TEST(DocumentWriteMemory, SaveAndAutoSaveHoldNoCopyOfTheFilesText)
{
  const fs::path folder = test::makeScratchFolder("document-write-memory");
  EditorState state;
  state.settings.CreateAppDataFolders(folder / "settings");
  state.CreateDocument();
  TShapeList& doc = *state.document.PathList;
  for (int i = 0; i < 20000; ++i)
    doc.add(test::makeLine({float(i % 200), float(i / 200)}, {float(i % 200) + 0.5f, float(i / 200) + 3.0f}, i + 1), 0);
  QuietEditorServices services;
  TakeUndoSnapshot(UndoContext{state, services});
  QuietPrompts prompts;
  DocumentCommands commands(state, prompts);
  commands.setBackgroundRun([](std::function<void()> job) {
    std::packaged_task<void()> task(std::move(job));
    std::future<void> done = task.get_future();
    task();
    return done;
  });

  state.document.FFilename = (folder / "large.skc").string();
  const Held save = heldWhile([&] { ASSERT_TRUE(commands.SaveProject()); });
  const double file = double(fs::file_size(folder / "large.skc"));
  ASSERT_GT(file, double(4 << 20));

  state.document.FFilename.clear();
  const double now = currentDocumentTime();
  commands.setClock([now] { return now; });
  doc.FIsChanged = true;
  doc.FLastOperatedTime = doc.FLastChangeTime = now - 10.0 / 86400.0;
  doc.FLastSavedTime = now - 20.0 / 86400.0;
  const Held autoSave = heldWhile([&] {
    commands.TimerAutoSaveTimer();
    commands.waitForAutoSave();
  });
  ASSERT_EQ(fs::file_size(commands.GetAutoSaveFileName()), uint64_t(file));
  commands.DeleteAutoSaveFile();
  EXPECT_TRUE(prompts.errors.empty());
  std::printf("document file %.1f MB, as multiples of it: a Save adds %.3f at its peak, an auto-save %.3f\n",
              file / (1 << 20), double(save.peak) / file, double(autoSave.peak) / file);
  EXPECT_LT(double(save.peak), 0.25 * file);
  EXPECT_LT(double(autoSave.peak), 0.25 * file);
  doc.clearAll();
}

} // namespace
} // namespace skivora
