/*
 * Places stitch holes along a chain of joined shapes and links them into a row. AutoPrickChain is
 * the core: in automatic mode it orders several pieces end to end and divides them by run or by
 * piece. Otherwise, or when no such order exists, it walks the route dry at trial pitches and then
 * once for real at the best one. HoleRun carries the state of one divided row, reusing holes that
 * already stand there and linking the new ones. PrickWholeOutline gathers the outline around one
 * shape and hands it to AutoPrickChain.
 */
#include "tools/ChainPricking.h"

#include "canvas/EditingQueries.h"
#include "canvas/HitTest.h"
#include "document/StitchLinks.h"
#include "document/StitchState.h"
#include "document/UnitLengthFormat.h" // roundHalfEven
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/StitchPlacement.h"
#include "tools/TrimToClose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skivora {

namespace {

constexpr float kJoinTolerance = 0.5f;
constexpr float kTiny = 1e-9f;

// The tolerance applies to each axis separately, so ends 0.5 apart in both x and y, about 0.71 in
// a straight line, still join.
bool Joins(TPointF a, TPointF b)
{
  return std::fabs(a.x - b.x) <= kJoinTolerance && std::fabs(a.y - b.y) <= kJoinTolerance;
}

struct Segment {
  TPointF st;
  TPointF ed;
  float length() const { return PointDistance(st, ed); }
};

// Each interval rectangle is read as a directed segment, with Left/Top as its start and
// Right/Bottom as its end. Width and height may therefore be negative.
std::vector<Segment> SegmentsOf(const TSK_Path& piece)
{
  std::vector<Segment> out;
  for (const TRectF& r : piece.getIntervals(false)) out.push_back({{r.Left, r.Top}, {r.Right, r.Bottom}});
  return out;
}

float LengthOf(const std::vector<Segment>& segments)
{
  float total = 0;
  for (const Segment& s : segments) total += s.length();
  return total;
}

// A vector too short to have a direction gives (0, 0), which the callers test for as "no
// direction".
TPointF Unit(TPointF v)
{
  const float len = std::hypot(v.x, v.y);
  return len <= kTiny ? TPointF{0, 0} : TPointF{v.x / len, v.y / len};
}

// Opposite directions cancel out and have no bisector, so a reversal keeps the first direction.
TPointF Bisector(TPointF a, TPointF b)
{
  const TPointF sum = a + b;
  return std::hypot(sum.x, sum.y) <= kTiny ? a : Unit(sum);
}

// The tangent is the radius direction turned a quarter, and the sign of the sweep picks which way.
// At 0 degrees a positive sweep gives (0, 1) and a negative one (0, -1).
TPointF ArcDirection(const TSK_Path& arc, float degrees)
{
  const float a = degrees * std::numbers::pi_v<float> / 180.0f;
  return arc.FSweepAngle >= 0 ? TPointF{-std::sin(a), std::cos(a)} : TPointF{std::sin(a), -std::cos(a)};
}

TPointF StartDirection(const TSK_Path& p)
{
  switch (p.Kind()) {
  case TShapeKind::Line:
    return Unit(p.FEndPt - p.FStartPt);
  case TShapeKind::Bezier: {
    // A control point lying on the start point gives no direction, so the next point along the
    // curve is tried, down to the end point.
    TPointF d = Unit(p.FBezierCp1 - p.FStartPt);
    if (d == TPointF{0, 0}) d = Unit(p.FBezierCp2 - p.FStartPt);
    if (d == TPointF{0, 0}) d = Unit(p.FEndPt - p.FStartPt);
    return d;
  }
  case TShapeKind::Arc:
    return ArcDirection(p, p.FStartAngle);
  default:
    return {0, 0};
  }
}

TPointF EndDirection(const TSK_Path& p)
{
  switch (p.Kind()) {
  case TShapeKind::Line:
    return Unit(p.FEndPt - p.FStartPt);
  case TShapeKind::Bezier: {
    // Mirrors StartDirection: the fallbacks go backwards from the control point nearest the end.
    TPointF d = Unit(p.FEndPt - p.FBezierCp2);
    if (d == TPointF{0, 0}) d = Unit(p.FEndPt - p.FBezierCp1);
    if (d == TPointF{0, 0}) d = Unit(p.FEndPt - p.FStartPt);
    return d;
  }
  case TShapeKind::Arc:
    return ArcDirection(p, p.FStartAngle + p.FSweepAngle);
  default:
    return {0, 0};
  }
}

// 180 for a straight continuation, 0 for a reversal.
float CornerAngle(const TSK_Path& first, const TSK_Path& second)
{
  const TPointF d1 = EndDirection(first);
  const TPointF d2 = StartDirection(second);
  // A piece without a direction, such as an ellipse, counts as a straight continuation.
  if (d1 == TPointF{0, 0} || d2 == TPointF{0, 0}) return 180.0f;
  // Equal directions give c = -1 and so 180 degrees, perpendicular ones 90. The clamp keeps
  // rounding from pushing the value outside the domain of acos, which would return NaN.
  const float c = std::clamp(-(d1.x * d2.x + d1.y * d2.y), -1.0f, 1.0f);
  return std::acos(c) * 180.0f / std::numbers::pi_v<float>;
}

// The position and direction at a length along the segments.
void PointAlong(const std::vector<Segment>& segments, float target, TPointF& position, TPointF& direction)
{
  // These values stand when there are no segments. A target beyond the total length ends at the
  // last segment's end, with that segment's direction.
  direction = {1, 0};
  position = segments.empty() ? TPointF{0, 0} : segments.front().st;
  float accumulated = 0;
  for (const Segment& s : segments) {
    const float len = s.length();
    if (target <= accumulated + len + kTiny) {
      // A segment of zero length would divide by zero, so its start is taken instead.
      const float t = len > 0 ? std::clamp((target - accumulated) / len, 0.0f, 1.0f) : 0.0f;
      position = s.st + TPointF{(s.ed.x - s.st.x) * t, (s.ed.y - s.st.y) * t};
      direction = len > 0 ? Unit(s.ed - s.st) : TPointF{1, 0};
      return;
    }
    accumulated += len;
    position = s.ed;
    direction = len > 0 ? Unit(s.ed - s.st) : direction;
  }
}

// The first or the second half of a piece's segments.
std::vector<Segment> HalfOf(const TSK_Path& piece, bool secondHalf)
{
  const std::vector<Segment> all = SegmentsOf(piece);
  const float half = LengthOf(all) / 2;
  std::vector<Segment> out;
  if (half * 2 < kTiny) return out;
  float accumulated = 0;
  for (const Segment& s : all) {
    const float len = s.length();
    const float a = accumulated;
    accumulated += len;
    if (accumulated <= half) {
      if (!secondHalf) out.push_back(s);
    } else if (a >= half) {
      if (secondHalf) out.push_back(s);
    } else {
      // This segment straddles the middle and is cut there. With segments of 4 and 6 the half is
      // 5, so t = (5 - 4) / 6 and the second segment gives 1 to the first half and 5 to the
      // second.
      const float t = (half - a) / len;
      const TPointF mid = s.st + TPointF{(s.ed.x - s.st.x) * t, (s.ed.y - s.st.y) * t};
      out.push_back(secondHalf ? Segment{mid, s.ed} : Segment{s.st, mid});
    }
  }
  return out;
}

// The holes of one placement run: each new hole follows the one before it; the first is linked
// to the last stitch.
class HoleRun {
public:
  // Keeps references to the context and to the caller's counter, so both must outlive the run. The
  // counter restarts at zero.
  HoleRun(const HolePlacementContext& ctx, bool dry, int& count) : m_ctx(ctx), m_dry(dry), m_count(count)
  {
    m_count = 0;
  }

