/*
 * Keeps the document's list of intersection records together with an index by shape pair, through
 * which the duplicate test runs. Both hold the same records: the list owns them and the index has
 * bare pointers, so a record must leave the index before it is freed. Add moves only the revision,
 * a removal also logs the indexes it took out, and a change of order drops that log. Holders of
 * copies catch up by comparing revisions.
 */
#include "geometry/Intersection.h"

#include "geometry/GeometryHelpers.h"

#include <algorithm>
#include <stdexcept>

std::unique_ptr<TIntersection> TIntersection::createCopy() const
{
  auto copy = std::make_unique<TIntersection>(FPoint, FPath1, FPath2);
  copy->FIsCrossing = FIsCrossing;
  return copy;
}

bool TIntersections::isDuplicate(const TSK_Path* APath1, const TSK_Path* APath2, const TPointF& pt) const
{
  // Zero tolerance compares coordinates rounded to two decimals: 1.001 and 1.004 both give 1.00
  // and match, while 1.004 and 1.006 do not.
  auto it = m_byPair.find(keyOf(APath1, APath2));
  if (it == m_byPair.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const TIntersection* e) { return IsSamePoint(e->FPoint, pt, 0.0f); });
}

int TIntersections::Add(std::unique_ptr<TIntersection>&& ict)
{
  if (!ict) return -1;
  if (isDuplicate(ict->FPath1, ict->FPath2, ict->FPoint)) return -1;
  // Must come before the move below, which leaves ict null.
  m_byPair[keyOf(ict->FPath1, ict->FPath2)].push_back(ict.get());
  ict->FStamp = ++m_lastStamp;
  m_items.push_back(std::move(ict));
  ++m_revision;
  return int(m_items.size()) - 1;
}

void TIntersections::unindex(const TIntersection* rec)
{
  auto it = m_byPair.find(keyOf(rec->FPath1, rec->FPath2));
  if (it == m_byPair.end()) return;
  auto& bucket = it->second;
  bucket.erase(std::remove(bucket.begin(), bucket.end(), rec), bucket.end());
  if (bucket.empty()) m_byPair.erase(it);
}

void TIntersections::Delete(int i)
{
  // Reads the record's shapes to find its bucket, so it has to run before the erase frees it.
  unindex(m_items[size_t(i)].get());
  m_items.erase(m_items.begin() + i);
  // The revision grows first because noteRemoval files the indexes under the current one.
  m_reshaped = ++m_revision;
  noteRemoval({uint32_t(i)});
}

void TIntersections::removeIf(const std::function<bool(const TIntersection&)>& pred)
{
  std::vector<uint32_t> gone;
  size_t kept = 0;
  for (size_t i = 0; i < m_items.size(); ++i) {
    // Earlier slots may already be empty here, so pred must not walk or change the list.
    if (pred(*m_items[i])) {
      unindex(m_items[i].get());
      m_items[i].reset();
      // This is the index before closing up: dropping the second and fourth of five records logs 1
      // and 3.
      gone.push_back(uint32_t(i));
      continue;
    }
    if (kept != i) m_items[kept] = std::move(m_items[i]);
    ++kept;
  }
  m_items.resize(kept);
  if (gone.empty()) return;
  m_reshaped = ++m_revision;
  noteRemoval(std::move(gone));
}

void TIntersections::reshaped()
{
  m_reshaped = ++m_revision;
  m_removals.clear();
  m_removedListed = 0;
  m_removalsKnownFrom = m_revision;
}

void TIntersections::noteRemoval(std::vector<uint32_t> indexes)
{
  // Past a few hundred removals, or as many indexes as make a copy cheaper, the oldest are
  // forgotten: a copy older than the ones kept is then made again.
  constexpr size_t kMostRemovals = 256;
  constexpr size_t kMostIndexes = 1u << 16;
  m_removedListed += indexes.size();
  m_removals.push_back({m_revision, std::move(indexes)});
  while (!m_removals.empty() && (m_removals.size() > kMostRemovals || m_removedListed > kMostIndexes)) {
    // A copy at exactly the forgotten revision already lacks those records, so it can still be
    // brought up to date. A single removal of more than 65536 indexes empties the whole log,
    // itself included.
    m_removalsKnownFrom = m_removals.front().revision;
    m_removedListed -= m_removals.front().indexes.size();
    m_removals.erase(m_removals.begin());
  }
}

