#include "tools/TrimToClose.h"

#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/SettingsState.h"
#include "document/UndoHistory.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/KeptShapeBoxes.h"
#include "geometry/SKIntersections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeEndEdits.h"
#include "geometry/ShapeList.h"
#include "tools/EditContext.h"
#include "tools/ShapeCutting.h"

#include <algorithm>
#include <set>
#include <unordered_set>

namespace skivora {
namespace {

// Ends this near (mm) meet; a crossing this near a piece's end is that end.
constexpr float kJointReach = kChainJointReach;
// A crossing nearer than this (mm) to a piece's other end is not used to cut its loose end.
constexpr float kFarEndClearance = 0.2f;
// Loose ends up to this far apart (mm) are moved together.
constexpr float kJoinReach = 0.3f;
constexpr int kMaxCuttingPasses = 20;

struct PieceEnd {
  TSK_Path* piece;
  bool atStart;
  TPointF point() const { return atStart ? piece->FStartPt : piece->FEndPt; }
  bool operator<(const PieceEnd& o) const { return std::tie(piece, atStart) < std::tie(o.piece, o.atStart); }
};

std::vector<TSK_Path*> chainPieces(const std::vector<TSK_Path*>& cluster)
{
  std::vector<TSK_Path*> pieces;
  for (TSK_Path* s : cluster)
    if (IsLineArcOrBezier(*s)) pieces.push_back(s);
  return pieces;
}

bool isLooseEnd(const std::vector<TSK_Path*>& pieces, const PieceEnd& end)
{
  const TPointF p = end.point();
  return std::none_of(pieces.begin(), pieces.end(), [&](const TSK_Path* other) {
    return other != end.piece &&
           (PointDistance(other->FStartPt, p) <= kJointReach || PointDistance(other->FEndPt, p) <= kJointReach);
  });
}

std::vector<PieceEnd> looseEnds(const std::vector<TSK_Path*>& pieces)
{
  std::vector<PieceEnd> ends;
  for (TSK_Path* piece : pieces)
    for (bool atStart : {true, false})
      if (isLooseEnd(pieces, {piece, atStart})) ends.push_back({piece, atStart});
  return ends;
}

// The piece cut at c, keeping the side away from the end given; false (unchanged) when the kept
// part cannot be made.
bool cutPieceAt(const PieceEnd& end, TPointF c)
{
  TSK_Path& piece = *end.piece;
  if (isKind(piece, TShapeKind::Line)) {
    piece.drawLinePath(end.atStart ? c : piece.FStartPt, end.atStart ? piece.FEndPt : c);
    return true;
  }
  if (isKind(piece, TShapeKind::Arc)) {
    ArcCutPieces cut = TrimArcAtPoint(piece, c, c);
    const TSK_Path* kept = end.atStart ? cut.after.get() : cut.before.get();
    if (!kept) return false;
    piece.drawArcPath(kept->FCenter, {kept->FWidth, kept->FHeight}, kept->FStartPt, kept->FEndPt, kept->FSweepAngle);
    return true;
  }
  if (isKind(piece, TShapeKind::Bezier)) {
    auto probe = piece.createCopy();
    std::unique_ptr<TSK_Path> second = SplitBezierCurve(*probe, c);
    if (!second) return false;
    const TSK_Path& kept = end.atStart ? *second : *probe;
    piece.drawBezierPath(kept.FStartPt, kept.FBezierCp1, kept.FBezierCp2, kept.FEndPt);
    return true;
  }
  return false;
}

// The crossing of the piece with the others nearest its end, leaving out crossings at its ends.
std::optional<TPointF> nearestCrossing(const std::vector<TSK_Path*>& pieces, const PieceEnd& end)
{
  TSK_Path* piece = end.piece;
  const TPointF p = end.point();
  std::optional<TPointF> best;
  float nearest = 0;
  for (TSK_Path* other : pieces) {
    if (other == piece) continue;
    for (const auto& rec : GetPathIntersections(piece, other)) {
      const TPointF c = rec->FPoint;
      if (PointDistance(c, piece->FStartPt) <= kJointReach || PointDistance(c, piece->FEndPt) <= kJointReach) continue;
      const float d = PointDistance(c, p);
      if (best && d >= nearest) continue;
      best = c;
      nearest = d;
    }
  }
  return best;
}

bool cutOverhangs(const std::vector<TSK_Path*>& pieces)
{
  std::set<PieceEnd> cutEnds;
  bool anyCut = false;
  for (int pass = 0; pass < kMaxCuttingPasses; ++pass) {
    bool cutInPass = false;
    for (TSK_Path* piece : pieces) {
      for (bool atStart : {true, false}) {
        const PieceEnd end{piece, atStart};
        if (cutEnds.count(end) || !isLooseEnd(pieces, end)) continue;
        const std::optional<TPointF> c = nearestCrossing(pieces, end);
        if (!c) continue;
        const TPointF otherEnd = atStart ? piece->FEndPt : piece->FStartPt;
        if (PointDistance(*c, otherEnd) < kFarEndClearance) continue;
        if (!cutPieceAt(end, *c)) continue;
        cutEnds.insert(end);
        cutInPass = true;
      }
    }
    anyCut = anyCut || cutInPass;
    if (!cutInPass) break;
  }
  return anyCut;
}

void joinNearEnds(const std::vector<TSK_Path*>& pieces)
{
  const std::vector<PieceEnd> ends = looseEnds(pieces);
  std::vector<bool> joined(ends.size(), false);
  for (size_t i = 0; i < ends.size(); ++i) {
    for (size_t j = i + 1; j < ends.size() && !joined[i]; ++j) {
      if (joined[j] || ends[i].piece == ends[j].piece) continue;
      const float d = PointDistance(ends[i].point(), ends[j].point());
      if (d <= kJointReach || d > kJoinReach) continue;
      const TPointF mid = (ends[i].point() + ends[j].point()) * 0.5f;
      MoveShapeEnd(*ends[i].piece, ends[i].atStart, mid);
      MoveShapeEnd(*ends[j].piece, ends[j].atStart, mid);
      joined[i] = joined[j] = true;
    }
  }
}

// A straight bridge between the two last loose ends, when nothing of the cluster lies across it.
std::unique_ptr<TSK_Path> bridge(const std::vector<TSK_Path*>& pieces, const std::function<int32_t()>& nextId)
{
  const std::vector<PieceEnd> ends = looseEnds(pieces);
  if (ends.size() != 2 || ends[0].piece == ends[1].piece) return nullptr;
  const TPointF a = ends[0].point();
  const TPointF b = ends[1].point();
  if (PointDistance(a, b) <= kJointReach) return nullptr;
  const TSK_Path& from = *ends[0].piece;
  auto line = ShapeWithPenOf(from, 0);
  line->drawLinePath(a, b);
  for (TSK_Path* piece : pieces)
    for (const auto& rec : GetPathIntersections(line.get(), piece))
      if (PointDistance(rec->FPoint, a) > kJointReach && PointDistance(rec->FPoint, b) > kJointReach) return nullptr;
  line->updateId(nextId());
  line->FLayerID = from.FLayerID;
  line->FGroupID = from.FGroupID;
  return line;
}

// What a piece's geometry is, to tell whether the closing changed anything.
std::vector<float> geometryOf(const std::vector<TSK_Path*>& pieces)
{
  std::vector<float> values;
  for (const TSK_Path* s : pieces)
    for (const TPointF& p : {s->FStartPt, s->FEndPt, s->FBezierCp1, s->FBezierCp2, s->FCenter}) {
      values.push_back(p.x);
      values.push_back(p.y);
    }
  for (const TSK_Path* s : pieces) values.push_back(s->FSweepAngle);
  return values;
}

} // namespace

std::vector<TSK_Path*> GetIntersectionCluster(const EditContext& ctx, TSK_Path& shape)
{
  if (!IsLineArcOrBezier(shape)) return {};
  const TShapeList& document = ctx.document();
  std::vector<TSK_Path*> cluster{&shape};
  std::unordered_set<const TSK_Path*> reached{&shape};
  for (size_t next = 0; next < cluster.size(); ++next) {
    const TSK_Path* current = cluster[next];
    for (const auto& rec : ctx.state.document.FIntersections) {
      TSK_Path* other = rec->FPath1 == current ? rec->FPath2 : rec->FPath2 == current ? rec->FPath1 : nullptr;
      if (!other || reached.count(other)) continue;
      if (!IsLineArcOrBezier(*other) || other->FPalletIndex != shape.FPalletIndex ||
          !document.GetlayerVisible(other->FLayerID))
        continue;
      reached.insert(other);
      cluster.push_back(other);
    }
  }
  return cluster;
}

bool FindClosedLoop(std::vector<TSK_Path*>& cluster, std::vector<std::unique_ptr<TSK_Path>>& closingLines,
                    const std::function<int32_t()>& nextId)
{
  std::vector<TSK_Path*> pieces = chainPieces(cluster);
  cutOverhangs(pieces);
  joinNearEnds(pieces);
  if (std::unique_ptr<TSK_Path> line = bridge(pieces, nextId)) {
    cluster.push_back(line.get());
    pieces.push_back(line.get());
    closingLines.push_back(std::move(line));
  }
  return looseEnds(pieces).empty();
}

bool TrimToClose(const EditContext& ctx, TSK_Path* shape)
{
  TShapeList& document = ctx.document();
  // The shape under the right click may have gone since the menu opened.
  if (!shape || document.indexOf(shape) < 0) return false;
  std::vector<TSK_Path*> cluster = GetIntersectionCluster(ctx, *shape);
  if (cluster.empty()) return false;

  const std::vector<float> before = geometryOf(cluster);
  ctx.RemoveIntersectionsOf(cluster);
  std::vector<std::unique_ptr<TSK_Path>> closingLines;
  const bool closed = FindClosedLoop(cluster, closingLines, [&document] { return document.getNextID(); });
  const bool changed =
      !closingLines.empty() ||
      geometryOf(std::vector<TSK_Path*>(cluster.begin(), cluster.end() - closingLines.size())) != before;
  for (auto& line : closingLines) {
    const int32_t layer = line->FLayerID;
    document.add(std::move(line), layer);
  }
  ctx.UpdateIntersectionsOf(cluster);

  ctx.services.RefreshCanvas();
  if (changed) TakeUndoSnapshot(ctx);
  ctx.services.setStatusText(ctx.state.settings.translate(closed ? "trimToCloseDone" : "trimToCloseNotClosed"));
  return closed;
}

namespace {

// Walks on from the shape's end, joint by joint, until the run comes back to its start.
// touching(p) lists the LINE, ARC and BEZIER ends within reach of p (a shape with both ends there
// twice); a run never holds more pieces than the pool has shapes.
template <class Touching>
std::vector<TSK_Path*> walkUnbranchedChain(size_t poolSize, TSK_Path& shape, const Touching& touching)
{
  if (!IsLineArcOrBezier(shape)) return {};
  std::vector<TSK_Path*> chain{&shape};
  // Asked at every step: a long outline must not cost the square of its length.
  std::unordered_set<const TSK_Path*> inChain{&shape};
  TSK_Path* current = &shape;
  TPointF tail = shape.FEndPt;
  while (chain.size() <= poolSize) {
    const std::vector<TSK_Path*> near = touching(tail);
    if (near.size() != 2) return {};
    TSK_Path* other = near[0] == current ? near[1] : near[0];
    if (other == current) return {};
    if (other == &shape) return chain;
    if (!inChain.insert(other).second) return {};
    chain.push_back(other);
    tail = PointDistance(other->FStartPt, tail) <= kJointReach ? other->FEndPt : other->FStartPt;
    current = other;
  }
  return {};
}

// The shape's ends within reach of p, appended to `near`.
void addEndsNear(TSK_Path* s, TPointF p, std::vector<TSK_Path*>& near)
{
  if (!IsLineArcOrBezier(*s)) return;
  if (PointDistance(s->FStartPt, p) <= kJointReach) near.push_back(s);
  if (PointDistance(s->FEndPt, p) <= kJointReach) near.push_back(s);
}

// A shape's kept box is that of its outline, whose first and last points may stand off its ends
// by rounding: the box search reaches this much further.
constexpr float kBoxSlack = 0.1f;

} // namespace

std::vector<TSK_Path*> GetUnbranchedChain(const std::vector<TSK_Path*>& pool, TSK_Path& shape)
{
  return walkUnbranchedChain(pool.size(), shape, [&pool](TPointF p) {
    std::vector<TSK_Path*> near;
    for (TSK_Path* s : pool) addEndsNear(s, p, near);
    return near;
  });
}

std::vector<TSK_Path*> GetUnbranchedChain(const TShapeList& document, KeptShapeBoxes& boxes, TSK_Path& shape)
{
  std::vector<int> places;
  return walkUnbranchedChain(size_t(document.count()), shape, [&](TPointF p) {
    // The places come in document order, so the ends come as a walk over the document finds them.
    boxes.near(document, TRectF(p, p), kJointReach + kBoxSlack, places);
    std::vector<TSK_Path*> near;
    for (int place : places) addEndsNear(document[place], p, near);
    return near;
  });
}

} // namespace skivora
