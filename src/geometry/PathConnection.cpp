#include "geometry/PathConnection.h"

#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace {

// Tolerances of the route network.
constexpr float kNear = 0.05f;  // shape ends, hasPoint, goal intersections, closed outlines
constexpr float kOnPath = 0.1f; // last resort: a shape passing through the point
constexpr float kSlackRatio = 0.005f;
constexpr float kMinSlack = 0.0001f;
constexpr float kEndHit = 0.005f; // getPointOfSpecifiedDistance: a segment end counts as hit

bool samePoint(const TPointF& a, const TPointF& b)
{
  return IsSamePoint(a, b, 0.0f);
}
bool near(const TPointF& a, const TPointF& b)
{
  return IsSamePoint(a, b, kNear);
}

// The outline as straight segments: the first point of any kind is the current point, a
// line-to makes a segment, any other kind only moves the current point; empty segments are
// skipped.
struct Segment {
  TPointF a, b;
  float length;
  float start; // running length before the segment
};

struct OutlineWalk {
  std::vector<Segment> segments;
  float total = 0.0f;
  bool closed = false;

  explicit OutlineWalk(const TSK_Path& shape)
  {
    const auto& pts = shape.Data().points();
    if (pts.empty()) return;
    TPointF current = pts[0].Point;
    for (size_t i = 1; i < pts.size(); ++i) {
      const TPointF p = pts[i].Point;
      if (pts[i].Kind == TPathPointKind::LineTo) {
        const float g = PointDistance(current, p);
        if (g > 0.0f) {
          segments.push_back({current, p, g, total});
          total += g;
        }
      }
      current = p;
    }
    closed = !segments.empty() && near(segments.front().a, segments.back().b);
  }

  // Position of P along the outline: the straight distance from the first segment that holds
  // it (within its length plus a small slack) added to the length before that segment.
  std::optional<float> place(const TPointF& P) const
  {
    for (const auto& s : segments) {
      const float m = std::max(s.length * kSlackRatio, kMinSlack);
      const float da = PointDistance(s.a, P);
      const float db = PointDistance(s.b, P);
      if (da <= s.length + m && db <= s.length + m) return s.start + std::min(da, s.length);
    }
    return std::nullopt;
  }
};

TPointF lerp(const TPointF& a, const TPointF& b, float f)
{
  return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
}

// Emits the part of the outline between two positions; the first emitted part starts with a
// move, every part ends with a line.
struct PieceCutter {
  TSK_Path& piece;
  bool emitted = false;

  void cut(const OutlineWalk& walk, float from, float to)
  {
    for (const auto& s : walk.segments) {
      const float e = s.start + s.length;
      if (e < from || to < s.start) continue;
      const TPointF first = s.start >= from ? s.a : lerp(s.a, s.b, (from - s.start) / s.length);
      const TPointF last = to >= e ? s.b : lerp(s.a, s.b, (to - s.start) / s.length);
      if (!emitted) {
        piece.Data().MoveTo(first);
        piece.FStartPt = first;
        emitted = true;
      }
      piece.Data().LineTo(last);
      piece.FEndPt = last;
    }
  }
};

} // namespace

// ---- TConnectionPointInfo ----

void TConnectionPointInfo::SetPoint(TSK_Path* APath, const TPointF& Pt)
{
  FPath = APath;
  FPoint = Pt;
  if (!APath) return;
  if (near(Pt, APath->FStartPt))
    FIsStartPt = true;
  else if (near(Pt, APath->FEndPt))
    FIsEndPt = true;
}

void TConnectionPointInfo::SetPoint(TSK_Path* APath, TIntersection* AIntersection, const TPointF& Pt)
{
  FPath = APath;
  FIntersection = AIntersection;
  FPoint = Pt;
}

std::unique_ptr<TConnectionPointInfo> TConnectionPointInfo::Clone() const
{
  return std::make_unique<TConnectionPointInfo>(*this);
}

// ---- TJointInfo ----

