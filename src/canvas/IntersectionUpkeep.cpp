#include "canvas/IntersectionUpkeep.h"

#include "canvas/PaintErrorLog.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/Intersection.h"
#include "geometry/KeptShapeBoxes.h"
#include "geometry/SKIntersections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeBoxIndex.h"
#include "geometry/ShapeList.h"
#include "platform/FlatSet.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace skivora {
namespace {

// The analytic finder rejects pairs whose boxes, grown by this much, do not overlap; touches
// need ends within 0.05 mm, so no pair outside this margin yields anything.
constexpr float kPairBoxMargin = 0.1f;
// Width and height within this of each other make an ELLIPSE or ARC a circle.
constexpr float kCircleTolerance = 0.01f;
// The circle pre-filter: the sum of the radii is widened by this factor and margin.
constexpr double kCircleReachFactor = 1.1;

bool boxesMeet(const TRectF& a, const TRectF& b)
{
  return a.Left <= b.Right + kPairBoxMargin && a.Right >= b.Left - kPairBoxMargin &&
         a.Top <= b.Bottom + kPairBoxMargin && a.Bottom >= b.Top - kPairBoxMargin;
}

std::optional<double> circleRadius(const TSK_Path& s)
{
  if (std::fabs(s.FWidth - s.FHeight) > kCircleTolerance) return std::nullopt;
  if (isKind(s, TShapeKind::Ellipse)) return s.FWidth / 2.0;
  if (isKind(s, TShapeKind::Arc)) return s.FWidth; // an arc stores its radius
  return std::nullopt;
}

// The point of the line nearest `end` when it lies within 0.05 mm of it and clear of the line's
// own ends.
std::optional<TPointF> endStopOnLine(const TPointF& end, const TSK_Path& line)
{
  std::optional<TPointF> best;
  float bestDistance = kTouchDistance;
  for (const TRectF& piece : line.getIntervals(false)) {
    const TPointF a = piece.topLeft();
    const TPointF b = piece.bottomRight();
    TPointF q = a;
    const double dx = double(b.x) - a.x;
    const double dy = double(b.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 > 0.0) {
      const double t = std::clamp(((double(end.x) - a.x) * dx + (double(end.y) - a.y) * dy) / len2, 0.0, 1.0);
      q = {float(a.x + t * dx), float(a.y + t * dy)};
    }
    const float d = PointDistance(end, q);
    if (d > bestDistance) continue;
    if (PointDistance(q, line.FStartPt) <= kLineEndClearance || PointDistance(q, line.FEndPt) <= kLineEndClearance)
      continue;
    bestDistance = d;
    best = q;
  }
  return best;
}

// The crossings of the pair from the analytic finder, then its touches; answers the work it took,
// in pairs' worth.
size_t addPairIntersections(TSK_Path* shape, TSK_Path* other, TIntersections& intersections)
{
  long curveWork = 0;
  TIntersectionList crossings = GetPathIntersections(shape, other, &curveWork);
  std::vector<TPointF> points;
  points.reserve(crossings.size());
  for (auto& rec : crossings) {
    // The finder may name the pair in its own order; the list names the updated shape first.
    if (rec->FPath1 == other && rec->FPath2 == shape) {
      std::swap(rec->FPath1, rec->FPath2);
      std::swap(rec->FPathID1, rec->FPathID2);
    }
    points.push_back(rec->FPoint);
    intersections.Add(std::move(rec)); // a refused record stays here and is freed with the list
  }
  AddTouchIntersections(shape, other, intersections, points);
  return 1 + size_t(curveWork / kCurveWorkPerPair);
}

// Counts one run's work against its bound and asks whether to go on. The progress it reports is
// the larger of the shapes' share and the work's share of what the bound allows so far, so that
// it moves from the start whether the time goes into many shapes or into the pairs of a few.
class WorkMeter {
public:
  WorkMeter(IntersectionWork* work, size_t total) : m_work(work), m_total(total) {}

