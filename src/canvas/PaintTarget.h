#pragma once
// What one paint of the scene is for: the view the drawing is mapped with, whether it is the
// screen, the print preview or a printed sheet, and the print dialog's switches a page is painted
// with. The screen's target follows the editor's view; the preview and the printer build targets
// of their own, so printing never moves the screen's view, rewrites no shared switch and leaves
// nothing behind that a later screen paint would read.
#include "canvas/ViewTransform.h"

namespace skivora {

// The print preview's boxes as a page reads them; the screen has them all off.
struct PrintSwitches {
  bool chkPrintSelectedShapesOnly = false; // "Print selected shapes only"
  bool chkPrintInColor = false;            // "Color Print"
  bool chkShowNotForPrintLines = false;    // preview only: "Show shapes to be ignored at printing"
  bool chkPrintStitchingHoleAsDot = false; // paper and preview: "Print stitching holes as dots"
  float printThicknessFactor = 1.0f;       // the preview's line-width box

  bool operator==(const PrintSwitches&) const = default;
};

struct PaintTarget {
  ViewTransform view;
  // Paper or its preview: a white sheet without grid, handles, scale bar or the symmetry banner.
  bool printing = false;
  // The print preview: no print-area frames, and lines left out of printing may be shown.
  bool previewing = false;
  PrintSwitches print;
  // Where the banners a page shows start (pixels of this paint), and how many of its pixels a
  // screen pixel is: a printed sheet puts them inside its margins at the size the screen shows.
  TPointF bannerCorner{};
  float bannerScale = 1.0f;

  static PaintTarget screen(const ViewTransform& view) { return PaintTarget{view, false, false, {}, {}, 1.0f}; }
  static PaintTarget preview(const ViewTransform& view, const PrintSwitches& print = {})
  {
    return PaintTarget{view, true, true, print, {}, 1.0f};
  }
  static PaintTarget sheet(const ViewTransform& view, const PrintSwitches& print = {})
  {
    return PaintTarget{view, true, false, print, {}, 1.0f};
  }

  // A page, printed or previewed: the screen's aids (handles, dimming, grid) stay off it; the
  // marks, banners and tool layers show there as on the screen.
  bool isPage() const { return printing || previewing; }
  // Lines drawn at their own thickness are this many times as wide on the printed sheet; the
  // screen and the preview draw them as they are.
  float lineFactor() const { return printing && !previewing ? print.printThicknessFactor : 1.0f; }

  bool operator==(const PaintTarget&) const = default;
};

} // namespace skivora
