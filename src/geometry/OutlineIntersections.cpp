#include "geometry/OutlineIntersections.h"

#include "geometry/GeometryHelpers.h"
#include "geometry/SKIntersections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr float kEndContact = 0.1f;   // ends in contact, end near a vertex, merging records
constexpr float kBoxGap = 0.01f;      // boxes still overlapping; per-piece box margin; short pieces
constexpr double kOnPieces = 0.05;    // slack of the test that a crossing lies on both pieces
constexpr double kAxisRise = 0.001;   // rise or run that makes a piece horizontal or vertical
constexpr double kParallel = 0.001;   // slopes within this are parallel
constexpr double kOnOneLine = 0.0005; // pieces of two outlines this close to one line run together

double roundTo4Even(double v)
{
  return std::nearbyint(v * 10000.0) / 10000.0;
}

TPointF rounded4(const TPointF& p)
{
  return {float(roundTo4Even(p.x)), float(roundTo4Even(p.y))};
}

bool outsideBox(const TPointF& a, const TPointF& b, const TRectF& box)
{
  return (a.x < box.Left - kBoxGap && b.x < box.Left - kBoxGap) ||
         (a.x > box.Right + kBoxGap && b.x > box.Right + kBoxGap) ||
         (a.y < box.Top - kBoxGap && b.y < box.Top - kBoxGap) ||
         (a.y > box.Bottom + kBoxGap && b.y > box.Bottom + kBoxGap);
}

bool within(double v, double a, double b)
{
  return v >= std::min(a, b) - kOnPieces && v <= std::max(a, b) + kOnPieces;
}

// The result under construction: an offered record is refused when one already lies closer than
// 0.1. Records are found again through a grid of 0.1 cells, so merging stays cheap however many
// points two long outlines share.
class MergedResult {
public:
  void offer(std::unique_ptr<TIntersection> rec)
  {
    const double cx = std::floor(double(rec->FPoint.x) / kEndContact);
    const double cy = std::floor(double(rec->FPoint.y) / kEndContact);
    for (double dx = -1; dx <= 1; ++dx)
      for (double dy = -1; dy <= 1; ++dy) {
        auto it = m_cells.find({cx + dx, cy + dy});
        if (it == m_cells.end()) continue;
        for (size_t k : it->second)
          if (PointDistance(m_list[k]->FPoint, rec->FPoint) < kEndContact) return;
      }
    rec->FPathID1 = rec->FPath1 ? rec->FPath1->ID() : -1;
    rec->FPathID2 = rec->FPath2 ? rec->FPath2->ID() : -1;
    m_cells[{cx, cy}].push_back(m_list.size());
    m_list.push_back(std::move(rec));
  }
  TIntersectionList take() { return std::move(m_list); }

private:
  struct CellHash {
    size_t operator()(const std::pair<double, double>& c) const
    {
      return std::hash<double>()(c.first) * 1000003u ^ std::hash<double>()(c.second);
    }
  };
  TIntersectionList m_list;
  std::unordered_map<std::pair<double, double>, std::vector<size_t>, CellHash> m_cells;
};

bool isEnd(const TSK_Path& s, const TPointF& p)
{
  return IsSamePoint(p, s.FStartPt, 0) || IsSamePoint(p, s.FEndPt, 0);
}

struct RoundedHash {
  size_t operator()(const std::pair<float, float>& p) const
  {
    return std::hash<float>()(p.first) * 1000003u ^ std::hash<float>()(p.second);
  }
};

// A straight piece of an outline that takes part in the search, with the index of its end point,
// and whether the outline stops at its start or its end (no piece taking part goes on from there).
struct Piece {
  size_t index;
  TPointF a, b;
  bool startOpen = false, endOpen = false;
};

// How far the curve an outline was cut from may lie from its piece ending at point i. The turn of
// the outline at the piece's ends tells how the curve bends: a piece of length l cut from a bend
// that turns by an angle a over each piece lies about l * a / 8 from it; this takes twice that.
// Nothing for pieces between straight ones.
double strayOf(const std::vector<TPathPoint>& pts, size_t i)
{
  const auto turnAt = [&pts](size_t k) {
    if (k == 0 || k + 1 >= pts.size() || pts[k].Kind != TPathPointKind::LineTo ||
        pts[k + 1].Kind != TPathPointKind::LineTo)
      return 0.0;
    const double ax = double(pts[k].Point.x) - pts[k - 1].Point.x, ay = double(pts[k].Point.y) - pts[k - 1].Point.y;
    const double bx = double(pts[k + 1].Point.x) - pts[k].Point.x, by = double(pts[k + 1].Point.y) - pts[k].Point.y;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (la <= 0 || lb <= 0) return 0.0;
    if (ax * bx + ay * by < 0) return 1.0; // a turn back: as far as the piece is long
    return std::fabs(ax * by - ay * bx) / (la * lb);
  };
  const double length = PointDistance(pts[i - 1].Point, pts[i].Point);
  return length * std::max(turnAt(i - 1), turnAt(i)) / 4;
}

