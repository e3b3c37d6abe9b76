#include "geometry/KeptShapeBoxes.h"

#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

#include <algorithm>
#include <cmath>

namespace {

// Unanswered notices beyond the document's size (a long edit, a document being read): indexing
// everything again is cheaper than going through them.
constexpr size_t kNoticeSlack = 1024;
// Boxes read since the grid was laid out, beyond twice the shapes: it is laid out again, so that the
// records stay as many as the shapes.
constexpr size_t kRecordSlack = 1024;
// Places of new shapes are looked for among this many shapes past their number at the end of
// the list (they are nearly always appended).
constexpr size_t kTailSlack = 64;

// The box test the intersection upkeep applies, in the same single-precision arithmetic, so that
// a shape is a candidate exactly when the upkeep would look at it.
bool meets(const TRectF& q, const TRectF& b, float margin)
{
  return q.Left <= b.Right + margin && q.Right >= b.Left - margin && q.Top <= b.Bottom + margin &&
         q.Bottom >= b.Top - margin;
}

// The grid is asked with a margin grown past the rounding of that test, so that it never leaves
// out a box the test takes.
float gridMargin(const TRectF& q, float margin)
{
  const double extent = std::max(
      {std::fabs(double(q.Left)), std::fabs(double(q.Top)), std::fabs(double(q.Right)), std::fabs(double(q.Bottom))});
  const double grown = std::fabs(double(margin)) * (1.0 + 1e-4) + 1e-3 + 4e-7 * extent;
  return std::isfinite(grown) ? float(grown) : margin;
}

} // namespace

int32_t KeptShapeBoxes::find(const TSK_Path* shape) const
{
  if (m_mapSize == 0 || !shape) return -1;
  const size_t mask = m_keys.size() - 1;
  for (size_t i = size_t((uint64_t(reinterpret_cast<uintptr_t>(shape)) * 0x9E3779B97F4A7C15ull) >> m_shift); m_keys[i];
       i = (i + 1) & mask)
    if (m_keys[i] == shape) return m_values[i];
  return -1;
}

void KeptShapeBoxes::mapInsert(const TSK_Path* shape, int32_t entry)
{
  if (2 * (m_mapSize + 1) > m_keys.size()) {
    std::vector<const TSK_Path*> keys(std::max<size_t>(16, 2 * m_keys.size()), nullptr);
    std::vector<int32_t> values(keys.size(), -1);
    keys.swap(m_keys);
    values.swap(m_values);
    m_shift = 64;
    for (size_t c = m_keys.size(); c > 1; c /= 2) --m_shift;
    m_mapSize = 0;
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i]) mapInsert(keys[i], values[i]);
  }
  const size_t mask = m_keys.size() - 1;
  size_t i = size_t((uint64_t(reinterpret_cast<uintptr_t>(shape)) * 0x9E3779B97F4A7C15ull) >> m_shift);
  while (m_keys[i]) i = (i + 1) & mask;
  m_keys[i] = shape;
  m_values[i] = entry;
  ++m_mapSize;
}

int32_t KeptShapeBoxes::addEntry(TSK_Path* shape, int32_t position)
{
  const int32_t e = int32_t(m_entries.size());
  Entry entry;
  entry.shape = shape;
  entry.position = position;
  m_entries.push_back(entry);
  mapInsert(shape, e);
  ++m_live;
  return e;
}

void KeptShapeBoxes::leave(Entry& entry)
{
  entry.left = true;
  --m_live;
  // Its box stays noted, out of the grid, should the shape turn out to have stayed.
  if (entry.record >= 0) m_grid.erase(entry.record, m_records[size_t(entry.record)].box);
}

void KeptShapeBoxes::revive(Entry& entry)
{
  entry.left = false;
  ++m_live;
  if (entry.record >= 0) m_grid.insert(entry.record, m_records[size_t(entry.record)].box);
}

