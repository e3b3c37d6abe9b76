/*
 * Finds where outlines can be cut, which shapes join at a point, and edits Bézier handles and
 * collinear lines while keeping the intersection list in step. For trimming, recorded
 * intersections and nearby centres become cut points, from which the nearest on either side of the
 * click are chosen: along the path for curves, by distance for lines. The edits take a
 * ShapeEditContext and drop a shape's intersection records around a redraw, then compute them
 * again; mandala members leave this to the UpdateMandalaCopies callback. A few helpers for
 * offsets, crossings, angles and typed numbers stand on their own.
 */
#include "canvas/EditingQueries.h"

#include "canvas/Selection.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/Intersection.h"
#include "geometry/OutlineIntersections.h"
#include "geometry/SKIntersections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/NumberText.h"

// Must stand before pcre2.h: it makes the generic pcre2_ names mean the 8-bit library, which reads
// char text.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <pcre2.h>
#include <string>

namespace skivora {
namespace {

// A hole belongs to the outline beside it up to this distance (mm) ...
constexpr float kHoleCutReach = 0.5f;
// ... unless it sits at one of the outline's ends.
constexpr float kHoleCutEndClearance = 0.05f;
// A point lies on a straight piece of an outline within this distance (mm).
constexpr float kOnPieceTolerance = 0.01f;
// A cut point or a clicked point lies on an interval of the outline within this distance (mm).
constexpr float kOnPathTolerance = 0.06f;

// p projected on the segment a–b, the parameter clamped to [0, 1]; a for a zero-length segment.
TPointF projectOnSegment(const TPointF& p, const TPointF& a, const TPointF& b)
{
  const double dx = double(b.x) - a.x;
  const double dy = double(b.y) - a.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 == 0.0) return a;
  // For p (3, 4) and the segment (0, 0)–(10, 0), t is 30 / 100 = 0.3 and the result (3, 0). With
  // p.x = -2 the clamp gives the end a.
  const double t = std::clamp(((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / len2, 0.0, 1.0);
  return {float(a.x + t * dx), float(a.y + t * dy)};
}

// Needs a non-null info.p; the callers check it, or have already found an opponent, which implies
// it.
TPointF jointOf(const TBezierEditingInfo& info)
{
  return info.IsCP1 ? info.p->FStartPt : info.p->FEndPt;
}

// Candidates of `kind` other than `self` with an end at the joint, in document order; the
// first that is the only one or is selected.
TBezierEditingInfo findJoined(const TShapeList& document, const TSK_Path* self, const TPointF& joint, TShapeKind kind)
{
  std::vector<TSK_Path*> candidates;
  for (TSK_Path* shape : document)
    if (shape != self && isKind(*shape, kind) &&
        (IsSamePoint(shape->FStartPt, joint, 0.0f) || IsSamePoint(shape->FEndPt, joint, 0.0f)))
      candidates.push_back(shape);
  for (TSK_Path* shape : candidates) {
    // A sole candidate is taken whether selected or not. Among several, the selection decides, and
    // with none selected the result is empty.
    if (candidates.size() != 1 && !shape->FSelected) continue;
    // The start is tested first, so a curve with both ends at the joint gives its first control
    // point. The leading false says that the handle was found, not grabbed.
    if (IsSamePoint(shape->FStartPt, joint, 0.0f)) return {false, shape, true};
    if (IsSamePoint(shape->FEndPt, joint, 0.0f)) return {false, shape, false};
  }
  return {};
}

} // namespace

// A context without edit info counts as having no handle drag.
UpkeepPause ShapeEditContext::pause() const
{
  return {FIsShapeDragging, FBezierEditInfo && FBezierEditInfo->IsBezierEditing};
}

void ShapeEditContext::renewIntersectionsOf(TSK_Path& shape) const
{
  // The old records go first, so that those computed for the new geometry don't stand beside
  // outdated ones.
  RemoveIntersectionsOf(FIntersections, &shape);
  UpdateIntersectionsOf(PathList, FIntersections, &shape, pause(), boxes);
}

// Returns p itself wherever no nearest point is defined: a null shape, another kind, a zero-length
// line, or p at the centre of an arc or ellipse. A caller can't tell this from a point already on
// the outline.
TPointF NearestPointOnShape(TSK_Path* shape, TPointF p)
{
  if (!shape) return p;
  if (isKind(*shape, TShapeKind::Line)) {
    if (shape->FStartPt == shape->FEndPt) return p;
    return projectOnSegment(p, shape->FStartPt, shape->FEndPt);
  }
  if (isKind(*shape, TShapeKind::Arc) || isKind(*shape, TShapeKind::Ellipse)) {
    // An arc stores its radii, an ellipse its full axes.
    const double r = isKind(*shape, TShapeKind::Arc) ? (double(shape->FWidth) + shape->FHeight) / 2.0
                                                     : (double(shape->FWidth) + shape->FHeight) / 4.0;
    const TPointF c = shape->GetCenter();
    const double d = (p - c).length();
    if (r <= 0.0 || d == 0.0) return p;
    // Moves p along the ray from the centre onto the full circle. An arc's sweep isn't considered,
    // so AddCentreCutPoints() tests that itself.
    return {float(c.x + r * (double(p.x) - c.x) / d), float(c.y + r * (double(p.y) - c.y) / d)};
  }
  if (isKind(*shape, TShapeKind::Bezier)) {
    const auto& points = shape->Data().points();
    if (points.size() < 2) return p;
    TPointF best = p;
    double bestDistance = std::numeric_limits<float>::max();
    for (size_t i = 1; i < points.size(); ++i) {
      // Neighbouring path points are joined by straight pieces, and the nearest projection over
      // all pieces wins; at equal distance the earlier one stays.
      const TPointF q = projectOnSegment(p, points[i - 1].Point, points[i].Point);
      const double d = (q - p).length();
      if (d < bestDistance) {
        bestDistance = d;
        best = q;
      }
    }
    return best;
  }
  return p;
}

// Appends to points and keeps what is already there. Beside the line (0, 0)–(10, 0), a hole
// centred at (3, 0.4) adds (3, 0); one at (0.04, 0.4) is passed over, because its projection lies
// within 0.05 of the start.
void AddCentreCutPoints(const TShapeList& document, TSK_Path* shape, std::vector<TPointF>& points,
                        CutPointSources sources)
{
  if (!shape) return;
  const bool isArc = isKind(*shape, TShapeKind::Arc);
  if (!isKind(*shape, TShapeKind::Line) && !isArc && !isKind(*shape, TShapeKind::Bezier) &&
      !isKind(*shape, TShapeKind::Ellipse))
    return;
  for (TSK_Path* source : document) {
    // With StitchHoles only holes count; otherwise the centre of a shape of any kind can supply a
    // cut point.
    if (sources == CutPointSources::StitchHoles && !isKind(*source, TShapeKind::StitchHole)) continue;
    if (!document.GetlayerVisible(source->FLayerID)) continue;
    const TPointF centre = source->GetCenter();
    const TPointF q = NearestPointOnShape(shape, centre);
    // The projection went to the full circle, so it may lie on the part the arc doesn't draw.
    if (isArc && !IsPointOnArc(q, shape)) continue;
    if (PointDistance(centre, q) > kHoleCutReach) continue;
    if (PointDistance(q, shape->FStartPt) <= kHoleCutEndClearance ||
        PointDistance(q, shape->FEndPt) <= kHoleCutEndClearance)
      continue;
    points.push_back(q);
  }
}

TPointF NextCutPointAlongPath(const TShapeList& document, const TIntersections& intersections, TSK_Path& shape,
                              int direction, int clickedIndex, CutPointSources sources)
{
  // Zero counts as backwards, like the negative values.
  const int dir = direction < 1 ? -1 : 1;
  const TPointF fallback = dir < 0 ? shape.FStartPt : shape.FEndPt;

  std::vector<TPointF> cuts;
  for (const TIntersection* rec : GetIntersectionsOfShape(intersections, &shape)) cuts.push_back(rec->FPoint);
  AddCentreCutPoints(document, &shape, cuts, sources);

  // An index that doesn't fit the present path data, such as a negative one, yields the shape's
  // end instead of a read out of range.
  if (clickedIndex < 0 || clickedIndex >= shape.Data().Count()) return fallback;
  int clickedPiece = 0;
  if (!shape.isOnPath(shape.Data().Points(clickedIndex).Point, clickedPiece, kOnPathTolerance)) return fallback;

  std::optional<TPointF> winner;
  float shortest = std::numeric_limits<float>::infinity();
  for (const TPointF& cut : cuts) {
    int cutPiece = 0;
    if (!shape.isOnPath(cut, cutPiece, kOnPathTolerance)) continue;
    // The length is measured along the path in the chosen direction, between the pieces that hold
    // the click and the cut, so a cut close by but on the other side doesn't win through its
    // straight distance.
    const float length = shape.calcLengthBetween(clickedPiece, cutPiece, dir);
    // NaN needs its own test: it compares false with everything, so it would pass the second
    // condition and then let any later length win.
    if (std::isnan(length) || length >= shortest) continue;
    shortest = length;
    winner = cut;
  }
  return winner.value_or(fallback);
}

// Handles the curved kinds; for others it returns false and leaves both outputs alone.
// FClickedPathIndex must belong to the current path. True doesn't mean that a cut was found: a
// side without one gets the shape's start or end point.
bool GetTrimBounds(const TShapeList& document, const TIntersections& intersections, TSK_Path& shape, TPointF& startSide,
                   TPointF& endSide, CutPointSources sources)
{
  if (!isKind(shape, TShapeKind::Ellipse) && !isKind(shape, TShapeKind::Bezier) && !isKind(shape, TShapeKind::Arc))
    return false;
  startSide = NextCutPointAlongPath(document, intersections, shape, -1, shape.FClickedPathIndex, sources);
  endSide = NextCutPointAlongPath(document, intersections, shape, 1, shape.FClickedPathIndex, sources);
  return true;
}

bool SplitAtIntersections(const TShapeList& document, const TIntersections& intersections, TSK_Path& line, TPointF p,
                          TPointF& startSide, TPointF& endSide, CutPointSources sources)
{
  struct Candidate {
    TPointF point;
    float distance;
  };
  // Each side starts with the line's own end, so neither list is empty and nearest() can
  // dereference its result.
  std::vector<Candidate> before{{line.FStartPt, PointDistance(line.FStartPt, p)}};
  std::vector<Candidate> after{{line.FEndPt, PointDistance(line.FEndPt, p)}};
  const float clickFromStart = PointDistance(line.FStartPt, p);

  const auto file = [&](const TPointF& q) {
    // Sides are told apart by distance from the start. On (0, 0)–(10, 0) with p at (4, 0), cuts at
    // x = 2, 7 and 9 are filed as 2 before and 7, 9 after, which gives (2, 0) and (7, 0). A cut as
    // far from the start as the click goes to the after side.
    auto& side = PointDistance(q, line.FStartPt) < clickFromStart ? before : after;
    if (std::any_of(side.begin(), side.end(), [&q](const Candidate& c) { return c.point == q; })) return;
    side.push_back({q, PointDistance(q, p)});
  };
  for (const TIntersection* rec : GetIntersectionsOfShape(intersections, &line)) file(rec->FPoint);
  std::vector<TPointF> holes;
  AddCentreCutPoints(document, &line, holes, sources);
  for (const TPointF& q : holes) file(q);

  const auto nearest = [](const std::vector<Candidate>& side) {
    return std::min_element(side.begin(), side.end(),
                            [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; })
        ->point;
  };
  startSide = nearest(before);
  endSide = nearest(after);
  return true;
}

// Yields the straight piece nearest to p: its shape and its unit direction, not a vertex. Both
// outputs keep their values when nothing is found. The list must not hold null pointers.
bool FindNearestPathVertex(const std::vector<TSK_Path*>& list, TPointF p, TSK_Path*& shape, TPointF& direction)
{
  bool found = false;
  double bestDistance = std::numeric_limits<double>::max();
  for (TSK_Path* candidate : list) {
    TPointF current;
    TPointF subpathStart;
    for (const TPathPoint& element : candidate->Data().points()) {
      switch (element.Kind) {
      case TPathPointKind::MoveTo:
        current = subpathStart = element.Point;
        continue;
      case TPathPointKind::Close:
        // Closing only moves the current point back to the start of the subpath, for a LineTo that
        // may follow; the closing edge itself isn't tested.
        current = subpathStart;
        continue;
      case TPathPointKind::CurveTo:
        // Curved pieces aren't tested, but their end must be tracked as the start of the next
        // straight piece.
        current = element.Point;
        continue;
      case TPathPointKind::LineTo:
        break;
      }
      const TPointF a = current;
      const TPointF b = element.Point;
      current = b;
      // A zero-length piece has no direction, and its length would be a zero divisor below.
      if (IsSamePoint(a, b, 0.0f)) continue;
      float cross = 0.0f;
      if (!IsPointNearSegment(a, b, p, cross, kOnPieceTolerance)) continue;
      // Of several pieces through the point (at a vertex, say) the nearest one wins.
      const double distance = std::fabs(double(cross)) / (b - a).length();
      if (distance >= bestDistance) continue;
      bestDistance = distance;
      found = true;
      shape = candidate;
      direction = UnitVector(a, b);
    }
  }
  return found;
}

TBezierEditingInfo FindOpponentHandle(const TShapeList& document, const TBezierEditingInfo& info, bool lineAllowed)
{
  if (!info.p) return {};
  const TPointF joint = jointOf(info);
  TBezierEditingInfo found = findJoined(document, info.p, joint, TShapeKind::Bezier);
  // Lines are tried only when no Bézier curve was settled on, so a curve at the joint has
  // precedence.
  if (!found.p && lineAllowed) {
    found = findJoined(document, info.p, joint, TShapeKind::Line);
    found.IsCP1 = false; // a line has no handle; only its shape is of use
  }
  return found;
}

bool MirrorOpponentHandle(const ShapeEditContext& edit, const TBezierEditingInfo& info, TPointF m)
{
  const TBezierEditingInfo opponent = FindOpponentHandle(edit.PathList, info, false);
  if (!opponent.p) return false;
  const TPointF joint = jointOf(info);
  // The handle lands opposite m at the same distance from the joint: joint (10, 10) and m (13, 14)
  // give (7, 6).
  const TPointF mirrored = joint + (joint - m);
  TSK_Path& curve = *opponent.p;
  if (opponent.IsCP1)
    curve.drawBezierPath(curve.FStartPt, mirrored, curve.FBezierCp2, curve.FEndPt);
  else
    curve.drawBezierPath(curve.FStartPt, curve.FBezierCp1, mirrored, curve.FEndPt);
  // IDs below 1 mean no mandala, and the curve's own records are renewed. For a member the
  // callback takes over, asked to include intersections; if it isn't set, only the curve is
  // redrawn.
  if (curve.FMandalaID < 1)
    edit.renewIntersectionsOf(curve);
  else if (edit.UpdateMandalaCopies)
    edit.UpdateMandalaCopies(curve, true);
  return true;
}

void SetBezierControlPoint(const ShapeEditContext& edit, const TBezierEditingInfo& info, TPointF pt)
{
  if (!info.p) return;
  TSK_Path& curve = *info.p;
  // Dropped before the redraw for mandala members too, so no record of the old curve remains when
  // the copies are updated.
  RemoveIntersectionsOf(edit.FIntersections, &curve);
  if (info.IsCP1)
    curve.drawBezierPath(curve.FStartPt, pt, curve.FBezierCp2, curve.FEndPt);
  else
    curve.drawBezierPath(curve.FStartPt, curve.FBezierCp1, pt, curve.FEndPt);
  if (curve.FMandalaID < 1) {
    // Cleared before pause() is read below, so that the update isn't told of a handle drag still
    // under way. The caller's edit info changes with it.
    if (edit.FBezierEditInfo) edit.FBezierEditInfo->IsBezierEditing = false;
    UpdateIntersectionsOf(edit.PathList, edit.FIntersections, &curve, edit.pause(), edit.boxes);
  } else if (edit.UpdateMandalaCopies) {
    edit.UpdateMandalaCopies(curve, true);
  }
}

// Compares directions only, in either sense: (0, 0)–(5, 0) and (9, 0)–(5, 0) are joinable since u
// = -v. Parallel lines lying apart pass as well, so callers must make sure that the two touch.
bool AreLinesJoinable(const TSK_Path& line, const TSK_Path& other)
{
  if (!isKind(line, TShapeKind::Line) || !isKind(other, TShapeKind::Line)) return false;
  const TPointF u = UnitVector(line.FStartPt, line.FEndPt);
  const TPointF v = UnitVector(other.FStartPt, other.FEndPt);
  return IsSamePoint(u, v, 0.0f) || IsSamePoint(u, -v, 0.0f);
}

void CollectConnectedShapes(const TIntersections& intersections, const TSK_Path* shape, std::vector<TSK_Path*>& list,
                            bool includeCrossings)
{
  // Skips null partners and shapes already listed, including those the caller put there, so a
  // shape that meets this one at several points appears once.
  const auto add = [&list](TSK_Path* s) {
    if (s && std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
  };
  for (const auto& rec : intersections) {
    // Crossings are left out unless asked for, so that only the other contacts remain.
    if (rec->FIsCrossing && !includeCrossings) continue;
    if (rec->FPath1 == shape)
      add(rec->FPath2);
    else if (rec->FPath2 == shape)
      add(rec->FPath1);
  }
}

// The two lines must share an end; this isn't checked, and the last branch takes it for granted.
// The shared end is replaced by the other line's far end: (0, 0)–(5, 0) with (5, 0)–(9, 0) becomes
// (0, 0)–(9, 0).
void MergeTwoCollinearLines(const ShapeEditContext& edit, TSK_Path& line, TSK_Path* other)
{
  if (!other || other == &line || !AreLinesJoinable(line, *other)) return;
  TPointF start = line.FStartPt;
  TPointF end = line.FEndPt;
  if (IsSamePoint(start, other->FStartPt, 0.0f))
    start = other->FEndPt;
  else if (IsSamePoint(start, other->FEndPt, 0.0f))
    start = other->FStartPt;
  else if (IsSamePoint(end, other->FEndPt, 0.0f))
    end = other->FStartPt;
  else
    end = other->FEndPt;
  RemoveIntersectionsOf(edit.FIntersections, &line);
  // The other line's ends were copied into start and end above; nothing may read it after this
  // point.
  edit.PathList.removeShapes({other});
  line.drawLinePath(start, end);
  UpdateIntersectionsOf(edit.PathList, edit.FIntersections, &line, edit.pause(), edit.boxes);
}

bool MergeCollinearLines(const ShapeEditContext& edit, TSK_Path& line)
{
  bool merged = false;
  for (;;) {
    // Collected anew in each round, because a merge removes a shape and rewrites the line's
    // records, and the longer line may now touch further ones.
    std::vector<TSK_Path*> connected;
    CollectConnectedShapes(edit.FIntersections, &line, connected, false);
    const auto it = std::find_if(connected.begin(), connected.end(), [&](const TSK_Path* s) {
      // Only lines on the same, visible layer are merged, so a merge neither changes another layer
      // nor swallows something hidden.
      return edit.PathList.GetlayerVisible(s->FLayerID) && s->FLayerID == line.FLayerID && AreLinesJoinable(line, *s);
    });
    if (it == connected.end()) return merged;
    MergeTwoCollinearLines(edit, line, *it);
    merged = true;
  }
}

TPointF ChoosePerpendicularOffsetPoint(const ViewTransform& view, TPointF a, TPointF b, TPointF c,
                                       TPointF canvasReference, float distance)
{
  // The reference comes in canvas pixels and must be in the points' own units before it is
  // compared with them.
  const TPointF r = view.screenToWorld(canvasReference);
  const float bx = RoundTo2Decimals(b.x), by = RoundTo2Decimals(b.y);
  const float cx = RoundTo2Decimals(c.x), cy = RoundTo2Decimals(c.y);
  // Rounded coordinates decide the case, so an almost level or upright line counts as exactly so
  // and the slope division below keeps away from a near-zero divisor.
  if (bx != cx && by != cy) {
    // The perpendicular has the negative reciprocal slope. For b (0, 0) and c (4, 4), m is -1 and
    // n is about (0.71, -0.71); of the two points at a ± n × distance, the one nearer the
    // reference is returned.
    const double m = -1.0 / ((double(c.y) - b.y) / (double(c.x) - b.x));
    const double norm = std::sqrt(m * m + 1.0);
    const TPointF n{float(1.0 / norm), float(m / norm)};
    const TPointF plus = a + n * distance;
    const TPointF minus = a - n * distance;
    return (plus - r).length() < (minus - r).length() ? plus : minus;
  }
  // On a level line the reference's side decides, and one exactly on the line gives the larger y.
  // Points b and c that coincide after rounding also end up here.
  if (by == cy) return by <= RoundTo2Decimals(r.y) ? TPointF{a.x, a.y + distance} : TPointF{a.x, a.y - distance};
  return RoundTo2Decimals(r.x) >= bx ? TPointF{a.x + distance, a.y} : TPointF{a.x - distance, a.y};
}

bool IntersectExtendedLines(TPointF p1, TPointF d1, TPointF d2, TPointF p2, TPointF& out)
{
  // Each line is stretched both ways from its point. The short reach comes first because large
  // coordinates cost float precision; the longer ones serve lines that meet far away.
  for (float reach : {1000.0f, 10000.0f, 100000.0f})
    if (CalcLinesCrossPoint(p1 - d1 * reach, p1 + d1 * reach, p2 - d2 * reach, p2 + d2 * reach, out)) return true;
  return false;
}

void DirectionAndAngle(TPointF from, TPointF to, TPointF& direction, float& angle)
{
  const TPointF d = to - from;
  // Upright directions are set directly, which keeps x exactly 0. Coinciding points also come here
  // and give (0, 1) with angle 0.
  if (d.x == 0.0f) {
    direction = d.y >= 0.0f ? TPointF{0.0f, 1.0f} : TPointF{0.0f, -1.0f};
    angle = d.y >= 0.0f ? 0.0f : 180.0f;
    return;
  }
  const double t = std::atan2(double(d.y), double(d.x));
  direction = {float(std::cos(t)), float(std::sin(t))};
  // The angle counts from the +y axis: (1, 0) gives -90, (-1, 0) gives 90 and (-1, -1) gives -225.
  // It isn't brought into a range of ±180.
  angle = float((t - std::numbers::pi / 2.0) * 180.0 / std::numbers::pi);
}

// Finds the first number anywhere in the text: "12.5 mm" gives 12.5, "x-3e2" gives -300, and
// "12,5" gives 12, since a comma ends the match. Zero also stands for no number, so callers can't
// tell the two apart.
double ParseFirstNumber(std::string_view text)
{
  static constexpr char kPattern[] = R"([-+]?\d*\.?\d+(?:[eE][-+]?\d+)?)";
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  // The smart pointers release the pattern and the match data on every return path.
  std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern),
                                                                             PCRE2_ZERO_TERMINATED, 0, &errorCode,
                                                                             &errorOffset, nullptr),
                                                               &pcre2_code_free);
  if (!code) return 0.0;
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
      pcre2_match_data_create_from_pattern(code.get(), nullptr), &pcre2_match_data_free);
  if (!match) return 0.0;
  // The length is passed along, so the view needs no terminating zero.
  const int rc =
      pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, match.get(), nullptr);
  if (rc < 1) return 0.0;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.get());
  // The first two offsets bound the whole match, as start and end in bytes.
  const std::string_view found = text.substr(ovector[0], ovector[1] - ovector[0]);
  // A match too large for a double reads as no number.
  return parseNumber(found).value_or(0.0);
}

} // namespace skivora
