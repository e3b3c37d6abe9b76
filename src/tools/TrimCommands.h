#pragma once
// Edits that cut shapes against the rest of the drawing: the trimming tool (the stretch of a
// line, curve, arc or circle between the cut points around the click goes), two lines extended
// or trimmed to meet at their crossing, and the V-shaped notch of the trimming tool's notch mode.
#include "platform/PointF.h"

class TSK_Path;

namespace skivora {

struct CanvasQueryContext;
struct EditContext;

enum class TrimOutcome {
  Trimmed,
  NothingThere,     // no shape under the point, or no stretch between two cut points
  OvalNotSupported, // "OvalTrimmingNotSupported"
  KindNotSupported, // "TrimmingNotSupported"
};

// Trims the shape under the model point p (10 pixels): the stretch between the cut points
// (crossings and the centres of shapes lying on it, its own midpoint for a line) nearest the
// click on either side goes. One undo step whenever the bounds were found. Shows nothing.
TrimOutcome TrimShapeAtPoint(const EditContext& ctx, const CanvasQueryContext& query, TPointF p);
// The trimming tool's click: the same, with a message telling why a shape cannot be trimmed.
// False when nothing was trimmed.
bool TrimAtPoint(const EditContext& ctx, const CanvasQueryContext& query, TPointF p);

// Moves the end of each LINE nearer their crossing onto it (the crossing of the unbounded lines).
// With update, their intersections follow. False, nothing changed, for parallel lines or lines
// that already meet at an end of each.
bool ExtendLinesToIntersection(const EditContext& ctx, TSK_Path& first, TSK_Path& second, bool update,
                               TPointF& crossing);
// The command on exactly two selected LINEs; one undo step when they were changed.
bool ExtendOrTrimSelectedLines(const EditContext& ctx);

// The notch for the first point a and the current point m: its tip lies depth from a towards m
// (to the right of a when m is a), its arms leave the tip at half the angle to each side of the
// axis, 1.5 · depth long.
struct NotchShape {
  TPointF first;
  TPointF tip;
  TPointF armDirection[2];
  TPointF armEnd[2];
};
NotchShape NotchShapeFor(TPointF a, TPointF m, float depth, float angleDegrees);

// A notch click at p: the first click on an edge (within 0.06 mm of the shape under it) keeps
// the point; the second makes the notch (one undo step) and forgets the first point. Returns
// whether something was kept or made.
bool PickNotchPoint(const EditContext& ctx, const CanvasQueryContext& query, TPointF p, float depth,
                    float angleDegrees);
// Adds the two arms of the notch with the current pen; each stops at its crossing with the edge
// and takes the edge's pen. False, nothing made, when no shape lies under the first point.
bool CutNotch(const EditContext& ctx, const CanvasQueryContext& query, const NotchShape& notch);

} // namespace skivora