  void add(TPointF position, TPointF direction, float interval)
  {
    // Counted before the dry test and the search for a standing hole, so the total covers the
    // positions of the row and not just the holes made.
    ++m_count;
    if (m_dry) return;
    // A hole already near this position is kept instead of being doubled. It is remembered for
    // link(), while m_last stays on the last new hole, so the next new hole links to that one.
    if (TSK_Path* existing = HoleNear(m_ctx, position, interval)) {
      m_existingAtLast = existing;
      return;
    }
    m_existingAtLast = nullptr;
    TPointF unit;
    float rotation = 0;
    DirectionAndAngle(TPointF{0, 0}, direction, unit, rotation);
    TSK_Path* hole = AddStitchHole(m_ctx, position, rotation);
    if (!hole) return;
    // Holes of the same row are linked in both directions; only the first new hole looks for a
    // stitch from before the row.
    if (m_last) {
      hole->FPrevStitchID = m_last->ID();
      m_last->FNextStitchID = hole->ID();
    } else {
      LinkToLastStitch(m_ctx.stitch, m_ctx.query.PathList, *hole, interval);
    }
    if (!m_first) m_first = hole;
    m_last = hole;
    // Keeps the stitch state pointing at the newest hole, so a later placement can continue from
    // it.
    m_ctx.stitch.FLastStitch = hole;
  }