double distanceToPiece(const TPointF& p, const Piece& piece)
{
  const double dx = double(piece.b.x) - piece.a.x, dy = double(piece.b.y) - piece.a.y;
  const double len2 = dx * dx + dy * dy;
  const double px = double(p.x) - piece.a.x, py = double(p.y) - piece.a.y;
  const double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(px - t * dx, py - t * dy);
}

// Two pieces, one of each outline, that may meet.
struct PiecePair {
  Piece s, t;
  bool operator<(const PiecePair& o) const { return s.index != o.s.index ? s.index < o.s.index : t.index < o.t.index; }
};

TRectF boxOf(const Piece& p)
{
  return {std::min(p.a.x, p.b.x), std::min(p.a.y, p.b.y), std::max(p.a.x, p.b.x), std::max(p.a.y, p.b.y)};
}

bool boxesMeet(const TRectF& a, const TRectF& b, float m)
{
  return a.Left <= b.Right + m && a.Right >= b.Left - m && a.Top <= b.Bottom + m && a.Bottom >= b.Top - m;
}

// A box tree over the pieces of a stored outline, by runs of consecutive points: an outline runs
// on, so a run makes a tight box. Two trees give the pairs of runs that lie close together, so
// the cost of pairing two outlines follows the pieces that lie close, not the product of their
// counts. The tree keeps one node per run of kLeafSize pieces and reads the outline in place.
class OutlineBoxTree {
public:
  static constexpr size_t kLeafSize = 32;

  explicit OutlineBoxTree(const std::vector<TPathPoint>& points) : m_points(points)
  {
    if (points.size() < 2) return;
    m_nodes.reserve(2 * (points.size() / kLeafSize + 1));
    build(1, points.size());
  }

  // Calls visit(lo, hi, otherLo, otherHi) for every pair of runs of pieces (pieces lo..hi-1 of
  // this outline, the piece i running from point i-1 to point i) whose boxes meet within margin.
  template <class Visit> void pairRuns(const OutlineBoxTree& other, float margin, Visit visit) const
  {
    if (m_nodes.empty() || other.m_nodes.empty()) return;
    std::vector<std::pair<size_t, size_t>> stack{{0, 0}};
    while (!stack.empty()) {
      const auto [n, m] = stack.back();
      stack.pop_back();
      const Node& a = m_nodes[n];
      const Node& b = other.m_nodes[m];
      if (!boxesMeet(a.box, b.box, margin)) continue;
      const bool leafA = a.left == 0, leafB = b.left == 0;
      if (leafA && leafB) {
        visit(a.lo, a.hi, b.lo, b.hi);
      } else if (!leafA && (leafB || a.hi - a.lo >= b.hi - b.lo)) {
        stack.emplace_back(a.right, m);
        stack.emplace_back(a.left, m);
      } else {
        stack.emplace_back(n, b.right);
        stack.emplace_back(n, b.left);
      }
    }
  }

private:
  struct Node {
    TRectF box;
    size_t lo, hi;              // pieces lo .. hi-1
    size_t left = 0, right = 0; // children; 0 for a leaf (the root is never a child)
  };

  static void grow(TRectF& box, const TRectF& more)
  {
    box = {std::min(box.Left, more.Left), std::min(box.Top, more.Top), std::max(box.Right, more.Right),
           std::max(box.Bottom, more.Bottom)};
  }

  size_t build(size_t lo, size_t hi)
  {
    const size_t index = m_nodes.size();
    m_nodes.push_back({{}, lo, hi});
    if (hi - lo <= kLeafSize) {
      const TPointF first = m_points[lo - 1].Point;
      TRectF box{first, first};
      for (size_t i = lo; i < hi; ++i) grow(box, TRectF{m_points[i].Point, m_points[i].Point});
      m_nodes[index].box = box;
      return index;
    }
    const size_t mid = lo + (hi - lo) / 2;
    const size_t left = build(lo, mid);
    const size_t right = build(mid, hi);
    Node& node = m_nodes[index];
    node.left = left;
    node.right = right;
    node.box = m_nodes[left].box;
    grow(node.box, m_nodes[right].box);
    return index;
  }

