#pragma once
// The list of threads in the lower left corner of the canvas while the leather simulator is on:
// one row per thread and size used in the drawing, largest hole count first, with a swatch, the
// thread's name, size and count. A row whose series has a shop with a known page is a link to
// those pages.
#include "canvas/CanvasPainter.h"
#include "platform/AlphaColor.h"
#include "platform/PointF.h"

#include <string>
#include <string_view>
#include <vector>

class TShapeList;

namespace skivora {

class TSK_Options;
struct ViewTransform;

struct ThreadListRow {
  std::string threadKey;
  std::string seriesKey; // before the key's first ":", empty without one
  float diameterMm = 0.0f;
  int count = 0;
  TAlphaColor swatch = 0xFF808080;
  std::string text;
};

// The number of shop sites of a series whose page is known, the ones a click can open; 0 for an
// empty key or a series the catalogue lacks.
int ThreadSiteCount(std::string_view seriesKey);

// The rows for the holes on visible layers: same key (ASCII case ignored) and a diameter within
// 0.001 mm count together; holes without a key fall back to the last thread.
std::vector<ThreadListRow> ThreadListRows(const TShapeList& document, const TSK_Options& options,
                                          std::string_view langId);

// The canvas rectangles of the texts on visible layers in the view: the list keeps clear of them.
std::vector<TRectF> TextBoxesOnCanvas(TShapeList& document, const ViewTransform& view);

// The top of a list of the given size (canvas pixels): 10 pixels above the canvas's lower-left
// corner, or moved up past the rectangles it would cover there (the drawing's texts on the
// screen), as long as it stays on the canvas; else at the corner.
float ThreadListTop(TPointF listSize, float canvasHeight, const std::vector<TRectF>& keepClear);

class ThreadListPanel {
public:
  // Paints the rows and remembers where they are; without a document nothing is shown. The list
  // keeps clear of the given canvas rectangles where it can.
  void PaintThreadLabels(CanvasPainter& canvas, const TShapeList* document, const TSK_Options& options,
                         std::string_view langId, bool blackBackground, int hoveredRow,
                         const std::vector<TRectF>& keepClear = {});
  // The list is not shown: clicks and hovering find nothing.
  void clear();
  // The series key of the row under the canvas point, if any.
  bool FindThreadLinkAt(const TPointF& p, std::string& seriesKey) const;
  // The first row under the point whose series has a shop page, else -1.
  int linkRowAt(const TPointF& p) const;

private:
  std::vector<TRectF> m_rows; // canvas px, as last painted
  std::vector<std::string> m_keys;
};

} // namespace skivora
