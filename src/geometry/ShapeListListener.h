#pragma once
// Listening to a shape list. Whatever refers to shapes of a document (the selection, grabbed
// handles, the text being edited, cached group frames) listens to it and lets go of the shapes
// that leave it; nobody else keeps a list of such references to clear.
#include "platform/FlatSet.h"

#include <vector>

class TSK_Path;
class ShapeListListener;

// The shapes about to leave a list, in list order. They, and the crossing records that name
// them, are intact while listeners look at them.
class ShapeRemoval {
public:
  explicit ShapeRemoval(std::vector<TSK_Path*> shapes);

  const std::vector<TSK_Path*>& shapes() const { return m_shapes; }
  bool empty() const { return m_shapes.empty(); }
  // False for null.
  bool contains(const TSK_Path* shape) const;
  // Empties a reference to a leaving shape.
  template <class Shape> void release(Shape*& reference) const
  {
    if (contains(reference)) reference = nullptr;
  }

private:
  std::vector<TSK_Path*> m_shapes;
  // Built on the first question: many removals are never asked (no listener holds a reference).
  mutable PointerSet<const TSK_Path> m_set;
  mutable bool m_setBuilt = false;
};

// What listeners listen to: a shape list, or a relay that follows whichever list is current.
// Either side may go first: a listener that is freed stops listening, and a hub that is freed
// lets its listeners go.
class ShapeListenerHub {
public:
  ShapeListenerHub() = default;
  ShapeListenerHub(const ShapeListenerHub&) = delete;
  ShapeListenerHub& operator=(const ShapeListenerHub&) = delete;
  virtual ~ShapeListenerHub();

  bool hasListeners() const { return !m_listeners.empty(); }
  // Tells every listener in the order they came; one may stop listening meanwhile.
  void tellShapesLeaving(const ShapeRemoval& removal) const;
  void tellShapeChanged(TSK_Path& shape) const;
  void tellShapeFieldsChanged(TSK_Path& shape) const;

private:
  friend class ShapeListListener;
  std::vector<ShapeListListener*> m_listeners;
};

// A listener listens to one hub at a time.
class ShapeListListener {
public:
  ShapeListListener() = default;
  ShapeListListener(const ShapeListListener&) = delete;
  ShapeListListener& operator=(const ShapeListListener&) = delete;
  virtual ~ShapeListListener();

  // Listens to hub from now on, and to no other.
  void listenTo(ShapeListenerHub& hub);
  void stopListening();
  bool isListening() const { return m_hub != nullptr; }

  // The shapes are about to leave the list; those it owns are freed right after.
  virtual void shapesLeaving(const ShapeRemoval& removal) = 0;
  // The shape joined the list, or its geometry changed (its cached box was cleared). Listeners
  // that keep something derived from the geometry renew it; the others need not listen.
  virtual void shapeChanged(TSK_Path&) {}
  // A field of the shape other than its geometry changed without an undo step of its own: its
  // selection, its click mark, or a stored point that a question about the shape brought up to
  // date. The outline and what is built from it stay as they were; holders of copies of the
  // shape listen.
  virtual void shapeFieldsChanged(TSK_Path&) {}

private:
  friend class ShapeListenerHub;
  ShapeListenerHub* m_hub = nullptr;
};

// A hub that passes on what the list it follows tells; its listeners stay when it follows
// another list (the editor's document is made after some of its listeners).
class ShapeListRelay : public ShapeListenerHub, private ShapeListListener {
public:
  void follow(ShapeListenerHub& list) { listenTo(list); }

private:
  void shapesLeaving(const ShapeRemoval& removal) override { tellShapesLeaving(removal); }
  void shapeChanged(TSK_Path& shape) override { tellShapeChanged(shape); }
  void shapeFieldsChanged(TSK_Path& shape) override { tellShapeFieldsChanged(shape); }
};