void TJointInfo::SetJoint(std::unique_ptr<TConnectionPointInfo> Pt1, std::unique_ptr<TConnectionPointInfo> Pt2)
{
  FPath = Pt2 ? Pt2->Path() : nullptr;
  FPoints[0] = std::move(Pt1);
  FPoints[1] = std::move(Pt2);
}

bool TJointInfo::hasPoint(const TSK_Path* APath, const TPointF& Pt) const
{
  if (APath != FPath) return false;
  return (FPoints[0] && near(Pt, FPoints[0]->Point())) || (FPoints[1] && near(Pt, FPoints[1]->Point()));
}

TPointF TJointInfo::getOpponent(const TPointF& pt) const
{
  return samePoint(pt, FPoints[0]->Point()) ? FPoints[1]->Point() : FPoints[0]->Point();
}

std::unique_ptr<TSK_Path> TJointInfo::getActualPath() const
{
  auto piece = FPath->createCopy();
  piece->Data().Clear();
  const TConnectionPointInfo& c0 = *FPoints[0];
  const TConnectionPointInfo& c1 = *FPoints[1];
  const TPointF P0 = c0.Point();
  const TPointF P1 = c1.Point();
  auto straight = [&] {
    piece->Data().Clear();
    piece->Data().MoveTo(P0);
    piece->Data().LineTo(P1);
    piece->FStartPt = P0;
    piece->FEndPt = P1;
  };

  if ((c0.IsStartPt() && c1.IsEndPt()) || (c0.IsEndPt() && c1.IsStartPt())) {
    piece->Data().setData(FPath->Data().Data());
  } else if (isKind(*FPath, TShapeKind::Line)) {
    straight();
  } else {
    const OutlineWalk walk(*FPath);
    auto position = [&](const TConnectionPointInfo& cp) {
      if (auto placed = walk.place(cp.Point())) return *placed;
      if (cp.IsStartPt()) return 0.0f;
      if (PointDistance(cp.Point(), FPath->FStartPt) < PointDistance(cp.Point(), FPath->FEndPt)) return 0.0f;
      return walk.total;
    };
    const float p0 = position(c0);
    const float p1 = position(c1);
    const float lo = std::min(p0, p1);
    const float hi = std::max(p0, p1);
    const float d = hi - lo;
    const float rest = walk.total - d;
    const bool wayRound =
        walk.closed && walk.total > 0.0f && FLength > 0.0f && std::fabs(d - FLength) > std::fabs(rest - FLength);
    PieceCutter cutter{*piece};
    if (wayRound) {
      cutter.cut(walk, hi, walk.total);
      cutter.cut(walk, 0.0f, lo);
    } else {
      cutter.cut(walk, lo, hi);
    }
    if (!cutter.emitted) straight();
  }
  return piece;
}

// ---- TRouteVertex ----

TRouteVertex::TRouteVertex(const TPointF& pt) : FPoint(RoundTo2Decimals(pt.x), RoundTo2Decimals(pt.y)) {}

// ---- TVertexNetwork ----

size_t TVertexNetwork::PointKeyHash::operator()(const PointKey& k) const
{
  // The bits of both coordinates, mixed by one multiplication: the library's float hash hashes
  // bytes and cost a fifth of a route search. +0.0f folds -0 onto 0, which compare equal.
  const uint64_t x = std::bit_cast<uint32_t>(k.x + 0.0f);
  const uint64_t y = std::bit_cast<uint32_t>(k.y + 0.0f);
  const uint64_t mixed = ((x << 32) | y) * 0x9E3779B97F4A7C15ull;
  return size_t(mixed ^ (mixed >> 29));
}

size_t TVertexNetwork::QueueKeyHash::operator()(const std::pair<TRouteVertex*, TJointInfo*>& k) const
{
  return std::hash<const void*>()(k.first) * 31u ^ std::hash<const void*>()(k.second);
}

TVertexNetwork::PointKey TVertexNetwork::roundedKey(const TPointF& p)
{
  // +0.0f folds a rounded -0 onto 0, which compare equal as the scan would.
  return {RoundTo2Decimals(p.x) + 0.0f, RoundTo2Decimals(p.y) + 0.0f};
}