  // An open row ending on a hole that stood there runs on into it; a closed row is a loop.
  void link(bool closed)
  {
    if (m_dry) return;
    if (!closed) {
      // Only the forward link is written, and only when the last new hole has none yet; the
      // standing hole is not changed.
      if (m_existingAtLast && m_last && m_last->FNextStitchID < 0 && m_last != m_existingAtLast)
        m_last->FNextStitchID = m_existingAtLast->ID();
    } else if (m_first && m_last && m_first != m_last) {
      // Closing the loop replaces whatever previous link the first hole got from LinkToLastStitch.
      m_last->FNextStitchID = m_first->ID();
      m_first->FPrevStitchID = m_last->ID();
    }
  }

  // Holes at the divisions first .. n - 1 of the segments, the first turned along firstDirection
  // when asked.
  void walk(const std::vector<Segment>& segments, int n, TPointF firstDirection, int firstDivision,
            bool useFirstDirection, float interval)
  {
    const float total = LengthOf(segments);
    if (total < kTiny) return;
    // The end of the segments is left out on purpose: the next run, the closing hole of a loop or
    // the final hole of an open row takes that place. A length of 12 with n = 3 puts holes at 0, 4
    // and 8.
    for (int b = firstDivision; b <= n - 1; ++b) {
      TPointF position, direction;
      PointAlong(segments, total * float(b) / float(n), position, direction);
      if (b == 0 && useFirstDirection) direction = firstDirection;
      add(position, direction, interval);
    }
  }

private:
  const HolePlacementContext& m_ctx;
  bool m_dry;
  int& m_count;
  TSK_Path* m_first = nullptr;
  TSK_Path* m_last = nullptr;
  TSK_Path* m_existingAtLast = nullptr;
};

// In a closed chain each piece has neighbours at both ends; in an open one the first and last
// pieces do not.
bool IsInnerPiece(size_t k, size_t count, bool closed)
{
  return closed || (k > 0 && k + 1 < count);
}

} // namespace

// Builds a new piece running the other way and leaves the original alone. Swapping the ends also
// swaps a curve's control points and negates an arc's sweep, which keeps the same outline. Kinds
// without a reversal give null, and callers must check for it.
std::unique_ptr<TSK_Path> ReversedPiece(const TSK_Path& piece)
{
  auto r = std::make_unique<TSK_Path>(piece.FPalletIndex, piece.FColor, piece.FThickness, piece.FDash, -1);
  switch (piece.Kind()) {
  case TShapeKind::Line:
    r->drawLinePath(piece.FEndPt, piece.FStartPt);
    break;
  case TShapeKind::Bezier:
    r->drawBezierPath(piece.FEndPt, piece.FBezierCp2, piece.FBezierCp1, piece.FStartPt);
    break;
  case TShapeKind::Arc:
    r->drawArcPath(piece.FCenter, {piece.FWidth, piece.FHeight}, piece.FEndPt, piece.FStartPt, -piece.FSweepAngle);
    break;
  default:
    return nullptr;
  }
  return r;
}

