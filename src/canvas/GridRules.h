#pragma once
// The rules behind the grid, the rulers and the scale bar: one round step for the current zoom,
// in millimetres or inch fractions, the style of each line of the large-tick cycle, and the state
// of the cached grid picture that follows panning and zooming until the view settles.
#include "canvas/ViewTransform.h"
#include "document/UnitLengthFormat.h"
#include "platform/PointF.h"
#include "platform/StrokeDash.h"

#include <optional>
#include <span>
#include <string>

namespace skivora {

// A step is chosen when it is at least this many pixels long on the canvas.
inline constexpr float kMinGridStepPixels = 10.0f;
// The cached grid picture reaches this far beyond every side of the canvas.
inline constexpr int kGridCacheMargin = 300;
// The exact grid is drawn again once the view has rested this long.
inline constexpr int kGridSettleMilliseconds = 140;

// Steps in millimetres, smallest first.
std::span<const float> gridStepTable(TUnitMode unit);
// The first step of the unit's table at least 10 pixels long at this scale; the last when none is.
float gridStepFor(TUnitMode unit, float scale);

struct GridLineStyle {
  TStrokeDash dash = TStrokeDash::Solid;
  float thickness = 1.0f;
  bool operator==(const GridLineStyle&) const = default;
};
// Line i of the large-tick cycle: the middle one solid 0.75, the first solid 1.0, others dashed 0.5.
GridLineStyle gridLineStyle(int index, int smallTickInterval);

// Ruler tick length for tick i of the cycle; base is the ruler's thickness.
float rulerTickLength(int index, float base, int smallTickInterval);

// A ruler label along the ruler: its centre and its width, canvas pixels.
struct RulerLabelSpan {
  float centre = 0.0f;
  float width = 0.0f;
};
// Ruler labels keep at least this gap between them (pixels).
inline constexpr float kRulerLabelGapPx = 5.0f;
// Whether a label is written: a large tick's always; any other when it keeps the gap to the label
// written last and to the next large tick's label, so that no two labels touch.
bool rulerLabelFits(const RulerLabelSpan& label, bool largeTick, const std::optional<RulerLabelSpan>& last,
                    const std::optional<RulerLabelSpan>& nextLarge);

// Everything but the view that the cached grid picture depends on.
std::string gridCacheKey(int canvasWidth, int canvasHeight, float deviceScale, TUnitMode unit, int smallTickInterval,
                         int largeTickInterval, bool blackBackground);

// Bookkeeping of the cached grid picture; the picture itself belongs to the widget.
class GridCacheState {
public:
  // True when the picture must be drawn again for this key before it is shown.
  bool needsRebuild(const std::string& key) const;
  // The picture was just drawn for this key and view.
  void markBuilt(const std::string& key, const ViewTransform& view);
  // Where the picture, drawn for canvasWidth × canvasHeight plus the margin, lies in the view.
  TRectF placement(const ViewTransform& view, int canvasWidth, int canvasHeight) const;
  // The picture shown was drawn for another view: the settle timer should run.
  bool isDisplaced(const ViewTransform& view) const;
  // The settle timer's tick: the next paint rebuilds.
  void expire() { m_key.clear(); }
  // The picture is gone (released or never made).
  void forget();

  const std::string& key() const { return m_key; }

private:
  std::string m_key;
  bool m_built = false;
  ViewTransform m_view{{0.0f, 0.0f}, {0.0f, 0.0f}};
};

// Position in millimetres of the first grid line not after `from` for lines every `step`,
// aligned to whole large intervals: round(from / large) × large − large.
float firstGridLine(float from, float largeInterval);

// The first ruler tick at or before the visible start, aligned to the origin o.
float firstRulerTick(float origin, float visibleStart, float step, int largeTickInterval);

// The scale bar: `steps` grid steps, `lengthPx` pixels long; the first of 10, 5, 2.5, … steps
// (8, 4, 2, … in inches) that takes at most a quarter of the canvas width.
struct ScaleBarLayout {
  float steps = 0.0f;
  float lengthPx = 0.0f;
  float lengthMm = 0.0f;
};
ScaleBarLayout scaleBarLayout(const ViewTransform& view, float canvasWidth, float gridStep, TUnitMode unit);

} // namespace skivora