  // Before the k-th shape: false when the work is spent or cancelled.
  bool next(size_t k)
  {
    if (!m_work) return true;
    m_shape = k;
    m_inShape = 0;
    m_nearInShape = 0;
    m_work->shapesReached = k + 1;
    if (m_work->cancelled || m_work->spent()) return false;
    // Asked every so many shapes, and as often as a crowd of candidates or of work comes in.
    constexpr size_t kAskEvery = 256;
    return k % kAskEvery != 0 || ask();
  }
  void looked(size_t candidates)
  {
    if (!m_work) return;
    m_work->candidates += candidates;
    m_nearInShape = candidates;
    if (m_work->candidates >= m_askedCandidates + kAskCandidates) ask();
  }
  // Before a pair goes to the finders: false when the work is spent or cancelled.
  bool pair()
  {
    if (!m_work) return true;
    if (m_work->cancelled || m_work->spent()) return false;
    return m_work->pairs < m_askedPairs + kAskPairs || ask();
  }
  // After a pair: what it took.
  void did(size_t pairs)
  {
    if (!m_work) return;
    m_work->pairs += pairs;
    ++m_inShape;
  }
  // The k-th shape and those after it that take part were not done, or not whole.
  void leaveOut(const std::vector<TSK_Path*>& shapes, size_t k)
  {
    if (!m_work || m_work->cancelled) return;
    for (size_t i = k; i < shapes.size(); ++i)
      if (shapes[i] && TakesPartInIntersections(*shapes[i])) ++m_work->shapesLeftOut;
  }

private:
  static constexpr size_t kAskCandidates = 200'000;
  static constexpr size_t kAskPairs = 128;

  bool ask()
  {
    m_askedCandidates = m_work->candidates;
    m_askedPairs = m_work->pairs;
    if (!m_work->goOn) return true;
    const double withinShape = m_nearInShape > 0 ? std::min(1.0, double(m_inShape) / double(m_nearInShape)) : 0.0;
    const double shapes = m_total > 0 ? (double(m_shape) + withinShape) / double(m_total) : 0.0;
    const double pairs = double(m_work->pairs) / double(m_work->mostPairsNow());
    const double candidates = double(m_work->candidates) / double(m_work->mostCandidatesNow());
    m_share = std::clamp(std::max({m_share, shapes, pairs, candidates}), 0.0, 1.0);
    constexpr auto steps = IntersectionWork::kProgressSteps;
    if (m_work->goOn(size_t(m_share * double(steps)), steps)) return true;
    m_work->cancelled = true;
    return false;
  }

  IntersectionWork* m_work;
  size_t m_total;
  size_t m_shape = 0;
  size_t m_inShape = 0;     // pairs of the current shape done
  size_t m_nearInShape = 0; // boxes the current shape meets
  size_t m_askedCandidates = 0;
  size_t m_askedPairs = 0;
  double m_share = 0.0; // never goes back
};

// The pairs "Recalc Intersections" hands the outline finder, shape by shape in document order:
// each shape with the shapes before it whose boxes come within 0.1 mm of its own (the finder
// meets nothing farther: its end contacts need ends closer than that), circles that cannot meet
// left out. Each pair is weighed before it is computed, so that the work is known first.
class RecalcPairs {
public:
  struct Partner {
    TSK_Path* shape; // the earlier shape: the finder's first
    double work;     // pairs' worth
  };
  struct Step {
    size_t candidates = 0; // boxes looked at
    double work = 0.0;     // pairs' worth, the boxes looked at included
  };

  RecalcPairs(const TShapeList& document, const std::vector<TSK_Path*>& leaving)
  {
    const PointerSet<const TSK_Path> gone(leaving);
    for (TSK_Path* shape : document) {
      if (gone.count(shape) || isKind(*shape, TShapeKind::StitchHole) || isKind(*shape, TShapeKind::Text) ||
          isKind(*shape, TShapeKind::Other))
        continue;
      m_shapes.push_back(shape);
      m_boxes.push_back(shape->getBoundary(false));
      m_points.push_back(shape->Data().points().size());
    }
    m_index.emplace(ShapeBoxIndex::cellSizeFor(m_boxes));
  }

  size_t size() const { return m_shapes.size(); }
  TSK_Path* shape(size_t k) const { return m_shapes[k]; }