  const std::vector<TPathPoint>& m_points;
  std::vector<Node> m_nodes;
};

// Two pieces that lie on one line, to the rounding of their ends, and share more than a hair of
// it: pieces of two outlines that run together. Pieces that merely pass close, as at a touch,
// are not.
bool runTogether(const TPointF& p1, const TPointF& p2, const TPointF& q1, const TPointF& q2)
{
  constexpr double kOnLine = kOnOneLine;
  const double dx = double(p2.x) - p1.x, dy = double(p2.y) - p1.y;
  const double len = std::hypot(dx, dy);
  const double ex = double(q2.x) - q1.x, ey = double(q2.y) - q1.y;
  const double qlen = std::hypot(ex, ey);
  if (len <= 0 || qlen <= 0) return false;
  const auto offLine = [](const TPointF& p, const TPointF& a, double ux, double uy, double l) {
    return std::fabs(ux * (double(p.y) - a.y) - uy * (double(p.x) - a.x)) / l;
  };
  if (offLine(q1, p1, dx, dy, len) > kOnLine || offLine(q2, p1, dx, dy, len) > kOnLine) return false;
  if (offLine(p1, q1, ex, ey, qlen) > kOnLine || offLine(p2, q1, ex, ey, qlen) > kOnLine) return false;
  const double u1 = ((double(q1.x) - p1.x) * dx + (double(q1.y) - p1.y) * dy) / len;
  const double u2 = ((double(q2.x) - p1.x) * dx + (double(q2.y) - p1.y) * dy) / len;
  const double shared = std::min(len, std::max(u1, u2)) - std::max(0.0, std::min(u1, u2));
  return shared > kBoxGap;
}

// How far from a piece a point of the curve it was cut from, or of a curve running along it, may
// lie, beyond the 0.01 within which pieces count as lying along each other.
double reachOf(double stray)
{
  return 1.5 * (kOnOneLine + stray);
}

// A piece with how far the curve it was cut from may lie from it (strayOf).
struct StrayingPiece {
  Piece piece;
  double stray;
};

// The square of the sine of the angle between two pieces.
double sineSquared(const Piece& p, const Piece& q)
{
  const double dx = double(p.b.x) - p.a.x, dy = double(p.b.y) - p.a.y;
  const double ex = double(q.b.x) - q.a.x, ey = double(q.b.y) - q.a.y;
  const double cross = dx * ey - dy * ex, lengths = (dx * dx + dy * dy) * (ex * ex + ey * ey);
  return lengths > 0 ? cross * cross / lengths : 0.0;
}

// Pieces within 30 degrees of one direction, the only ones that may lie along each other.
bool nearlyParallel(const Piece& p, const Piece& q)
{
  return sineSquared(p, q) <= 0.25;
}

// Pieces more than ten degrees apart: more than the turn between neighbouring pieces of a
// flattened curve, but on the tightest bends.
bool steep(const Piece& p, const Piece& q)
{
  return sineSquared(p, q) > 0.0302;
}

// Two pieces, one of each outline, that lie along each other, within 0.01 and what the outlines
// may stray from the curves they were cut from, over more than 0.01: where those curves run
// together, or close beside each other, and the pieces of two outlines cut apart from each other
// may cross at every turn, or one stop short of the other where it only runs beside it.
bool alongside(const StrayingPiece& sp, const StrayingPiece& sq)
{
  const Piece &p = sp.piece, &q = sq.piece;
  const double dx = double(p.b.x) - p.a.x, dy = double(p.b.y) - p.a.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 <= 0) return false;
  const auto along = [&](const TPointF& r) { return ((double(r.x) - p.a.x) * dx + (double(r.y) - p.a.y) * dy) / len2; };
  const double u1 = along(q.a), u2 = along(q.b);
  const double lo = std::max(0.0, std::min(u1, u2)), hi = std::min(1.0, std::max(u1, u2));
  if ((hi - lo) * std::sqrt(len2) <= kBoxGap) return false;
  const double reach = kBoxGap + reachOf(sp.stray) + reachOf(sq.stray);
  for (const double u : {lo, hi}) {
    const TPointF at{float(p.a.x + u * dx), float(p.a.y + u * dy)};
    if (distanceToPiece(at, q) > reach) return false;
  }
  return true;
}