TVertexNetwork::TVertexNetwork(const std::vector<TSK_Path*>& APathList, const TIntersections& AIntersections)
    : FPathList(APathList), FIntersections(AIntersections)
{
}

TVertexNetwork::~TVertexNetwork()
{
  clearAll();
}

void TVertexNetwork::clearAll()
{
  FVertexQueue.clear();
  m_queued.clear();
  FJoints.clear();
  m_jointsOfShape.clear();
  m_vertices.clear();
  m_vertexAt.clear();
}

namespace {
constexpr float kEndCell = 1.0f; // grid cell of the shape-end index, far wider than kNear
} // namespace

void TVertexNetwork::buildIndexes() const
{
  if (m_indexed) return;
  m_indexed = true;
  m_shapeEndCells.reserve(2 * FPathList.size());
  for (int i = 0; i < int(FPathList.size()); ++i) {
    const TSK_Path* s = FPathList[size_t(i)];
    if (!s || isKind(*s, TShapeKind::StitchHole) || isKind(*s, TShapeKind::Text) || isKind(*s, TShapeKind::Dot))
      continue;
    for (const TPointF& end : {s->FStartPt, s->FEndPt}) {
      if (!std::isfinite(end.x) || !std::isfinite(end.y)) continue;
      PointKey cell{std::floor(end.x / kEndCell), std::floor(end.y / kEndCell)};
      auto& bucket = m_shapeEndCells[cell];
      if (bucket.empty() || bucket.back() != i) bucket.push_back(i);
    }
  }
  for (const auto& rec : FIntersections) {
    m_intersectionsAt[roundedKey(rec->FPoint)].push_back(rec.get());
    if (rec->FPath1) m_intersectionsOfShape[rec->FPath1].push_back(rec.get());
    if (rec->FPath2 && rec->FPath2 != rec->FPath1) m_intersectionsOfShape[rec->FPath2].push_back(rec.get());
  }
}

TRouteVertex* TVertexNetwork::addVertex(const TPointF& Pt)
{
  if (m_vertices.empty()) m_vertexAt.reserve(FPathList.size() + 1);
  m_vertices.push_back(std::make_unique<TRouteVertex>(Pt));
  TRouteVertex* v = m_vertices.back().get();
  m_vertexAt.try_emplace(roundedKey(Pt), v); // the first vertex at a point is the one found
  return v;
}

TRouteVertex* TVertexNetwork::GetVertex(const TPointF& Pt) const
{
  auto it = m_vertexAt.find(roundedKey(Pt));
  return it == m_vertexAt.end() ? nullptr : it->second;
}

std::vector<std::unique_ptr<TConnectionPointInfo>> TVertexNetwork::searchEdgeAndIntersections(const TPointF& Pt) const
{
  buildIndexes();
  std::vector<std::unique_ptr<TConnectionPointInfo>> out;

  // Pass 1: shapes with an end at the point, in list order.
  std::vector<int> candidates;
  const float cx = std::floor(Pt.x / kEndCell);
  const float cy = std::floor(Pt.y / kEndCell);
  for (float dx = -1; dx <= 1; ++dx)
    for (float dy = -1; dy <= 1; ++dy) {
      auto it = m_shapeEndCells.find(PointKey{cx + dx, cy + dy});
      if (it != m_shapeEndCells.end()) candidates.insert(candidates.end(), it->second.begin(), it->second.end());
    }
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  for (int i : candidates) {
    TSK_Path* s = FPathList[size_t(i)];
    if (near(Pt, s->FStartPt) || near(Pt, s->FEndPt)) {
      auto cp = std::make_unique<TConnectionPointInfo>();
      cp->SetPoint(s, Pt);
      out.push_back(std::move(cp));
    }
  }

  // Pass 2: intersections standing at the point, unless it is an end of both their shapes.
  if (auto it = m_intersectionsAt.find(roundedKey(Pt)); it != m_intersectionsAt.end()) {
    for (TIntersection* rec : it->second) {
      auto atEnd = [&](const TSK_Path* s) { return s && (near(Pt, s->FStartPt) || near(Pt, s->FEndPt)); };
      if (atEnd(rec->FPath1) && atEnd(rec->FPath2)) continue;
      auto cp = std::make_unique<TConnectionPointInfo>();
      cp->SetPoint(rec->FPath1, rec, Pt);
      cp->SetPoint(rec->FPath2, rec, Pt);
      out.push_back(std::move(cp));
    }
  }

  // Pass 3: only when nothing else connects, any shape passing within 0.1 of the point.
  if (out.empty()) {
    for (TSK_Path* s : FPathList) {
      if (!s) continue;
      TRectF box = s->getBoundary(false);
      if (Pt.x < box.Left - 2 * kOnPath || Pt.x > box.Right + 2 * kOnPath || Pt.y < box.Top - 2 * kOnPath ||
          Pt.y > box.Bottom + 2 * kOnPath)
        continue;
      int intervalIdx = 0;
      if (s->isOnPath(Pt, intervalIdx, kOnPath)) {
        auto cp = std::make_unique<TConnectionPointInfo>();
        cp->SetPoint(s, Pt);
        out.push_back(std::move(cp));
      }
    }
  }
  return out;
}

