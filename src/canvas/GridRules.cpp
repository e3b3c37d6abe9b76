/*
 * Works out the numbers for drawing the grid, rulers and scale bar, without painting anything
 * itself. The zoom picks a step from a unit table, and that step then sets where lines and ticks
 * start and how long the scale bar is. GridCacheState holds the key and view of the last drawn
 * picture: markBuilt records them, and placement relies on them to move or stretch that picture
 * under a newer view until a rebuild.
 */
#include "canvas/GridRules.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace skivora {
namespace {

constexpr std::array<float, 9> kMmSteps{0.1f, 0.2f, 0.5f, 1.0f, 2.0f, 5.0f, 10.0f, 20.0f, 50.0f};
// Inch fractions are stored in millimetres like the other table, so callers need no conversion.
// Both tables must stay ascending for gridStepFor.
constexpr std::array<float, 9> kInchSteps{float(25.4 / 128), float(25.4 / 64), float(25.4 / 32),
                                          float(25.4 / 16),  float(25.4 / 8),  float(25.4 / 4),
                                          float(25.4 / 2),   float(25.4),      float(25.4 * 2)};

} // namespace

std::span<const float> gridStepTable(TUnitMode unit)
{
  if (unit == TUnitMode::umIN) return kInchSteps;
  return kMmSteps;
}

// At scale 4, a 2 mm step gives 8 pixels and is passed over, while 5 mm gives 20 and is returned.
float gridStepFor(TUnitMode unit, float scale)
{
  const auto table = gridStepTable(unit);
  for (float step : table)
    if (step * scale >= kMinGridStepPixels) return step;
  return table.back();
}

GridLineStyle gridLineStyle(int index, int smallTickInterval)
{
  // This test comes before the one for index 0, so the middle style wins if both match;
  // rulerTickLength uses the same order.
  if (index == smallTickInterval) return {TStrokeDash::Solid, 0.75f};
  if (index == 0) return {TStrokeDash::Solid, 1.0f};
  return {TStrokeDash::Dash, 0.5f};
}

float rulerTickLength(int index, float base, int smallTickInterval)
{
  if (index == smallTickInterval) return base / 3.0f;
  if (index == 0) return base;
  return base / 5.0f;
}

bool rulerLabelFits(const RulerLabelSpan& label, bool origin, const std::optional<RulerLabelSpan>& last,
                    const std::optional<RulerLabelSpan>& next)
{
  if (origin) return true;
  // a comes before b along the ruler.
  const auto spaced = [](const RulerLabelSpan& a, const RulerLabelSpan& b) {
    // Subtracts the earlier label's whole width, not half: after a label centred at 100 and 20
    // wide, the next centre must lie beyond 125.
    return b.centre - a.centre - a.width > kRulerLabelGapPx;
  };
  const auto apart = [](const RulerLabelSpan& a, const RulerLabelSpan& b) {
    // Covers a wide later label, which the first test ignores: if it is 40 wide, its centre must
    // be at least 132 in the same case.
    return b.centre - a.centre - (a.width + b.width) / 2.0f >= kRulerLabelTouchPx;
  };
  return (!last || (spaced(*last, label) && apart(*last, label))) &&
         (!next || (spaced(label, *next) && apart(label, *next)));
}

bool rulerLabelWhole(const RulerLabelSpan& label, float rulerLength)
{
  const float half = label.width / 2.0f;
  return label.centre - half >= 0.0f && label.centre + half <= rulerLength;
}

std::optional<RulerLabelSpan> rulerOriginLabel(const RulerLabelSpan& label, float rulerLength)
{
  // The negated range test also rejects a NaN centre. Refusing labels wider than the ruler keeps
  // the clamp's lower bound from exceeding its upper one.
  if (!(label.centre >= 0.0f && label.centre <= rulerLength) || label.width > rulerLength) return std::nullopt;
  const float half = label.width / 2.0f;
  // On a ruler 500 long, a label 20 wide centred at 3 moves to 10.
  return RulerLabelSpan{std::clamp(label.centre, half, rulerLength - half), label.width};
}

std::string gridCacheKey(int canvasWidth, int canvasHeight, float deviceScale, TUnitMode unit, int smallTickInterval,
                         int largeTickInterval, bool blackBackground)
{
  return formatFixed(canvasWidth, 1) + ";" + formatFixed(canvasHeight, 1) + ";" + formatFixed(deviceScale, 3) + ";" +
         std::to_string(int(unit)) + ";" + std::to_string(smallTickInterval) + ";" + std::to_string(largeTickInterval) +
         ";" + (blackBackground ? "1" : "0");
}

bool GridCacheState::needsRebuild(const std::string& key) const
{
  // A zero scale counts as not built because placement divides by it. After expire the key is
  // empty and matches no generated key, which forces the rebuild.
  const bool valid = m_built && m_view.scale.x != 0.0f && m_view.scale.y != 0.0f;
  return !valid || key != m_key;
}

void GridCacheState::markBuilt(const std::string& key, const ViewTransform& view)
{
  m_key = key;
  m_view = view;
  m_built = true;
}

