#pragma once
// The drawing check: near misses that break later work (lines almost on an axis, ends that
// almost meet, ends that overlap into a crossing, ends just beside another line or arc), and
// the fix of one shape's problems.
#include "platform/PointF.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class TSK_Path;
class TShapeList;
class TIntersections;
class ShapeBoxIndex;

namespace skivora {

struct EditContext;
struct SettingsState;
struct StepChanges;

enum class TLintKind { lkGap, lkAxis, lkOverlap, lkTGap };

struct TLintWarning {
  TPointF Point; // millimetres, where the warning is shown
  TLintKind Kind = TLintKind::lkGap;
  std::string Info;
  bool operator==(const TLintWarning&) const = default;
};

// Two targets lie over one another when one of the two ways of matching their ends (start to
// start, or start to end) puts each end, and the points a quarter, half and three quarters along
// them, within 0.2 mm of its match and within half the smaller shape's size of it: copies over one
// another, or a hair apart, as a pile of them brings. A gap between two such shapes is not listed,
// nor a T-junction between an end and a line or arc lying over its own shape; every other gap is.
// An end in a pile still has its T-junctions with every line and arc not lying over its shape.
bool LieOverOneAnother(const TSK_Path& a, const TSK_Path& b);

// The most work a whole check of the drawing takes on, as an open bounds its intersections: the
// targets are taken in document order, each with the gaps and T-junction candidates it makes with
// those taken before it (pairs) and the ends, lines and arcs it looks at to find them (looks). A
// drawing's pairs grow with its shapes, a few dozen for each; a pile of near copies that do not
// lie over one another (split copies) pairs every end with every other. So both are held, at
// every target taken, to the least figure and so much more for each target taken so far: a pile
// is stopped within its first thousand or two shapes, a drawing of any size is checked whole. The
// targets not taken are left out of the gap and T-junction search and counted, so that the user
// can be told.
inline constexpr size_t kMostLintPairs = 500'000;
inline constexpr size_t kMostLintPairsPerShape = 128;
inline constexpr size_t kMostLintLooks = 40'000'000;
inline constexpr size_t kMostLintLooksPerShape = 32'000;

struct LintBound {
  size_t mostPairs = kMostLintPairs;
  size_t pairsPerShape = kMostLintPairsPerShape;
  size_t mostLooks = kMostLintLooks;
  size_t looksPerShape = kMostLintLooksPerShape;
  // No bound at all.
  static LintBound none() { return {SIZE_MAX, 0, SIZE_MAX, 0}; }
  bool unbounded() const { return mostPairs == SIZE_MAX && mostLooks == SIZE_MAX; }
};

// The shapes a check leaves out of the gap and T-junction search.
using LintLeftOut = std::unordered_set<const TSK_Path*>;

// What the check finds: its warnings, in the order axis, gap, overlap, T-junction (a warning of
// a kind already listed within 0.05 of it is left out), how many ends had a gap to a shape lying
// over their own left out, and how many targets the bound left out of the gap and T-junction
// search.
struct LintFindings {
  std::vector<TLintWarning> warnings;
  size_t overlaidEnds = 0;
  size_t shapesLeftOut = 0;
  // The points and ends the gap search looked at: ends at one point are one point to look at,
  // so this grows with the ends and their near neighbours (for tests).
  size_t pairLooks = 0;
};

// The findings of the whole drawing within the bound; messages come from the settings' language.
// With `leftOut`, the bound is not looked at: the targets in it are left out, every other is
// checked (as a check kept from run to run has them).
LintFindings CheckDrawing(const TShapeList& document, const TIntersections& intersections,
                          const SettingsState& settings, const LintBound& bound = {},
                          const LintLeftOut* leftOut = nullptr);
// How many targets, from the first in document order, a whole check within the bound takes in.
size_t LintReach(const std::vector<const TSK_Path*>& targets, const LintBound& bound);
// Its warnings alone.
std::vector<TLintWarning> RunDrawingLint(const TShapeList& document, const TIntersections& intersections,
                                         const SettingsState& settings);

// The drawing check of one document kept from one run to the next. Each run compares the lint
// targets with those of the run before (what the check reads of each: kind, ends, an arc's
// circle and sweep, a curve's control points, an ellipse's or a dot's centre and sizes) and looks
// again only around the targets that changed, came or went, so an edit costs a walk over the
// targets plus work near what it touched: the warnings found are kept with their order and
// whether a warning listed before hides them, so that an edit looks again only at the warnings
// near what it changed. A whole check (the first, or after a reorder or a large edit) is bounded
// as CheckDrawing is; the targets it left out stay out until they change. The warnings are always
// those CheckDrawing gives for the same drawing and the same targets left out.
class KeptDrawingLint {
public:
  KeptDrawingLint();
  ~KeptDrawingLint();
  KeptDrawingLint(const KeptDrawingLint&) = delete;
  KeptDrawingLint& operator=(const KeptDrawingLint&) = delete;

