// Stitching holes from the automation interface: one hole, a row along the route between two
// points, a row round a whole outline, the stitch order repaired and the thread set. The rows are
// laid by the editor's own pricking code, with the request's choices in place of the pricking
// tab's. Every value is read and checked before anything changes; a request that changes the
// drawing is one undo step and shows no message (a walk stopped by its length guard is a failed
// trial, no more).
#include "automation/McpRoutes.h"
#include "automation/McpValues.h"
#include "canvas/EditingQueries.h"
#include "canvas/EditorCanvasQueries.h"
#include "canvas/HitTest.h"
#include "canvas/LinePalette.h"
#include "document/DocumentFile.h" // kStitchHolePaletteIndex
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/LayerState.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "geometry/PathConnection.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/AsciiText.h"
#include "platform/NumberText.h"
#include "stitching/PrickingIron.h"
#include "tools/PrickingTool.h"
#include "tools/RoutePricking.h" // LongestRoutePitch, PitchSearchSettings
#include "tools/StitchOrder.h"
#include "tools/StitchPlacement.h"
#include "tools/StitchSimulationCommands.h"

#include <algorithm>
#include <fmt/format.h>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace skivora {
namespace {

constexpr const char* kNoIron = R"({"ok":false,"error":"no pricking iron selected"})";

// One request may not ask for more than this: a finer pitch or more holes could hold the
// window's thread for minutes.
constexpr float kMinPitchMm = 0.5f;
constexpr float kMaxPitchMm = 100.0f;
constexpr int32_t kMaxHoleCount = 10000;
// The hole-count box takes no fewer holes than this.
constexpr int32_t kMinHoleCountBox = 2;

// The blade type of "stitchType": "french" F, "flat" L, "round" R, anything else D.
std::string bladeTypeOf(const McpBody& body)
{
  if (!body.has("stitchType")) return "D";
  const std::string text = toLowerAscii(McpString(body["stitchType"], "stitchType"));
  if (text == "french") return "F";
  if (text == "flat") return "L";
  if (text == "round") return "R";
  return "D";
}

// What the two row routes read besides their points. Any refusal is the reply text.
struct RowRequest {
  std::string mode = "auto"; // lower-cased
  float pitch = 4.0f;
  int32_t holeCount = 10;
  std::optional<int32_t> cornerMode;
  std::string blade = "D";
  int32_t layer = 0;
};

std::optional<std::string> readRow(const McpContext& ctx, const McpBody& body, RowRequest& row)
{
  if (body.has("mode")) row.mode = toLowerAscii(McpString(body["mode"], "mode"));
  if (body.has("pitchMm")) row.pitch = body.floatValue("pitchMm");
  if (body.has("holeCount")) row.holeCount = body.integer("holeCount");
  if (body.has("cornerMode")) row.cornerMode = body.integer("cornerMode");
  row.blade = bladeTypeOf(body);
  row.layer = McpLayerFromBody(&body, ctx.edit.document(), ctx.edit.state.layers.FActiveLayer);
  if (!(row.pitch >= kMinPitchMm && row.pitch <= kMaxPitchMm)) return McpOutOfRangeReply("pitchMm");
  if (row.holeCount > kMaxHoleCount) return McpOutOfRangeReply("holeCount");
  return std::nullopt;
}

// For one request the selected iron stands in with the request's blade type: a copy, so the
// iron of the pricking tab and the holes it made never change. The tab's iron is back however
// the request ends.
class RequestIron {
public:
  RequestIron(StitchState& stitch, const std::string& bladeType)
      : m_stitch(stitch), m_saved(stitch.FSelectedPrickingIron)
  {
    if (!m_saved || m_saved->FBladeType == bladeType) return;
    std::shared_ptr<TPrickingIron> copy = m_saved->Clone();
    copy->FBladeType = bladeType;
    m_stitch.FSelectedPrickingIron = std::move(copy);
  }
  ~RequestIron() { m_stitch.FSelectedPrickingIron = m_saved; }
  RequestIron(const RequestIron&) = delete;
  RequestIron& operator=(const RequestIron&) = delete;

private:
  StitchState& m_stitch;
  std::shared_ptr<const TPrickingIron> m_saved;
};

// The canvas queries of the editor, with new holes going to (and existing holes looked for on)
// the layer.
CanvasQueryContext queryOn(const McpContext& ctx, int32_t layer)
{
  EditorState& state = ctx.edit.state;
  CanvasQueryContext query = queryContextOf(state, state.document.FIntersections, ctx.palette);
  query.FActiveLayer = layer;
  return query;
}

// New holes look as every stitching hole does (its palette entry) and follow "Reverse".
HolePlacementContext placementOf(const McpContext& ctx, const CanvasQueryContext& query)
{
  HolePlacementContext placement{query, ctx.edit.state.stitch};
  if (ctx.palette.contains(kStitchHolePaletteIndex)) {
    const TDrawPallet& entry = ctx.palette[kStitchHolePaletteIndex];
    placement.holeColor = entry.GetColor();
    placement.holeThickness = entry.FThickness;
    placement.holeDash = entry.FDash;
  }
  placement.inverted = ctx.edit.state.stitch.FIsInvertedStitchMode;
  return placement;
}

// The holes a placement adds, in document order.
class NewHoles {
public:
  explicit NewHoles(const TShapeList& document) : m_document(document), m_before(document.begin(), document.end()) {}