void KeptShapeBoxes::shapeChanged(TSK_Path& shape)
{
  if (!m_built || m_rebuild) return;
  if (m_pending.size() > m_live + kNoticeSlack) {
    m_rebuild = true;
    m_pending.clear();
    return;
  }
  int32_t e = find(&shape);
  if (e < 0) {
    e = addEntry(&shape, -1);
  } else if (m_entries[size_t(e)].left) {
    // A new shape where one that left used to be, or one told to be leaving that stayed: its
    // place is looked for again either way.
    revive(m_entries[size_t(e)]);
    m_entries[size_t(e)].position = -1;
  }
  Entry& entry = m_entries[size_t(e)];
  if (!entry.pending) {
    entry.pending = true;
    m_pending.push_back(e);
  }
}

void KeptShapeBoxes::shapesLeaving(const ShapeRemoval& removal)
{
  if (!m_built || m_rebuild) return;
  // Taking out a large part of the drawing box by box costs more than indexing the rest again:
  // each box is looked for in its cells, and a cell may hold thousands of copies.
  if (removal.shapes().size() * 4 > m_live) {
    m_rebuild = true;
    return;
  }
  for (TSK_Path* shape : removal.shapes()) {
    const int32_t e = find(shape);
    if (e >= 0 && !m_entries[size_t(e)].left) leave(m_entries[size_t(e)]);
  }
}

void KeptShapeBoxes::readBox(const TShapeList& list, int32_t e, bool intoGrid)
{
  Entry& entry = m_entries[size_t(e)];
  TSK_Path& shape = *entry.shape;
  const TRectF box = shape.getBoundary(false);
  if (entry.record >= 0) {
    if (intoGrid) m_grid.erase(entry.record, m_records[size_t(entry.record)].box);
    entry.record = -1;
  }
  if (!list.owns(shape) || !shape.isBoundaryCached()) {
    if (!entry.loose) {
      entry.loose = true;
      m_loose.push_back(e);
    }
    return;
  }
  entry.loose = false; // it leaves the loose list at the next question
  entry.record = int32_t(m_records.size());
  m_records.push_back({box, e});
  if (intoGrid) m_grid.insert(entry.record, box);
}

void KeptShapeBoxes::placeNewShapes(const TShapeList& list)
{
  size_t unplaced = 0;
  for (const int32_t e : m_pending)
    if (!m_entries[size_t(e)].left && m_entries[size_t(e)].position < 0) ++unplaced;
  if (unplaced == 0) return;
  const size_t count = size_t(list.count());
  for (size_t i = count - std::min(count, unplaced + kTailSlack); i < count; ++i)
    if (const int32_t e = find(list[int32_t(i)]); e >= 0) m_entries[size_t(e)].position = int32_t(i);
}

void KeptShapeBoxes::settlePending(const TShapeList& list)
{
  placeNewShapes(list);
  // Many boxes read again at once (every shape of a large import changed): taking each out of its
  // cells one by one costs more than laying the grid out again, for a cell under a pile of
  // overlapping copies holds them all.
  const bool layOutAgain = m_pending.size() > kRecordSlack && m_pending.size() * 4 > m_live;
  for (const int32_t e : m_pending) {
    Entry& entry = m_entries[size_t(e)];
    entry.pending = false;
    if (!entry.left) readBox(list, e, !layOutAgain);
  }
  m_pending.clear();
  if (layOutAgain) {
    rebuildGrid();
    return;
  }
  // The cells were sized for the shapes there were: once their number has more than doubled
  // (an import into an empty drawing) a cell may hold thousands, so they are laid out again.
  if (m_records.size() > 2 * m_live + kRecordSlack || m_live > 2 * m_laidOutFor + kRecordSlack) rebuildGrid();
}

bool KeptShapeBoxes::searchPlaces(const TShapeList& list)
{
  ++m_placeSearches;
  ++m_searchStamp;
  const std::vector<TSK_Path*>& items = list.items();
  for (size_t i = 0; i < items.size(); ++i) {
    const int32_t e = find(items[i]);
    if (e < 0) return false;
    Entry& entry = m_entries[size_t(e)];
    if (entry.seen == m_searchStamp) return false; // listed twice
    entry.seen = m_searchStamp;
    entry.position = int32_t(i);
    if (!entry.left) continue;
    revive(entry);
    if (entry.record < 0 && !entry.loose && !entry.pending) {
      entry.pending = true;
      m_pending.push_back(e);
    }
  }
  return m_live == items.size();
}

