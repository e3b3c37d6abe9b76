/*
 * Turns picked points into a label and line segments, and those into document shapes.
 * AddDimensionPoint drives the tool: clicks gather in Clicked_Points, and FDimensionShape
 * remembers an arc hit by the first click, which decides whether the second or the third click
 * finishes. The finishing click lays out, commits, takes the undo snapshot and empties the points
 * for the next dimension. The layout functions work from their arguments alone and leave the
 * document untouched; only CommitDimension takes ids and adds shapes.
 */
#include "tools/DimensionLines.h"

#include "canvas/EditingQueries.h"
#include "canvas/HitTest.h"
#include "canvas/KeyboardRules.h" // IsRepeatedWithin
#include "document/DocumentState.h"
#include "document/EditState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/PaintState.h"
#include "document/UndoHistory.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "geometry/TextPath.h"
#include "platform/TextOutlineProvider.h"

#include <cmath>
#include <numbers>

namespace skivora {
namespace {

// A click within this of an arc's end (mm, in x and y) measures a distance, not the radius.
constexpr float kArcEndTolerance = 0.01f;
// Key presses of F5 closer than this count once (ms).
constexpr int64_t kToggleGuardMs = 400;

float degreesOf(TPointF direction)
{
  return float(PolarAngle(direction) * 180.0 / std::numbers::pi);
}

std::unique_ptr<TSK_Path> newLabel(const DimensionStyle& style)
{
  // The label has no document id yet; CommitDimension assigns one, so repeated layouts use up no
  // ids.
  auto label =
      std::make_unique<TSK_Path>(style.pen.paletteIndex, style.pen.color, style.pen.thickness, TStrokeDash::Solid, -1);
  label->FIsDimensionLine = true;
  return label;
}

// Lays the label out again from start so that its outline's centre comes to `centre`; the start
// recorded is the one that gives this outline, so laying it out again leaves it in place.
void placeLabelCentre(TSK_Path& label, const ITextOutlineProvider& fonts, TPointF start, TPointF centre)
{
  // Moving the start moves the outline equally: with the centre at (12, 5) and (10, 8) wanted, the
  // shift is (−2, 3) and a start of (3, 4) becomes (1, 7).
  const TPointF shift = centre - label.getMinMaxRect().center();
  const TPointF moved = start + shift;
  drawTextPath(label, fonts, label.FText, moved, label.FFontSize, label.FRotation, label.FFontFamily, 0.0f, 1.0f);
  label.FStartPt = moved;
  label.FEndPt = moved;
}

} // namespace

TLengthFormatSettings DimensionTextSettings(const DimensionStyle& style)
{
  TLengthFormatSettings s = style.units;
  s.InchDisplayMode = TInchDisplayMode::idmHybrid;
  if (s.UnitMode == TUnitMode::umIN)
    s.InchDecimalDigits = style.precision;
  else
    s.MmDecimalDigits = style.precision;
  return s;
}

TPointF MeasureTextShape(const ITextOutlineProvider& fonts, const std::string& family, const std::string& text,
                         float size)
{
  TSK_Path probe(-1, 0xFF000000, 1.0f, TStrokeDash::Solid, -1);
  drawTextPath(probe, fonts, text, {0, 0}, size, 0.0f, family, 0.0f, 1.0f);
  // Text that yields no outline has no box to measure and counts as size zero.
  if (probe.Data().IsEmpty()) return {0, 0};
  const TRectF box = probe.getMinMaxRect();
  return {box.width(), box.height()};
}

DimensionLayout LayOutDistanceDimension(const std::vector<TPointF>& picked, TPointF p, const DimensionStyle& style,
                                        const ITextOutlineProvider& fonts)
{
  DimensionLayout out;
  if (picked.empty()) return out;
  TPointF s = picked[0];
  out.endDots.push_back(s);
  // With a single point picked, the dimension line runs straight from it to p.
  TPointF A = s;
  TPointF B = p;
  TPointF t = p;
  const bool placed = picked.size() >= 2;
  if (placed) {
    t = picked[1];
    out.endDots.push_back(t);
    const TPointF d = UnitVector(s, t);
    const TPointF n = RotateDirection(d, 90);
    TPointF foot = p;
    IntersectExtendedLines(s, d, n, p, foot);
    // The offset is p's perpendicular distance from the measured line. For s = (0, 0), t = (10,
    // 0), p = (4, 3) the foot is (4, 0) and h = 3, so A = (0, 3) and B = (10, 3); a gap of 0.5
    // starts the extension lines at (0, 0.5) and (10, 0.5).
    const TPointF u = UnitVector(foot, p);
    const float h = PointDistance(p, foot);
    A = s + u * h;
    B = t + u * h;
    s = s + u * style.gap;
    t = t + u * style.gap;
  }
  out.A = A;
  out.B = B;
  const float len = PointDistance(A, B);
  out.text = FormatLength(DimensionTextSettings(style), len, true, true);
  const TPointF D = UnitVector(A, B);

  out.label = newLabel(style);
  const TPointF ts = style.reverseText ? B : A;
  const TPointF te = style.reverseText ? A : B;
  // A provisional layout at p: its width is needed to split the line, and its outline's centre to
  // move the label to its final place.
  drawTextPath(*out.label, fonts, out.text, p, style.fontSize, degreesOf(UnitVector(ts, te)), kDistanceLabelFont, 0.0f,
               1.0f);
  const float tw = out.label->FWidth;
  // Length of each half, leaving 0.5 free on either side of the label: len = 20 and tw = 6 give
  // 6.5. When the label does not fit, as with len = 4, the result is −1.5, which puts Q1 and Q2
  // outside A and B so that the arrows point inwards from there.
  const float half = len / 2 - tw / 2 - 0.5f;
  const TPointF Q1 = A + D * half;
  const TPointF Q2 = B - D * half;

  // Measured on unrotated text, since the box of a slanted label would not give the text height.
  const float hT = MeasureTextShape(fonts, kDistanceLabelFont, out.text, style.fontSize).y;
  // Sign and size of the label's offset from a single line: a text height of 2 moves its centre 2
  // away from the measured points, or 2.1 towards them for inside. The split line keeps its label
  // centred and ignores this.
  const float k = style.inside ? -1.05f : 1.0f;
  const TPointF I = UnitVector(picked[0], A);
  TPointF J = (A + B) / 2.0f;
  if (style.singleLine) J = J + I * (hT * k);
  if (!out.label->Data().IsEmpty()) placeLabelCentre(*out.label, fonts, p, J);

  if (style.singleLine)
    out.lines.push_back({A, B, true, true, true});
  else {
    out.lines.push_back({Q1, A, false, true, true});
    out.lines.push_back({Q2, B, false, true, true});
  }
  if (placed && !style.arrowOnly) {
    out.lines.push_back({s, A, false, false, true});
    out.lines.push_back({t, B, false, false, true});
  }
  return out;
}

DimensionLayout LayOutRadiusDimension(const TSK_Path& arc, TPointF onArc, TPointF t, const DimensionStyle& style,
                                      const ITextOutlineProvider& fonts)
{
  DimensionLayout out;
  out.endDots.push_back(onArc);
  const TPointF d = UnitVector(onArc, t);
  const TPointF a = onArc + d * style.gap;
  out.text = "R=" + FormatLength(DimensionTextSettings(style), arc.FWidth, true, true);
  out.label = newLabel(style);
  drawTextPath(*out.label, fonts, out.text, t, style.fontSize, 0.0f, kRadiusLabelFont, 0.0f, 1.0f);
  out.label->FStartPt = t;
  out.label->FEndPt = t;
  // The share applies to the stretch after the gap: from (0, 0) to t = (10.5, 0) with gap 0.5, the
  // leader runs from (0.5, 0) to (9, 0).
  const TPointF E = a + d * (PointDistance(a, t) * kRadiusLeaderShare);
  out.A = a;
  out.B = E;
  out.lines.push_back({a, E, true, false, false});
  return out;
}

std::vector<TSK_Path*> CommitDimension(const EditContext& ctx, DimensionLayout& layout, const DimensionStyle& style)
{
  std::vector<TSK_Path*> added;
  TShapeList& doc = ctx.document();
  if (layout.label && !layout.label->Data().IsEmpty()) {
    layout.label->updateId(doc.getNextID());
    // Ownership of the label passes to the document here, so the layout cannot be committed a
    // second time with its label.
    added.push_back(ctx.addToDocument(std::move(layout.label)));
  }
  const bool anyGrouped =
      std::any_of(layout.lines.begin(), layout.lines.end(), [](const DimensionSegment& l) { return l.grouped; });
  // Taken only when some line needs it; a radius dimension's lone leader stays ungrouped.
  const int32_t group = anyGrouped ? doc.getNextID() : 0;
  for (const DimensionSegment& segment : layout.lines) {
    // The radius leader is solid; the distance lines take the entry's dash.
    const TStrokeDash dash = segment.grouped ? style.pen.dash : TStrokeDash::Solid;
    auto line =
        std::make_unique<TSK_Path>(style.pen.paletteIndex, style.pen.color, style.pen.thickness, dash, doc.getNextID());
    line->drawLinePath(segment.from, segment.to);
    line->FIsDimensionLine = true;
    line->FShowArrowSt = segment.arrowAtStart;
    line->FShowArrowEd = segment.arrowAtEnd;
    if (segment.grouped) line->FGroupID = group;
    added.push_back(ctx.addToDocument(std::move(line)));
  }
  return added;
}

bool AddDimensionPoint(const EditContext& ctx, const CanvasQueryContext& query, TPointF p, TPointF pointer,
                       const DimensionStyle& style)
{
  EditorState& s = ctx.state;
  std::vector<TPointF>& picked = s.input.Clicked_Points;
  picked.push_back(p);
  const ITextOutlineProvider* fonts = ctx.services.textOutlines();
  if (picked.size() == 1) {
    // Forgets an arc left from an earlier dimension, which would otherwise turn this one into a
    // radius.
    s.editing.FDimensionShape = nullptr;
    const std::vector<TSK_Path*> hits = ShapesAtPoint(query, ctx.document(), false, p, true, false, true);
    if (!hits.empty() && isKind(*hits.front(), TShapeKind::Arc)) {
      TSK_Path* arc = hits.front();
      const auto at = [p](TPointF q) {
        return std::fabs(q.x - p.x) <= kArcEndTolerance && std::fabs(q.y - p.y) <= kArcEndTolerance;
      };
      // At an arc's end the click stays an ordinary first point: with an end at (5, 5), a click at
      // (5.005, 5) begins a distance dimension.
      if (!at(arc->FStartPt) && !at(arc->FEndPt)) s.editing.FDimensionShape = arc;
    }
    return true;
  }
  if (picked.size() == 2 && s.editing.FDimensionShape) {
    if (fonts) {
      DimensionLayout layout = LayOutRadiusDimension(*s.editing.FDimensionShape, picked[0], p, style, *fonts);
      CommitDimension(ctx, layout, style);
      TakeUndoSnapshot(ctx);
    }
    // Cleared even when no outline provider was there to make the shapes, so the next click starts
    // afresh.
    picked.clear();
    s.editing.FDimensionShape = nullptr;
    return true;
  }
  if (picked.size() >= 3) {
    if (fonts) {
      // The third pick only counts as the finishing click; the line's place comes from the
      // unsnapped pointer.
      const std::vector<TPointF> ends{picked[0], picked[1]};
      DimensionLayout layout = LayOutDistanceDimension(ends, pointer, style, *fonts);
      CommitDimension(ctx, layout, style);
      TakeUndoSnapshot(ctx);
    }
    picked.clear();
  }
  return true;
}

void ShowHideDimensionLines(const EditContext& ctx)
{
  // Checked before toggling, so a quick repeat of the key does not undo the change just made.
  if (IsRepeatedWithin(ctx.state, "F5", kToggleGuardMs)) return;
  ctx.state.paint.FShowDimensionShapes = !ctx.state.paint.FShowDimensionShapes;
  ctx.services.RefreshCanvas();
}

} // namespace skivora
