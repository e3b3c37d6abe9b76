/*
 * Creates, relinks and redraws stitch holes along selected paths. Holes store the ids of their
 * neighbours in the stitching order, with -1 for none, and most commands here edit holes already
 * in the document. Projection carries holes from paths that have them to selected paths that do
 * not. The gusset command unrolls a chain of shapes into one straight line: a walker measures the
 * length and each hole's position along it, the caller is asked about stretch, and line and holes
 * are then drawn below the existing shapes.
 */
#include "tools/StitchCommands.h"

#include "canvas/EditingQueries.h"
#include "canvas/Selection.h"
#include "canvas/ShapeBounds.h"
#include "document/DocumentFile.h"
#include "document/EditorState.h"
#include "document/StitchLinks.h"
#include "document/StitchState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "stitching/PrickingIron.h"
#include "tools/ChainPricking.h"
#include "tools/EditContext.h"
#include "tools/StitchOrder.h"
#include "tools/TrimToClose.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace skivora {
namespace {

// A hole found on a straight piece of the walked outline lies this close to it (mm).
constexpr float kHoleOnPieceTolerance = 0.01f;

bool isStitchHole(const TSK_Path& shape)
{
  return isKind(shape, TShapeKind::StitchHole);
}

std::vector<TSK_Path*> selectedHoles(const TShapeList& document)
{
  std::vector<TSK_Path*> holes;
  for (TSK_Path* shape : document)
    if (shape->FSelected && isStitchHole(*shape)) holes.push_back(shape);
  return holes;
}

// Colour and inversion come from the look, thickness and dash from the current pen. The caller
// chooses the id and may pass -1 to assign the real one later. The hole is not added to the
// document here.
std::unique_ptr<TSK_Path> makeHole(const EditContext& ctx, const NewHoleLook& look, int32_t id, TPointF centre,
                                   float rotation, std::shared_ptr<const TPrickingIron> iron)
{
  const ShapePen pen = ctx.services.currentPen();
  auto hole = std::make_unique<TSK_Path>(kStitchHolePaletteIndex, look.color, pen.thickness, pen.dash, id);
  hole->createStichPath(centre, look.inverted, std::move(iron), rotation, 0.0f);
  return hole;
}

// The walk of the gusset command along the chain: shape by shape from the end nearest the last
// point, piece by piece, finding the holes in walking order and measuring the length walked.
class ChainUnroller {
public:
  // Both lists are the walker's own copies. Shapes and holes are struck off as they are used, so
  // each is visited at most once and the walk must end.
  ChainUnroller(std::vector<TSK_Path*> working, std::vector<TSK_Path*> holes)
      : m_working(std::move(working)), m_holes(std::move(holes))
  {
  }

  struct Found {
    TSK_Path* hole;
    float at; // length along the walk
  };

  // Walks every shape of the working list; the first is `first` (forward) when given, else the
  // one nearest to `from`.
  void walk(TSK_Path* first, TPointF from)
  {
    // A given first shape is struck off the list at once, or the search for the next shape could
    // pick it again.
    TSK_Path* shape = first;
    bool backward = false;
    if (shape)
      std::erase(m_working, shape);
    else
      shape = takeNearest(from, backward);
    while (shape) {
      const TPointF end = walkShape(*shape, backward);
      // A shape joined to the last point is preferred; only without one does the walk jump to the
      // nearest remaining shape. The gap jumped over adds nothing to the length.
      shape = takeJoined(end, backward);
      if (!shape) shape = takeNearest(end, backward);
    }
  }

  float length() const { return m_length; }
  const std::vector<Found>& found() const { return m_found; }

private:
  // The shape of the working list whose ends lie nearest to p in sum; walked backward when its
  // start lies farther from p than its end. It leaves the list.
  TSK_Path* takeNearest(TPointF p, bool& backward)
  {
    TSK_Path* best = nullptr;
    float bestSum = std::numeric_limits<float>::infinity();
    for (TSK_Path* shape : m_working) {
      // The sum can favour a shape that does not touch p: ends at distances 1 and 9 add up to 10
      // and lose to ends at 4 and 5, which add up to 9.
      const float sum = PointDistance(shape->FStartPt, p) + PointDistance(shape->FEndPt, p);
      if (sum < bestSum) {
        best = shape;
        bestSum = sum;
      }
    }
    if (!best) return nullptr;
    backward = PointDistance(best->FStartPt, p) > PointDistance(best->FEndPt, p);
    std::erase(m_working, best);
    return best;
  }

