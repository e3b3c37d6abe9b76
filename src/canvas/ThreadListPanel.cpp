/*
 * Counts the stitch holes of the visible layers by thread and diameter, places the resulting list
 * at the lower left of the canvas and tells which row lies under a point. Each paint builds the
 * rows anew from the document, looks for a height that keeps clear of the given rectangles, then
 * draws the rows and stores their rectangles and series keys in two parallel vectors. The hit
 * tests read those vectors and not the document, so they answer for the last paint and find
 * nothing after clear().
 */
#include "canvas/ThreadListPanel.h"

#include "canvas/ViewTransform.h"
#include "document/Options.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"
#include "stitching/ThreadCatalog.h"

#include <algorithm>
#include <cmath>

namespace skivora {
namespace {

// Entries of one key closer than this in diameter are one row.
constexpr float kSameDiameterMm = 0.001f;
constexpr float kRowHeight = 18.0f;
constexpr float kFontSize = 13.0f;

// Folds just the ASCII letters, whatever the locale: "Ab:1" equals "aB:1", while bytes outside A
// to Z have to match exactly.
bool sameKey(std::string_view a, std::string_view b)
{
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Sets row.swatch as well as building the text, which is why the row is not const. A key the
// catalogue lacks shows as it is, on a grey swatch.
std::string rowText(ThreadListRow& row, std::string_view langId)
{
  std::string text;
  TThreadColorInfo info;
  if (FindThreadColor(row.threadKey, info)) {
    row.swatch = info.Color;
    const int index = FindThreadSeries(row.seriesKey);
    if (index >= 0) {
      TThreadSeriesInfo series;
      GetThreadSeries(index, series);
      text = ThreadSeriesDisplayName(series, langId);
    }
    // The space goes between two parts, so a series without a name does not leave the text
    // starting with a blank.
    if (!text.empty()) text += " ";
    text += ThreadCodeForDiameter(row.seriesKey, info.Code, row.diameterMm);
    if (!info.Name.empty()) text += " " + info.Name;
  } else {
    row.swatch = 0xFF808080;
    text = row.threadKey;
  }
  // The diameter is not positive when neither the hole nor the options give one; the size is then
  // left out.
  if (row.diameterMm > 0.0f) text += "  " + ThreadSizeLabel(row.seriesKey, langId, row.diameterMm);
  text += "  x" + std::to_string(row.count);
  // The same test as in linkRowAt, so the marker and the row's behaviour as a link agree.
  if (ThreadSiteCount(row.seriesKey) > 0) text += "  [Link]";
  return text;
}

} // namespace

int ThreadSiteCount(std::string_view seriesKey)
{
  if (seriesKey.empty()) return 0;
  const int index = FindThreadSeries(seriesKey);
  if (index < 0) return 0;
  TThreadSeriesInfo series;
  GetThreadSeries(index, series);
  // A shop without a known page is listed by the picker but is no link: a click would open nothing.
  return int(std::count_if(series.Sites.begin(), series.Sites.end(),
                           [](const TThreadSiteInfo& site) { return !site.URL.empty(); }));
}

std::vector<ThreadListRow> ThreadListRows(const TShapeList& document, const TSK_Options& options,
                                          std::string_view langId)
{
  std::vector<ThreadListRow> rows;
  for (const TSK_Path* shape : document) {
    if (!isKind(*shape, TShapeKind::StitchHole) || !document.GetlayerVisible(shape->FLayerID)) continue;
    const std::string& key = shape->FThreadCode.empty() ? options.LastThreadCode : shape->FThreadCode;
    if (key.empty()) continue;
    // Key and diameter fall back separately: a hole with its own key and a diameter of 0 counts
    // under that key at the option's diameter.
    const float D = shape->FThreadDiameter > 0.0f ? shape->FThreadDiameter : options.ThreadDiameterMm;
    // Compares with the diameter of the row's first hole, so a row cannot drift: beside a row at
    // 0.8000 mm, 0.8005 joins it and 0.8012 starts a new one, though it is within 0.001 of 0.8005.
    const auto same = std::find_if(rows.begin(), rows.end(), [&](const ThreadListRow& r) {
      return sameKey(r.threadKey, key) && std::fabs(r.diameterMm - D) < kSameDiameterMm;
    });
    if (same != rows.end()) {
      ++same->count;
      continue;
    }
    ThreadListRow row;
    row.threadKey = key;
    row.diameterMm = D;
    row.count = 1;
    // "abc:12" gives the series "abc"; without a colon the series stays empty and the row is no
    // link.
    const size_t colon = key.find(':');
    if (colon != std::string::npos) row.seriesKey = key.substr(0, colon);
    rows.push_back(std::move(row));
  }
  // Stable, so rows with equal counts keep the order in which the drawing first uses them.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const ThreadListRow& a, const ThreadListRow& b) { return a.count > b.count; });
  // The text holds the count, so it can be made only after the last hole is counted.
  for (ThreadListRow& row : rows) row.text = rowText(row, langId);
  return rows;
}

void ThreadListPanel::clear()
{
  // Both go together: m_keys[i] belongs to m_rows[i], and the hit tests use one index for both.
  m_rows.clear();
  m_keys.clear();
}

std::vector<TRectF> TextBoxesOnCanvas(TShapeList& document, const ViewTransform& view)
{
  std::vector<TRectF> boxes;
  for (TSK_Path* shape : document) {
    if (!isKind(*shape, TShapeKind::Text) || !document.GetlayerVisible(shape->FLayerID)) continue;
    const TRectF box = shape->getBoundary(false);
    const TPointF a = view.worldToScreen(box.topLeft());
    const TPointF b = view.worldToScreen(box.bottomRight());
    // Ordering the corners keeps Left at or below Right and Top at or below Bottom, whichever way
    // round they come.
    boxes.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
  }
  return boxes;
}

// Moves the list up to the highest place that the rectangles it hits ask for, then tests again
// from there. On a canvas 600 high a list 100 high starts at 490; a text with its top at 500 moves
// it to 500 - 4 - 100 = 396, where the next pass finds nothing higher and returns.
float ThreadListTop(TPointF listSize, float canvasHeight, const std::vector<TRectF>& keepClear)
{
  constexpr float kMargin = 10.0f; // from the canvas's edges
  constexpr float kGap = 4.0f;     // from a rectangle it moves past
  const float corner = canvasHeight - kMargin - listSize.y;
  float top = corner;
  // Each step moves past at least one more rectangle, so the walk ends.
  for (size_t step = 0; step <= keepClear.size(); ++step) {
    const TRectF list{kMargin, top - kGap, kMargin + listSize.x, top + listSize.y + kGap};
    float highest = top;
    for (const TRectF& r : keepClear)
      if (list.intersects(r)) highest = std::min(highest, r.Top - kGap - listSize.y);
    if (highest == top) return top;
    if (highest < kMargin) return corner; // no room above them
    top = highest;
  }
  return corner;
}

void ThreadListPanel::PaintThreadLabels(CanvasPainter& canvas, const TShapeList* document, const TSK_Options& options,
                                        std::string_view langId, bool blackBackground, int hoveredRow,
                                        const std::vector<TRectF>& keepClear)
{
  // Comes before the early returns, so that a paint without a document or holes leaves no old rows
  // to click.
  clear();
  if (!document) return;
  const std::vector<ThreadListRow> rows = ThreadListRows(*document, options, langId);
  if (rows.empty()) return;
  canvas.fontSize = kFontSize;
  float widest = 0.0f;
  for (const ThreadListRow& row : rows) widest = std::max(widest, canvas.textExtent(row.text).x);
  // The text starts 38 pixels from the left edge and ends 6 before the right one, together the 44
  // added here; change these numbers together.
  const float W = widest + 26.0f + 18.0f;
  // Six pixels stay free above and below the rows: three rows give 3 * 18 + 12 = 66.
  const float H = kRowHeight * float(rows.size()) + 12.0f;
  // Has to equal kMargin in ThreadListTop, which tests for overlaps with a list starting there.
  const float x0 = 10.0f;
  const float y0 = ThreadListTop({W, H}, canvas.height(), keepClear);
  const TAlphaColor panel = blackBackground ? 0xFF000000 : 0xFFFFFFFF;
  const TAlphaColor ink = blackBackground ? 0xFFFFFFFF : 0xFF000000;
  canvas.fillColor = panel;
  canvas.fillRect({x0, y0, x0 + W, y0 + H}, 0.5f);
  for (size_t i = 0; i < rows.size(); ++i) {
    const float t = y0 + 6.0f + kRowHeight * float(i);
    const TRectF r{x0, t, x0 + W, t + kRowHeight};
    m_rows.push_back(r);
    m_keys.push_back(rows[i].seriesKey);
    if (int(i) == hoveredRow) {
      canvas.fillColor = ink;
      canvas.fillRect(r, 0.12f);
    }
    const TRectF swatch{x0 + 6.0f, t + 4.0f, x0 + 32.0f, t + 14.0f};
    canvas.fillColor = rows[i].swatch;
    canvas.fillRect(swatch, 1.0f);
    canvas.stroke = {ink, 1.0f, TStrokeDash::Solid};
    canvas.drawRect(swatch, 1.0f);
    // The canvas centres a text in its rectangle: a rectangle of the text's own width starting
    // at the left edge draws it left-aligned.
    const TPointF size = canvas.textExtent(rows[i].text);
    const float left = x0 + 38.0f;
    const float right = std::min(left + size.x, x0 + W - 6.0f);
    canvas.fillColor = ink;
    canvas.fillText({left, t, right, t + kRowHeight}, rows[i].text, 1.0f);
  }
}

// Answers for a row without a shop page too, possibly with an empty key; linkRowAt is the one that
// filters. When no row is hit, seriesKey keeps its value.
bool ThreadListPanel::FindThreadLinkAt(const TPointF& p, std::string& seriesKey) const
{
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].contains(p)) {
      seriesKey = m_keys[i];
      return true;
    }
  return false;
}

int ThreadListPanel::linkRowAt(const TPointF& p) const
{
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].contains(p) && ThreadSiteCount(m_keys[i]) > 0) return int(i);
  return -1;
}

} // namespace skivora
