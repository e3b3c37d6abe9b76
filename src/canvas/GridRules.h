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
#include <vector>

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
// The spacing of ruler labels: a label's centre lies more than this many pixels past the centre
// of the label before it plus that label's whole width.
inline constexpr float kRulerLabelGapPx = 5.0f;
// Labels whose boxes come closer than this read as one (pixels).
inline constexpr float kRulerLabelTouchPx = 2.0f;
// Whether a label is written: the origin's always; any other when it keeps the spacing after the
// label written last and before `next`, the label it must leave room for (the origin's, or the
// next large tick's, which comes first), and touches neither. Far out, where even the large
// ticks' labels would run together, this leaves some of them out too.
bool rulerLabelFits(const RulerLabelSpan& label, bool origin, const std::optional<RulerLabelSpan>& last,
                    const std::optional<RulerLabelSpan>& next);
// Whether a label lies whole on a ruler `rulerLength` pixels long. A label cut at either end
// reads as another number ("-10" as "10"), so one that does not fit whole is left out.
bool rulerLabelWhole(const RulerLabelSpan& label, float rulerLength);

// Where the origin's label goes: centred on its tick, moved along just enough to lie whole when
// the tick lies near an end of the ruler; none when the tick is off the ruler or the label is
// longer than the ruler.
std::optional<RulerLabelSpan> rulerOriginLabel(const RulerLabelSpan& label, float rulerLength);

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

// Decimals that show the bar's length in millimetres as it is: none for whole millimetres, more
// for the halvings of a 0.1 mm step (0.5, 0.25, 0.125 mm), at most kMaxScaleBarMmDecimals.
inline constexpr int kMaxScaleBarMmDecimals = 4;
int scaleBarMmDecimals(float lengthMm);

// Where the scale bar's parts lie on the canvas (pixels): the bar from a to b 10 pixels inside the
// top-right corner; its text centred under it, widened to the text's width and kept inside the
// canvas when wider than the bar; the half-transparent box behind both. The whole bar moves down
// below the rectangles it would cover (the message banners).
struct ScaleBarPlacement {
  TPointF a, b;
  TRectF textRect;
  TRectF background;
};
ScaleBarPlacement placeScaleBar(float lengthPx, float canvasWidth, float textWidth,
                                const std::vector<TRectF>& keepClear);

} // namespace skivora