double orientation(const TPointF& a, const TPointF& b, const TPointF& c)
{
  return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

bool opposite(double u, double v)
{
  return (u <= 0.0 && v >= 0.0) || (u >= 0.0 && v <= 0.0);
}

// Where two pieces meet, from which side each end of one lies of the other: the pieces pass
// through each other or one ends on the other. Exact for pieces at any angle, however nearly
// parallel, where the crossing of their lines is lost in rounding. None for pieces that do not
// meet, and for pieces on one line (their shared ends are found apart).
std::optional<TPointF> piecesMeet(const TPointF& p1, const TPointF& p2, const TPointF& q1, const TPointF& q2)
{
  const double o1 = orientation(p1, p2, q1), o2 = orientation(p1, p2, q2);
  if (!opposite(o1, o2) || o1 == o2) return std::nullopt;
  if (!opposite(orientation(q1, q2, p1), orientation(q1, q2, p2))) return std::nullopt;
  const double t = o1 / (o1 - o2);
  return TPointF{float(q1.x + t * (double(q2.x) - q1.x)), float(q1.y + t * (double(q2.y) - q1.y))};
}

} // namespace

bool CalcLinesCrossPoint(const TPointF& p1in, const TPointF& p2in, const TPointF& q1in, const TPointF& q2in,
                         TPointF& pt)
{
  const double p1x = roundTo4Even(p1in.x), p1y = roundTo4Even(p1in.y);
  const double p2x = roundTo4Even(p2in.x), p2y = roundTo4Even(p2in.y);
  const double q1x = roundTo4Even(q1in.x), q1y = roundTo4Even(q1in.y);
  const double q2x = roundTo4Even(q2in.x), q2y = roundTo4Even(q2in.y);
  const bool pVertical = std::fabs(p1x - p2x) <= kAxisRise;
  const bool pHorizontal = std::fabs(p1y - p2y) <= kAxisRise;
  const bool qVertical = std::fabs(q1x - q2x) <= kAxisRise;
  const bool qHorizontal = std::fabs(q1y - q2y) <= kAxisRise;
  const double a1 = pVertical ? 0.0 : (p2y - p1y) / (p2x - p1x);
  const double b1 = p1y - a1 * p1x;
  const double a2 = qVertical ? 0.0 : (q2y - q1y) / (q2x - q1x);
  const double b2 = q1y - a2 * q1x;
  if (std::fabs(a1 - a2) <= kParallel && std::fabs(a1) > kParallel && std::fabs(a2) > kParallel) return false;

  double x = 0, y = 0;
  if (pHorizontal) {
    y = (p1y + p2y) / 2;
    if (qVertical)
      x = (q1x + q2x) / 2;
    else if (qHorizontal)
      return false;
    else
      x = (b1 - b2) / a2;
  } else if (qHorizontal) {
    y = (q1y + q2y) / 2;
    if (pVertical)
      x = (p1x + p2x) / 2;
    else
      x = (b2 - b1) / a1;
  } else if (pVertical && qVertical) {
    return false;
  } else if (pVertical) {
    x = p1x;
    y = a2 * x + b2;
  } else if (qVertical) {
    x = q1x;
    y = a1 * x + b1;
  } else {
    // Long, nearly level pieces can reach here with equal slopes: parallel, no crossing.
    if (a1 == a2) return false;
    x = (b2 - b1) / (a1 - a2);
    y = a1 * x + b1;
  }
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  pt = {float(x), float(y)};
  return true;
}

bool TSK_Path::doesItIntersectWith(TSK_Path* tp)
{
  const TRectF A = getBoundary(false);
  const TRectF B = tp->getBoundary(false);
  if (B.Left - A.Right > kBoxGap) return false;
  if (A.Left - B.Right > kBoxGap) return false;
  if (B.Top - A.Bottom > kBoxGap) return false;
  if (A.Top - B.Bottom > kBoxGap) return false;
  return true;
}

