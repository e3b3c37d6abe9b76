#include "tools/LeatherCommands.h"

#include "canvas/LeatherFill.h"
#include "canvas/PaintRules.h"
#include "document/EditorState.h"
#include "document/UndoHistory.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/Guid.h"
#include "tools/ChainPricking.h"
#include "tools/EditContext.h"
#include "tools/PathConversion.h"
#include "tools/TrimToClose.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>
#include <vector>

namespace skivora {

namespace {

// Width and height of a circle differ by at most this (millimetres).
constexpr float kCircleTolerance = 0.01f;

bool isOutline(const TSK_Path& s)
{
  return isKind(s, TShapeKind::Line) || isKind(s, TShapeKind::Bezier) || isKind(s, TShapeKind::Arc) ||
         isKind(s, TShapeKind::Ellipse);
}

// An ellipse is closed by itself.
std::vector<TSK_Path*> closedChainOf(const EditContext& ctx, TSK_Path& shape)
{
  if (isKind(shape, TShapeKind::Ellipse)) return {&shape};
  return GetConnectedChain(ctx.document(), shape);
}

// The outlines of the selection gathered into closed chains; open outlines are listed apart.
struct OutlineChains {
  std::vector<TSK_Path*> collected;
  std::vector<TSK_Path*> open;
};

OutlineChains gatherChains(const EditContext& ctx, const std::vector<TSK_Path*>& selected)
{
  OutlineChains out;
  std::unordered_set<const TSK_Path*> visited;
  for (TSK_Path* shape : selected) {
    if (!isOutline(*shape) || visited.count(shape)) continue;
    const std::vector<TSK_Path*> chain = closedChainOf(ctx, *shape);
    if (chain.empty()) {
      out.open.push_back(shape);
      continue;
    }
    for (TSK_Path* member : chain)
      if (visited.insert(member).second) out.collected.push_back(member);
  }
  return out;
}

// Copies of the open pieces closed into loops; their unbranched chains join `collected`.
void closeOpenCopies(const EditContext& ctx, const std::vector<TSK_Path*>& open, std::vector<TSK_Path*>& collected,
                     std::vector<std::unique_ptr<TSK_Path>>& copies)
{
  TShapeList& document = ctx.document();
  std::vector<TSK_Path*> pool;
  for (TSK_Path* shape : open) {
    if (!IsLineArcOrBezier(*shape)) continue;
    std::unique_ptr<TSK_Path> copy = shape->createCopy();
    copy->updateId(document.getNextID());
    copy->FMandalaID = 0;
    copy->SetSelected(false);
    pool.push_back(copy.get());
    copies.push_back(std::move(copy));
  }
  if (pool.empty()) return;
  std::vector<std::unique_ptr<TSK_Path>> closingLines;
  FindClosedLoop(pool, closingLines, [&document] { return document.getNextID(); });
  for (auto& line : closingLines) copies.push_back(std::move(line));
  std::unordered_set<const TSK_Path*> handled;
  for (TSK_Path* copy : pool) {
    if (handled.count(copy)) continue;
    const std::vector<TSK_Path*> chain = GetUnbranchedChain(pool, *copy);
    if (chain.empty()) {
      handled.insert(copy);
      continue;
    }
    for (TSK_Path* member : chain)
      if (handled.insert(member).second) collected.push_back(member);
  }
}

// The same item, an empty text counting as the empty GUID.
bool sameItem(const std::string& a, const std::string& b)
{
  const auto normal = [](const std::string& g) -> const std::string& {
    static const std::string empty = EmptyGuidString;
    return g.empty() ? empty : g;
  };
  return normal(a) == normal(b);
}

void setPicture(TSK_Path& shape, const std::string& guid)
{
  shape.FCatalogGUID = guid;
  shape.FCatalogRotation = 0.0f;
  shape.FCatalogScale = {1.0f, 1.0f};
}

} // namespace

LeatherApplyResult ApplyLeatherToSelection(const EditContext& ctx, const std::string& guid)
{
  UndoStep step(ctx);
  const std::vector<TSK_Path*> selected = ctx.GetSelectedShapes(true, true);
  bool changed = false;
  // A template whose outline is not closed (a part kept as open pieces) cannot hold a picture:
  // when nothing else takes it, the user is told why rather than left with a click that did
  // nothing.
  bool openTemplate = false;
  for (TSK_Path* shape : selected) {
    if (!isKind(*shape, TShapeKind::Other)) continue;
    if (!shape->fillPath()) {
      openTemplate = true;
      continue;
    }
    if (sameItem(shape->FCatalogGUID, guid)) continue;
    setPicture(*shape, guid);
    changed = true;
  }
  bool notClosed = false;
  if (!changed) {
    OutlineChains chains = gatherChains(ctx, selected);
    notClosed = openTemplate || !chains.open.empty();
    std::vector<std::unique_ptr<TSK_Path>> copies; // freed when done: the template has their outline
    closeOpenCopies(ctx, chains.open, chains.collected, copies);
    if (!chains.collected.empty()) {
      std::vector<TSK_Path*> pieces = chains.collected;
      const std::optional<TSK_Path*> made = ConvertShapesToOnePath(ctx, pieces, true);
      if (made && *made) {
        setPicture(**made, guid);
        changed = true;
        for (TSK_Path* piece : chains.collected) piece->SetSelected(false);
      }
    }
  }
  if (!changed) return notClosed ? LeatherApplyResult::ShapesNotClosed : LeatherApplyResult::Unchanged;
  ctx.services.RefreshCanvas();
  step.changed();
  return LeatherApplyResult::Changed;
}

bool SimulateWithLeatherPicture(const EditContext& ctx)
{
  // The templates are saved with the document: one undo step, so that they count as a change and
  // no later undo takes them away unasked.
  UndoStep step(ctx);
  std::unordered_set<const TSK_Path*> handled;
  bool made = false;
  for (TSK_Path* shape : ctx.GetSelectedShapes(true, true)) {
    shape->SetSelected(false);
    if (isKind(*shape, TShapeKind::Other) || handled.count(shape)) continue;
    std::vector<TSK_Path*> chain = isOutline(*shape) ? closedChainOf(ctx, *shape) : std::vector<TSK_Path*>{};
    if (chain.empty()) continue;
    const std::vector<TSK_Path*> members = chain;
    const std::optional<TSK_Path*> path = ConvertShapesToOnePath(ctx, chain, true);
    if (!path || !*path) continue;
    made = true;
    handled.insert(members.begin(), members.end());
  }
  if (made) step.changed();
  ctx.services.RefreshCanvas();
  return made;
}

bool RotateLeatherImage(const EditContext& ctx)
{
  UndoStep step(ctx);
  bool changed = false;
  for (TSK_Path* shape : ctx.GetSelectedShapes(false, false)) {
    if (!hasCatalogItem(*shape)) continue;
    shape->FCatalogRotation += 90.0f;
    if (shape->FCatalogRotation >= 360.0f) shape->FCatalogRotation -= 360.0f;
    changed = true;
  }
  if (!changed) return false;
  ctx.services.RefreshCanvas();
  step.changed();
  return true;
}

void ZoomLeatherImage(const EditContext& ctx, int percent)
{
  UndoStep step(ctx);
  for (TSK_Path* shape : ctx.GetSelectedShapes(true, true)) {
    if (!hasCatalogItem(*shape)) continue;
    TPointF& scale = shape->FCatalogScale;
    if (percent == 0)
      scale = {1.0f, 1.0f};
    else
      scale = {std::max(kMinCatalogScale, scale.x + float(percent) / 100.0f),
               std::max(kMinCatalogScale, scale.y + float(percent) / 100.0f)};
  }
  ctx.services.RefreshCanvas();
  step.changed();
}

} // namespace skivora