  std::vector<TLintWarning> run(const TShapeList& document, const TIntersections& intersections,
                                const SettingsState& settings);
  // The same right after the undo step `step` was taken. When the step's changes are known and
  // the last run was the one at the step before it, only the shapes the step names are looked at,
  // not every shape; otherwise this is run(). Either way the next step may build on this one.
  std::vector<TLintWarning> runAtStep(const TShapeList& document, const TIntersections& intersections,
                                      const SettingsState& settings, const StepChanges& step);
  // The next run checks the whole drawing again.
  void forget();
  // The ends of the last run with a gap to a shape lying over their own left out.
  size_t overlaidEnds() const;
  // The targets left out of the gap and T-junction search, and how many.
  const LintLeftOut& leftOut() const;
  size_t shapesLeftOut() const;
  // The warnings found, dropped and compared to decide which are shown, since the check was made
  // (for tests: an edit adds those near what it touched).
  size_t recordsTouched() const;
  // The bound of the next whole check (for tests).
  void setBound(const LintBound& bound);
  // The lines and arcs the T-junction search has compared with ends so far (for tests).
  size_t candidatesLooked() const;
  // The points and ends the gap search has looked at so far, as LintFindings::pairLooks.
  size_t pairLooks() const;

private:
  class Kept;
  std::unique_ptr<Kept> m_kept;
};

// The end of another lint target nearest p and near it (0.05 < distance <= 0.2).
struct GapPartner {
  TSK_Path* shape = nullptr;
  TPointF end;
};
GapPartner FindGapPartnerEnd(const TShapeList& document, const TSK_Path& shape, TPointF p);

// The other lint target (a LINE, or an ARC) passing 0.05 to 0.2 beside p, away from its ends;
// c receives the point on it.
TSK_Path* FindTGapLine(const TShapeList& document, TPointF p, const TSK_Path& shape, TPointF& c);
TSK_Path* FindTGapArc(const TShapeList& document, TPointF p, const TSK_Path& shape, TPointF& c);

// FindTGapArc over a box index of the document's arcs, for many ends at once. An arc that
// moves is told with moved(); the answers are those of FindTGapArc.
class TGapArcFinder {
public:
  explicit TGapArcFinder(const TShapeList& document);
  ~TGapArcFinder();
  TSK_Path* find(TPointF p, const TSK_Path& shape, TPointF& c) const;
  void moved(const TSK_Path& arc);
  bool empty() const { return m_arcs.empty(); }

private:
  std::vector<TSK_Path*> m_arcs;
  std::unique_ptr<ShapeBoxIndex> m_index;
};

// Whether the shape has a problem the fix below would mend.
bool CheckLintOf(const TShapeList& document, const TIntersections& intersections, const TSK_Path& shape);

// Fixes the shape's problems; rightClick decides which end of a near-axis line moves. One undo
// step when anything changed; returns whether anything did.
bool ResolveLintIssuesOf(const EditContext& ctx, TSK_Path& shape, TPointF rightClick);

// The hint the canvas shows before a warning's text ("lintHintGap" and so on).
std::string LintHintKey(TLintKind kind);

} // namespace skivora
