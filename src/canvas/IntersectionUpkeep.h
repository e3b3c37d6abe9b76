#pragma once
// Upkeep of the document's intersection list. Every edit drops the intersections of the shape
// it changes and asks for the shape's intersections with the rest of the drawing again; the
// whole list is rebuilt only on request. Crossings come from the analytic finder
// (GetPathIntersections); touches are added where shape ends meet (not crossing) or where an
// end stops on a line (crossing).
//
// Opening a document builds the list that adding its shapes one after another gives, so it never
// differs from a list the upkeep kept up to date. "Recalc Intersections" asks the outline finder
// instead, the repair for a list that has drifted.
#include "platform/PointF.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class KeptShapeBoxes;
class TIntersections;
class TSK_Path;
class TShapeList;

namespace skivora {

class EditorState;
class PaintErrorLog;
struct SettingsState;

// Ends closer than this meet; an end this close to a line stops on it (mm).
inline constexpr float kTouchDistance = 0.05f;
// A touch point this close to the line's own end is that end, not a stop on the line (mm).
inline constexpr float kLineEndClearance = 0.008f;
// Size of the reach-circle list above which one warning is logged.
inline constexpr int kStitchIntersectionWarningSize = 20000;

// The most intersection work one import or one opened document asks for. A drawing's work grows
// in step with its shapes: each meets the few hundred near it at most (a guide line across a
// 300 mm piece meets every line and hole of that piece, and no other), about a hundred on
// average. A pile of copies meets every copy with every other, so its work grows with the
// square of its copies (100,000 copies make 5 billion pairs). So the work is held, at every shape
// reached, to the least figure and so much more for each shape reached so far: a pile is stopped
// within its first one or two thousand copies, a drawing of any size in any order is computed
// whole. The shapes not reached are left without their intersections and counted, so that the
// user can be told.
inline constexpr size_t kMostIntersectionCandidates = 40'000'000; // boxes looked at
inline constexpr size_t kMostIntersectionPairs = 1'000'000;       // pairs' worth of work
inline constexpr size_t kMostIntersectionCandidatesPerShape = 32'000;
inline constexpr size_t kMostIntersectionPairsPerShape = 256;
// A pair searched along exact curves counts as one pair for every so many pieces its search
// looked at: two Bézier copies a hair apart cost as much as thousands of crossing lines.
inline constexpr long kCurveWorkPerPair = 16;

// "Recalc Intersections" is asked for by the user, who waits for it with its progress in view:
// it takes on this many times the work an import or an open does before it stops too (some ten
// seconds on a pile, and the records of a few million pairs).
inline constexpr size_t kRecalcWorkFactor = 2;
// Recalc weighs each pair before the outline finder runs, in pairs' worth: one for the pair, and
// one for every so many points of the two stored outlines (the finder walks them both), and one
// for every so many boxes looked at to find the partners.
inline constexpr size_t kRecalcPointsPerPair = 8;
inline constexpr size_t kRecalcCandidatesPerPair = 40;

struct IntersectionBound {
  size_t mostCandidates = kMostIntersectionCandidates;
  size_t mostPairs = kMostIntersectionPairs;
  size_t candidatesPerShape = kMostIntersectionCandidatesPerShape;
  size_t pairsPerShape = kMostIntersectionPairsPerShape;
  // No bound at all: every intersection, however long it takes.
  static IntersectionBound none() { return {SIZE_MAX, SIZE_MAX, 0, 0}; }
  // The bound of "Recalc Intersections": further than an open goes.
  static IntersectionBound recalc()
  {
    return {kRecalcWorkFactor * kMostIntersectionCandidates, kRecalcWorkFactor * kMostIntersectionPairs,
            kRecalcWorkFactor * kMostIntersectionCandidatesPerShape,
            kRecalcWorkFactor * kMostIntersectionPairsPerShape};
  }
};

// The bound and the progress of one run over many shapes.
struct IntersectionWork {
  // The scale of the progress handed to goOn.
  static constexpr size_t kProgressSteps = 1'000'000;

  IntersectionBound bound;
  // Asked now and then, by the work done, with the share of the run done out of kProgressSteps;
  // false stops the work at once (a Cancel): the records already added stay, the caller takes
  // them away with the shapes.
  std::function<bool(size_t done, size_t total)> goOn;

