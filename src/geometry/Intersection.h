#pragma once
// A point where two shapes of the drawing cross or touch, and the document's list of them.
// Records refer to their shapes without owning them; the ids let a copy outlive the shapes
// (undo snapshots re-link copies by id).
#include "platform/PointF.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

class TSK_Path;

class TIntersection {
public:
  // Not crossing, both ids -1.
  TIntersection(const TPointF& pt, TSK_Path* APath1, TSK_Path* APath2) : FPoint(pt), FPath1(APath1), FPath2(APath2) {}
  // Same point, shapes and crossing flag; the ids are not copied (both -1).
  std::unique_ptr<TIntersection> createCopy() const;

  TPointF FPoint;
  TSK_Path* FPath1 = nullptr;
  TSK_Path* FPath2 = nullptr;
  bool FIsCrossing = false; // the finders say what crossing means for them
  int32_t FPathID2 = -1;
  int32_t FPathID1 = -1;
  // Given by the list that holds the record (see TIntersections::lastStamp); 0 before.
  uint64_t FStamp = 0;
};

// A finder's result: the caller owns the list and its records.
using TIntersectionList = std::vector<std::unique_ptr<TIntersection>>;

// The document's intersection list: insertion order, owns its records, refuses a second record
// for the same unordered pair of shapes at the same point (rounded to 0.01).
// While a record is listed its two shape references must not change.
class TIntersections {
public:
  TIntersections() = default;
  TIntersections(const TIntersections&) = delete;
  TIntersections& operator=(const TIntersections&) = delete;

  // Appends ict and returns its index, taking ownership. Returns -1 for a duplicate and leaves
  // ict with the caller (not moved from).
  int Add(std::unique_ptr<TIntersection>&& ict);
  // True when Add would refuse a record for this pair at this point.
  bool isDuplicate(const TSK_Path* APath1, const TSK_Path* APath2, const TPointF& pt) const;

  int Count() const { return int(m_items.size()); }
  bool empty() const { return m_items.empty(); }
  TIntersection* Items(int i) const { return m_items[size_t(i)].get(); }
  TIntersection* operator[](int i) const { return Items(i); }
  void Delete(int i);
  // Removes every record for which pred holds, keeping the order of the others.
  void removeIf(const std::function<bool(const TIntersection&)>& pred);
  // Frees the records at the `dropped` indexes and puts each of `added` in at its index in the
  // list that results, as Add puts a record in (a duplicate is refused and freed; the records
  // after it then come one place earlier). Both in ascending order, else std::invalid_argument
  // is thrown and nothing changes. One pass over the list, however many records change.
  void edit(const std::vector<size_t>& dropped, std::vector<std::pair<size_t, std::unique_ptr<TIntersection>>> added);
  // Keeps the records at the given indexes, in that order, and frees the others. An index out of
  // range or given twice throws std::invalid_argument and changes nothing.
  void rearrange(const std::vector<int>& order);
  void Clear();
  // Trades records with `other` without copying one: each list then holds the other's records, in
  // their order, stamped anew as this list's own (larger than any it stamped before), and each
  // list's revision grows as for any change that is not an Add. A list built apart thus takes
  // the place of this one at once, and the records it replaces leave with `other`.
  void swapRecords(TIntersections& other);
  // Every record the list takes is stamped (FStamp) larger than any record before it, and the
  // stamps grow along the list: a change that would put a record before one stamped earlier
  // stamps the records from there on anew. So whoever kept the largest stamp it saw finds the
  // records new to it at the end of the list, without a look at the others.
  uint64_t lastStamp() const { return m_lastStamp; }

  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }
  // Grows with every change of the list, so that a copy kept elsewhere knows when it is stale.
  uint64_t revision() const { return m_revision; }
  // The revision of the last change other than an Add: a copy kept at this revision or a later
  // one still holds the list's first records, in order, when the list has only grown since.
  uint64_t lastReshape() const { return m_reshaped; }
  // What was taken out of the list after `revision`, one entry per removal in order, each the
  // ascending indexes it took out of the list as it stood then; none when the list changed since
  // in another way than by removals and Adds, or when those removals are no longer all known.
  // A copy kept at `revision` then becomes the list's first records by the same removals, the
  // rest of the list being records added since.
  std::optional<std::vector<std::span<const uint32_t>>> removalsSince(uint64_t revision) const;

private:
  struct PairKey {
    const TSK_Path* a;
    const TSK_Path* b;
    bool operator==(const PairKey&) const = default;
  };
  struct PairHash {
    size_t operator()(const PairKey& k) const
    {
      return std::hash<const void*>()(k.a) * 31u ^ std::hash<const void*>()(k.b);
    }
  };
  static PairKey keyOf(const TSK_Path* p, const TSK_Path* q) { return p < q ? PairKey{p, q} : PairKey{q, p}; }
  void unindex(const TIntersection* rec);
  // Stamps anew every record of `items` that does not come after the one before it, and the new
  // ones.
  void restamp(std::vector<std::unique_ptr<TIntersection>>& items);

  // A change that reorders or puts records in: the removals before it no longer tell the list.
  void reshaped();
  void noteRemoval(std::vector<uint32_t> indexes);

  std::vector<std::unique_ptr<TIntersection>> m_items;
  uint64_t m_lastStamp = 0;
  struct Removal {
    uint64_t revision;
    std::vector<uint32_t> indexes;
  };
  // Every removal after m_removalsKnownFrom, and no other reshape after it; a bounded number, as
  // a copy is only ever kept from one edit to the next.
  std::vector<Removal> m_removals;
  size_t m_removedListed = 0;
  uint64_t m_removalsKnownFrom = 0;
  // Records by unordered pair: the duplicate test looks only at the pair's own records.
  std::unordered_map<PairKey, std::vector<const TIntersection*>, PairHash> m_byPair;
  uint64_t m_revision = 0;
  uint64_t m_reshaped = 0;
};
