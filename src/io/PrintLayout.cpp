/*
 * Places print pages over the preview by editing the document's three parallel page lists, and
 * converts their pixel offsets into millimetres and printer pixels for the print job. A sheet
 * setup has to give a non-zero FDPI first, since sizeToPaintBox does nothing without it.
 * sizeToPaintBox then sets the scale, the page rectangle and the room, on which hit tests, drags,
 * new pages and tiles all depend. A mouse press stores the starting offset, each move derives the
 * page's offset from it, and the release ends the drag or counts as a click. While tiling, page 0
 * alone is positioned and resetTile derives the others from it.
 */
#include "io/PrintLayout.h"

#include "document/DocumentState.h"
#include "geometry/ShapeList.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>

namespace skivora {
namespace {

constexpr float kMmPerInch = 25.4f;
// The share of a page's width and height a drag leaves on the preview's room.
constexpr float kPageShareInReach = 0.25f;
// Printer resolutions below this many dots per inch are passed over when a finer one exists.
constexpr float kWantedPrinterDpi = 300.0f;

// NaN fails both comparisons, so it also falls back to 100, which gives a factor of 1.
float calibrationOrDefault(float measured)
{
  return measured >= kMinPrintCalibration && measured <= kMaxPrintCalibration ? measured : 100.0f;
}

} // namespace

// Measured lengths (98, 102) give x = 1.020 and y = 0.980. A portrait page gets them in that
// order, a 297 × 210 page gets (0.980, 1.020).
TPointF GetPrintScale(TPointF calibration, float pageWidth, float pageHeight)
{
  const float x = 100.0f / calibrationOrDefault(calibration.x);
  const float y = 100.0f / calibrationOrDefault(calibration.y);
  return pageWidth < pageHeight ? TPointF{x, y} : TPointF{y, x};
}

int tileColumnsOf(std::string_view text, double boxValue)
{
  // Text that parses wins even when it is out of range: "0" yields 1 whatever the box holds.
  // Unreadable text with a box value of 2.6 yields 3.
  const std::optional<int32_t> typed = parseInt32(text);
  const double columns = typed ? double(*typed) : std::round(boxValue);
  // Written as a negation so that a NaN box value also ends up as 1. The cap below keeps the
  // conversion to int in range.
  if (!(columns >= 1.0)) return 1;
  return columns > 1e6 ? 1000000 : int(columns);
}

ResolutionChoice chooseResolution(const std::vector<TPointF>& resolutions)
{
  // For an empty list the loop is skipped and the result is {-1, 0}. For 150 and 200 dpi it is {1,
  // 1}.
  const int n = int(resolutions.size());
  for (int i = 0; i < n; ++i)
    if (resolutions[size_t(i)].x >= kWantedPrinterDpi) return {i, i};
  // The status names the resolution in use: the last one, or the printer's own without a list.
  return {n - 1, std::max(0, n - 1)};
}

std::string activeDpiText(int shownIndex, int resolutionCount, TPointF dpi, int pagePixelsWide, int pagePixelsHigh)
{
  // The second number is the last index, not the count: index 1 of three resolutions reads "1 of
  // 2".
  return "Active DPI[" + std::to_string(std::max(0, shownIndex)) + " of " +
         std::to_string(std::max(0, resolutionCount - 1)) + "]=" + formatFixed(dpi.x, 2) + ", " +
         formatFixed(dpi.y, 2) + "; Printer=[" + std::to_string(pagePixelsWide) + ", " +
         std::to_string(pagePixelsHigh) + "]";
}

void PrintLayout::setProject(TShapeList* project)
{
  m_project = project;
  // A drag refers to a page index and offset of the previous document, so it must not carry on
  // into the new one.
  FIsMouseDown = false;
  if (!m_project) return;
  const size_t n = m_project->PrintOffset().size();
  // One page index is used on all three lists, so unequal lengths would lead to access past the
  // end of the shorter ones.
  if (n == 0 || m_project->PrintTarget().size() != n || m_project->PrintScalePos().size() != n) {
    m_project->clearPrintPagesInfo();
    return;
  }
  // A file may hold positions past the float range; such a page starts at the corner instead.
  for (TPointF& offset : m_project->PrintOffset())
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) offset = {0.0f, 0.0f};
}

int PrintLayout::pageCount() const
{
  return m_project ? int(m_project->PrintOffset().size()) : 0;
}