namespace {

// The meetings of two outlines whose boxes lie close, piece by piece, then of each end with the
// other outline, offered to the result after the end contacts already in it.
void meetOutlines(TSK_Path* S, TSK_Path* T, bool ExtendLines, MergedResult& result, const bool (&sEndMarked)[2],
                  const bool (&tEndMarked)[2])
{
  const bool sEllipse = isKind(*S, TShapeKind::Ellipse);
  const bool tEllipse = isKind(*T, TShapeKind::Ellipse);
  // Two shapes whose exact curves the upkeep's finder follows: where their outlines lie along each
  // other, what those curves do there decides.
  const bool exactCurves = !ExtendLines && MeetAlongExactCurves(*S, *T);
  const bool sLine = isKind(*S, TShapeKind::Line);
  const bool tLine = isKind(*T, TShapeKind::Line);
  const float limitS = (sEllipse && !tLine) ? std::max(S->FWidth, S->FHeight) / 1.5f : -1.0f;
  const float limitT = (tEllipse && !sLine) ? std::max(T->FWidth, T->FHeight) / 1.5f : -1.0f;
  const TPointF centreS = limitS >= 0 ? S->GetCenter() : TPointF{};
  const TPointF centreT = limitT >= 0 ? T->GetCenter() : TPointF{};
  const TRectF boxS = S->getBoundary(false);
  const TRectF boxT = T->getBoundary(false);

  // The pieces of each outline that take part, filtered as the search always has; the rounded
  // ends of this shape's pieces, the other's as stored.
  const auto& sp = S->Data().points();
  const auto& tp = T->Data().points();
  const auto pieceOfS = [&](size_t i) -> std::optional<Piece> {
    TPointF p1 = sp[i - 1].Point;
    TPointF p2 = sp[i].Point;
    if (limitT >= 0 && (PointDistance(p1, centreT) > limitT || PointDistance(p2, centreT) > limitT))
      return std::nullopt;
    p1 = rounded4(p1);
    p2 = rounded4(p2);
    if (IsSamePoint(p1, p2, kBoxGap)) return std::nullopt;
    if (sp[i].Kind != TPathPointKind::LineTo) return std::nullopt;
    if (!sLine && outsideBox(p1, p2, boxT)) return std::nullopt;
    // The outline goes on through the next piece unless that one is too short to take part or
    // is not a straight piece.
    const bool startOpen =
        i == 1 || sp[i - 1].Kind != TPathPointKind::LineTo || IsSamePoint(rounded4(sp[i - 2].Point), p1, kBoxGap);
    const bool endOpen = i + 1 >= sp.size() || sp[i + 1].Kind != TPathPointKind::LineTo ||
                         IsSamePoint(p2, rounded4(sp[i + 1].Point), kBoxGap);
    return Piece{i, p1, p2, startOpen, endOpen};
  };
  const auto pieceOfT = [&](size_t j) -> std::optional<Piece> {
    const TPointF q1 = tp[j - 1].Point;
    const TPointF q2 = tp[j].Point;
    if (limitS >= 0 && (PointDistance(q1, centreS) > limitS || PointDistance(q2, centreS) > limitS))
      return std::nullopt;
    if (samePointF(q1, q2)) return std::nullopt;
    if (tp[j].Kind != TPathPointKind::LineTo) return std::nullopt;
    if (!tLine && outsideBox(q1, q2, boxS)) return std::nullopt;
    const bool startOpen = j == 1 || tp[j - 1].Kind != TPathPointKind::LineTo || samePointF(tp[j - 2].Point, q1);
    const bool endOpen =
        j + 1 >= tp.size() || tp[j + 1].Kind != TPathPointKind::LineTo || samePointF(q2, tp[j + 1].Point);
    return Piece{j, q1, q2, startOpen, endOpen};
  };

  // The pairs to try, in the order of this shape's pieces and then the other's. Without
  // extending, a crossing lies within 0.05 of both pieces, so only pieces whose boxes come
  // within 0.1 of each other can give one.
  std::vector<PiecePair> pairs;
  if (ExtendLines) {
    std::vector<Piece> ofT;
    for (size_t j = 1; j < tp.size(); ++j)
      if (auto q = pieceOfT(j)) ofT.push_back(*q);
    for (size_t i = 1; i < sp.size(); ++i)
      if (auto p = pieceOfS(i))
        for (const Piece& q : ofT) pairs.push_back({*p, q});
  } else {
    const float margin = float(2 * kOnPieces) + kBoxGap;
    // Rounding moves this shape's ends by up to half of 0.0001, which the runs' boxes leave out.
    const float runMargin = margin + 0.001f;
    std::vector<Piece> runS, runT;
    OutlineBoxTree(sp).pairRuns(OutlineBoxTree(tp), runMargin, [&](size_t lo, size_t hi, size_t tlo, size_t thi) {
      runS.clear();
      runT.clear();
      for (size_t i = lo; i < hi; ++i)
        if (auto p = pieceOfS(i)) runS.push_back(*p);
      for (size_t j = tlo; j < thi; ++j)
        if (auto q = pieceOfT(j)) runT.push_back(*q);
      for (const Piece& p : runS)
        for (const Piece& q : runT)
          if (boxesMeet(boxOf(p), boxOf(q), margin)) pairs.push_back({p, q});
    });
    std::sort(pairs.begin(), pairs.end());
  }

  // Where the outlines run together they meet all along: those pieces give no crossing with
  // each other, so such a stretch is left with the points where it begins and ends.
  // Extended lines keep every pair: the line tools want the meeting of the lines themselves.
  std::unordered_set<size_t> togetherS, togetherT;
  std::vector<PiecePair> together;
  if (!ExtendLines)
    for (const PiecePair& pair : pairs)
      if (runTogether(pair.s.a, pair.s.b, pair.t.a, pair.t.b)) {
        togetherS.insert(pair.s.index);
        togetherT.insert(pair.t.index);
        together.push_back(pair);
      }

  struct Found {
    TPointF pt;
    size_t s, t;            // the pieces that met
    bool alongside = false; // of two pieces lying along the other outline, or next to such a piece
  };
  std::vector<Found> found;
  for (const PiecePair& pair : pairs) {
    const TPointF p1 = pair.s.a, p2 = pair.s.b;
    const TPointF q1 = pair.t.a, q2 = pair.t.b;
    TPointF pt;
    bool crossed = true;
    if (togetherS.count(pair.s.index) && togetherT.count(pair.t.index)) {
      // Each piece runs together with pieces of the other outline, yet these two may cross at an
      // angle: where a curve crosses itself, a copy running along both branches crosses each
      // branch with the other. Where the exact curves decide, they tell.
      if (exactCurves && steep(pair.s, pair.t))
        if (const std::optional<TPointF> meeting = piecesMeet(p1, p2, q1, q2))
          found.push_back({*meeting, pair.s.index, pair.t.index, true});
      continue;
    }
    if (IsSamePoint(p1, q1, 0) || IsSamePoint(p1, q2, 0))
      pt = p1;
    else if (IsSamePoint(p2, q1, 0) || IsSamePoint(p2, q2, 0))
      pt = p2;
    else
      crossed = CalcLinesCrossPoint(p1, p2, q1, q2, pt);
    if (ExtendLines) {
      if (!crossed) continue;
    } else {
      crossed = crossed && within(pt.x, p1.x, p2.x) && within(pt.x, q1.x, q2.x) && within(pt.y, p1.y, p2.y) &&
                within(pt.y, q1.y, q2.y);
      // The slack around the pieces lets an outline that stops just short of the other, or just
      // past it, meet it. Where an outline goes on, its next piece finds a true crossing itself:
      // a point in the slack there is only a near pass, and two outlines running close beside
      // each other (copies a hair apart) would give one at every vertex. So there the pieces
      // must truly meet.
      const auto nearOpenEnd = [&pt](const Piece& piece) {
        return (piece.startOpen && PointDistance(pt, piece.a) < kEndContact) ||
               (piece.endOpen && PointDistance(pt, piece.b) < kEndContact);
      };
      const std::optional<TPointF> meeting = piecesMeet(p1, p2, q1, q2);
      if (!meeting && !(crossed && (nearOpenEnd(pair.s) || nearOpenEnd(pair.t)))) continue;
      // Pieces too nearly parallel for the crossing of their lines: where they meet.
      if (meeting && (!crossed || PointDistance(pt, *meeting) > kBoxGap)) pt = *meeting;
    }
    found.push_back({pt, pair.s.index, pair.t.index});
  }

  // Pieces of two curves' outlines lying along each other, each outline's pieces once; looked for
  // only where pieces met, elsewhere than at ends of both shapes.
  const auto crossingAt = [&](const TPointF& pt) { return !(isEnd(*S, pt) && isEnd(*T, pt)); };
  std::unordered_set<size_t> alongsideS, alongsideT;
  std::vector<StrayingPiece> piecesAlongsideS, piecesAlongsideT;
  if (exactCurves && std::any_of(found.begin(), found.end(), [&](const Found& f) { return crossingAt(f.pt); })) {
    for (const PiecePair& pair : pairs) {
      if (!nearlyParallel(pair.s, pair.t)) continue;
      const StrayingPiece ofS{pair.s, strayOf(sp, pair.s.index)}, ofT{pair.t, strayOf(tp, pair.t.index)};
      if (!alongside(ofS, ofT)) continue;
      if (alongsideS.insert(pair.s.index).second) piecesAlongsideS.push_back(ofS);
      if (alongsideT.insert(pair.t.index).second) piecesAlongsideT.push_back(ofT);
    }
    // A piece lying along the other outline, or next to one: where a stretch ends, the pieces
    // beyond it may still meet the other outline's last one within the slack around its end.
    const auto besideAlongside = [](size_t index, const std::unordered_set<size_t>& pieces) {
      return pieces.count(index) != 0 || pieces.count(index - 1) != 0 || pieces.count(index + 1) != 0;
    };
    for (Found& f : found)
      f.alongside = f.alongside || (besideAlongside(f.s, alongsideS) && besideAlongside(f.t, alongsideT));
  }

  TIntersectionList candidates;
  std::unordered_set<std::pair<float, float>, RoundedHash> candidateAt; // rounded to 0.01
  const auto addCandidate = [&](const TPointF& pt, bool crossing) {
    // +0.0f folds a rounded -0 onto 0, which the rounded comparison holds equal.
    if (!candidateAt.insert({RoundTo2Decimals(pt.x) + 0.0f, RoundTo2Decimals(pt.y) + 0.0f}).second) return;
    auto rec = std::make_unique<TIntersection>(pt, S, T);
    rec->FIsCrossing = crossing;
    candidates.push_back(std::move(rec));
  };
  // Two outlines cut apart from curves that run together, or nearly, may pass through each other
  // at nearly every piece where the curves never change sides. Where their pieces met so, the
  // exact curves decide what lies along each other: their contacts and crossings there are the
  // ones the upkeep's finder gives, and the pieces there give none of their own. Pieces meeting at
  // an end of both shapes only tell of the ends' contact, found apart.
  const bool byExactCurves =
      std::any_of(found.begin(), found.end(), [&](const Found& f) { return f.alongside && crossingAt(f.pt); });
  const auto nearPieces = [](const TPointF& pt, const std::vector<StrayingPiece>& pieces) {
    return std::any_of(pieces.begin(), pieces.end(), [&pt](const StrayingPiece& p) {
      return distanceToPiece(pt, p.piece) <= reachOf(p.stray) + kBoxGap;
    });
  };
  if (byExactCurves) {
    // Where the pieces lie along each other, or met beside such pieces.
    const auto decided = [&](const TPointF& pt) {
      if (nearPieces(pt, piecesAlongsideS) && nearPieces(pt, piecesAlongsideT)) return true;
      return std::any_of(found.begin(), found.end(),
                         [&pt](const Found& f) { return f.alongside && PointDistance(f.pt, pt) < kEndContact; });
    };
    for (const auto& rec : GetPathIntersections(S, T))
      if (decided(rec->FPoint)) addCandidate(rec->FPoint, rec->FIsCrossing);
    for (const Found& f : found)
      if (!f.alongside) addCandidate(f.pt, crossingAt(f.pt));
  } else {
    for (const Found& f : found) addCandidate(f.pt, crossingAt(f.pt));
  }
  // Along a stretch where the outlines run together one may still pass from one side of the
  // other to its other side, at too small an angle for the pieces to tell: a crossing where the
  // other outline's offset changes sign between two of its points by more than the rounding of
  // the points can make it change (this outline's to 0.0001, the other's to a float; it scatters
  // identical copies about each other).
  if (!together.empty() && !byExactCurves) {
    std::unordered_map<size_t, double> offsetAt; // a point of the other outline: its offset
    for (const PiecePair& pair : together) {
      const TPointF a = pair.s.a, b = pair.s.b;
      const double length = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
      for (const auto& [index, point] : {std::pair{pair.t.index - 1, pair.t.a}, std::pair{pair.t.index, pair.t.b}}) {
        const double along =
            ((double(point.x) - a.x) * (double(b.x) - a.x) + (double(point.y) - a.y) * (double(b.y) - a.y)) /
            (length * length);
        if (along < 0.0 || along > 1.0) continue;
        const double offset = orientation(a, b, point) / length;
        const auto [it, fresh] = offsetAt.emplace(index, offset);
        if (!fresh && std::fabs(offset) < std::fabs(it->second)) it->second = offset;
      }
    }
    std::vector<size_t> pieces;
    for (const PiecePair& pair : together) pieces.push_back(pair.t.index);
    std::sort(pieces.begin(), pieces.end());
    pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
    for (const size_t j : pieces) {
      const auto before = offsetAt.find(j - 1), after = offsetAt.find(j);
      if (before == offsetAt.end() || after == offsetAt.end()) continue;
      const double o1 = before->second, o2 = after->second;
      const TPointF q1 = tp[j - 1].Point, q2 = tp[j].Point;
      const double size = std::max({std::fabs(q1.x), std::fabs(q1.y), std::fabs(q2.x), std::fabs(q2.y)});
      const double rounding = 0.5e-4 * std::sqrt(2.0) + 1.2e-7 * size; // of one offset
      if ((o1 > 0) == (o2 > 0) || std::fabs(o2 - o1) <= 2 * rounding) continue;
      const double t = o1 / (o1 - o2);
      const TPointF pt{float(q1.x + t * (double(q2.x) - q1.x)), float(q1.y + t * (double(q2.y) - q1.y))};
      addCandidate(pt, crossingAt(pt));
    }
  }
  for (auto& c : candidates) result.offer(std::move(c));

  // Ends lying on the other outline: any point of it closer than 0.1 counts, and so does a
  // stretch along which the outlines run together when the end is one of its pieces' ends (where
  // a shorter shape running along a longer one stops). Where the exact curves decided, an end
  // lying along the other outline's pieces is a contact when those curves meet there.
  const auto endsStretch = [&](const TPointF& end, bool ofS) {
    if (byExactCurves) return false;
    return std::any_of(together.begin(), together.end(), [&](const PiecePair& pair) {
      const Piece& own = ofS ? pair.s : pair.t;
      const Piece& other = ofS ? pair.t : pair.s;
      return (IsSamePoint(own.a, end, 0) || IsSamePoint(own.b, end, 0)) && distanceToPiece(end, other) <= kBoxGap;
    });
  };
  auto endOnOutline = [&](const TPointF& end, const std::vector<TPathPoint>& other) {
    return std::any_of(other.begin(), other.end(),
                       [&](const TPathPoint& p) { return PointDistance(p.Point, end) < kEndContact; });
  };
  const auto decidedByCurves = [&](const TPointF& end, const std::vector<StrayingPiece>& otherAlongside) {
    return byExactCurves && nearPieces(end, otherAlongside);
  };
  if (!sEllipse) {
    const TPointF ends[2] = {S->FStartPt, S->FEndPt};
    for (int i = 0; i < 2; ++i)
      if (!sEndMarked[i] && !decidedByCurves(ends[i], piecesAlongsideT) &&
          (endOnOutline(ends[i], tp) || endsStretch(ends[i], true)))
        result.offer(std::make_unique<TIntersection>(ends[i], S, T));
  }
  if (!tEllipse) {
    const TPointF ends[2] = {T->FStartPt, T->FEndPt};
    for (int i = 0; i < 2; ++i)
      if (!tEndMarked[i] && !decidedByCurves(ends[i], piecesAlongsideS) &&
          (endOnOutline(ends[i], sp) || endsStretch(ends[i], false)))
        result.offer(std::make_unique<TIntersection>(ends[i], S, T));
  }
}

} // namespace

