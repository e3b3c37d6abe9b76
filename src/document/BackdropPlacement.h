#pragma once
// Where a new trace picture goes, and the picture a PDF page becomes: its pixel size, resolution
// and name. Pages are drawn at 300 DPI unless that would pass the picture limit; then at the
// resolution that fits, so that the page still shows at its true size in the drawing.
#include "document/Backdrop.h"
#include "document/BackdropState.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skivora {

struct PdfPageRaster {
  int width = 0;  // pixels
  int height = 0; // pixels
  float dpi = kDefaultBackdropDpi;
};

// The picture of a page of that size in points (1/72 inch): 300 DPI, each side rounded, or, when
// that has more than maxPixels, the highest resolution whose picture has at most maxPixels.
// nullopt for a page with no finite positive size.
std::optional<PdfPageRaster> PdfPageRasterSize(double widthPt, double heightPt,
                                               uint64_t maxPixels = kMaxBackdropPixels);

// The name of a page's backdrop: the file's base name, with the page number (from 1) when the
// file has more than one page.
std::string PdfPageBackdropName(std::string_view baseName, int pageNumber, int pageCount);

// What the backdrops' pictures leave of a document's picture budget.
PictureBudget PictureBudgetLeft(const BackdropState& backdrops);
// The message when a picture to be added does not fit what is left, from the "BackdropNotAdded"
// phrase of the chosen language.
std::string BackdropNotAddedText(std::string_view phrase = {});

// The largest right edge of the backdrops (mm); 0 with none, or when all lie left of 0.
float GetBackdropsRightEdge(const BackdropState& backdrops);

// The top-left corner of a PDF page added after the backdrops already there: 10 mm right of
// their right edge at y = 0, or (0, 0) when that edge is 0.
TPointF NextPdfPageLeftTop(const BackdropState& backdrops);

// Appends the pages in order, each placed by NextPdfPageLeftTop and holding its first undo
// state; the last one appended, or null when there were none.
TBackdrop* AppendPdfPageBackdrops(BackdropState& backdrops, std::vector<std::unique_ptr<TBackdrop>> pages);

// Deletes the backdrop at `index` of FBackdrops; the kept entries stay where they were among the
// others.
void DeleteBackdrop(BackdropState& backdrops, size_t index);
// Deletes the kept entry at `index` of FKeptBackdrops: saving no longer writes it.
void DeleteKeptBackdrop(BackdropState& backdrops, size_t index);
// The backdrop takes the place of the kept entry at `index` of FKeptBackdrops: its place in the
// painting order and the stored position, turn, rotation centre, resolution and size, with that
// as its first undo state. The entry goes; the backdrop's index in FBackdrops is returned.
size_t PutInKeptPlace(BackdropState& backdrops, size_t index, std::unique_ptr<TBackdrop> backdrop);

} // namespace skivora