std::optional<std::vector<std::span<const uint32_t>>> TIntersections::removalsSince(uint64_t revision) const
{
  // A current copy gets an empty list, not nullopt. The spans point into the log, so use them
  // before the list changes again.
  if (revision < m_removalsKnownFrom || revision > m_revision) return std::nullopt;
  std::vector<std::span<const uint32_t>> since;
  for (const Removal& r : m_removals)
    if (r.revision > revision) since.emplace_back(r.indexes);
  return since;
}

void TIntersections::edit(const std::vector<size_t>& dropped,
                          std::vector<std::pair<size_t, std::unique_ptr<TIntersection>>> added)
{
  for (size_t k = 0; k < dropped.size(); ++k)
    if (dropped[k] >= m_items.size() || (k > 0 && dropped[k] <= dropped[k - 1]))
      throw std::invalid_argument("Records to drop must be listed once each, in order");
  for (size_t k = 1; k < added.size(); ++k)
    if (added[k].first <= added[k - 1].first) throw std::invalid_argument("Records to add must come in order");
  if (dropped.empty() && added.empty()) return;
  // Done before anything is added, so a new record may take the pair and point of a dropped one.
  for (size_t i : dropped) unindex(m_items[i].get());
  std::vector<std::unique_ptr<TIntersection>> items;
  items.reserve(m_items.size() - dropped.size() + added.size());
  size_t nextDropped = 0;
  size_t nextAdded = 0;
  const auto putAdded = [&] {
    auto& rec = added[nextAdded++].second;
    if (!rec || isDuplicate(rec->FPath1, rec->FPath2, rec->FPoint)) return;
    m_byPair[keyOf(rec->FPath1, rec->FPath2)].push_back(rec.get());
    rec->FStamp = 0;
    items.push_back(std::move(rec));
  };
  // With A B C, dropping 1 and adding X at 1 gives A X C: X goes in once one record is placed,
  // then B is skipped.
  for (size_t i = 0; i < m_items.size(); ++i) {
    while (nextAdded < added.size() && added[nextAdded].first <= items.size()) putAdded();
    if (nextDropped < dropped.size() && dropped[nextDropped] == i) {
      ++nextDropped;
      continue; // freed with the old list
    }
    items.push_back(std::move(m_items[i]));
  }
  while (nextAdded < added.size()) putAdded();
  restamp(items);
  m_items = std::move(items);
  reshaped();
}

void TIntersections::restamp(std::vector<std::unique_ptr<TIntersection>>& items)
{
  uint64_t previous = 0;
  for (const auto& rec : items) {
    // Stamps 3, 0, 5 with 5 the last given become 3, 6, 7.
    if (rec->FStamp == 0 || rec->FStamp <= previous) rec->FStamp = ++m_lastStamp;
    previous = rec->FStamp;
  }
}

void TIntersections::rearrange(const std::vector<int>& order)
{
  std::vector<char> taken(m_items.size(), 0);
  for (int i : order) {
    if (i < 0 || size_t(i) >= m_items.size() || taken[size_t(i)])
      throw std::invalid_argument("A new order must name each record at most once");
    taken[size_t(i)] = 1;
  }
  std::vector<std::unique_ptr<TIntersection>> kept;
  kept.reserve(order.size());
  for (int i : order) kept.push_back(std::move(m_items[size_t(i)]));
  restamp(kept);
  // The kept records were moved out, so the slots still filled are those about to be freed.
  for (const auto& rec : m_items)
    if (rec) unindex(rec.get());
  m_items = std::move(kept);
  reshaped();
}

void TIntersections::Clear()
{
  // The stamp counter is not reset, so later records still get larger stamps than the freed ones.
  m_byPair.clear();
  m_items.clear();
  reshaped();
}

void TIntersections::swapRecords(TIntersections& other)
{
  if (&other == this) return;
  m_items.swap(other.m_items);
  m_byPair.swap(other.m_byPair);
  for (TIntersections* list : {this, &other}) {
    for (const auto& rec : list->m_items) rec->FStamp = ++list->m_lastStamp;
    list->reshaped();
  }
}