// Tries each piece in both orientations as the beginning and extends the tail greedily until
// nothing joins, stopping once a run uses all pieces. The result mixes the caller's pointers with
// pointers into chain.copies, so the chain must be kept alive while its pieces are used. On
// failure the chain is left empty.
bool OrderChain(const std::vector<TSK_Path*>& pieces, OrderedChain& chain, TPointF preferStart)
{
  chain = {};
  OrderedChain best;
  for (size_t i = 0; i < pieces.size() && best.pieces.size() < pieces.size(); ++i) {
    for (int orientation = 0; orientation < 2 && best.pieces.size() < pieces.size(); ++orientation) {
      OrderedChain run;
      if (orientation == 0) {
        run.pieces.push_back(pieces[i]);
      } else {
        auto reversed = ReversedPiece(*pieces[i]);
        if (!reversed) continue;
        run.pieces.push_back(reversed.get());
        run.copies.push_back(std::move(reversed));
      }
      std::vector<TSK_Path*> remaining;
      for (size_t j = 0; j < pieces.size(); ++j)
        if (j != i) remaining.push_back(pieces[j]);
      while (!remaining.empty()) {
        // A piece already pointing the right way is preferred; one is reversed only when no start
        // joins the tail.
        const TPointF tail = run.pieces.back()->FEndPt;
        auto fit =
            std::find_if(remaining.begin(), remaining.end(), [&](TSK_Path* p) { return Joins(p->FStartPt, tail); });
        if (fit != remaining.end()) {
          run.pieces.push_back(*fit);
          remaining.erase(fit);
          continue;
        }
        bool appended = false;
        for (auto it = remaining.begin(); it != remaining.end(); ++it) {
          if (!Joins((*it)->FEndPt, tail)) continue;
          auto reversed = ReversedPiece(**it);
          if (!reversed) continue;
          run.pieces.push_back(reversed.get());
          run.copies.push_back(std::move(reversed));
          remaining.erase(it);
          appended = true;
          break;
        }
        if (!appended) break;
      }
      // Moving the run moves the owning pointers but not the shapes they own, so the raw pointers
      // in pieces stay valid.
      if (run.pieces.size() > best.pieces.size()) best = std::move(run);
    }
  }
  if (pieces.empty() || best.pieces.size() < pieces.size()) return false;
  chain = std::move(best);
  // A NaN x means no preferred start. Otherwise the whole chain is turned when its end lies nearer
  // to the preferred point than its start does.
  if (!std::isnan(preferStart.x) && PointDistance(chain.pieces.back()->FEndPt, preferStart) <
                                        PointDistance(chain.pieces.front()->FStartPt, preferStart)) {
    OrderedChain turned;
    for (auto it = chain.pieces.rbegin(); it != chain.pieces.rend(); ++it) {
      auto reversed = ReversedPiece(**it);
      if (!reversed) return true; // stays as it was
      turned.pieces.push_back(reversed.get());
      turned.copies.push_back(std::move(reversed));
    }
    for (auto& copy : chain.copies) turned.copies.push_back(std::move(copy));
    chain = std::move(turned);
  }
  return true;
}

// A single piece whose two ends meet within the tolerance is closed as well.
bool IsClosedChain(const std::vector<TSK_Path*>& chain)
{
  return !chain.empty() && Joins(chain.back()->FEndPt, chain.front()->FStartPt);
}

float PieceLength(const TSK_Path& piece)
{
  return LengthOf(SegmentsOf(piece));
}

float ChainLength(const std::vector<TSK_Path*>& chain)
{
  float total = 0;
  for (const TSK_Path* p : chain) total += PieceLength(*p);
  return total;
}