TRectF GridCacheState::placement(const ViewTransform& view, int canvasWidth, int canvasHeight) const
{
  const float m = float(kGridCacheMargin);
  if (view.scale == m_view.scale) {
    // Only panned: the picture moves by the offset alone. Going through model units and back
    // leaves it a hair off whole pixels, which Qt then draws the slow way.
    const TPointF shift = view.offset - m_view.offset;
    return {-m + shift.x, -m + shift.y, float(canvasWidth) + m + shift.x, float(canvasHeight) + m + shift.y};
  }
  // After a zoom, the picture's corners go back to model units through the old view, then to the
  // screen through the new one. With old scale 2, offset 0 and a canvas 800 wide, they span -150
  // to 550 in x.
  const TPointF a{(-m - m_view.offset.x) / m_view.scale.x, (-m - m_view.offset.y) / m_view.scale.y};
  const TPointF b{(float(canvasWidth) + m - m_view.offset.x) / m_view.scale.x,
                  (float(canvasHeight) + m - m_view.offset.y) / m_view.scale.y};
  return view.shapeScreenRect(a, b);
}

bool GridCacheState::isDisplaced(const ViewTransform& view) const
{
  return m_view.scale != view.scale || m_view.offset != view.offset;
}

void GridCacheState::forget()
{
  m_key.clear();
  m_built = false;
  // The zero scale marks the view as unusable, so placement must wait for the next markBuilt.
  m_view = ViewTransform{{0.0f, 0.0f}, {0.0f, 0.0f}};
}

float firstGridLine(float from, float largeInterval)
{
  // Rounding may land past `from`, hence the extra interval taken off: 27 with interval 10 rounds
  // to 30 and starts at 20. The interval must not be zero.
  return float(std::nearbyint(from / largeInterval)) * largeInterval - largeInterval;
}

float firstRulerTick(float origin, float visibleStart, float step, int largeTickInterval)
{
  const double n = std::trunc((double(origin) - visibleStart) / step);
  // Going back whole large cycles keeps the origin on a cycle start, and the added one puts the
  // tick before the visible edge. Origin 135, start 0, step 10 and cycle 10 give n = 13, k = 2 and
  // a first tick at -65.
  const double k = std::trunc(n / largeTickInterval) + 1.0;
  return float(origin - k * largeTickInterval * step);
}

ScaleBarLayout scaleBarLayout(const ViewTransform& view, float canvasWidth, float gridStep, TUnitMode unit)
{
  const TPointF m0 = view.screenToWorld(TPointF{10.0f, 10.0f});
  float n = unit == TUnitMode::umIN ? 8.0f : 10.0f;
  float len = canvasWidth;
  // Doubled because the loop halves before it measures, so the first length tried is the full 10
  // or 8 steps.
  n *= 2.0f;
  // A tiny step could halve forever; 64 halvings reach below any float step.
  for (int guard = 0; len > canvasWidth / 4.0f && guard < 64; ++guard) {
    n /= 2.0f;
    len = view.worldToScreen(m0 + TPointF{gridStep * n, 0.0f}).x - 10.0f;
  }
  return {n, len, gridStep * n};
}

int scaleBarMmDecimals(float lengthMm)
{
  double scaled = std::fabs(double(lengthMm));
  // For 0.125 the scaled values run 0.125, 1.25, 12.5, 125, so three decimals are returned. The
  // 0.5 floor stops a tiny length from passing as a whole zero; zero itself gets the maximum.
  for (int digits = 0; digits < kMaxScaleBarMmDecimals; ++digits, scaled *= 10.0)
    if (std::fabs(scaled - std::round(scaled)) < 1e-3 && scaled >= 0.5) return digits;
  return kMaxScaleBarMmDecimals;
}

ScaleBarPlacement placeScaleBar(float lengthPx, float canvasWidth, float textWidth,
                                const std::vector<TRectF>& keepClear)
{
  constexpr float kInset = 10.0f;      // from the canvas's top and right edges
  constexpr float kTextHeight = 15.0f; // the text's box under the bar
  ScaleBarPlacement p;
  p.a = {canvasWidth - lengthPx - kInset, kInset};
  p.b = p.a + TPointF{lengthPx, 0.0f};
  p.textRect = {p.a.x, p.a.y, p.b.x, p.a.y + kTextHeight};
  if (textWidth > lengthPx) {
    // Centred on the bar as far as the canvas's right edge lets it, below the end ticks that
    // would otherwise cross it.
    constexpr float kBelowTicks = 6.0f;
    const float middle = (p.a.x + p.b.x) / 2.0f;
    // With a canvas of 800, a 100 pixel bar and text 150 wide, the middle is 740 and the right
    // edge is held at 790, so the text starts at 640.
    const float right = std::min(middle + textWidth / 2.0f, canvasWidth - kInset);
    p.textRect = {right - textWidth, p.a.y + kBelowTicks, right, p.a.y + kBelowTicks + kTextHeight};
  }
  p.background = {std::min(p.a.x, p.textRect.Left) - 3.0f, p.a.y - 7.0f, std::max(p.b.x, p.textRect.Right) + 3.0f,
                  std::max(p.a.y + 17.0f, p.textRect.Bottom + 2.0f)};
  // Each step moves below one more rectangle, so the walk ends.
  for (size_t step = 0; step <= keepClear.size(); ++step) {
    float below = p.background.Top;
    for (const TRectF& r : keepClear)
      if (p.background.intersects(r)) below = std::max(below, r.Bottom + 2.0f);
    if (below == p.background.Top) break;
    const TPointF shift{0.0f, below - p.background.Top};
    p.a = p.a + shift;
    p.b = p.b + shift;
    p.textRect = {p.textRect.topLeft() + shift, p.textRect.bottomRight() + shift};
    p.background = {p.background.topLeft() + shift, p.background.bottomRight() + shift};
  }
  return p;
}

} // namespace skivora