TJointInfo* TVertexNetwork::findJoint(const TSK_Path* APath, const TPointF& pt1, const TPointF& pt2) const
{
  auto it = m_jointsOfShape.find(APath);
  if (it == m_jointsOfShape.end()) return nullptr;
  for (TJointInfo* j : it->second)
    if (j->hasPoint(APath, pt1) && j->hasPoint(APath, pt2)) return j;
  return nullptr;
}

bool TVertexNetwork::hasIntersectionGoal(const TSK_Path* APath, const TPointF& FromPt, const TPointF& /*ToPt*/,
                                         const TPointF& GoalPt) const
{
  buildIndexes();
  auto it = m_intersectionsOfShape.find(APath);
  if (it == m_intersectionsOfShape.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const TIntersection* rec) { return near(rec->FPoint, GoalPt) && !near(rec->FPoint, FromPt); });
}

float TVertexNetwork::calcPathLen(TSK_Path* p, const TPointF& FromPt, const TPointF& ToPt, float& Len2FromPt,
                                  float& Len2ToPt) const
{
  if (isKind(*p, TShapeKind::Line)) {
    Len2FromPt = PointDistance(p->FStartPt, FromPt);
    Len2ToPt = PointDistance(p->FStartPt, ToPt);
    return PointDistance(FromPt, ToPt);
  }
  if ((near(FromPt, p->FStartPt) && near(ToPt, p->FEndPt)) || (near(FromPt, p->FEndPt) && near(ToPt, p->FStartPt)))
    return p->calcTotalLength();

  const OutlineWalk walk(*p);
  const auto from = walk.place(FromPt);
  const auto to = walk.place(ToPt);
  Len2FromPt = from ? *from : (to ? 0.0f : walk.total);
  Len2ToPt = to ? *to : 0.0f;
  if ((Len2FromPt == 0.0f && Len2ToPt == 0.0f) || Len2FromPt == Len2ToPt) return walk.total;
  const float r = std::fabs(Len2ToPt - Len2FromPt);
  if (walk.closed && walk.total > 0.0f && r > walk.total / 2.0f) return walk.total - r;
  return r;
}

void TVertexNetwork::addJointsAt(const TConnectionPointInfo& cp, TSK_Path* shape, const TPointF& targetPt,
                                 const TPointF& goalPt, std::vector<TPointF>& recurseTo)
{
  TPointF target = targetPt;
  if (hasIntersectionGoal(shape, cp.Point(), target, goalPt)) target = goalPt;
  auto far = std::make_unique<TConnectionPointInfo>();
  far->SetPoint(shape, target);
  if (findJoint(shape, cp.Point(), target)) return;

  auto joint = std::make_unique<TJointInfo>();
  float unusedFrom = 0, unusedTo = 0;
  const float length = calcPathLen(shape, cp.Point(), target, unusedFrom, unusedTo);
  joint->SetJoint(cp.Clone(), std::move(far));
  joint->setLength(length);
  TJointInfo* j = joint.get();
  GetVertex(cp.Point())->Joints().push_back(j);
  m_jointsOfShape[shape].push_back(j);
  FJoints.push_back(std::move(joint));
  recurseTo.push_back(target);
}