void PrintLayout::markChanged()
{
  if (!m_project) return;
  // As every other edit: changed, and the change and the operation stamped, so that the
  // auto-save writes the pages once they are left alone, also after an earlier save.
  const double now = currentDocumentTime();
  m_project->FIsChanged = true;
  m_project->FLastChangeTime = now;
  m_project->FLastOperatedTime = now;
}

bool PrintLayout::applyPageSetup(const PageSetupHundredths& setup, float boxWidth, float boxHeight)
{
  // Integer division drops fractions of a millimetre: a margin of 1550 becomes 15.
  FMargin = {setup.margins.Left / 100, setup.margins.Top / 100, setup.margins.Right / 100, setup.margins.Bottom / 100};
  FPageWidth = float(setup.pageWidth) / 100.0f;
  FPageHeight = float(setup.pageHeight) / 100.0f;
  FPrintAreaWidth = int(std::lround(FPageWidth - float(FMargin.Left) - float(FMargin.Right)));
  m_printAreaHeight = int(std::lround(FPageHeight - float(FMargin.Top) - float(FMargin.Bottom)));
  // A sheet with no printable area leaves the preview unscaled rather than dividing by zero.
  if (FPrintAreaWidth > 0 && m_printAreaHeight > 0)
    FDPI =
        std::max(boxWidth / (float(FPrintAreaWidth) / kMmPerInch), boxHeight / (float(m_printAreaHeight) / kMmPerInch));
  return FPageWidth > FPageHeight;
}

std::optional<PrintPageView> PrintLayout::sizeToPaintBox(float boxWidth, float boxHeight, float panelsHeight)
{
  // FDPI serves here only as the sign that a sheet was set up; its old value does not enter the
  // new scale.
  if (FDPI == 0.0f || !m_project || boxWidth <= 0.0f || boxHeight <= 0.0f) return std::nullopt;
  // Taking the larger of drawing and sheet keeps a whole page in view even when the drawing is
  // smaller than the paper.
  const float w = std::max(FBoundary.width(), FPageWidth);
  const float h = std::max(FBoundary.height(), FPageHeight);
  const float e = w / boxWidth;
  const float c = (h + panelsHeight) / boxHeight;
  // The direction that needs more millimetres per pixel decides, so both fit. With e = 0.5 and c =
  // 0.4, f is 2 pixels per millimetre and FDPI 50.8.
  const float f = e > c ? 1.0f / e : 1.0f / c;
  FDPI = f * kMmPerInch;
  FPrintAreaRect = {
      0.0f, 0.0f, (FPageWidth - float(FMargin.Left) - float(FMargin.Right)) / kMmPerInch * FDPI / FCalibrationRatio.x,
      (FPageHeight - float(FMargin.Top) - float(FMargin.Bottom)) / kMmPerInch * FDPI / FCalibrationRatio.y};
  // The order matters: keptInReach reads the room and the page rectangle, and the tiles are laid
  // last because they follow page 0, which may just have moved.
  m_room = {boxWidth, boxHeight};
  bringPagesIntoReach();
  resetTile();
  return PrintPageView{{f, f}, {-f * FBoundary.Left, -f * FBoundary.Top}};
}

// Each axis is limited separately. A 400 pixel page in a 1000 pixel room keeps 100 pixels visible,
// so its offset ranges from -300 to 900, or to 1300 with one page beyond. Before the first sizing
// the room is zero and the offset passes unchanged.
TPointF PrintLayout::keptInReach(TPointF offset, std::optional<TPointF> was, float pagesBeyond) const
{
  if (!(m_room.x > 0.0f && m_room.y > 0.0f)) return offset;
  const auto axis = [&](float value, std::optional<float> before, float page, float room) {
    const float keep = page * kPageShareInReach;
    float lowest = keep - page;
    // std::clamp requires ordered bounds. The max guarantees them even when margins wider than the
    // sheet make the page size negative.
    float highest = std::max(lowest, room - keep + page * pagesBeyond);
    // A page that already lay outside widens the range to its own position, so it does not jump
    // when a drag begins.
    if (before) {
      lowest = std::min(lowest, *before);
      highest = std::max(highest, *before);
    }
    return std::clamp(value, lowest, highest);
  };
  return {axis(offset.x, was ? std::optional(was->x) : std::nullopt, FPrintAreaRect.width(), m_room.x),
          axis(offset.y, was ? std::optional(was->y) : std::nullopt, FPrintAreaRect.height(), m_room.y)};
}

