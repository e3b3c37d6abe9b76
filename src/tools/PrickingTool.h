#pragma once
// The pricking tool's click: with no row under way a click on an outline pricks it whole and a
// click on a shape's end sets the row's origin; with a row under way a click on a vertex of the
// route from the origin pricks the route up to it with a fitted pitch, and a click on a crossing
// of the iron's reach stamps the iron. Every other click does nothing. The route network is made
// afresh for each click from the document as it stands, so it never refers to shapes that an
// edit or an undo has since taken away.
#include "canvas/StatusTexts.h" // Translate
#include "document/UnitLengthFormat.h"
#include "platform/PointF.h"
#include "tools/ChainPricking.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TIntersections;
class TRouteVertex;
class TVertexNetwork;

namespace skivora {

class ReachCircleIntersections;
struct CanvasQueryContext;
struct HolePlacementContext;

// The pricking tab's choices and how its results are worded.
struct PrickingToolOptions {
  ChainPrickOptions chain;    // pitch mode, corner mode, pitch, threshold, wanted holes, search
  bool reduceOneBlade = true; // chkReduceOneBlade
  Translate translate = [](std::string_view key) { return std::string(key); }; // the status texts' phrases
  TLengthFormatSettings units = makeLengthFormatSettings(TUnitMode::umMM);
};

// What a click did.
enum class PrickAction { Nothing, NoIron, WholeOutline, Origin, Stamp, Route };

struct PrickClickResult {
  PrickAction action = PrickAction::Nothing;
  bool changed = false;                  // holes were made: one undo step
  bool rowEnded = false;                 // a route was pricked: the clicked points are forgotten
  bool backToSelect = false;             // whole-outline pricking hands over to the select tool
  bool walkAborted = false;              // a trial walk ran past its length guard: "endlessloop", once
  std::optional<std::string> holesText;  // lblNumOfStitches
  std::optional<std::string> pitchText;  // lblLength
  std::optional<std::string> statusText; // lblStatus
};

// One click of the tool, as the canvas saw it.
struct PrickClick {
  TPointF canvasPos;             // the mouse position in canvas pixels
  std::optional<TPointF> sticky; // FStickyPoint while FStickyExists
  bool shiftHeld = false;
};

// The tool's own derived state: the crossings of the iron's reach with the drawing.
class PrickingTool {
public:
  PrickingTool();
  ~PrickingTool();
  PrickingTool(const PrickingTool&) = delete;
  PrickingTool& operator=(const PrickingTool&) = delete;

  // The reach's crossings that snapping offers while a row is under way; null otherwise.
  const TIntersections* reachCrossings(const HolePlacementContext& ctx) const;
  ReachCircleIntersections& reach() { return *m_reach; }
  const ReachCircleIntersections& reach() const { return *m_reach; }

  // FNextHoleCnt and the reach circle's crossings, after a blade count or "Reduce 1 Blade"
  // changed.
  void UpdatePrickingIronReach(const HolePlacementContext& ctx, bool reduceOneBlade);

  // The click logic of the tool (see the top of this file).
  PrickClickResult AutoPrickAt(const HolePlacementContext& ctx, const PrickClick& click,
                               const PrickingToolOptions& options);

  // A row from a to b: a click at a (the origin on a shape's end) and one at b (the route).
  // Returns what the second click did, with the abort of either walk.
  PrickClickResult ConnectRoutePoints(const HolePlacementContext& ctx, TPointF a, TPointF b,
                                      const PrickingToolOptions& options);

private:
  std::unique_ptr<ReachCircleIntersections> m_reach;

  PrickClickResult prickWholeOutline(const HolePlacementContext& ctx, const PrickClick& click,
                                     const PrickingToolOptions& options);
  PrickClickResult prickRoute(const HolePlacementContext& ctx, const TVertexNetwork& network, const TRouteVertex& end,
                              TPointF point, const PrickingToolOptions& options);
  void endRow(const HolePlacementContext& ctx, PrickClickResult& result);
};

// Where a click of the tool lands: the sticky point, else the snapped point under the mouse;
// a crossing of the drawing within 10 pixels takes it over.
TPointF PrickClickPoint(const CanvasQueryContext& query, const PrickClick& click);

// The route network over the document from the row's origin towards the point (a vertex there
// when the drawing connects them).
std::unique_ptr<TVertexNetwork> ConnectRow(const CanvasQueryContext& query, TPointF origin, TPointF to);

// The route's pieces from the vertex back to the network's start (copies the caller owns,
// clicked end first), and the first vertex after the start.
struct RoutePieces {
  std::vector<std::unique_ptr<TSK_Path>> owned;
  std::vector<TSK_Path*> pieces;
  const TRouteVertex* first = nullptr;
};
RoutePieces CollectRoutePieces(const TVertexNetwork& network, const TRouteVertex& vertex);

// The point that sets which way a walk from start along the route sets off: the route's first
// vertex after the start, or the end when there is none or it stands on the start.
TPointF RouteToward(const RoutePieces& route, TPointF start, TPointF end);

} // namespace skivora