// The number of equal gaps on a piece, at least one. Halves round to the even number, so a length
// of 10 at pitch 4 gives 2.
int PieceIntervals(float length, float pitch, bool innerArc)
{
  int n = pitch > 0 ? int(roundHalfEven(double(length) / double(pitch))) : 1;
  if (n <= 0) n = 1;
  // An inner arc needs an even number so that a hole falls on its middle, and the even neighbour
  // whose gap is nearer the pitch wins. Length 10 at pitch 3.4 rounds to 3; two gaps of 5 miss by
  // 1.6, four of 2.5 by 0.9, so 4 is taken. A tie goes to the larger number.
  if (innerArc && n % 2 == 1) {
    const int lower = n == 1 ? 2 : n - 1;
    const int upper = n + 1;
    const float dl = std::fabs(length / float(lower) - pitch);
    const float du = std::fabs(length / float(upper) - pitch);
    n = du <= dl ? upper : lower;
  }
  if (innerArc) n = std::max(n, 2);
  return n;
}

// Divides each piece on its own, so a hole falls on each joint and the spacing may differ slightly
// from piece to piece. Pieces of 3 and 4 intervals give 8 holes when open and 7 when closed.
void PlaceHolesPerPiece(const HolePlacementContext& ctx, const std::vector<TSK_Path*>& chain, bool closed, int& count,
                        bool dry, float pitch)
{
  HoleRun run(ctx, dry, count);
  TPointF previousEnd{0, 0};
  const TSK_Path* lastPiece = nullptr;
  for (size_t k = 0; k < chain.size(); ++k) {
    const TSK_Path& piece = *chain[k];
    const std::vector<Segment> segments = SegmentsOf(piece);
    const float length = LengthOf(segments);
    if (length <= kTiny) continue;
    const bool innerArc = piece.Kind() == TShapeKind::Arc && IsInnerPiece(k, chain.size(), closed);
    const int n = PieceIntervals(length, pitch, innerArc);
    for (int i = 0; i < n; ++i) {
      TPointF position, direction;
      PointAlong(segments, length * float(i) / float(n), position, direction);
      // A hole on a joint belongs to both pieces, so it is turned halfway between their
      // directions. A zero previousEnd means that no piece came before.
      if (i == 0 && k > 0 && previousEnd != TPointF{0, 0}) direction = Bisector(previousEnd, direction);
      run.add(position, direction, length / float(n));
    }
    TPointF endPosition;
    // Only the direction is wanted here; it is kept for the hole on the next joint.
    PointAlong(segments, length, endPosition, previousEnd);
    lastPiece = &piece;
  }
  // The loop leaves out the end of each piece. An open row still needs its last hole, while a
  // closed one has its first hole there.
  if (!closed && lastPiece) {
    const std::vector<Segment> segments = SegmentsOf(*lastPiece);
    const float length = LengthOf(segments);
    TPointF position, direction;
    PointAlong(segments, length, position, direction);
    run.add(position, direction, length / float(PieceIntervals(length, pitch, false)));
  }
  run.link(closed);
}

