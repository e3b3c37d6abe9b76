#pragma once
// What one paint of the scene is for: the view the drawing is mapped with, and whether it is the
// screen, the print preview or a printed sheet. The screen's target follows the editor's view;
// the preview and the printer build targets of their own, so printing never moves the screen's
// view and leaves nothing behind that a later screen paint would read.
#include "canvas/ViewTransform.h"

namespace skivora {

struct PaintTarget {
  ViewTransform view;
  // Paper or its preview: a white sheet without grid, handles, banners or scale bar.
  bool printing = false;
  // The print preview: no print-area frames, and lines left out of printing may be shown.
  bool previewing = false;
  // Lines drawn at their own thickness are this many times as wide on the printed sheet.
  float lineFactor = 1.0f;

  static PaintTarget screen(const ViewTransform& view) { return PaintTarget{view}; }
  static PaintTarget preview(const ViewTransform& view) { return PaintTarget{view, true, true}; }
  static PaintTarget sheet(const ViewTransform& view, float lineFactor)
  {
    return PaintTarget{view, true, false, lineFactor};
  }

  // A page, printed or previewed: the screen's aids (handles, marks, warnings) stay off it.
  bool isPage() const { return printing || previewing; }

  bool operator==(const PaintTarget&) const = default;
};

} // namespace skivora