TIntersectionList TSK_Path::calcIntersectionsWith(TSK_Path* T, const TShapeList* list, bool ExtendLines)
{
  TSK_Path* S = this;
  MergedResult result;
  if (!T) return {};
  for (TShapeKind kind : {TShapeKind::Other, TShapeKind::Text, TShapeKind::StitchHole})
    if (isKind(*S, kind) || isKind(*T, kind)) return {};
  if (list && S->FLayerID != T->FLayerID &&
      (list->GetIsIndependentLayer(S->FLayerID) || list->GetIsIndependentLayer(T->FLayerID)))
    return {};

  // End contacts (not for ellipses, whose start and end are only where the outline begins).
  bool sEndMarked[2] = {false, false};
  bool tEndMarked[2] = {false, false};
  const bool sEllipse = isKind(*S, TShapeKind::Ellipse);
  const bool tEllipse = isKind(*T, TShapeKind::Ellipse);
  if (!sEllipse && !tEllipse) {
    const TPointF sEnds[2] = {S->FStartPt, S->FEndPt};
    const TPointF tEnds[2] = {T->FStartPt, T->FEndPt};
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        if (PointDistance(sEnds[i], tEnds[j]) < kEndContact) {
          result.offer(std::make_unique<TIntersection>(sEnds[i], S, T));
          sEndMarked[i] = tEndMarked[j] = true;
        }
  }
  if (S->FIsDimensionLine || T->FIsDimensionLine) return result.take();
  if (!doesItIntersectWith(T) && !ExtendLines) return result.take();

  meetOutlines(S, T, ExtendLines, result, sEndMarked, tEndMarked);
  return result.take();
}