void KeptShapeBoxes::rebuildGrid()
{
  std::vector<Record> records;
  std::vector<TRectF> boxes;
  // Room for the shapes to come, so that the first edits after a document is read copy nothing.
  records.reserve(m_live + m_live / 2 + kRecordSlack);
  for (size_t e = 0; e < m_entries.size(); ++e) {
    Entry& entry = m_entries[e];
    if (entry.record < 0) continue;
    if (entry.left) {
      entry.record = -1; // read again should it turn out to have stayed
      continue;
    }
    const TRectF box = m_records[size_t(entry.record)].box;
    entry.record = int32_t(records.size());
    records.push_back({box, int32_t(e)});
    boxes.push_back(box);
  }
  m_records.swap(records);
  m_laidOutFor = m_records.size();
  m_grid = ShapeBoxIndex(ShapeBoxIndex::cellSizeFor(boxes));
  for (size_t r = 0; r < m_records.size(); ++r) m_grid.insert(int(r), m_records[r].box);
}

void KeptShapeBoxes::build(const TShapeList& list)
{
  ++m_fullBuilds;
  m_list = &list;
  m_built = true;
  m_rebuild = false;
  m_entries.clear();
  m_keys.clear();
  m_values.clear();
  m_mapSize = 0;
  m_records.clear();
  m_pending.clear();
  m_loose.clear();
  m_live = 0;
  m_searchStamp = 0;
  const std::vector<TSK_Path*>& items = list.items();
  m_entries.reserve(items.size() + items.size() / 2 + kRecordSlack);
  m_records.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    if (find(items[i]) >= 0) continue; // listed twice: the questions find that out
    const int32_t e = addEntry(items[i], int32_t(i));
    m_entries[size_t(e)].pending = true;
    m_pending.push_back(e);
  }
  // The boxes are read as notices are; the grid is then laid out for all of them at once.
  for (const int32_t e : m_pending) {
    m_entries[size_t(e)].pending = false;
    readBox(list, e, false);
  }
  m_pending.clear();
  rebuildGrid();
}

bool KeptShapeBoxes::collect(const TShapeList& list, const TRectF& box, float margin, std::vector<int>& out)
{
  out.clear();
  std::vector<int32_t> found;
  for (const int r : m_grid.query(box, gridMargin(box, margin))) {
    const Record& record = m_records[size_t(r)];
    const Entry& entry = m_entries[size_t(record.entry)];
    ++m_candidates;
    if (entry.left || entry.record != r || !meets(box, record.box, margin)) continue;
    found.push_back(record.entry);
  }
  size_t kept = 0;
  for (const int32_t e : m_loose) {
    Entry& entry = m_entries[size_t(e)];
    if (!entry.loose || entry.left) {
      entry.loose = false;
      continue;
    }
    m_loose[kept++] = e;
    if (meets(box, entry.shape->getBoundary(false), margin)) found.push_back(e);
  }
  m_loose.resize(kept);
  const int32_t count = list.count();
  for (const int32_t e : found) {
    const Entry& entry = m_entries[size_t(e)];
    if (entry.position < 0 || entry.position >= count || list[entry.position] != entry.shape) return false;
    out.push_back(entry.position);
  }
  std::sort(out.begin(), out.end());
  return true;
}

void KeptShapeBoxes::near(const TShapeList& list, const TRectF& box, float margin, std::vector<int>& out)
{
  // Entries of shapes that left are dropped by indexing again once they outnumber the others.
  if (&list != m_list || !m_built || m_rebuild || !isListening() || m_entries.size() > 2 * m_live + kNoticeSlack)
    build(list);
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (m_live != size_t(list.count()) && !searchPlaces(list)) build(list);
    settlePending(list);
    if (collect(list, box, margin, out)) return;
    // A candidate is not where it was: the places are looked up again, and failing that the
    // whole list is indexed again.
    if (attempt == 0 && searchPlaces(list)) continue;
    build(list);
  }
  // Only a list that holds a shape twice gets here: every shape is a candidate.
  out.resize(size_t(list.count()));
  for (size_t i = 0; i < out.size(); ++i) out[i] = int(i);
}
