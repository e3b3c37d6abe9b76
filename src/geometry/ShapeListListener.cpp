/*
 * Hubs and listeners point at each other: listenTo and stopListening change the hub's vector and
 * the listener's m_hub together, and the tell functions walk that vector.
 */
#include "geometry/ShapeListListener.h"

#include <algorithm>

ShapeRemoval::ShapeRemoval(std::vector<TSK_Path*> shapes) : m_shapes(std::move(shapes)) {}

bool ShapeRemoval::contains(const TSK_Path* shape) const
{
  if (!shape) return false;
  if (!m_setBuilt) {
    m_set = PointerSet<const TSK_Path>(m_shapes);
    m_setBuilt = true;
  }
  return m_set.contains(shape);
}

ShapeListenerHub::~ShapeListenerHub()
{
  // A listener that outlives the hub would otherwise reach into the freed vector when it stops
  // listening.
  for (ShapeListListener* listener : m_listeners) listener->m_hub = nullptr;
}

void ShapeListenerHub::tellShapesLeaving(const ShapeRemoval& removal) const
{
  // Loops over a copy, as a listener that stops listening erases itself from m_listeners; the
  // m_hub test skips one that stopped before its turn.
  for (ShapeListListener* listener : std::vector<ShapeListListener*>(m_listeners))
    if (listener->m_hub == this) listener->shapesLeaving(removal);
}

void ShapeListenerHub::tellShapeChanged(TSK_Path& shape) const
{
  for (size_t i = 0; i < m_listeners.size(); ++i) m_listeners[i]->shapeChanged(shape);
}

void ShapeListenerHub::tellShapeFieldsChanged(TSK_Path& shape) const
{
  for (size_t i = 0; i < m_listeners.size(); ++i) m_listeners[i]->shapeFieldsChanged(shape);
}

ShapeListListener::~ShapeListListener()
{
  stopListening();
}

void ShapeListListener::listenTo(ShapeListenerHub& hub)
{
  // Listening again to the same hub keeps the listener's place in the telling order.
  if (m_hub == &hub) return;
  stopListening();
  hub.m_listeners.push_back(this);
  m_hub = &hub;
}

void ShapeListListener::stopListening()
{
  if (!m_hub) return;
  auto& listeners = m_hub->m_listeners;
  listeners.erase(std::remove(listeners.begin(), listeners.end(), this), listeners.end());
  m_hub = nullptr;
}
