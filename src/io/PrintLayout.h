#pragma once
// The print pages laid over the drawing in the print preview, and the numbers the print job
// takes from them.
//
// Pages live in the document (its three print lists, one entry per page, never fewer than one
// page). A page's offset is its top-left corner in preview pixels, relative to the top-left of
// the preview's drawing boundary; with f = FDPI / 25.4 preview pixels per millimetre a drawing
// point m shows at (m − FBoundary.topLeft) × f. Offsets stay in pixels when the preview scale
// changes. Every change to the pages, a page's print flag included, marks the document changed
// and stamps its change time as every other edit does, so that the auto-save writes it.
//
// The ruler corner of a page: 0 bottom-right, 1 bottom-left, 2 top-left, 3 top-right, 4 none.
#include "platform/PointF.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TShapeList;

namespace skivora {

inline constexpr int kRulerCornerNone = 4;

// The sheet's margins in whole millimetres.
struct PageMargins {
  int Left = 15;
  int Top = 15;
  int Right = 15;
  int Bottom = 15;
  bool operator==(const PageMargins&) const = default;
};

// A page setup as the platform's dialog hands it over: hundredths of a millimetre.
struct PageSetupHundredths {
  int pageWidth = 29700;
  int pageHeight = 21000;
  PageMargins margins{1500, 1500, 1500, 1500};
};

// The view the canvas paints a printed page with: printer pixels per millimetre and the offset.
struct PrintPageView {
  TPointF scale;
  TPointF offset;
};

// The calibration lengths outside the settings' range 50..150 mm (0 would divide by zero) count
// as an uncorrected 100 mm.
inline constexpr float kMinPrintCalibration = 50.0f;
inline constexpr float kMaxPrintCalibration = 150.0f;

// Factors that make a printed 100 mm ruler measure 100 mm: (100 / x, 100 / y) of the measured
// lengths on a portrait page, exchanged on a page that is not taller than wide, so the lengths
// measured along the paper's short and long edges follow the paper when it is turned.
TPointF GetPrintScale(TPointF calibration, float pageWidth, float pageHeight);

// The tile column count from the box's text: the text read as an integer, else the box's value
// rounded; below 1 (typed past the box's range) it is 1, since it divides.
int tileColumnsOf(std::string_view text, double boxValue);

// The printer resolution the job uses: the first whose x resolution is 300 dpi or more, else the
// last. `shownIndex` is the index the status label shows: the one in use, 0 for an empty list
// (the printer keeps its own resolution).
struct ResolutionChoice {
  int index = -1;
  int shownIndex = -1;
};
ResolutionChoice chooseResolution(const std::vector<TPointF>& resolutions);

// "Active DPI[i of n]=x, y; Printer=[w, h]" with '.' decimals: i the index in use, n the last
// index of the printer's list (0 for a list of one or none).
std::string activeDpiText(int shownIndex, int resolutionCount, TPointF dpi, int pagePixelsWide, int pagePixelsHigh);

class PrintLayout {
public:
  // The document whose pages are edited; not owned. Without one, nothing is laid out. A document
  // without pages (or with lists of unequal length) gets its one default page, and a page at a
  // position that is no finite number moves to the corner.
  void setProject(TShapeList* project);
  TShapeList* project() const { return m_project; }
  int pageCount() const;

  // --- Page and sheet ---
  // Page size, margins (whole millimetres) and the printable width; true for a landscape sheet.
  // The preview resolution fits the printable area into a paint box of the given pixel size.
  bool applyPageSetup(const PageSetupHundredths& setup, float boxWidth, float boxHeight);
  const PageMargins& margin() const { return FMargin; }
  float pageWidth() const { return FPageWidth; }
  float pageHeight() const { return FPageHeight; }
  int printAreaWidth() const { return FPrintAreaWidth; }
  int printAreaHeight() const { return m_printAreaHeight; }

  // The part of the drawing the preview shows (millimetres) and the calibration factors.
  void setBoundary(const TRectF& boundary) { FBoundary = boundary; }
  const TRectF& boundary() const { return FBoundary; }
  void setCalibrationRatio(TPointF ratio) { FCalibrationRatio = ratio; }
  TPointF calibrationRatio() const { return FCalibrationRatio; }
  float dpi() const { return FDPI; }
  void setDpi(float dpi) { FDPI = dpi; }
  // The printable area of one page in preview pixels, its top-left at (0, 0).
  const TRectF& printAreaRect() const { return FPrintAreaRect; }