  // The partners of the k-th shape, asked for k = 0, 1, 2, ... in turn.
  Step next(size_t k, std::vector<Partner>& partners)
  {
    partners.clear();
    const std::vector<int> near = m_index->query(m_boxes[k], kPairBoxMargin);
    Step step{near.size(), double(near.size()) / double(kRecalcCandidatesPerPair)};
    for (const int j : near) {
      if (!boxesMeet(m_boxes[k], m_boxes[size_t(j)])) continue;
      if (!CirclesMayMeet(*m_shapes[size_t(j)], *m_shapes[k])) continue;
      const double work = 1.0 + double(m_points[size_t(j)] + m_points[k]) / double(kRecalcPointsPerPair);
      partners.push_back({m_shapes[size_t(j)], work});
      step.work += work;
    }
    m_index->insert(int(k), m_boxes[k]);
    return step;
  }

  // Whether the work up to and with the k-th shape stays within the bound, grown as an import's
  // is with every shape reached.
  static bool fits(const IntersectionBound& bound, size_t k, size_t candidates, double work)
  {
    const auto grown = [k](size_t least, size_t perShape) {
      const size_t more = perShape > 0 && k + 1 > (SIZE_MAX - least) / perShape ? SIZE_MAX - least : perShape * (k + 1);
      return least + more;
    };
    return candidates <= grown(bound.mostCandidates, bound.candidatesPerShape) &&
           work <= double(grown(bound.mostPairs, bound.pairsPerShape));
  }

private:
  std::vector<TSK_Path*> m_shapes;
  std::vector<TRectF> m_boxes;
  std::vector<size_t> m_points;
  std::optional<ShapeBoxIndex> m_index;
};

} // namespace

bool TakesPartInIntersections(const TSK_Path& shape)
{
  if (shape.FIsDimensionLine) return false;
  return !isKind(shape, TShapeKind::StitchHole) && !isKind(shape, TShapeKind::Other) &&
         !isKind(shape, TShapeKind::Text);
}

bool LayersMeet(const TShapeList& document, const TSK_Path& a, const TSK_Path& b)
{
  if (a.FLayerID == b.FLayerID) return true;
  return !document.GetIsIndependentLayer(a.FLayerID) && !document.GetIsIndependentLayer(b.FLayerID);
}

bool CirclesMayMeet(TSK_Path& a, TSK_Path& b)
{
  const auto ra = circleRadius(a);
  const auto rb = circleRadius(b);
  if (!ra || !rb) return true;
  const double distance = (a.GetCenter() - b.GetCenter()).length();
  if (distance + std::min(*ra, *rb) + kPairBoxMargin < std::max(*ra, *rb)) return false; // one inside the other
  return distance <= kCircleReachFactor * (*ra + *rb) + kPairBoxMargin;
}

void UpdateIntersectionsOf(const TShapeList& list, TIntersections& intersections, TSK_Path* shape, UpkeepPause pause,
                           KeptShapeBoxes* boxes)
{
  if (!shape || pause.active() || !TakesPartInIntersections(*shape)) return;
  const TRectF box = shape->getBoundary(false);
  const auto meet = [&](TSK_Path* other) {
    if (other == shape) return;
    if (!boxesMeet(box, other->getBoundary(false))) return; // nothing to find: skip the rest early
    if (!list.GetlayerVisible(other->FLayerID)) return;
    if (!LayersMeet(list, *shape, *other)) return;
    if (!TakesPartInIntersections(*other)) return;
    if (!CirclesMayMeet(*shape, *other)) return;
    addPairIntersections(shape, other, intersections);
  };
  if (!boxes) {
    for (TSK_Path* other : list) meet(other);
    return;
  }
  // The kept grid names the shapes whose boxes meet, in document order: the same shapes the scan
  // would get past the box test, met in the same order.
  std::vector<int> near;
  boxes->near(list, box, kPairBoxMargin, near);
  for (const int i : near) meet(list[i]);
}