bool TVertexNetwork::dpConnectAddJoints(const TPointF& pt, const TPointF& goalPt)
{
  // Depth first over an explicit stack, in exactly the order of the recursive description: a
  // frame holds the connection points found when its vertex was entered and works through
  // their attempts one by one; an attempt that makes a joint enters the joint's far point
  // before the next attempt runs.
  struct Attempt {
    size_t cp;
    TSK_Path* shape;
    TPointF target;
  };
  struct Frame {
    TPointF point;
    std::vector<std::unique_ptr<TConnectionPointInfo>> cps;
    std::vector<Attempt> attempts;
    size_t next = 0;
  };
  auto enter = [&](const TPointF& p) {
    if (!GetVertex(p)) addVertex(p);
    Frame f;
    f.point = p;
    f.cps = searchEdgeAndIntersections(p);
    for (size_t i = 0; i < f.cps.size(); ++i) {
      const TConnectionPointInfo& cp = *f.cps[i];
      TSK_Path* s = cp.Path();
      if (cp.IsStartPt()) {
        f.attempts.push_back({i, s, s->FEndPt});
      } else if (cp.IsEndPt()) {
        f.attempts.push_back({i, s, s->FStartPt});
      } else if (TIntersection* rec = cp.Intersection()) {
        for (TSK_Path* t : {rec->FPath1, rec->FPath2}) {
          if (!t) continue;
          f.attempts.push_back({i, t, t->FStartPt});
          f.attempts.push_back({i, t, t->FEndPt});
        }
      } else if (s) {
        // A point inside a shape: along it both ways, the farther end first (the start at equal
        // distances), so a goal on either side is reached the short way.
        const bool towardsEnd = PointDistance(p, s->FEndPt) > PointDistance(p, s->FStartPt);
        f.attempts.push_back({i, s, towardsEnd ? s->FEndPt : s->FStartPt});
        f.attempts.push_back({i, s, towardsEnd ? s->FStartPt : s->FEndPt});
      }
    }
    return f;
  };

  std::vector<Frame> stack;
  stack.push_back(enter(pt));
  std::vector<TPointF> recurseTo;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.attempts.size()) {
      stack.pop_back();
      continue;
    }
    const Attempt a = top.attempts[top.next++];
    // The joint's from end is this frame's point; its vertex was made on entering the frame.
    recurseTo.clear();
    addJointsAt(*top.cps[a.cp], a.shape, a.target, goalPt, recurseTo);
    if (!recurseTo.empty()) stack.push_back(enter(recurseTo.front()));
  }
  return false;
}

void TVertexNetwork::checkJoints()
{
  for (const auto& joint : FJoints) {
    for (int k = 0; k < 2; ++k) {
      TRouteVertex* v = GetVertex(joint->Points(k)->Point());
      if (!v) continue;
      auto& list = v->Joints();
      if (std::find(list.begin(), list.end(), joint.get()) == list.end()) list.push_back(joint.get());
    }
  }
}

bool TVertexNetwork::isQueued(TRouteVertex* v, TJointInfo* j) const
{
  return m_queued.count({v, j}) != 0;
}

void TVertexNetwork::addToQueue(TRouteVertex* AVertex, TJointInfo* excludeJoint, const TPointF& excludePoint)
{
  for (TJointInfo* J : AVertex->Joints()) {
    if (J == excludeJoint) continue;
    const TPointF farPt = J->getOpponent(AVertex->Point());
    if (samePoint(farPt, excludePoint)) continue;
    if (excludeJoint && J->hasPoint(J->Path(), excludeJoint->Points(0)->Point()) &&
        J->hasPoint(J->Path(), excludeJoint->Points(1)->Point()))
      continue;
    TRouteVertex* V = GetVertex(farPt);
    if (isQueued(V, J)) continue;
    FVertexQueue.push_back({V, J});
    m_queued.insert({V, J});
  }
}

