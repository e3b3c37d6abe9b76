/*
 * Refuses null, stitch holes, OTHER shapes and texts first, so the layer lookup runs only for
 * kinds the checks cover.
 */
#include "tools/LintTarget.h"

#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

namespace skivora {

bool IsLintTarget(const TShapeList& document, const TSK_Path* shape)
{
  if (!shape) return false;
  const TShapeKind kind = shape->Kind();
  if (kind == TShapeKind::StitchHole || kind == TShapeKind::Other || kind == TShapeKind::Text) return false;
  return document.GetlayerVisible(shape->FLayerID);
}

} // namespace skivora
