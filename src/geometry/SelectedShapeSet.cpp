/*
 * Keeps pointers to the selected shapes up to date as shapes change or leave, moving a revision
 * number on, so a caller can tell when results worked out from the selection are stale. follow and
 * shapesLeaving feed the set; inOrder filters a list through it.
 */
#include "geometry/SelectedShapeSet.h"

#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "geometry/ShapeListListener.h"

#include <algorithm>

namespace {
// Up to this many members, a list walk compares against a plain array instead of hashing.
constexpr size_t SmallSelection = 8;
} // namespace

void SelectedShapeSet::follow(TSK_Path& shape)
{
  if (shape.FSelected) {
    // Inserting a shape already held changes nothing in the set, but the revision still grows
    // because one of its fields may have changed.
    m_members.insert(&shape);
    ++m_revision;
  } else if (!m_members.empty() && m_members.erase(&shape) > 0) {
    ++m_revision;
  }
}

void SelectedShapeSet::shapesLeaving(const ShapeRemoval& removal)
{
  if (m_members.empty()) return;
  for (const TSK_Path* shape : removal.shapes())
    if (m_members.erase(shape) > 0) ++m_revision;
}

bool SelectedShapeSet::contains(const TSK_Path* shape) const
{
  return m_members.count(shape) != 0;
}

std::vector<TSK_Path*> SelectedShapeSet::inOrder(const TShapeList& list) const
{
  std::vector<TSK_Path*> selected;
  if (m_members.empty()) return selected;
  selected.reserve(m_members.size());
  if (m_members.size() <= SmallSelection) {
    const std::vector<const TSK_Path*> few(m_members.begin(), m_members.end());
    for (TSK_Path* shape : list.items())
      if (std::find(few.begin(), few.end(), shape) != few.end()) selected.push_back(shape);
  } else {
    for (TSK_Path* shape : list.items())
      if (m_members.count(shape)) selected.push_back(shape);
  }
  return selected;
}

bool SelectedShapeSet::matches(const TShapeList& list) const
{
  std::unordered_set<const TSK_Path*> selected;
  // Goes by each shape's own flag, skipping null entries; a shape listed twice counts once.
  for (const TSK_Path* shape : list)
    if (shape && shape->FSelected) selected.insert(shape);
  return selected == m_members;
}