  // The shape of the working list with an end at the joint p (the nearest such end), walked away
  // from p. The sum of both ends' distances alone can prefer a shape across a closed outline over
  // the one that goes on from p, and the strip would then skip part of the seam.
  TSK_Path* takeJoined(TPointF p, bool& backward)
  {
    TSK_Path* best = nullptr;
    float bestDistance = 0;
    for (TSK_Path* shape : m_working) {
      const float toStart = PointDistance(shape->FStartPt, p);
      const float toEnd = PointDistance(shape->FEndPt, p);
      const float d = std::min(toStart, toEnd);
      // A distance equal to the reach still counts as joined. Of two equally near shapes, the
      // earlier one in the list is kept.
      if (d > kChainJointReach || (best && d >= bestDistance)) continue;
      best = shape;
      bestDistance = d;
      backward = toEnd < toStart;
    }
    if (best) std::erase(m_working, best);
    return best;
  }

  // Returns the last point walked.
  TPointF walkShape(TSK_Path& shape, bool backward)
  {
    // This value stands if the shape yields no pieces, so the walk goes on from the end where it
    // would have left the shape.
    TPointF last = backward ? shape.FStartPt : shape.FEndPt;
    // Each rectangle is really a pair of points, the top left being the piece's start and the
    // bottom right its end. They are not ordered as corners of a box, so the rectangle must not be
    // normalised.
    for (const TRectF& piece : shape.getIntervals(backward)) {
      const TPointF a = piece.topLeft();
      const TPointF b = piece.bottomRight();
      last = b;
      const float s = PointDistance(a, b);
      if (s == 0) continue;
      // The holes on this piece, nearest to its start first.
      while (TSK_Path* hole = takeHoleOn(a, b)) m_found.push_back({hole, m_length + PointDistance(a, hole->FCenter)});
      // Added only after the piece's holes are recorded, since their positions count from its
      // start: with 12 mm walked before, a hole 3 mm into the piece is at 15 mm.
      m_length += s;
    }
    return last;
  }

  // Takes the hole nearest to a out of the list, or returns null when none lies on the piece.
  // Removing it ends the caller's loop and keeps a hole at the joint of two pieces from being
  // counted twice.
  TSK_Path* takeHoleOn(TPointF a, TPointF b)
  {
    auto best = m_holes.end();
    float bestDistance = std::numeric_limits<float>::infinity();
    for (auto it = m_holes.begin(); it != m_holes.end(); ++it) {
      float cross = 0;
      const TPointF c = (*it)->GetCenter();
      if (!IsPointNearSegment(a, b, c, cross, kHoleOnPieceTolerance)) continue;
      const float d = PointDistance(a, c);
      if (d < bestDistance) {
        best = it;
        bestDistance = d;
      }
    }
    if (best == m_holes.end()) return nullptr;
    TSK_Path* hole = *best;
    m_holes.erase(best);
    return hole;
  }

  std::vector<TSK_Path*> m_working;
  std::vector<TSK_Path*> m_holes;
  std::vector<Found> m_found;
  float m_length = 0;
};

} // namespace

int CountHolesOnSelectedPaths(const EditContext& ctx)
{
  return int(GetHolesOnSelection(ctx.document(), ctx.GetSelectedShapes(true, true)).size());
}

std::string HoleCountMessage(std::string_view translated, int count)
{
  return std::string(translated) + std::to_string(count);
}

bool EndsStitchHere(const EditContext& ctx)
{
  TShapeList& document = ctx.document();
  const std::vector<TSK_Path*> holes = selectedHoles(document);
  if (holes.empty()) return false;
  UndoStep step(ctx);
  for (TSK_Path* hole : holes) {
    const int32_t next = hole->FNextStitchID;
    // The link is cut from both sides, and the follower's id is read before it is cleared. In the
    // order 4, 7, 9 with 7 selected, 7 loses its next and 9 its previous hole, while the link from
    // 4 to 7 stays.
    hole->FNextStitchID = -1;
    if (next < 0) continue;
    if (TSK_Path* following = FindShapeById(document, next)) following->FPrevStitchID = -1;
  }
  step.changed();
  ctx.services.RefreshCanvas();
  return true;
}

bool FixStitchingOrder(const EditContext& ctx)
{
  std::vector<TSK_Path*> holes;
  for (TSK_Path* shape : GetSelectedShapes(ctx.document(), true, false))
    if (isStitchHole(*shape)) holes.push_back(shape);
  if (holes.empty()) return false;
  UndoStep step(ctx);
  reorderStitchesAlongShapes(ctx.document(), holes);
  step.changed();
  ctx.services.RefreshCanvas();
  return true;
}