void UpdateIntersectionsOf(const TShapeList& list, TIntersections& intersections, const std::vector<TSK_Path*>& shapes,
                           UpkeepPause pause, KeptShapeBoxes* boxes, IntersectionWork* work)
{
  if (pause.active() || shapes.empty()) return;
  // A few shapes: one scan of the document each costs less than a grid of it.
  constexpr size_t kGridFrom = 8;
  if (shapes.size() < kGridFrom && !work) {
    for (TSK_Path* shape : shapes) UpdateIntersectionsOf(list, intersections, shape, pause, boxes);
    return;
  }
  std::optional<ShapeBoxIndex> index;
  if (!boxes) {
    std::vector<int32_t> places;
    std::vector<TRectF> placed;
    for (int32_t i = 0; i < list.count(); ++i)
      if (TakesPartInIntersections(*list[i])) {
        places.push_back(i);
        placed.push_back(list[i]->getBoundary(false));
      }
    index.emplace(ShapeBoxIndex::cellSizeFor(placed));
    for (size_t k = 0; k < places.size(); ++k) index->insert(places[k], placed[k]);
  }
  std::unordered_map<const TSK_Path*, size_t> order; // position among the listed shapes
  for (size_t k = 0; k < shapes.size(); ++k) order.emplace(shapes[k], k);
  WorkMeter meter(work, shapes.size());
  std::vector<int> near;
  for (size_t k = 0; k < shapes.size(); ++k) {
    TSK_Path* shape = shapes[k];
    if (!shape || !TakesPartInIntersections(*shape)) continue;
    if (!meter.next(k)) {
      meter.leaveOut(shapes, k);
      return;
    }
    const TRectF box = shape->getBoundary(false);
    if (boxes)
      boxes->near(list, box, kPairBoxMargin, near);
    else
      near = index->query(box, kPairBoxMargin);
    meter.looked(near.size());
    for (int j : near) {
      TSK_Path* other = list[j];
      if (other == shape || !boxesMeet(box, other->getBoundary(false)) || !TakesPartInIntersections(*other)) continue;
      // A pair of listed shapes was done by the earlier of the two, unless this shape's layer is
      // hidden: the earlier one then skipped it.
      if (const auto it = order.find(other);
          it != order.end() && it->second < k && list.GetlayerVisible(shape->FLayerID))
        continue;
      if (!list.GetlayerVisible(other->FLayerID) || !LayersMeet(list, *shape, *other)) continue;
      if (!CirclesMayMeet(*shape, *other)) continue;
      if (!meter.pair()) {
        meter.leaveOut(shapes, k);
        return;
      }
      meter.did(addPairIntersections(shape, other, intersections));
    }
  }
}

void AddTouchIntersections(TSK_Path* shape, TSK_Path* other, TIntersections& intersections,
                           const std::vector<TPointF>& crossings)
{
  if (!shape || !other || !IsLineArcOrBezier(*shape) || !IsLineArcOrBezier(*other)) return;
  std::vector<TPointF> known = crossings;
  const auto isKnown = [&known](const TPointF& p) {
    return std::any_of(known.begin(), known.end(),
                       [&p](const TPointF& k) { return PointDistance(p, k) <= kTouchDistance; });
  };
  const auto addTouch = [&](const TPointF& p, bool crossing) {
    if (isKnown(p)) return;
    auto rec = std::make_unique<TIntersection>(p, shape, other);
    rec->FIsCrossing = crossing;
    intersections.Add(std::move(rec));
    known.push_back(p);
  };

  const TPointF shapeEnds[2] = {shape->FStartPt, shape->FEndPt};
  const TPointF otherEnds[2] = {other->FStartPt, other->FEndPt};
  for (const TPointF& a : shapeEnds)
    for (const TPointF& b : otherEnds)
      if (PointDistance(a, b) <= kTouchDistance) addTouch((a + b) / 2.0f, false);

  if (isKind(*other, TShapeKind::Line))
    for (const TPointF& end : shapeEnds) {
      if (isKnown(end)) continue;
      if (const auto q = endStopOnLine(end, *other)) addTouch(*q, true);
    }
  if (isKind(*shape, TShapeKind::Line))
    for (const TPointF& end : otherEnds) {
      if (isKnown(end)) continue;
      if (const auto q = endStopOnLine(end, *shape)) addTouch(*q, true);
    }
}