void PrintLayout::bringPagesIntoReach()
{
  auto& offsets = m_project->PrintOffset();
  // Pages the layout adds lie right of or below the others, one page further each; with tiling
  // the other pages follow page 0.
  const float pagesBeyond = float(offsets.size() - 1);
  const size_t count = m_tilePrint ? 1 : offsets.size();
  for (size_t i = 0; i < count; ++i) offsets[i] = keptInReach(offsets[i], std::nullopt, pagesBeyond);
}

void PrintLayout::getTileColRow(int index, int& col, int& row) const
{
  // Tiles fill row by row: with 3 columns, index 5 is row 1, column 2. getNumTileX is at least 1,
  // so the division is defined.
  const int columns = getNumTileX();
  row = index / columns;
  col = index - columns * row;
}

void PrintLayout::resetTile()
{
  if (!m_project || !m_tilePrint) return;
  auto& offsets = m_project->PrintOffset();
  // The overlap shortens the step between tiles. At FDPI 50.8, 10 mm are 20 pixels, so pages 534
  // pixels wide stand 514 apart.
  const float overlapPx = m_overlap / kMmPerInch * FDPI;
  bool moved = false;
  for (int i = 1; i < int(offsets.size()); ++i) {
    int col = 0;
    int row = 0;
    getTileColRow(i, col, row);
    const TPointF tile = offsets[0] + TPointF{(FPrintAreaRect.width() - overlapPx) * float(col),
                                              (FPrintAreaRect.height() - overlapPx) * float(row)};
    moved = moved || !(offsets[size_t(i)] == tile);
    offsets[size_t(i)] = tile;
  }
  // A grid laid again where it stood (the preview resized) is nothing new to auto-save.
  if (moved)
    markChanged();
  else
    m_project->FIsChanged = true;
}

void PrintLayout::addPage()
{
  if (!m_project) return;
  auto& offsets = m_project->PrintOffset();
  const int n = int(offsets.size());
  // The new page starts right of the last one, which requires the list to hold at least one page
  // already.
  offsets.push_back(offsets[size_t(n - 1)] + TPointF{FPrintAreaRect.width(), 0.0f});
  m_project->PrintTarget().push_back(true);
  m_project->PrintScalePos().push_back(0);
  // getOffsetRealPt finds the page only once it is in the list, hence the check after the push. A
  // page starting beyond the drawing's right edge moves to page 0's column, one page height down.
  if (getOffsetRealPt(n).x > FBoundary.Right)
    offsets[size_t(n)] = {offsets[0].x, offsets[size_t(n)].y + FPrintAreaRect.height()};
  markChanged();
  resetTile();
}

bool PrintLayout::removePage()
{
  if (!canRemovePage()) return false;
  m_project->PrintOffset().pop_back();
  m_project->PrintTarget().pop_back();
  auto& corners = m_project->PrintScalePos();
  corners.pop_back();
  // The removed page may have held the only ruler: corners {4, 2} shrink to {4}, which then
  // becomes {0}.
  if (std::all_of(corners.begin(), corners.end(), [](int32_t c) { return c == kRulerCornerNone; })) corners.back() = 0;
  markChanged();
  return true;
}

void PrintLayout::stepRulerCorner(int page)
{
  if (!isPage(page)) return;
  auto& corners = m_project->PrintScalePos();
  int32_t& value = corners[size_t(page)];
  ++value;
  if (value == kRulerCornerNone) {
    // The stepped value is already stored as none, so this search can only find rulers on other
    // pages.
    const bool otherRuler = std::any_of(corners.begin(), corners.end(), [](int32_t c) { return c < kRulerCornerNone; });
    if (!otherRuler) value = 0;
  } else if (value > kRulerCornerNone) {
    value = 0;
  }
  markChanged();
}

void PrintLayout::togglePrintTarget(int page)
{
  if (!isPage(page)) return;
  std::vector<bool>& targets = m_project->PrintTarget();
  targets[size_t(page)] = !targets[size_t(page)];
  // The flag is saved with the page: the auto-save writes it and closing asks about it.
  markChanged();
}

int PrintLayout::pageAt(TPointF point) const
{
  for (int i = pageCount() - 1; i >= 0; --i) {
    const TPointF d = point - m_project->PrintOffset()[size_t(i)];
    // The right and bottom edges are excluded, so a point on the border of two adjoining pages
    // belongs to just one of them.
    if (d.x >= 0.0f && d.x < FPrintAreaRect.width() && d.y >= 0.0f && d.y < FPrintAreaRect.height()) return i;
  }
  return -1;
}

