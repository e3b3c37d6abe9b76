#pragma once
// The boxes of a document's shapes in a grid kept from one edit to the next, so that "which
// shapes could meet this box" costs what lies near the box, not a look at every shape.
//
// It listens to the document (directly or through a relay). A shape that joins, or whose
// geometry changes, is noted and its box read again at the next question; a shape that leaves
// is dropped. Each shape's place in the list is noted too and checked on every answer: after a
// new order (or a shape told to be leaving that stayed) one pass over the list finds the places
// again, and the count of shapes is compared on every question, so an answer never rests on a
// notice that did not come.
//
// A shape's cached box (getBoundary) changes only through resetBoundary, which the owning list
// tells its listeners. A shape the list does not own, or whose box is not cached (no outline),
// is never told about: its live box is read on every question instead.
#include "geometry/ShapeBoxIndex.h"
#include "geometry/ShapeListListener.h"
#include "platform/PointF.h"

#include <cstdint>
#include <vector>

class TSK_Path;
class TShapeList;

class KeptShapeBoxes : public ShapeListListener {
public:
  KeptShapeBoxes() = default;

  // Fills `out` (emptied first) with the positions in `list` of every shape whose box
  // (getBoundary(false)), grown by margin, meets `box`; ascending, so that a caller walking them
  // visits the shapes in document order as a full scan would. `list` must be the list this
  // listens to; another list is indexed afresh.
  void near(const TShapeList& list, const TRectF& box, float margin, std::vector<int>& out);
  // Indexes the whole list now (a document just read), so that the first question need not.
  void build(const TShapeList& list);
  // How often the whole list was indexed, and how often its places were looked up again (for
  // tests).
  int fullBuilds() const { return m_fullBuilds; }
  int placeSearches() const { return m_placeSearches; }
  // Boxes from the grid compared with the questions so far (for tests).
  size_t candidatesLooked() const { return m_candidates; }

  void shapesLeaving(const ShapeRemoval& removal) override;
  void shapeChanged(TSK_Path& shape) override;

private:
  struct Entry {
    TSK_Path* shape = nullptr;
    int32_t record = -1;   // its box in m_records; -1: none (loose, or not read yet)
    int32_t position = -1; // its place in the list when last seen; -1: not known
    uint32_t seen = 0;     // the place search that last found it
    bool left = false;     // told to be leaving
    bool pending = false;  // in m_pending: its box is read at the next question
    bool loose = false;    // in m_loose: its live box is read on every question
  };
  struct Record {
    TRectF box;
    int32_t entry;
  };

  int32_t find(const TSK_Path* shape) const;
  int32_t addEntry(TSK_Path* shape, int32_t position);
  void mapInsert(const TSK_Path* shape, int32_t entry);
  void leave(Entry& entry);
  void revive(Entry& entry);
  // Reads the shape's box: into the records (and the grid, its old box out), or into the loose
  // list.
  void readBox(const TShapeList& list, int32_t e, bool intoGrid = true);
  void settlePending(const TShapeList& list);
  // Places of joined shapes not placed yet, looked for among the last shapes of the list.
  void placeNewShapes(const TShapeList& list);
  // One pass over the list: every place again, shapes told to be leaving that stayed taken back.
  // False when the list holds a shape never heard of, or misses one not told to be leaving.
  bool searchPlaces(const TShapeList& list);
  void rebuildGrid();
  // The answer from the index as it is; false when a candidate is not where it was noted.
  bool collect(const TShapeList& list, const TRectF& box, float margin, std::vector<int>& out);

  const TShapeList* m_list = nullptr;
  bool m_built = false;
  bool m_rebuild = false; // more notices than shapes: index everything again
  std::vector<Entry> m_entries;
  size_t m_live = 0; // entries not told to be leaving
  // Shape -> entry, open addressing; a shape that left keeps its entry until the next build.
  std::vector<const TSK_Path*> m_keys;
  std::vector<int32_t> m_values;
  size_t m_mapSize = 0;
  unsigned m_shift = 64;
  // Every box read since the grid was laid out; the grid lists those of the shapes not told to be
  // leaving, each under its record's number.
  std::vector<Record> m_records;
  ShapeBoxIndex m_grid;
  size_t m_laidOutFor = 0; // records when the grid was laid out
  size_t m_candidates = 0;
  std::vector<int32_t> m_pending;
  std::vector<int32_t> m_loose;
  size_t m_unplaced = 0; // joined entries whose place is not known
  uint32_t m_searchStamp = 0;
  int m_fullBuilds = 0;
  int m_placeSearches = 0;
};
