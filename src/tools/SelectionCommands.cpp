/*
 * Changes selection flags, group ids and painting order on the document's shapes, then asks the
 * editor services to redraw. Commands that alter the drawing itself (grouping, ungrouping,
 * reordering) do so inside an UndoStep and call changed() only once the edit is made; those that
 * only select take no step. Reordering first works out the list of shapes to move, then sorts the
 * document by ranks given to them.
 */
#include "tools/SelectionCommands.h"

#include "canvas/CanvasInput.h"
#include "canvas/CanvasQueryContext.h"
#include "canvas/Selection.h"
#include "canvas/ShapeBounds.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/LayerState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

#include <unordered_map>

namespace skivora {

void SelectAllShapes(const EditContext& ctx, const LinePalette& palette)
{
  EditorState& s = ctx.state;
  const TShapeList& document = ctx.document();
  s.input.FLastKey = 0;
  for (TSK_Path* shape : document) {
    // Shapes that fail this test are left as they are, so the command adds to an existing
    // selection and does not replace it.
    if (shape->FLayerID != s.layers.FActiveLayer || !document.GetlayerVisible(shape->FLayerID) ||
        !IsOwnPaletteEntryVisible(*shape, palette))
      continue;
    shape->SetSelected(true);
    ctx.services.ShowShapeInfo(*shape);
  }
  ctx.GetSelectedShapes(false, false); // brings the selection count up to date
  ctx.services.UpdateSelectionActions();
  ctx.services.RefreshCanvas();
}

void DeselectAllShapes(const EditContext& ctx)
{
  ctx.DeselectAll();
  ctx.state.input.Clicked_Points.clear();
  ctx.services.RefreshCanvas();
}

void BackToSelectTool(CanvasInput& input)
{
  input.pressTool(ToolButton::sbSelect);
  input.sbToolsClick(ToolButton::sbSelect);
}

// Each mode touches one side only. UnselectOthers narrows the current selection: shapes of the
// type that were not selected stay unselected.
void SelectByLineType(const EditContext& ctx, int paletteIndex, LineTypeSelection how)
{
  for (TSK_Path* shape : ctx.document()) {
    const bool ofType = shape->FPalletIndex == paletteIndex;
    switch (how) {
    case LineTypeSelection::SelectAll:
      if (ofType) shape->SetSelected(true);
      break;
    case LineTypeSelection::Unselect:
      if (ofType) shape->SetSelected(false);
      break;
    case LineTypeSelection::UnselectOthers:
      if (!ofType) shape->SetSelected(false);
      break;
    }
  }
  ctx.services.UpdateSelectionActions();
  ctx.services.RefreshCanvas();
}

bool CreateGroup(const EditContext& ctx)
{
  TShapeList& document = ctx.document();
  if (CountSelectedShapes(document, false, false) < 2) return false;
  // Opened after the count check, so a refused command starts no step.
  UndoStep step(ctx);
  const int32_t group = document.getNextID();
  // Overwrites an earlier group id, so a group that is only partly selected loses these members to
  // the new one.
  for (TSK_Path* shape : AllSelectedShapes(document)) shape->FGroupID = group;
  step.changed();
  ctx.services.RefreshCanvas();
  return true;
}

bool Ungroup(const EditContext& ctx)
{
  // Opened before SelectGroupMembers because that call already makes the edit; when it reports no
  // change, the step ends without changed().
  UndoStep step(ctx);
  if (!SelectGroupMembers(ctx.document(), true)) return false;
  step.changed();
  ctx.services.UpdateSelectionActions();
  ctx.services.RefreshCanvas();
  return true;
}

namespace {

// The shapes an order command moves, in the order it moves them: the selection without holes in
// document order, where a selected mandala copy stands for its mandala: every copy of it, in
// document order, moves at that copy's place.
std::vector<TSK_Path*> shapesToReorder(const EditContext& ctx)
{
  const std::vector<TSK_Path*> selected = ctx.GetSelectedShapes(false, true);
  std::unordered_map<int32_t, std::vector<TSK_Path*>> mandalas;
  for (const TSK_Path* shape : selected)
    if (shape->FMandalaID > 0) mandalas.try_emplace(shape->FMandalaID);
  // The whole document is scanned because copies that are not selected have to move as well.
  if (!mandalas.empty())
    for (TSK_Path* shape : ctx.document())
      if (shape->FMandalaID > 0)
        if (auto it = mandalas.find(shape->FMandalaID); it != mandalas.end()) it->second.push_back(shape);
  std::vector<TSK_Path*> out;
  for (TSK_Path* shape : selected) {
    if (shape->FMandalaID <= 0) {
      out.push_back(shape);
      continue;
    }
    const auto it = mandalas.find(shape->FMandalaID);
    if (it == mandalas.end()) continue; // its mandala has moved already
    out.insert(out.end(), it->second.begin(), it->second.end());
    // Erasing the entry keeps each copy in the list once. With A, M1, B, M2 selected and M3 a
    // further copy of the same mandala, the result is A, M1, M2, M3, B.
    mandalas.erase(it);
  }
  return out;
}

// One stable sort instead of a removal and insertion per shape: the moved shapes get ranks
// before (negative) or after (positive) the others, which keep rank 0 and their order.
bool reorder(const EditContext& ctx, bool toFront)
{
  const std::vector<TSK_Path*> moved = shapesToReorder(ctx);
  if (moved.empty()) return false;
  UndoStep step(ctx);
  std::unordered_map<const TSK_Path*, int64_t> rank;
  const int64_t n = int64_t(moved.size());
  // Ranks start at 1 or -1 so that no moved shape ties with the rest at 0. For A B C D with B and
  // D selected, the front order is A C B D and the back order is D B A C.
  for (int64_t i = 0; i < n; ++i) rank[moved[size_t(i)]] = toFront ? i + 1 : -(i + 1);
  const auto rankOf = [&rank](const TSK_Path* shape) {
    // find, not operator[], so that looking up an unmoved shape adds no entry while the sort runs.
    const auto it = rank.find(shape);
    return it == rank.end() ? int64_t(0) : it->second;
  };
  ctx.document().sort([&rankOf](const TSK_Path* a, const TSK_Path* b) { return rankOf(a) < rankOf(b); });
  step.changed();
  ctx.services.RefreshCanvas();
  return true;
}

} // namespace

bool BringToFront(const EditContext& ctx)
{
  return reorder(ctx, true);
}

bool SendToBack(const EditContext& ctx)
{
  return reorder(ctx, false);
}

// Goes by the selected flag alone, so shapes on hidden layers count too.
int CountSelectedOfType(const TShapeList& document, TShapeKind kind)
{
  int count = 0;
  for (const TSK_Path* shape : document)
    if (shape->FSelected && shape->FShapeType == kind) ++count;
  return count;
}

// The centre of the joint box, not the mean of the shapes' centres: spans of 0 to 10, 20 to 30 and
// 90 to 100 give 50.
TPointF CenterOfShapes(const std::vector<TSK_Path*>& shapes)
{
  return GetBoundsOfShapes(shapes).center();
}

} // namespace skivora