// Divides whole runs of pieces evenly instead of single pieces. A run goes from corner to corner
// across smooth joints, so these joints need not get a hole. An inner arc with room for just two
// gaps gets one hole at its middle, and the runs on both sides extend to that middle.
void PlaceHolesByPitch(const HolePlacementContext& ctx, const std::vector<TSK_Path*>& chain, bool closed, int& count,
                       bool dry, float threshold, float pitch)
{
  HoleRun run(ctx, dry, count);
  const size_t n = chain.size();
  if (n == 0) return;
  std::vector<bool> shortArc(n, false), corner(n, false);
  for (size_t k = 0; k < n; ++k) {
    const TSK_Path& piece = *chain[k];
    const float length = PieceLength(piece);
    const bool inner = IsInnerPiece(k, n, closed);
    if (piece.Kind() == TShapeKind::Arc && length > kTiny)
      shortArc[k] = inner && PieceIntervals(length, pitch, inner) == 2;
    // The first piece of an open chain has nothing before it and so begins a run. In a closed
    // chain it is compared with the last piece.
    corner[k] = k == 0 ? (!closed || CornerAngle(*chain[n - 1], *chain[0]) < threshold)
                       : CornerAngle(*chain[k - 1], piece) < threshold;
  }
  size_t start = 0;
  // Starting a loop on a corner keeps the run that passes through piece 0 from being split there.
  // Without any corner, piece 0 serves.
  if (closed) {
    for (size_t k = 0; k < n; ++k)
      if (corner[k]) {
        start = k;
        break;
      }
  }
  auto next = [&](size_t k) { return closed ? (k + 1) % n : k + 1; };
  auto before = [&](size_t k) { return (k + n - 1) % n; };
  bool afterShortArc = false;
  size_t rememberedArc = 0;
  // The arc just before the start is handled last in the loop, but the first run must already
  // begin at its middle.
  if (closed && shortArc[before(start)]) {
    afterShortArc = true;
    rememberedArc = before(start);
  }
  size_t taken = 0;
  bool tookAny = false;
  std::vector<Segment> lastSegments;
  size_t k = start;
  while (taken < n) {
    if (shortArc[k]) {
      const std::vector<Segment> segments = SegmentsOf(*chain[k]);
      const float v = LengthOf(segments);
      // Two divisions starting from division 1 give exactly the hole at the arc's middle.
      if (v > kTiny) run.walk(segments, 2, {0, 0}, 1, false, v / 2);
      rememberedArc = k;
      afterShortArc = true;
      ++taken;
      tookAny = true;
      k = next(k);
      continue;
    }
    std::vector<size_t> pieces{k};
    ++taken;
    size_t j = next(k);
    // Counting the taken pieces ends the run in a loop without corners, where the index would
    // otherwise go round forever.
    while (taken < n && !corner[j] && !shortArc[j]) {
      pieces.push_back(j);
      ++taken;
      j = next(j);
    }
    std::vector<Segment> segments;
    if (afterShortArc) segments = HalfOf(*chain[rememberedArc], true);
    std::vector<Segment> own;
    for (size_t p : pieces)
      for (const Segment& s : SegmentsOf(*chain[p])) own.push_back(s);
    segments.insert(segments.end(), own.begin(), own.end());
    // In a closed chain the last run may meet the short arc the loop started with, so the test
    // also holds when all pieces are taken.
    if (j < n && (taken < n || closed) && shortArc[j]) {
      const std::vector<Segment> half = HalfOf(*chain[j], false);
      segments.insert(segments.end(), half.begin(), half.end());
    }
    float g = LengthOf(segments);
    if (g < kTiny) g = LengthOf(own);
    // Half arcs count towards the length. With 3 on each side of a line of 20 at pitch 4, 26 / 4 =
    // 6.5 rounds to 6 gaps of about 4.33.
    const int divisions = std::max(1, int(roundHalfEven(double(g) / double(pitch))));
    // Only a run that starts on a joint after an earlier run has two directions to halve.
    const bool turnFirst = !afterShortArc && tookAny;
    const TPointF firstDirection =
        turnFirst ? Bisector(EndDirection(*chain[before(k)]), StartDirection(*chain[k])) : TPointF{0, 0};
    // After a short arc, division 0 is the hole at the arc's middle, which the arc places itself,
    // so the walk begins at division 1.
    run.walk(segments, divisions, firstDirection, afterShortArc ? 1 : 0, turnFirst, g / float(divisions));
    afterShortArc = false;
    tookAny = true;
    lastSegments = segments;
    k = j;
  }
  // The walks stop short of the end, so an open row gets its last hole here.
  if (!closed && !shortArc[n - 1] && !lastSegments.empty()) {
    const Segment& s = lastSegments.back();
    run.add(s.ed, s.length() > 0 ? Unit(s.ed - s.st) : TPointF{1, 0}, pitch);
  }
  run.link(closed);
}