void RemoveIntersectionsOf(TIntersections& intersections, const TSK_Path* shape)
{
  intersections.removeIf([shape](const TIntersection& rec) { return rec.FPath1 == shape || rec.FPath2 == shape; });
}

void RemoveIntersectionsOf(TIntersections& intersections, const std::vector<TSK_Path*>& shapes)
{
  if (shapes.empty()) return;
  const std::unordered_set<const TSK_Path*> leaving(shapes.begin(), shapes.end());
  intersections.removeIf([&leaving](const TIntersection& rec) {
    return leaving.count(rec.FPath1) != 0 || leaving.count(rec.FPath2) != 0;
  });
}

void BuildIntersections(const TShapeList& document, TIntersections& intersections, bool skipHiddenLayers,
                        const std::vector<TSK_Path*>& leftOut, IntersectionWork* work)
{
  intersections.Clear();
  const PointerSet<const TSK_Path> skipped(leftOut);
  std::vector<TSK_Path*> taking;
  std::vector<TRectF> boxes;
  for (TSK_Path* shape : document) {
    if (!TakesPartInIntersections(*shape) || skipped.count(shape)) continue;
    taking.push_back(shape);
    boxes.push_back(shape->getBoundary(false));
  }
  // Cells laid out for the whole drawing at once: a fixed cell of a dense drawing would hold
  // thousands of shapes, each looked at for every shape after it.
  ShapeBoxIndex index(ShapeBoxIndex::cellSizeFor(boxes));
  WorkMeter meter(work, taking.size());
  for (size_t k = 0; k < taking.size(); ++k) {
    TSK_Path* shape = taking[k];
    if (!meter.next(k)) {
      meter.leaveOut(taking, k);
      return;
    }
    const TRectF& box = boxes[k];
    const std::vector<int> near = index.query(box, kPairBoxMargin);
    meter.looked(near.size());
    for (int j : near) {
      TSK_Path* other = taking[size_t(j)];
      if (!boxesMeet(box, boxes[size_t(j)])) continue;
      if (skipHiddenLayers && !document.GetlayerVisible(other->FLayerID)) continue;
      if (!LayersMeet(document, *shape, *other)) continue;
      if (!CirclesMayMeet(*shape, *other)) continue;
      if (!meter.pair()) {
        meter.leaveOut(taking, k);
        return;
      }
      meter.did(addPairIntersections(shape, other, intersections));
    }
    index.insert(int(k), box);
  }
}

std::optional<RecalcReach> PlanRecalc(const TShapeList& document, const IntersectionBound& bound,
                                      const std::vector<TSK_Path*>& leaving, const std::function<bool()>& goOn)
{
  RecalcPairs pairs(document, leaving);
  RecalcReach reach;
  reach.shapes = pairs.size();
  size_t candidates = 0;
  size_t askedAt = 0;
  std::vector<RecalcPairs::Partner> partners;
  for (size_t k = 0; k < pairs.size(); ++k) {
    const RecalcPairs::Step step = pairs.next(k, partners);
    candidates += step.candidates;
    if (!pairs.fits(bound, k, candidates, reach.work + step.work)) break;
    reach.work += step.work;
    reach.reached = k + 1;
    constexpr size_t kAskEvery = 100'000; // boxes looked at
    if (goOn && candidates >= askedAt + kAskEvery) {
      askedAt = candidates;
      if (!goOn()) return std::nullopt;
    }
  }
  return reach;
}