  std::vector<int32_t> ids() const
  {
    std::vector<int32_t> out;
    for (const TSK_Path* shape : m_document)
      if (shape && shape->FShapeType == TShapeKind::StitchHole && !m_before.count(shape)) out.push_back(shape->ID());
    return out;
  }

private:
  const TShapeList& m_document;
  std::unordered_set<const TSK_Path*> m_before;
};

// One undo step for what was made, and the picture.
void commit(const McpContext& ctx, bool changed)
{
  if (changed) TakeUndoSnapshot(ctx.edit);
  ctx.edit.services.RefreshCanvas();
}

std::string rowReply(size_t holes, float pitch, std::optional<int32_t> cornerMode, const std::vector<int32_t>& ids)
{
  std::string corner = cornerMode ? fmt::format(R"(,"cornerMode":{})", *cornerMode) : std::string();
  return fmt::format(R"({{"ok":true,"holeCount":{},"actualPitchMm":{}{},"createdIds":{}}})", holes,
                     McpUpToThreeDecimals(pitch), corner, McpIdList(ids));
}

// Corner modes 0 and 1 along the route: the pieces as one open chain, by corners. Nullopt when
// the pieces make no chain or no position, and the row is laid evenly instead.
std::optional<std::string> prickRouteByCorners(const McpContext& ctx, const HolePlacementContext& placement,
                                               const RoutePieces& route, TPointF start, const RowRequest& row,
                                               int32_t cornerMode)
{
  const std::vector<TSK_Path*> startFirst(route.pieces.rbegin(), route.pieces.rend());
  OrderedChain chain;
  OrderChain(startFirst, chain, start);
  if (chain.pieces.empty()) return std::nullopt;
  const NewHoles made(placement.query.PathList);
  int positions = 0;
  if (cornerMode == 0)
    PlaceHolesByPitch(placement, chain.pieces, false, positions, false,
                      ctx.window.PrickingOptions(ctx.edit).cornerThreshold, row.pitch);
  else
    PlaceHolesPerPiece(placement, chain.pieces, false, positions, false, row.pitch);
  if (positions == 0) return std::nullopt;
  const std::vector<int32_t> ids = made.ids();
  commit(ctx, !ids.empty());
  return rowReply(ids.size(), row.pitch, cornerMode, ids);
}

// The route of an even row: its pieces from the end back to the start, its two ends and the
// point that sets which way the first step goes.
struct EvenRow {
  const std::vector<TSK_Path*>& pieces;
  TPointF start;
  TPointF end;
  TPointF toward;
  float length; // along the route
};

// The trials of an even row. Each is a dry divider walk at one pitch; a trial that reaches an
// estimate is kept only when no trial was kept yet or its gap at the end point is strictly
// smaller than the kept one's. A walk stopped by its length guard, or an estimate wider than the
// route or a walk may go, is a failed trial.
class EvenRowSearch {
public:
  EvenRowSearch(const HolePlacementContext& placement, const EvenRow& row, float startPitch)
      : m_placement(placement), m_row(row), m_longest(LongestRoutePitch(row.length)), m_bestPitch(startPitch)
  {
  }