void TVertexNetwork::dpProcessQueue(const TPointF& excludePoint)
{
  while (!FVertexQueue.empty()) {
    const TRouteQueuePair pair = FVertexQueue.front();
    FVertexQueue.pop_front();
    m_queued.erase({pair.Vertex, pair.Joint});
    TRouteVertex* A = pair.Vertex;
    TJointInfo* J = pair.Joint;
    if (!A) continue; // a far point without a vertex cannot be reached
    TRouteVertex* F = GetVertex(J->getOpponent(A->Point()));
    if (!F) continue;
    const float a = RoundTo2Decimals(A->MinDist() + J->Length());
    const float b = RoundTo2Decimals(F->MinDist() + J->Length());
    if (A->MinDist() == 0.0f) {
      A->setMinDist(F->MinDist() + J->Length());
      A->setMinDistJoint(J);
      A->setMinDistFromVertex(F);
      addToQueue(A, J, excludePoint);
    } else if (b < RoundTo2Decimals(A->MinDist())) {
      A->setMinDist(b);
      A->setMinDistJoint(J);
      A->setMinDistFromVertex(F);
      addToQueue(A, J, excludePoint);
    } else if (a < RoundTo2Decimals(F->MinDist())) {
      F->setMinDist(a);
      F->setMinDistJoint(J);
      F->setMinDistFromVertex(A);
      addToQueue(F, J, excludePoint);
    }
  }
}

bool TVertexNetwork::dpConnect(const TPointF& rp1, const TPointF& rp2)
{
  if (samePoint(rp1, rp2)) return false;
  dpConnectAddJoints(rp1, rp2);
  checkJoints();
  TRouteVertex* goal = GetVertex(rp2);
  if (!goal) return false;
  FEndVertex = goal;
  FStartVertex = GetVertex(rp1);
  addToQueue(FStartVertex, nullptr, rp1);
  dpProcessQueue(rp1);
  return true;
}

std::vector<TSK_Path*> TVertexNetwork::getActualPathList(const TRouteVertex* vtx) const
{
  std::vector<TSK_Path*> out;
  // A route never revisits a vertex; the bound guards against a broken chain.
  for (size_t guard = 0; vtx && vtx->MinDistJoint() && guard <= m_vertices.size(); ++guard) {
    out.push_back(vtx->MinDistJoint()->Path());
    vtx = vtx->MinDistFromVertex();
  }
  return out;
}

bool TVertexNetwork::getPointOfSpecifiedDistance(const TRouteVertex* AVertex, float& distance, TPointF& point) const
{
  // Walks back from AVertex: whole joints are skipped while the distance exceeds the vertex's
  // MinDist, then the point lies on the piece of that vertex's joint, measured from the
  // vertex's own end of the piece.
  for (size_t guard = 0; AVertex && distance > AVertex->MinDist() && guard <= m_vertices.size(); ++guard) {
    distance -= AVertex->MinDist();
    AVertex = AVertex->MinDistFromVertex();
  }
  if (!AVertex || !AVertex->MinDistJoint()) return false;
  const auto piece = AVertex->MinDistJoint()->getActualPath();
  const OutlineWalk walk(*piece);
  std::vector<Segment> segments = walk.segments;
  // Measure from the end of the piece that stands at the vertex.
  if (!segments.empty() &&
      PointDistance(segments.back().b, AVertex->Point()) < PointDistance(segments.front().a, AVertex->Point())) {
    std::reverse(segments.begin(), segments.end());
    for (auto& s : segments) std::swap(s.a, s.b);
  }
  for (const auto& s : segments) {
    if (std::fabs(distance - s.length) <= kEndHit) {
      point = s.b;
      distance -= s.length;
      return true;
    }
    if (distance < s.length) {
      point = lerp(s.a, s.b, distance / s.length);
      return true;
    }
    distance -= s.length;
  }
  return false;
}