bool PrintLayout::pressLeft(TPointF point)
{
  const int page = pageAt(point);
  if (page < 0) return false;
  // Whichever tile is pressed, page 0 is dragged, because resetTile would overwrite the offset of
  // any other.
  FDraggingPageIdx = m_tilePrint ? 0 : page;
  FOrgOffset = m_project->PrintOffset()[size_t(FDraggingPageIdx)];
  FMouseDownPos = point;
  FIsMouseDown = true;
  return false;
}

bool PrintLayout::pressRight(TPointF point)
{
  const int page = pageAt(point);
  if (page < 0) return false;
  togglePrintTarget(page);
  return true;
}

bool PrintLayout::moveTo(TPointF point)
{
  if (!FIsMouseDown || !isPage(FDraggingPageIdx)) return false;
  // The offset is computed from the press position rather than added up move by move, so a page
  // held at its limit follows the pointer again without drift.
  m_project->PrintOffset()[size_t(FDraggingPageIdx)] =
      keptInReach(FOrgOffset + (point - FMouseDownPos), FOrgOffset, 0.0f);
  markChanged();
  resetTile();
  return true;
}

bool PrintLayout::releaseLeft(TPointF point)
{
  if (!FIsMouseDown) return false;
  FIsMouseDown = false;
  // A release less than one pixel from the press is a click. It steps the corner of the page under
  // the pointer, even while tiling; stepRulerCorner ignores a -1.
  if ((point - FMouseDownPos).length() < 1.0) stepRulerCorner(pageAt(point));
  FDraggingPageIdx = -1;
  return true;
}

TPointF PrintLayout::getOffsetRealPt(int page) const
{
  const TPointF offset = isPage(page) ? m_project->PrintOffset()[size_t(page)] : TPointF{};
  // Without a scale, pixels cannot be converted, so the drawing's corner stands in. Otherwise 100
  // pixels at FDPI 50.8 are 50 mm from that corner.
  if (FDPI == 0.0f) return FBoundary.topLeft();
  return offset / FDPI * kMmPerInch + FBoundary.topLeft();
}

TRectF PrintLayout::GetPrintPageRectMm(int page) const
{
  const TPointF topLeft = getOffsetRealPt(page);
  if (FDPI == 0.0f) return {topLeft.x, topLeft.y, topLeft.x, topLeft.y};
  // FDPI cancels out only if the rectangle was built with the current value; setDpi alone does not
  // rebuild it.
  const TPointF size{FPrintAreaRect.width() / FDPI * kMmPerInch, FPrintAreaRect.height() / FDPI * kMmPerInch};
  return {topLeft.x, topLeft.y, topLeft.x + size.x, topLeft.y + size.y};
}

TRectF PrintLayout::calibrationArea(int page, TPointF c) const
{
  const TPointF o = getOffsetRealPt(page);
  // Only the sheet is divided by the factor, the margins keep their size: 297 mm at 1.1 with
  // margins of 15 gives 270 - 30 = 240.
  const float w = FPageWidth / c.x - float(FMargin.Left) - float(FMargin.Right);
  const float h = FPageHeight / c.y - float(FMargin.Top) - float(FMargin.Bottom);
  return {o.x, o.y, o.x + w, o.y + h};
}

PrintPageView PrintLayout::pageView(int page, float pixelsWide, float pixelsHigh, TPointF c) const
{
  const TPointF s{pixelsWide / FPageWidth * c.x, pixelsHigh / FPageHeight * c.y};
  const TPointF p = getOffsetRealPt(page);
  // At 10 pixels per millimetre a page starting at 40 mm gets the offset -(40 - 15) × 10 = -250,
  // so that point is painted at pixel 150, which is the 15 mm margin.
  return {s, {-(p.x - float(FMargin.Left)) * s.x, -(p.y - float(FMargin.Top)) * s.y}};
}

std::array<TRectF, 4> PrintLayout::marginBands(float pixelsWide, float pixelsHigh, TPointF s) const
{
  // To the sheet's last pixel row and column, so nothing is left of the drawing at the edges.
  const float w = pixelsWide;
  const float h = pixelsHigh;
  // The order is top, bottom, left, right. The bands span the full width or height, so they
  // overlap in the sheet's corners.
  return {TRectF{0.0f, 0.0f, w, float(FMargin.Top) * s.y}, TRectF{0.0f, pixelsHigh - float(FMargin.Bottom) * s.y, w, h},
          TRectF{0.0f, 0.0f, float(FMargin.Left) * s.x, h},
          TRectF{pixelsWide - float(FMargin.Right) * s.x, 0.0f, w, h}};
}

} // namespace skivora