namespace {

// AutoPrickChain once the hole test is settled.
ChainPrickResult PrickChain(const HolePlacementContext& ctx, const std::vector<TSK_Path*>& chain, TPointF start,
                            const ChainPrickOptions& options)
{
  ChainPrickResult result;
  const float c = options.pitch;
  if (chain.size() > 1 && options.mode == PitchMode::Auto && options.cornerMode <= 1) {
    OrderedChain ordered;
    if (OrderChain(chain, ordered, ctx.stitch.FSortChainPreferStart)) {
      const bool closed = IsClosedChain(ordered.pieces);
      if (options.cornerMode == 0)
        PlaceHolesByPitch(ctx, ordered.pieces, closed, result.count, false, options.cornerThreshold, c);
      else
        PlaceHolesPerPiece(ctx, ordered.pieces, closed, result.count, false, c);
      result.pitch = c;
      // Reports the average spacing achieved. A loop of 10 holes has 10 gaps, an open row of 10
      // has 9.
      if (result.count > 1)
        result.pitch = ChainLength(ordered.pieces) / float(closed ? result.count : result.count - 1);
      return result;
    }
  }

  // A pitch the row cannot keep: wider than a walk may go or than the outline is long. A walk
  // stopped by its length guard, or a trial at such a pitch, fails; when the first walk fails no
  // trial can succeed, and no hole is made.
  const float length = ChainLength(chain);
  const float longest = length > 0 ? std::min(kMaxWalkLength, length) : kMaxWalkLength;
  const auto walkable = [longest](float pitch) { return pitch > 0 && pitch <= longest; };
  int n = 0;
  bool aborted = false;
  // A dry walk at the wanted pitch makes no holes; it yields the hole count n and the remainder r
  // from which the searches start.
  const float r = PlaceStitchesAlongRoute(ctx, chain, start, true, c, n, &aborted);
  result.pitch = c;
  if (aborted || !walkable(c)) return result;
  float estimate = c;
  // A small remainder is shared among the gaps: 11 holes at pitch 4 with 1 left over give 4 + 1 /
  // 10 = 4.1.
  if (n > 1) estimate = r < c / 2 ? c + r / float(n - 1) : c - r / float(n);
  const bool circle =
      chain.size() == 1 && chain[0]->Kind() == TShapeKind::Ellipse && chain[0]->FWidth == chain[0]->FHeight;
  const float diameter = circle ? chain[0]->FWidth : 0;
  float bestPitch = c;
  const PitchSearchSettings& s = options.search;
  if (options.mode == PitchMode::Auto && estimate > 0) {
    float bestValue = r;
    int bestCount = 1;
    const float step = 2 * s.precision;
    auto tryPitch = [&](float trial) {
      if (!walkable(trial)) return; // never walked
      int trialCount = 0;
      bool trialAborted = false;
      const float d = PlaceStitchesAlongRoute(ctx, chain, start, true, trial, trialCount, &trialAborted);
      // Strictly smaller, so among equal remainders the first one tried is kept, and the wanted
      // pitch stays if no trial improves on it.
      if (!trialAborted && d < bestValue) {
        bestValue = d;
        bestPitch = trial;
        bestCount = trialCount;
      }
    };
    // Trials spread outwards from the estimate on both sides, and i = 0 is tried once.
    for (int i = 0; i < s.steps; ++i) {
      tryPitch(estimate + float(i) * step);
      if (i > 0) tryPitch(estimate - float(i) * step);
    }
    if (circle && bestCount > 0) {
      // A whole number of holes whose chord is nearest the chosen pitch closes the circle evenly.
      float nearest = -1;
      for (int m = std::max(2, bestCount - 20); m <= bestCount + 20; ++m) {
        // Neighbouring holes on a circle are a chord apart, not an arc length. With a diameter of
        // 100 and 60 holes the chord is sin(3 degrees) * 100, about 5.23.
        const float chord = std::sin(std::numbers::pi_v<float> / float(m)) * diameter;
        if (nearest < 0 || std::fabs(chord - c) < nearest) {
          nearest = std::fabs(chord - c);
          bestPitch = chord;
        }
      }
    }
  } else if (options.mode == PitchMode::HoleCount) {
    const int m = int(std::lround(options.wantedHoles));
    if (m < 1) return result;
    // The length covered by the first walk divided by the wanted holes: n = 11, c = 4 and r = 2
    // give 42, so 12 holes need 3.5. This value is used if no trial does better.
    float p = (float(n - 1) * c + r) / float(m);
    bestPitch = p;
    float bestValue = r;
    if (circle) {
      p = std::sin(std::numbers::pi_v<float> / float(m)) * diameter;
      bestPitch = p;
      // The chord already fits exactly, and zero keeps the search below from running.
      bestValue = 0;
    }
    auto tryPitch = [&](float trial) {
      if (!walkable(trial)) return; // never walked
      int trialCount = 0;
      bool trialAborted = false;
      const float d = PlaceStitchesAlongRoute(ctx, chain, start, true, trial, trialCount, &trialAborted);
      // Here the remainder should equal a full pitch, so that the closing gap matches the others,
      // and the trial must also give exactly the wanted number of holes.
      if (!trialAborted && std::fabs(trial - d) < bestValue && trialCount == m) {
        bestValue = std::fabs(trial - d);
        bestPitch = trial;
      }
    };
    for (int i = 0; i < 4 * s.steps && bestValue > 0; ++i) {
      tryPitch(p + float(i) * s.precision);
      if (i > 0) tryPitch(p - float(i) * s.precision);
    }
  }
  // The chord or the computed pitch was not tested above, so it is checked before any hole is
  // made.
  if (!walkable(bestPitch)) return result;
  bool openEnd = false;
  PlaceStitchesAlongRoute(ctx, chain, start, false, bestPitch, result.count, nullptr, &openEnd);
  // The row's own spacing: a closed row has as many gaps as holes, an open one a gap less.
  const int gaps = openEnd ? result.count - 1 : result.count;
  result.pitch = result.count > 1 ? ChainLength(chain) / float(gaps) : bestPitch;
  return result;
}

} // namespace