  void TryRoute(float pitch)
  {
    std::vector<TPointF> centres, directions;
    const PathWalkResult walk = PlaceStitchesAlongPath(m_placement, m_row.pieces, m_row.start, m_row.end, m_row.toward,
                                                       true, pitch, centres, directions, false);
    if (!(walk.bestPitch > 0 && walk.bestPitch <= m_longest)) return;
    if (!m_kept || walk.remaining < m_bestGap) KeepBest(walk, std::move(centres), std::move(directions));
  }

  // The estimate of the kept trial; the start pitch while none is kept.
  float bestPitch() const { return m_bestPitch; }
  float bestGap() const { return m_bestGap; }
  const std::vector<TPointF>& centres() const { return m_centres; }
  const std::vector<TPointF>& directions() const { return m_directions; }

private:
  void KeepBest(const PathWalkResult& walk, std::vector<TPointF>&& centres, std::vector<TPointF>&& directions)
  {
    m_kept = true;
    m_bestGap = walk.remaining;
    m_bestPitch = walk.bestPitch;
    m_centres = std::move(centres);
    m_directions = std::move(directions);
  }

  const HolePlacementContext& m_placement;
  const EvenRow& m_row;
  const float m_longest;
  bool m_kept = false;
  float m_bestGap = 2147483648.0f; // 2^31 mm: no row yet
  float m_bestPitch;
  std::vector<TPointF> m_centres;
  std::vector<TPointF> m_directions;
};

} // namespace

ChainPrickOptions McpWindowServices::PrickingOptions(const EditContext& ctx)
{
  const SettingsState& settings = ctx.state.settings;
  const TSK_Options& o = settings.FOptions;
  ChainPrickOptions options;
  options.mode = settings.FSettingsControls.rbFixedPitch ? PitchMode::Fixed : PitchMode::Auto;
  options.cornerMode = settings.FSettingsControls.cmbCornerMode;
  options.cornerThreshold = settings.FSettingsControls.nbCornerAngle;
  options.search.steps = o.AutoPitchSteps;
  options.search.precision = o.AutoPitchPrecision;
  options.search.stopGap = o.AutoPitchStopGap;
  options.search.forceFitLastPrick = o.ForceFitLastPrick;
  return options;
}

void McpWindowServices::ShowStitchPattern(const EditContext& ctx)
{
  SetStitchPatternShown(ctx.state, true);
}

std::string McpAddStitchHole(const McpContext& ctx, const McpRequest& request)
{
  const auto body = McpBody::parse(request.body);
  if (!body) return kMcpInvalidBody;
  const TPointF centre{body->floatValue("cx"), body->floatValue("cy")};
  const float rotation = body->has("angle") ? body->floatValue("angle") : 0.0f;
  const std::string blade = bladeTypeOf(*body);
  const int32_t layer = McpLayerFromBody(&*body, ctx.edit.document(), ctx.edit.state.layers.FActiveLayer);
  StitchState& stitch = ctx.edit.state.stitch;
  if (!stitch.FSelectedPrickingIron) return kNoIron;

  const RequestIron iron(stitch, blade);
  const CanvasQueryContext query = queryOn(ctx, layer);
  TSK_Path* hole = AddStitchHole(placementOf(ctx, query), centre, rotation);
  commit(ctx, true);
  return fmt::format(R"({{"ok":true,"id":{}}})", hole->ID());
}

