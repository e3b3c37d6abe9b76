/*
 * Renumbers copied shapes in two passes: renumber runs per copy and records stitch holes, then
 * relinkHoles translates their links once the hole map is complete.
 */
#include "tools/CopyIds.h"

#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

namespace skivora {

void CopyIds::renumber(TSK_Path& copy)
{
  auto [group, isNew] = m_groups.emplace(copy.FGroupID, 0);
  if (isNew) group->second = m_document.getNextID();
  copy.FGroupID = group->second;
  // Read before updateId, because the links still to be translated name old ids.
  const int32_t oldId = copy.ID();
  copy.updateId(m_document.getNextID());
  if (isKind(copy, TShapeKind::StitchHole)) {
    m_holeIds[oldId] = copy.ID();
    m_holes.push_back(&copy);
  }
}

void CopyIds::relinkHoles()
{
  const auto follow = [this](int32_t id) {
    const auto it = m_holeIds.find(id);
    return it == m_holeIds.end() ? -1 : it->second;
  };
  for (TSK_Path* hole : m_holes) {
    hole->FPrevStitchID = follow(hole->FPrevStitchID);
    hole->FNextStitchID = follow(hole->FNextStitchID);
    hole->calcStitchInOutPos();
  }
}

} // namespace skivora
