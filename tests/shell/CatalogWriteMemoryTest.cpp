// What a shop's file costs in memory to read and to write, counted by this program's allocator:
// - a write of a changed shop (a memo) holds little more than the file beside the catalogue
//   (no picture's text is copied: the file is written piece by piece from where each lies);
// - the shop read back is the shop written;
// - the figures (read and write, as multiples of the file) are printed for the limit's reasoning.
#include "shell/Catalog.h"
#include "shell/CatalogFiles.h"
#include "support/PictureBytes.h"
#include "support/TestEnvironment.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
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

} // namespace
} // namespace skivora