bool RecalcIntersections(const TShapeList& document, TIntersections& intersections, IntersectionWork* work)
{
  IntersectionWork own;
  own.bound = IntersectionBound::recalc();
  IntersectionWork& w = work ? *work : own;
  constexpr auto steps = IntersectionWork::kProgressSteps;
  const auto ask = [&w](double share) {
    if (!w.goOn || w.goOn(size_t(std::clamp(share, 0.0, 1.0) * double(steps)), steps)) return true;
    w.cancelled = true;
    return false;
  };
  // Weighed first, so that the progress follows the work, and the shapes past the bound are
  // known before any pair of them is begun.
  const std::optional<RecalcReach> plan = PlanRecalc(document, w.bound, {}, [&ask] { return ask(0.0); });
  if (!plan) return false;
  RecalcPairs pairs(document, {});
  // Built apart, so that a Cancel leaves the list as it was, and whole before the last question:
  // on a pile the records alone take seconds to list, answerable only while they go in with
  // their pairs. The finished list then trades places with the document's at once.
  TIntersections fresh;
  std::vector<RecalcPairs::Partner> partners;
  double done = 0.0;
  double askedAt = 0.0;
  // A pair's worth is a few microseconds of the finder: asked this often, a Cancel is answered
  // at once.
  constexpr double kAskEvery = 64.0;
  for (size_t k = 0; k < plan->reached; ++k) {
    const RecalcPairs::Step step = pairs.next(k, partners);
    done += double(step.candidates) / double(kRecalcCandidatesPerPair);
    TSK_Path* second = pairs.shape(k);
    for (const RecalcPairs::Partner& partner : partners) {
      for (auto& rec : partner.shape->calcIntersectionsWith(second, &document, false))
        fresh.Add(std::move(rec)); // a refused record is freed with the finder's list
      done += partner.work;
      if (done >= askedAt + kAskEvery) {
        askedAt = done;
        if (!ask(plan->work > 0.0 ? done / plan->work : 1.0)) return false;
      }
    }
  }
  // The bar at its end: a Cancel pressed now still leaves the list as it was.
  if (!ask(1.0)) return false;
  w.shapesLeftOut = plan->shapes - plan->reached;
  intersections.swapRecords(fresh); // the records replaced are freed with `fresh`
  return true;
}

std::string IntersectionsLeftOutText(const SettingsState& settings, const TShapeList& document, size_t shapesLeftOut,
                                     const std::vector<TSK_Path*>& leaving)
{
  const std::optional<RecalcReach> reach = PlanRecalc(document, IntersectionBound::recalc(), leaving);
  const char* key = reach && reach->whole() ? "intersectionsNotComputed" : "intersectionsNotComputedBeyondRecalc";
  return settings.translateFormatted(key, {std::to_string(shapesLeftOut)});
}

std::string RecalcLeftOutText(const SettingsState& settings, size_t shapesLeftOut)
{
  return settings.translateFormatted("recalcIntersectionsLeftOut", {std::to_string(shapesLeftOut)});
}

bool RecalcIntersectionsCommand(EditorState& state, std::function<bool(size_t done, size_t total)> goOn,
                                size_t* shapesLeftOut)
{
  if (state.document.PathList) {
    IntersectionWork work;
    work.bound = IntersectionBound::recalc();
    work.goOn = std::move(goOn);
    if (!RecalcIntersections(*state.document.PathList, state.document.FIntersections, &work)) return false;
    if (shapesLeftOut) *shapesLeftOut = work.shapesLeftOut;
  }
  state.paint.FShow_intersections = true;
  return true;
}

void CheckStitchIntersectionSize(const TIntersections& list, bool& logged, PaintErrorLog* log)
{
  if (list.Count() <= kStitchIntersectionWarningSize || logged) return;
  logged = true;
  if (log) log->log("Exception", "FStitchIntersections grew to " + std::to_string(list.Count()) + " entries", nullptr);
}

ReachCircleIntersections::ReachCircleIntersections() : m_list(std::make_unique<TIntersections>()) {}

ReachCircleIntersections::~ReachCircleIntersections() = default;

void ReachCircleIntersections::fill(const TShapeList& document, TPointF centre, float radius, int32_t layerId)
{
  clear();
  m_circle = std::make_unique<TSK_Path>(0, 0, 0.0f, TStrokeDash::Solid, -1);
  m_circle->drawEllipsePath(centre, 2.0f * radius, 2.0f * radius);
  m_circle->FLayerID = layerId;
  UpdateIntersectionsOf(document, *m_list, m_circle.get());
}

void ReachCircleIntersections::clear()
{
  m_list->Clear();
  m_circle.reset();
}

} // namespace skivora
