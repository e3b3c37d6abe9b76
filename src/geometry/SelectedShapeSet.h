#pragma once
// The selected shapes of a list, followed as their selection changes, so that questions about
// the selection need not read every shape of a large document.
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

class TSK_Path;
class TShapeList;
class ShapeRemoval;

class SelectedShapeSet {
public:
  // The shape joined the list, or a field of it changed: it is kept while it is selected.
  void follow(TSK_Path& shape);
  void shapesLeaving(const ShapeRemoval& removal);
  // Forgets every shape (the list it follows is replaced).
  void clear()
  {
    m_members.clear();
    ++m_revision;
  }

  bool empty() const { return m_members.empty(); }
  size_t size() const { return m_members.size(); }
  bool contains(const TSK_Path* shape) const;
  // The selected shapes of list in its order, as often as the list names them. Reads the list's
  // pointers only, and nothing at all while no shape is selected.
  std::vector<TSK_Path*> inOrder(const TShapeList& list) const;
  // True when it names exactly the selected shapes of list.
  bool matches(const TShapeList& list) const;
  // The selected shapes in no particular order.
  const std::unordered_set<const TSK_Path*>& members() const { return m_members; }
  // Grows whenever a shape joins or leaves the selection, or a selected shape changes: what is
  // worked out from the selection (its bounds on the rulers) is renewed when this moved on.
  uint64_t revision() const { return m_revision; }

private:
  std::unordered_set<const TSK_Path*> m_members;
  uint64_t m_revision = 0;
};