int ChangeIronOfSelectedHoles(const EditContext& ctx, const std::shared_ptr<const TPrickingIron>& iron, bool inverted)
{
  UndoStep step(ctx);
  int rebuilt = 0;
  for (TSK_Path* hole : selectedHoles(ctx.document())) {
    // Without a given iron, each hole is redrawn with the one it already has, so only the
    // inversion changes.
    std::shared_ptr<const TPrickingIron> use = iron ? iron : hole->sharedPrickingIron();
    if (!use) continue; // a hole stored without its iron keeps its outline
    hole->createStichPath(hole->GetCenter(), inverted, std::move(use), hole->FRotation, 0.0f);
    // Kept on the hole because RebuildAllStitchHoles redraws from this flag.
    hole->FStitchInversed = inverted;
    ++rebuilt;
  }
  if (rebuilt > 0) {
    ctx.services.RefreshCanvas();
    step.changed();
  }
  return rebuilt;
}

// Redraws each hole from its own stored centre, rotation, inversion and iron. It neither repaints
// nor records an undo step, so that is left to the caller. Holes without an iron keep their
// outline and are not counted.
int RebuildAllStitchHoles(TShapeList& document)
{
  int rebuilt = 0;
  for (TSK_Path* hole : document) {
    if (!isStitchHole(*hole) || !hole->sharedPrickingIron()) continue;
    hole->createStichPath(hole->GetCenter(), hole->FStitchInversed, hole->sharedPrickingIron(), hole->FRotation, 0.0f);
    ++rebuilt;
  }
  return rebuilt;
}

TPointF NearestEndPoint(const std::vector<TSK_Path*>& paths, TPointF p)
{
  // With no paths the answer is p itself. When both ends of a path are equally far the end point
  // wins, and between equally near paths the earlier one does.
  TPointF best = p;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const TSK_Path* path : paths) {
    const float toStart = PointDistance(path->FStartPt, p);
    const float toEnd = PointDistance(path->FEndPt, p);
    const bool endWins = toEnd <= toStart;
    const float d = endWins ? toEnd : toStart;
    if (d < bestDistance) {
      bestDistance = d;
      best = endWins ? path->FEndPt : path->FStartPt;
    }
  }
  return best;
}

int ProjectStitchingHoles(const EditContext& ctx, float probeHalfLength, const NewHoleLook& look)
{
  TShapeList& document = ctx.document();
  const std::shared_ptr<const TPrickingIron> iron = ctx.state.stitch.FSelectedPrickingIron;
  const std::vector<TSK_Path*> paths = ctx.GetSelectedShapes(true, true);
  // Paths carrying holes are the sources, the others the targets.
  std::unordered_set<const TSK_Path*> withHoles;
  const std::vector<TSK_Path*> holes = GetHolesOnSelection(document, paths, &withHoles);
  std::vector<TSK_Path*> sources;
  std::vector<TSK_Path*> targets;
  for (TSK_Path* path : paths) (withHoles.count(path) ? sources : targets).push_back(path);
  // Checked before the undo step is opened and before the projection marks are touched.
  if (!iron || targets.empty()) return 0;

  UndoStep step(ctx);
  std::vector<std::unique_ptr<TSK_Path>> made;
  for (TSK_Path* hole : holes) {
    // The old mark goes first, so a hole for which no source direction is found does not keep an
    // outdated one.
    ctx.state.stitch.FProjectionMarks.erase(hole);
    const TPointF c = hole->GetCenter();
    TSK_Path* source = nullptr;
    TPointF d;
    if (!FindNearestPathVertex(sources, c, source, d)) continue;
    ctx.state.stitch.FProjectionMarks[hole] = d;

    const TPointF n = RotateDirection(d, 90);
    // A temporary line at right angles to the source path, reaching both ways from the hole. It
    // only serves to find crossings and never joins the document.
    TSK_Path probe(0, 0, 0, TStrokeDash::Solid, -1);
    probe.drawLinePath(c + n * probeHalfLength, c - n * probeHalfLength);
    bool hit = false;
    TPointF q;
    float nearest = std::numeric_limits<float>::infinity();
    for (TSK_Path* target : targets)
      for (const auto& crossing : probe.calcIntersectionsWith(target, &document, false)) {
        const float distance = PointDistance(crossing->FPoint, c);
        // Of all the crossings with all targets, the one closest to the hole wins.
        if (distance < nearest) {
          nearest = distance;
          q = crossing->FPoint;
          hit = true;
        }
      }
    // When the probe misses every target, the hole goes to the nearest end of a target path
    // instead.
    if (!hit) q = NearestEndPoint(targets, c);

    TSK_Path* landed = nullptr;
    // Starts as the source's direction and is handed to the search on the targets, so that the new
    // hole can turn with the path it lands on.
    TPointF along = d;
    FindNearestPathVertex(targets, q, landed, along);
    TPointF unit;
    float rotation = 0;
    DirectionAndAngle({0, 0}, along, unit, rotation);
    made.push_back(makeHole(ctx, look, -1, q, rotation, iron));
  }
  // Added after the search, so no new hole is taken for a target.
  for (auto& hole : made) {
    hole->updateId(document.getNextID());
    ctx.addToDocument(std::move(hole));
  }
  ctx.services.RefreshCanvas();
  // Moving the holes out leaves empty pointers but does not shrink the vector, so its size still
  // gives the number made.
  if (!made.empty()) step.changed();
  return int(made.size());
}