  // The preview scale for a paint box of this size whose two control panels take the given
  // height: sets FDPI and the printable area, brings pages beyond reach back, re-tiles, and
  // returns the view the drawing is rendered with. Nothing (and no change) before the first page
  // setup or without a project.
  std::optional<PrintPageView> sizeToPaintBox(float boxWidth, float boxHeight, float panelsHeight);

  // --- Tiling ---
  void setTilePrint(bool on) { m_tilePrint = on; }
  bool tilePrint() const { return m_tilePrint; }
  void setTileColumns(int columns) { m_tileColumns = columns; }
  int getNumTileX() const { return m_tileColumns < 1 ? 1 : m_tileColumns; }
  void setOverlapLength(float mm) { m_overlap = mm; }
  float overlapLength() const { return m_overlap; }
  void getTileColRow(int index, int& col, int& row) const;
  // Lays every page after the first as a tile of the grid that starts at page 0 (tiling only).
  void resetTile();

  // --- Pages ---
  void addPage();
  bool canRemovePage() const { return pageCount() > 1; }
  // The last page goes; false when only one is left. Some page always keeps a ruler.
  bool removePage();
  // The ruler corner cycle 0, 1, 2, 3, none, 0, never leaving every page without a ruler.
  void stepRulerCorner(int page);
  void togglePrintTarget(int page);
  // The topmost (last) page whose printable area holds the preview point; -1 for none.
  int pageAt(TPointF point) const;

  // --- Mouse on the preview (preview pixels); each returns true when a repaint is due ---
  bool pressLeft(TPointF point);
  bool pressRight(TPointF point);
  bool moveTo(TPointF point);
  bool releaseLeft(TPointF point);
  bool isDragging() const { return FIsMouseDown; }

  // --- What the print job reads ---
  // The page's top-left in drawing millimetres.
  TPointF getOffsetRealPt(int page) const;
  // The printable part of the sheet in drawing millimetres (divided by the calibration).
  TRectF GetPrintPageRectMm(int page) const;
  // The printable area the calibration ruler stands at: the page's top-left and the sheet less
  // the margins, divided by the calibration factors c.
  TRectF calibrationArea(int page, TPointF c) const;
  // The view that puts the page's top-left at the sheet's margin corner on a printer page of
  // the given pixel size, with calibration factors c.
  PrintPageView pageView(int page, float pixelsWide, float pixelsHigh, TPointF c) const;
  // The four margin bands of a printer page (W × H pixels) at printer scale s, in pixels.
  std::array<TRectF, 4> marginBands(float pixelsWide, float pixelsHigh, TPointF s) const;

private:
  TShapeList* m_project = nullptr;
  float FDPI = 0.0f;
  int FPrintAreaWidth = 0;
  int m_printAreaHeight = 0;
  TRectF FBoundary;
  TRectF FPrintAreaRect;
  TPointF FCalibrationRatio{1.0f, 1.0f};
  PageMargins FMargin;
  float FPageWidth = 297.0f;
  float FPageHeight = 210.0f;

  bool m_tilePrint = false;
  int m_tileColumns = 2;
  float m_overlap = 10.0f;

  TPointF FOrgOffset;
  TPointF FMouseDownPos;
  bool FIsMouseDown = false;
  int FDraggingPageIdx = -1;

  TPointF m_room; // the paint box the preview was last sized to, pixels

  // The document changed, its change and operation times stamped.
  void markChanged();
  // The offset moved no further than keeps a quarter of the page on the room grown right and
  // down by pagesBeyond page sizes, or than `was` where the page lay further out already.
  TPointF keptInReach(TPointF offset, std::optional<TPointF> was, float pagesBeyond) const;
  // The stored offsets brought within reach; the pages the layout adds right of and below the
  // others stay where they are.
  void bringPagesIntoReach();
  bool isPage(int page) const { return page >= 0 && page < pageCount(); }
};

} // namespace skivora
