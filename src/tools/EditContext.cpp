#include "tools/EditContext.h"

#include "geometry/SKIntersections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "shell/EditorState.h"

#include <set>
#include <stdexcept>

namespace skivora {
namespace {

bool takesPartInIntersections(const TSK_Path& shape)
{
  if (shape.FIsDimensionLine) return false;
  return shape.FShapeType != ShapeKind::StitchHole && shape.FShapeType != ShapeKind::Other &&
         shape.FShapeType != ShapeKind::Text;
}

bool layersMeet(const TShapeList& document, const TSK_Path& a, const TSK_Path& b)
{
  if (a.FLayerID == b.FLayerID) return true;
  return !document.GetIsIndependentLayer(a.FLayerID) && !document.GetIsIndependentLayer(b.FLayerID);
}

} // namespace

TShapeList& EditContext::document() const
{
  if (!state.PathList) throw std::logic_error("The document has not been made yet");
  return *state.PathList;
}

std::unique_ptr<TSK_Path> EditContext::newShape() const
{
  const ShapePen pen = services.currentPen();
  return std::make_unique<TSK_Path>(pen.paletteIndex, pen.color, pen.thickness, pen.dash, document().getNextID());
}

TSK_Path* EditContext::addToDocument(std::unique_ptr<TSK_Path> shape) const
{
  TSK_Path* added = shape.get();
  document().add(std::move(shape), state.FActiveLayer);
  return added;
}

void EditContext::UpdateIntersectionsOf(TSK_Path* shape) const
{
  if (!shape || !takesPartInIntersections(*shape)) return;
  TShapeList& list = document();
  for (TSK_Path* other : list) {
    if (other == shape || !takesPartInIntersections(*other)) continue;
    if (!list.GetlayerVisible(other->FLayerID) || !layersMeet(list, *shape, *other)) continue;
    for (auto& rec : GetPathIntersections(shape, other)) state.FIntersections.Add(std::move(rec));
  }
}

void EditContext::RemoveIntersectionsOf(TSK_Path* shape) const
{
  state.FIntersections.removeIf(
      [shape](const TIntersection& rec) { return rec.FPath1 == shape || rec.FPath2 == shape; });
}

void EditContext::DeselectAll() const
{
  for (TSK_Path* shape : document()) {
    if (!shape->FSelected) continue;
    shape->SetSelected(false);
    shape->clearTempParams();
  }
  state.FSelectionCount = 0;
}

std::vector<TSK_Path*> SelectedShapes(const TShapeList& document, bool excludeDots, bool excludeHoles)
{
  std::vector<TSK_Path*> result;
  std::set<int32_t> mandalas;
  for (TSK_Path* shape : document) {
    if (!shape->FSelected) continue;
    if (excludeDots && shape->FShapeType == ShapeKind::Dot) continue;
    if (excludeHoles && shape->FShapeType == ShapeKind::StitchHole) continue;
    if (shape->FMandalaID > 0 && !mandalas.insert(shape->FMandalaID).second) continue;
    result.push_back(shape);
  }
  return result;
}

} // namespace skivora