// A wanted length of 210 on a measured 200 gives 1.05, as does a ratio of 5 percent. A measured
// length of zero gives 1 instead of dividing by it.
float StretchFactor(const StretchCompensation& compensation, float measuredLengthMm)
{
  switch (compensation.kind) {
  case StretchCompensation::Kind::Length:
    return measuredLengthMm > 0 ? float(compensation.lengthMm / measuredLengthMm) : 1.0f;
  case StretchCompensation::Kind::Ratio:
    return float(1.0 + compensation.ratioPercent / 100.0);
  case StretchCompensation::Kind::None:
    break;
  }
  return 1.0f;
}

GussetStripResult ExtractAsBoxStitchLine(const EditContext& ctx, TPointF pointerMm, const AskStretchCompensation& ask,
                                         const NewHoleLook& look)
{
  GussetStripResult result;
  TShapeList& document = ctx.document();
  const std::vector<TSK_Path*> selected = ctx.GetSelectedShapes(true, true);
  if (selected.empty()) return result;

  // A closed run without branches is walked whole; else the selected paths.
  std::vector<TSK_Path*> working;
  TSK_Path* first = nullptr;
  // An ellipse is walked alone and passed as the first shape, so it runs forward wherever the
  // pointer is. In the other case the pointer decides where the walk begins.
  if (isKind(*selected.front(), TShapeKind::Ellipse)) {
    working = {selected.front()};
    first = selected.front();
  } else {
    working = GetConnectedChain(document, *selected.front());
    if (working.empty()) working = selected;
  }
  ChainUnroller walk(working, GetHolesOnSelection(document, working));
  walk.walk(first, pointerMm);
  result.lengthMm = walk.length();

  result.asked = true;
  // Without a callback the default compensation applies. An empty answer means cancelled and
  // returns before anything in the document has changed, with the measured length still in the
  // result.
  const std::optional<StretchCompensation> compensation = ask ? ask(result.lengthMm) : StretchCompensation{};
  if (!compensation) {
    result.cancelled = true;
    return result;
  }
  const auto& found = walk.found();
  if (found.empty()) return result;

  UndoStep step(ctx);
  const float L = result.lengthMm;
  const float f = StretchFactor(*compensation, L);
  // Taken before the strip is added, so the line lands below all shapes that were there already.
  const TRectF bounds = GetBoundsOfShapes(document.items());
  const float y = bounds.Bottom + kGussetStripGap;
  const float x0 = bounds.Left;
  const float span = found.back().at - found.front().at;
  // What the holes do not span is shared equally between both ends. With L = 100, holes at 10 and
  // 90 and f = 1.1, the line is 110 long, the margin is 22, and the holes run from 11 to 99,
  // leaving 11 at each end.
  const float margin = (L - span) * f;

  ctx.DeselectAll();
  auto line = ctx.newShape();
  line->drawLinePath({x0, y}, {x0 + L * f, y});
  line->SetSelected(true);
  result.line = ctx.addToDocument(std::move(line));
  ctx.UpdateIntersectionsOf(result.line);

  const std::shared_ptr<const TPrickingIron>& selectedIron = ctx.state.stitch.FSelectedPrickingIron;
  for (const auto& [hole, at] : found) {
    std::shared_ptr<const TPrickingIron> iron = selectedIron ? selectedIron : hole->sharedPrickingIron();
    // Skipping here leaves out both the new hole and its seam hole, so the two result lists keep
    // matching entry by entry.
    if (!iron) continue;
    const TPointF centre(x0 + margin / 2 + (at - found.front().at) * f, y);
    auto made = makeHole(ctx, look, document.getNextID(), centre, 0.0f, std::move(iron));
    made->SetSelected(true);
    result.holes.push_back(ctx.addToDocument(std::move(made)));
    result.seamHoles.push_back(hole);
  }
  // The ends carry the same colours on the chain and on the strip.
  found.front().hole->FColor = kGussetFirstHoleColor;
  found.back().hole->FColor = kGussetLastHoleColor;
  // Empty when no hole had an iron to use. A single hole is both first and last and ends up with
  // the last colour.
  if (!result.holes.empty()) {
    result.holes.front()->FColor = kGussetFirstHoleColor;
    result.holes.back()->FColor = kGussetLastHoleColor;
  }
  ctx.services.RefreshCanvas();
  step.changed();
  return result;
}

} // namespace skivora