// Runs the pricking with an index of the holes, unless the caller already supplies one or has
// switched indexing off.
ChainPrickResult AutoPrickChain(const HolePlacementContext& ctx, const std::vector<TSK_Path*>& chain, TPointF start,
                                const ChainPrickOptions& options)
{
  if (ctx.holes || !ctx.indexHoles) return PrickChain(ctx, chain, start, options);
  // A whole outline asks after thousands of holes: each question looks only near its point.
  StitchHoleIndex holes(ctx.query);
  // The index lives only for this call, so it is attached to a copy and the caller's context never
  // points to it.
  HolePlacementContext indexed = ctx;
  indexed.holes = &holes;
  return PrickChain(indexed, chain, start, options);
}

std::vector<TSK_Path*> GetConnectedChain(const TShapeList& document, TSK_Path& shape)
{
  return GetUnbranchedChain(document.items(), shape);
}

std::vector<TSK_Path*> GetConnectedChain(const TShapeList& document, KeptShapeBoxes& boxes, TSK_Path& shape)
{
  return GetUnbranchedChain(document, boxes, shape);
}

// An ellipse has no ends to join, so it is a chain by itself and starts at the first of its two
// points. For other shapes the row starts at the start point of the given shape, wherever that
// lies in the chain.
WholeOutline WholeOutlineOf(const TShapeList& document, TSK_Path& shape)
{
  if (shape.Kind() == TShapeKind::Ellipse) {
    TPointF first, second;
    shape.getFirstTwoPoints(first, second);
    return {{&shape}, first};
  }
  return {GetConnectedChain(document, shape), shape.FStartPt};
}

ChainPrickResult PrickWholeOutline(const HolePlacementContext& ctx, TSK_Path& shape, const ChainPrickOptions& options)
{
  // Without a selected iron nothing is placed and the result is empty.
  if (!ctx.stitch.FSelectedPrickingIron) return {};
  const WholeOutline outline = WholeOutlineOf(ctx.query.PathList, shape);
  if (outline.chain.empty()) return {};
  return AutoPrickChain(ctx, outline.chain, outline.start, options);
}

} // namespace skivora
