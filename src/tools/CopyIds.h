#pragma once
// New ids for copies put into a document: each copy its own id, each copied group one new group
// (0, no group, stays 0), and the stitch links of copied holes pointing at the copies of their
// neighbours (−1 for a neighbour that was not copied).
#include <cstdint>
#include <unordered_map>
#include <vector>

class TSK_Path;
class TShapeList;

namespace skivora {

class CopyIds {
public:
  explicit CopyIds(TShapeList& document) : m_document(document) {}

  // The copy's group, from a new id the first time its old group is met; a new shape id.
  void renumber(TSK_Path& copy);
  // After every copy is in: the copied holes' links follow their neighbours' copies.
  void relinkHoles();

private:
  TShapeList& m_document;
  std::unordered_map<int32_t, int32_t> m_groups{{0, 0}};
  std::unordered_map<int32_t, int32_t> m_holeIds; // old id → new id
  std::vector<TSK_Path*> m_holes;
};

} // namespace skivora