  size_t candidates = 0;
  size_t pairs = 0;         // work done, in pairs' worth
  size_t shapesReached = 0; // shapes begun, in the run's order
  size_t shapesLeftOut = 0; // shapes whose intersections were not all computed
  bool cancelled = false;

  size_t mostCandidatesNow() const { return grown(bound.mostCandidates, bound.candidatesPerShape); }
  size_t mostPairsNow() const { return grown(bound.mostPairs, bound.pairsPerShape); }
  bool spent() const { return candidates > mostCandidatesNow() || pairs > mostPairsNow(); }

private:
  size_t grown(size_t least, size_t perShape) const
  {
    const size_t more = perShape * shapesReached;
    return least > SIZE_MAX - more ? SIZE_MAX : least + more;
  }
};

// Drags during which the upkeep waits; the operation that ends the drag updates again.
struct UpkeepPause {
  bool shapeDragging = false;        // FIsShapeDragging
  bool bezierHandleDragging = false; // the editing flag of FBezierEditInfo
  bool active() const { return shapeDragging || bezierHandleDragging; }
};

// LINE, BEZIER, ARC, ELLIPSE and DOT shapes take part; holes, text, OTHER shapes and dimension
// lines never do.
bool TakesPartInIntersections(const TSK_Path& shape);
// Whether two shapes' layers let them meet: a shape on an independent layer meets only shapes
// of its own layer.
bool LayersMeet(const TShapeList& document, const TSK_Path& a, const TSK_Path& b);
// False only for two circles (ELLIPSE or ARC of equal width and height to 0.01 mm) too far apart
// to meet or touch (centre distance above 1.1 × the sum of their radii plus 0.1 mm), or one so
// far inside the other that they cannot (the larger radius beyond the distance and the smaller
// radius by more than 0.1 mm): concentric rings have boxes that all meet and never a crossing.
bool CirclesMayMeet(TSK_Path& a, TSK_Path& b);

// Adds the intersections of `shape` with every shape of `list` that it may meet: shapes on
// visible layers whose layers meet its own. Never removes anything; records the list already
// holds (same pair, same point) are not added twice. With `boxes`, the box grid kept for `list`
// (the document's), only the shapes near the shape are looked at; the records are the same, in
// the same order.
void UpdateIntersectionsOf(const TShapeList& list, TIntersections& intersections, TSK_Path* shape,
                           UpkeepPause pause = {}, KeptShapeBoxes* boxes = nullptr);
// The same for many shapes at once (a command on the selection): each shape meets only its
// neighbours, found in `boxes` or else in a grid of the document's boxes made for the call, and
// a pair of two listed shapes is computed once. The result is the one of a call per shape in
// list order. With `work`, the run stops when the work is spent or cancelled (see IntersectionWork).
void UpdateIntersectionsOf(const TShapeList& list, TIntersections& intersections, const std::vector<TSK_Path*>& shapes,
                           UpkeepPause pause = {}, KeptShapeBoxes* boxes = nullptr, IntersectionWork* work = nullptr);
// The touches of a LINE, ARC or BEZIER pair, skipping points within 0.05 mm of the crossings
// just found for the pair (or of a touch already added): ends that meet give one touch at their
// midpoint, an end that stops inside a line gives a crossing point on the line.
void AddTouchIntersections(TSK_Path* shape, TSK_Path* other, TIntersections& intersections,
                           const std::vector<TPointF>& crossings);
// Removes and frees every record of the shape.
void RemoveIntersectionsOf(TIntersections& intersections, const TSK_Path* shape);
// The same for many shapes, in one pass over the list.
void RemoveIntersectionsOf(TIntersections& intersections, const std::vector<TSK_Path*>& shapes);

// Empties the list and adds, for each shape in document order, its intersections with the shapes
// before it. skipHiddenLayers: the earlier shape is skipped when its layer is hidden, as when a
// document is opened and each shape is updated as it is added. The shapes are looked up through
// a box grid whose cells follow the drawing's density, as the kept grid of an import does, so the
// cost grows with the number of neighbours, not of pairs. The left-out shapes take no part
// (copies that are about to leave the document). With `work`, bounded as an import is.
void BuildIntersections(const TShapeList& document, TIntersections& intersections, bool skipHiddenLayers,
                        const std::vector<TSK_Path*>& leftOut = {}, IntersectionWork* work = nullptr);
// "Recalc Intersections": the whole list again from the outline finder
// (TSK_Path::calcIntersectionsWith) for every pair of shapes in document order, circles that
// cannot meet skipped; no touches are added and layer visibility is not looked at. It repairs a
// list the upkeep has let drift, and computes what a bounded run left out.
//
// It is bounded by its work as an import is, only further (IntersectionBound::recalc(), or the
// bound `work` holds): each shape's pairs with the shapes before it are weighed first
// (PlanRecalc), and the shapes, in document order, whose pairs no longer fit are left out whole
// and counted in `work`->shapesLeftOut. Its progress, handed to `work`->goOn, is the share of the
// weighed work done; a Cancel (false from goOn) is answered within a few hundred pairs' worth of
// work and leaves the list as it was. The last question comes with the progress at its end, once
// the new list is whole: past it the new list only trades places with the old one. False when
// cancelled.
bool RecalcIntersections(const TShapeList& document, TIntersections& intersections, IntersectionWork* work = nullptr);

// How far "Recalc Intersections" goes on the document: of the shapes that take part, the first
// `reached` in document order are computed whole within the bound.
struct RecalcReach {
  size_t shapes = 0;
  size_t reached = 0;
  double work = 0.0; // pairs' worth of the shapes reached
  bool whole() const { return reached == shapes; }
};
// Weighs Recalc's work without running the finder: the shapes of `leaving` (copies about to
// leave the document) are taken as gone. `goOn`, asked now and then, stops the weighing (a
// Cancel): the answer is then empty.
std::optional<RecalcReach> PlanRecalc(const TShapeList& document, const IntersectionBound& bound,
                                      const std::vector<TSK_Path*>& leaving = {},
                                      const std::function<bool()>& goOn = {});

// What the user is told when an import or an open left the intersections of `shapesLeftOut`
// shapes out: "Tools > Recalc Intersections" is named only when it would compute them (the
// document without `leaving` fits its bound); otherwise the text says it would stop short too.
std::string IntersectionsLeftOutText(const SettingsState& settings, const TShapeList& document, size_t shapesLeftOut,
                                     const std::vector<TSK_Path*>& leaving = {});
// What the user is told when "Recalc Intersections" itself stopped at its bound.
std::string RecalcLeftOutText(const SettingsState& settings, size_t shapesLeftOut);

// The command behind the menu item: recalculates the document's list and shows the markers; false
// when cancelled through `goOn`, nothing changed. `shapesLeftOut`, when given, receives the
// count of shapes Recalc's bound left out (to be told). The caller repaints and takes an undo
// snapshot.
bool RecalcIntersectionsCommand(EditorState& state, std::function<bool(size_t done, size_t total)> goOn = {},
                                size_t* shapesLeftOut = nullptr);

// Writes one line to the paint-error log the first time the reach-circle list grows beyond
// 20,000 entries; `logged` (FStitchIsecOverflowLogged) keeps it to once per run.
void CheckStitchIntersectionSize(const TIntersections& list, bool& logged, PaintErrorLog* log);

// Where the stitching tool's reach circle meets the drawing (FStitchIntersections). The list
// owns the temporary circle its records refer to, so the records never outlive their shape.
class ReachCircleIntersections {
public:
  ReachCircleIntersections();
  ~ReachCircleIntersections();
  ReachCircleIntersections(const ReachCircleIntersections&) = delete;
  ReachCircleIntersections& operator=(const ReachCircleIntersections&) = delete;

  // Empties the list, then fills it with the crossings of the document with the circle.
  void fill(const TShapeList& document, TPointF centre, float radius, int32_t layerId);
  // Empties the list (tool switch, automatic pricking, undo and redo).
  void clear();
  const TIntersections& list() const { return *m_list; }

private:
  std::unique_ptr<TSK_Path> m_circle;
  std::unique_ptr<TIntersections> m_list;
};

} // namespace skivora
