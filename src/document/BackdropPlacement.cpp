#include "document/BackdropPlacement.h"

#include "platform/Json.h"

#include <algorithm>
#include <cmath>

namespace skivora {

namespace {

constexpr double kPointsPerInch = 72.0;
// Pages wider or higher than this many points (about 50 m) are no drawing to trace.
constexpr double kMaxPagePoints = 144000.0;

uint64_t pixelsOf(const PdfPageRaster& r)
{
  return uint64_t(r.width) * uint64_t(r.height);
}

} // namespace

std::optional<PdfPageRaster> PdfPageRasterSize(double widthPt, double heightPt, uint64_t maxPixels)
{
  if (!(widthPt > 0.0) || !(heightPt > 0.0) || widthPt > kMaxPagePoints || heightPt > kMaxPagePoints || maxPixels == 0)
    return std::nullopt;
  const auto at = [widthPt, heightPt](double dpi, auto round) {
    return PdfPageRaster{std::max(1, int(round(widthPt * dpi / kPointsPerInch))),
                         std::max(1, int(round(heightPt * dpi / kPointsPerInch))), float(dpi)};
  };
  const auto nearest = [](double v) { return std::round(v); };
  const auto down = [](double v) { return std::floor(v); };
  PdfPageRaster raster = at(kDefaultBackdropDpi, nearest);
  if (pixelsOf(raster) <= maxPixels) return raster;
  // The largest resolution whose picture fits, found by halving: the area never shrinks as the
  // resolution grows, and below one pixel a side stays one pixel.
  double low = 0.0, high = kDefaultBackdropDpi;
  for (int i = 0; i < 60; ++i) {
    const double mid = (low + high) / 2.0;
    (pixelsOf(at(mid, down)) <= maxPixels ? low : high) = mid;
  }
  raster = at(low, down);
  if (pixelsOf(raster) > maxPixels) return std::nullopt;
  // The backdrop's size is pixels / DPI: the DPI of the longer side's pixels, so that side keeps
  // its true length.
  raster.dpi = widthPt >= heightPt ? float(double(raster.width) * kPointsPerInch / widthPt)
                                   : float(double(raster.height) * kPointsPerInch / heightPt);
  return raster;
}

std::string PdfPageBackdropName(std::string_view baseName, int pageNumber, int pageCount)
{
  std::string name(baseName);
  if (pageCount > 1) name += std::to_string(pageNumber);
  return name;
}

PictureBudget PictureBudgetLeft(const BackdropState& backdrops)
{
  PictureBudget budget;
  for (const auto& b : backdrops.FBackdrops)
    budget.charge(b->pictureBytes().size(), uint64_t(b->pixelWidth()) * b->pixelHeight());
  return budget;
}

std::string BackdropNotAddedText(std::string_view phrase)
{
  return PictureBudgetText(
      phrase, "The picture is not added: the pictures of one document may hold %d MB and %d million pixels in all.",
      {});
}

float GetBackdropsRightEdge(const BackdropState& backdrops)
{
  float right = 0.0f;
  for (const auto& b : backdrops.FBackdrops) right = std::max(right, b->FLeftTop.x + b->Width());
  return right;
}

TPointF NextPdfPageLeftTop(const BackdropState& backdrops)
{
  const float right = GetBackdropsRightEdge(backdrops);
  return right == 0.0f ? TPointF{0.0f, 0.0f} : TPointF{right + 10.0f, 0.0f};
}

TBackdrop* AppendPdfPageBackdrops(BackdropState& backdrops, std::vector<std::unique_ptr<TBackdrop>> pages)
{
  TBackdrop* last = nullptr;
  for (auto& page : pages) {
    if (!page) continue;
    page->FLeftTop = NextPdfPageLeftTop(backdrops);
    page->addCurrentStateToUndo();
    last = page.get();
    backdrops.FBackdrops.push_back(std::move(page));
  }
  return last;
}

void DeleteBackdrop(BackdropState& backdrops, size_t index)
{
  auto& list = backdrops.FBackdrops;
  if (index >= list.size()) return;
  list.erase(list.begin() + std::ptrdiff_t(index));
  for (KeptEntry& kept : backdrops.FKeptBackdrops)
    if (kept.before > index) --kept.before;
}

void DeleteKeptBackdrop(BackdropState& backdrops, size_t index)
{
  auto& kept = backdrops.FKeptBackdrops;
  if (index < kept.size()) kept.erase(kept.begin() + std::ptrdiff_t(index));
}

size_t PutInKeptPlace(BackdropState& backdrops, size_t index, std::unique_ptr<TBackdrop> backdrop)
{
  auto& kept = backdrops.FKeptBackdrops;
  JsonValue placement = kept[index].stored;
  // The picture is the one just read: a stored picture text would replace it.
  if (placement.is_object()) placement.erase("zipbmp");
  const JsonDocument stored = JsonDocument::fromValue(placement);
  backdrop->loadJson(stored.root());
  backdrop->addCurrentStateToUndo();
  const size_t at = std::min(kept[index].before, backdrops.FBackdrops.size());
  backdrops.FBackdrops.insert(backdrops.FBackdrops.begin() + std::ptrdiff_t(at), std::move(backdrop));
  // Entries kept after this one now have one more read entry before them.
  for (size_t k = index + 1; k < kept.size(); ++k) ++kept[k].before;
  kept.erase(kept.begin() + std::ptrdiff_t(index));
  return at;
}

} // namespace skivora