std::string McpStitchAlongPath(const McpContext& ctx, const McpRequest& request)
{
  const auto body = McpBody::parse(request.body);
  if (!body) return kMcpInvalidBody;
  if (!body->has("startPoint") || !body->has("endPoint")) return R"({"error":"startPoint and endPoint are required"})";
  const TPointF start = McpPoint((*body)["startPoint"], "startPoint");
  const TPointF end = McpPoint((*body)["endPoint"], "endPoint");
  RowRequest row;
  if (auto refused = readRow(ctx, *body, row)) return *refused;
  const int32_t cornerMode = row.cornerMode.value_or(2);
  StitchState& stitch = ctx.edit.state.stitch;
  if (!stitch.FSelectedPrickingIron) return kNoIron;

  const RequestIron iron(stitch, row.blade);
  const CanvasQueryContext query = queryOn(ctx, row.layer);
  const HolePlacementContext placement = placementOf(ctx, query);
  TVertexNetwork network(query.PathList.items(), query.FIntersections);
  if (!network.dpConnect(start, end)) return R"({"ok":false,"error":"no route found between startPoint and endPoint"})";
  const TRouteVertex* goal = network.GetVertex(end);
  if (!goal) return R"({"ok":false,"error":"destination vertex not found in network"})";
  const RoutePieces route = CollectRoutePieces(network, *goal);

  if (cornerMode < 2 && !route.pieces.empty())
    if (auto reply = prickRouteByCorners(ctx, placement, route, start, row, cornerMode)) return *reply;

  // Evenly along the route: the divider walk tried dry at a series of pitches, and the best row
  // laid as it came out, hole by hole, unlinked.
  const EvenRow even{route.pieces, start, end, RouteToward(route, start, end), goal->MinDist()};
  float startPitch = row.pitch;
  if (row.mode == "count") {
    if (row.holeCount <= 1) return R"({"ok":false,"error":"cannot compute pitch: no route or holeCount <= 1"})";
    startPitch = even.length / float(row.holeCount - 1);
    if (!(startPitch >= kMinPitchMm)) return McpOutOfRangeReply("holeCount");
  }
  EvenRowSearch search(placement, even, startPitch);
  search.TryRoute(startPitch);
  const float base = search.bestPitch();
  if ((row.mode == "auto" || row.mode == "count") && base > 0) {
    const PitchSearchSettings settings = ctx.window.PrickingOptions(ctx.edit).search;
    for (int i = 0; i < settings.steps && search.bestGap() >= settings.stopGap; ++i) {
      const float step = float(i) * settings.precision;
      search.TryRoute(base + step);
      if (step > 0) search.TryRoute(base - step);
    }
  }

  std::vector<int32_t> ids;
  for (size_t k = 0; k < search.centres().size(); ++k) {
    TPointF unit;
    float rotation = 0;
    DirectionAndAngle(TPointF{0, 0}, search.directions()[k], unit, rotation);
    ids.push_back(AddStitchHole(placement, search.centres()[k], rotation)->ID());
  }
  commit(ctx, !ids.empty());
  return rowReply(ids.size(), search.bestPitch(), std::nullopt, ids);
}

std::string McpStitchLoop(const McpContext& ctx, const McpRequest& request)
{
  const auto body = McpBody::parse(request.body);
  if (!body) return kMcpInvalidBody;
  if (!body->has("pointOnLoop")) return R"({"error":"pointOnLoop is required"})";
  const TPointF at = McpPoint((*body)["pointOnLoop"], "pointOnLoop");
  RowRequest row;
  if (auto refused = readRow(ctx, *body, row)) return *refused;
  // The pricking tab's corner box has three items; any other index would leave it on none.
  if (row.cornerMode && (*row.cornerMode < 0 || *row.cornerMode > 2)) return McpOutOfRangeReply("cornerMode");
  StitchState& stitch = ctx.edit.state.stitch;
  if (!stitch.FSelectedPrickingIron) return kNoIron;

  // The outline is looked for on the active layer; the holes go to the request's layer.
  TShapeList& document = ctx.edit.document();
  const CanvasQueryContext active = queryOn(ctx, ctx.edit.state.layers.FActiveLayer);
  const std::vector<TSK_Path*> hits = ShapesAtPoint(active, document, false, at, true, false, false);
  if (hits.empty()) return R"({"ok":false,"error":"no shape found near pointOnLoop"})";
  const WholeOutline outline = WholeOutlineOf(document, *hits.front());
  if (outline.chain.empty()) return R"({"ok":false,"error":"shape at pointOnLoop is not part of a closed loop"})";

  ChainPrickOptions options = ctx.window.PrickingOptions(ctx.edit);
  options.pitch = row.pitch;
  if (row.cornerMode) options.cornerMode = *row.cornerMode;
  options.mode = row.mode == "count" ? PitchMode::HoleCount : row.mode == "fixed" ? PitchMode::Fixed : PitchMode::Auto;
  if (options.mode == PitchMode::HoleCount) {
    const int32_t wanted = std::max(row.holeCount, kMinHoleCountBox);
    if (ChainLength(outline.chain) / float(wanted) < kMinPitchMm) return McpOutOfRangeReply("holeCount");
    options.wantedHoles = float(wanted);
  }

  const RequestIron iron(stitch, row.blade);
  const CanvasQueryContext query = queryOn(ctx, row.layer);
  const NewHoles made(document);
  const ChainPrickResult pricked = AutoPrickChain(placementOf(ctx, query), outline.chain, outline.start, options);
  const std::vector<int32_t> ids = made.ids();
  commit(ctx, !ids.empty());
  return fmt::format(R"({{"ok":true,"holeCount":{},"actualPitchMm":{},"createdIds":{}}})", pricked.count,
                     McpUpToThreeDecimals(pricked.pitch), McpIdList(ids));
}

std::string McpFixStitchOrder(const McpContext& ctx, const McpRequest&)
{
  const TShapeList& document = ctx.edit.document();
  std::vector<TSK_Path*> holes;
  std::vector<std::pair<int32_t, int32_t>> linksBefore;
  for (TSK_Path* shape : document) {
    if (!shape || shape->FShapeType != TShapeKind::StitchHole) continue;
    holes.push_back(shape);
    linksBefore.emplace_back(shape->FPrevStitchID, shape->FNextStitchID);
  }
  const int reordered = reorderStitchesAlongShapes(document, holes);
  bool changed = false;
  for (size_t i = 0; i < holes.size() && !changed; ++i)
    changed = linksBefore[i] != std::pair(holes[i]->FPrevStitchID, holes[i]->FNextStitchID);
  if (reordered > 0) commit(ctx, changed);
  return fmt::format(R"({{"ok":true,"reordered":{}}})", reordered);
}

std::string McpSetThread(const McpContext& ctx, const McpRequest& request)
{
  const auto body = McpBody::parse(request.body);
  if (!body) return kMcpInvalidBody;
  const auto optionalFloat = [&](std::string_view key) -> std::optional<float> {
    if (!body->has(key)) return std::nullopt;
    return body->floatValue(key);
  };
  const std::optional<float> cycle = optionalFloat("cycleMm");
  const std::optional<float> leather = optionalFloat("leatherMm");
  const std::optional<float> phase = optionalFloat("startPhase");
  const std::optional<float> diameter = optionalFloat("diameterMm");
  std::optional<std::string> code;
  if (body->has("code")) code = std::string(McpString((*body)["code"], "code"));
  std::optional<std::unordered_set<int32_t>> listed;
  if (const JsonNode ids = (*body)["shapeIds"]) {
    const std::vector<int32_t> distinct = McpDistinctIds(ids, "shapeIds");
    listed.emplace(distinct.begin(), distinct.end());
  }

  TSK_Options& options = ctx.edit.state.settings.FOptions;
  if (cycle) options.ThreadCycleMm = *cycle;
  if (leather) options.LeatherThicknessMm = *leather;
  if (phase) options.ThreadStartPhase = *phase;
  int applied = 0;
  bool changed = false;
  if (code || diameter) {
    for (TSK_Path* shape : ctx.edit.document()) {
      if (!shape || shape->FShapeType != TShapeKind::StitchHole) continue;
      if (listed && !listed->count(shape->ID())) continue;
      if (code && shape->FThreadCode != *code) {
        shape->FThreadCode = *code;
        changed = true;
      }
      if (diameter && shape->FThreadDiameter != *diameter) {
        shape->FThreadDiameter = *diameter;
        changed = true;
      }
      ++applied;
    }
  }
  ctx.window.ShowStitchPattern(ctx.edit);
  commit(ctx, changed);
  return fmt::format(R"({{"ok":true,"applied":{},"cycleMm":{},"leatherMm":{},"startPhase":{}}})", applied,
                     formatFixed(options.ThreadCycleMm, 1), formatFixed(options.LeatherThicknessMm, 2),
                     formatFixed(options.ThreadStartPhase, 2));
}

} // namespace skivora
