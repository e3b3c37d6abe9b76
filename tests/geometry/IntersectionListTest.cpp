// The intersection list's duplicate rule: same unordered pair of shapes and the same point after
// rounding to 0.01 is refused (-1, the caller keeps the record); crossing flag and ids play no
// part; copies drop the ids. An edit drops and adds records in one pass, adding as Add does.
// Every change moves the revision on; every change but an Add also moves the last reshape.
// Removals are told afterwards by the indexes they took out, until a change of another kind.
#include "geometry/Intersection.h"
#include "support/ShapeFactory.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

using skivora::test::makeLine;

namespace {
// The record holds bare pointers to the shapes, so the shapes a test makes must outlive the list
// it fills.
std::unique_ptr<TIntersection> rec(TPointF p, TSK_Path* a, TSK_Path* b, bool crossing = false)
{
  auto r = std::make_unique<TIntersection>(p, a, b);
  r->FIsCrossing = crossing;
  return r;
}
} // namespace

TEST(IntersectionList, DuplicateRule)
{
  auto A = makeLine({0, 0}, {1, 1}, 1);
  auto B = makeLine({0, 1}, {1, 0}, 2);
  auto C = makeLine({0, 2}, {1, 2}, 3);
  TIntersections list;
  EXPECT_EQ(list.Add(rec({10.000f, 5}, A.get(), B.get(), true)), 0);

  // Kept in a named variable so that it can be looked at after the call: `std::move` is only a
  // cast, and a refusing `Add` must leave the pointer full.
  auto reversed = rec({10.000f, 5}, B.get(), A.get());
  EXPECT_EQ(list.Add(std::move(reversed)), -1);
  ASSERT_NE(reversed, nullptr) << "a refused record stays with the caller";
  EXPECT_EQ(list.Count(), 1);

  EXPECT_EQ(list.Add(rec({10.004f, 5}, A.get(), B.get())), -1); // both round to 10.00
  EXPECT_EQ(list.Add(rec({10.006f, 5}, A.get(), B.get())), 1);  // 10.01: a new point
  // Taking 10.01 in must not displace the entry for 10.00: 10.004 still rounds to the point of
  // record 0 and is refused.
  EXPECT_EQ(list.Add(rec({10.004f, 5}, A.get(), B.get())), -1);
  EXPECT_EQ(list.Add(rec({10.000f, 5}, A.get(), C.get())), 2); // another pair at a listed point
  EXPECT_EQ(list.Add(rec({10.000f, 5}, A.get(), B.get(), false)), -1) << "the crossing flag is ignored";
}

TEST(IntersectionList, DeleteAndRemoveKeepTheIndexConsistent)
{
  auto A = makeLine({0, 0}, {1, 1}, 1);
  auto B = makeLine({0, 1}, {1, 0}, 2);
  TIntersections list;
  list.Add(rec({1, 1}, A.get(), B.get()));
  list.Add(rec({2, 2}, A.get(), B.get()));
  list.Add(rec({3, 3}, B.get(), A.get()));
  // Takes out x = 1, so the records behind it move down to indexes 0 and 1. The next accepted
  // `Add` therefore returns 2, and only if the point (1, 1) was forgotten along with its record.
  list.Delete(0);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Add(rec({1, 1}, A.get(), B.get())), 2) << "a deleted point may be listed again";
  // The list reads 2, 3, 1 here. Taking out the first must leave 3, 1 in that order and free the
  // point (2, 2), which the reversed pair below then lists again at index 2.
  list.removeIf([](const TIntersection& r) { return r.FPoint.x == 2; });
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0]->FPoint.x, 3);
  EXPECT_EQ(list[1]->FPoint.x, 1);
  EXPECT_EQ(list.Add(rec({2, 2}, B.get(), A.get())), 2);
  // Clearing has to empty the duplicate index as well as the records; otherwise (3, 3), listed
  // until now, would be refused instead of landing at 0.
  list.Clear();
  EXPECT_EQ(list.Add(rec({3, 3}, A.get(), B.get())), 0);
}

TEST(IntersectionList, AnEditDropsAndAddsRecordsAtTheirPlaces)
{
  auto A = makeLine({0, 0}, {1, 1}, 1);
  auto B = makeLine({0, 1}, {1, 0}, 2);
  auto C = makeLine({0, 2}, {1, 2}, 3);
  const auto xs = [](const TIntersections& list) {
    std::vector<float> out;
    for (const auto& r : list) out.push_back(r->FPoint.x);
    return out;
  };
  TIntersections list;
  for (float x : {1.0f, 2.0f, 3.0f, 4.0f}) list.Add(rec({x, 0}, A.get(), B.get()));

  // Each number is the record's place in the finished list, not in the old one. After the drops 2,
  // 3 remain; 10 goes to place 0, 1 to place 2 and 3 moves on to place 3. The duplicate meant for
  // place 4 is refused, so the record meant for place 5 ends up at 4.
  std::vector<std::pair<size_t, std::unique_ptr<TIntersection>>> added;
  added.emplace_back(0, rec({10, 0}, A.get(), C.get()));
  added.emplace_back(2, rec({1, 0}, B.get(), A.get())); // the dropped record's point, listed again
  added.emplace_back(4, rec({3, 0}, A.get(), B.get())); // a duplicate of a kept one: refused
  added.emplace_back(5, rec({20, 0}, B.get(), C.get()));
  // The drops count in the list as it stood before the edit, so 0 and 3 are x = 1 and x = 4. They
  // must be gone before the additions are checked, or the new record at (1, 0) would be refused as
  // a duplicate.
  list.edit({0, 3}, std::move(added));
  EXPECT_EQ(xs(list), (std::vector<float>{10, 2, 1, 3, 20}));
  EXPECT_EQ(list.Add(rec({4, 0}, A.get(), B.get())), 5) << "a dropped record no longer refuses its point";
  EXPECT_EQ(list.Add(rec({20, 0}, C.get(), B.get())), -1) << "an added record is indexed";

  const std::vector<float> before = xs(list);
  const uint64_t revision = list.revision();
  // Pair and points are new to the list, so the descending places 3, 1 are the only ground for
  // refusing this edit.
  std::vector<std::pair<size_t, std::unique_ptr<TIntersection>>> unordered;
  unordered.emplace_back(3, rec({30, 0}, A.get(), C.get()));
  unordered.emplace_back(1, rec({31, 0}, A.get(), C.get()));
  EXPECT_THROW(list.edit({}, std::move(unordered)), std::invalid_argument);
  // Drops must rise strictly and stay below the count: 2, 1 falls, 1, 1 repeats, and 6 is one past
  // the last of the six records.
  EXPECT_THROW(list.edit({2, 1}, {}), std::invalid_argument);
  EXPECT_THROW(list.edit({1, 1}, {}), std::invalid_argument);
  EXPECT_THROW(list.edit({6}, {}), std::invalid_argument);
  EXPECT_EQ(xs(list), before) << "a refused edit changes nothing";
  EXPECT_EQ(list.revision(), revision);
}

namespace {
// Copies the numbers out, so that the stamps from before a change can still be compared once the
// records have been stamped anew or destroyed.
std::vector<uint64_t> stamps(const TIntersections& list)
{
  std::vector<uint64_t> out;
  for (const auto& r : list) out.push_back(r->FStamp);
  return out;
}
} // namespace

// Stamps grow along the list, so that the records new to a reader stand at its end.
TEST(IntersectionList, StampsGrowAlongTheListAndTheNewOnesStandAtItsEnd)
{
  auto A = makeLine({0, 0}, {1, 1}, 1);
  auto B = makeLine({0, 1}, {1, 0}, 2);
  TIntersections list;
  for (float x : {1.0f, 2.0f, 3.0f, 4.0f}) {
    const uint64_t last = list.lastStamp();
    list.Add(rec({x, 0}, A.get(), B.get()));
    EXPECT_GT(list[list.Count() - 1]->FStamp, last);
    EXPECT_EQ(list[list.Count() - 1]->FStamp, list.lastStamp());
  }
  EXPECT_EQ(list.Add(rec({1, 0}, A.get(), B.get())), -1);
  EXPECT_EQ(list.lastStamp(), list[3]->FStamp) << "a refused record takes no stamp";

  // Each change, then how many of the records before it keep their stamps (at the front, in
  // their order); the others are stamped after everything before.
  const std::vector<uint64_t> four = stamps(list);
  // A removal stamps nothing anew: the stamps left over still grow along the list, though with a
  // gap where the second one was.
  list.removeIf([](const TIntersection& r) { return r.FPoint.x == 2; });
  EXPECT_EQ(stamps(list), (std::vector<uint64_t>{four[0], four[2], four[3]}));

  struct Case {
    const char* change;
    std::function<void(TIntersections&)> apply;
    size_t keep;
  };
  // The cases run one after another on the same list, which holds x = 1, 3, 4 at the start. The
  // places and `keep` counts of each rest on what the earlier ones left, so adding or moving a
  // case changes those after it.
  const std::vector<Case> cases = {
      {"an edit adding at the end",
       [&](TIntersections& l) {
         std::vector<std::pair<size_t, std::unique_ptr<TIntersection>>> added;
         added.emplace_back(3, rec({5, 0}, A.get(), B.get()));
         l.edit({}, std::move(added));
       },
       3},
      {"an edit dropping the first and adding in the middle",
       [&](TIntersections& l) {
         std::vector<std::pair<size_t, std::unique_ptr<TIntersection>>> added;
         // From 1, 3, 4, 5 to 3, 6, 4, 5. Only the 3 keeps its stamp: the new 6 needs a fresh one,
         // and 4 and 5 behind it must then be stamped higher still.
         added.emplace_back(1, rec({6, 0}, A.get(), B.get()));
         l.edit({0}, std::move(added));
       },
       1},
      {"a new order",
       [](TIntersections& l) {
         // The numbers are old indexes in their new order, giving 3, 4, 6, 5. The 4 was stamped
         // after the 3, so both keep their stamps; the 6 was stamped before the 4 and needs a
         // fresh one, and so does the 5 behind it.
         l.rearrange({0, 2, 1, 3});
       },
       2},
      {"a new order that only leaves one out",
       [](TIntersections& l) {
         l.rearrange({0, 1, 3});
       },
       3},
      {"a record deleted", [](TIntersections& l) { l.Delete(1); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    const std::vector<uint64_t> before = stamps(list);
    const uint64_t last = list.lastStamp();
    c.apply(list);
    const std::vector<uint64_t> after = stamps(list);
    // Must stop the test on failure, because the loops below read `after` up to `keep`.
    ASSERT_GE(after.size(), c.keep);
    for (size_t i = 0; i < after.size(); ++i) {
      if (i > 0) {
        EXPECT_LT(after[i - 1], after[i]) << "at " << i;
      }
      if (i >= c.keep) {
        EXPECT_GT(after[i], last) << "at " << i;
      }
    }
    // Walks forward only, across all the kept records, so their stamps must be found among the old
    // ones in the same order. A stamp that is not found runs `kept` to the end.
    size_t kept = 0;
    for (size_t i = 0; i < c.keep; ++i) {
      while (kept < before.size() && before[kept] != after[i]) ++kept;
      EXPECT_LT(kept, before.size()) << "record " << i << " keeps its stamp";
    }
    // The subtraction is unsigned, so a last stamp that had gone back would wrap to a huge number
    // and fail here too.
    EXPECT_LE(list.lastStamp() - last, after.size()) << "fresh stamps only for the records that need them";
  }
}

TEST(IntersectionList, CopyDropsIds)
{
  auto A = makeLine({0, 0}, {1, 1}, 7);
  auto B = makeLine({0, 1}, {1, 0}, 9);
  TIntersection r({0.5f, 0.5f}, A.get(), B.get());
  r.FIsCrossing = true;
  // Set to something other than -1, so that a copy which took the ids over would be noticed.
  r.FPathID1 = 7;
  r.FPathID2 = 9;
  auto copy = r.createCopy();
  EXPECT_EQ(copy->FPoint, r.FPoint);
  EXPECT_EQ(copy->FPath1, A.get());
  EXPECT_EQ(copy->FPath2, B.get());
  EXPECT_TRUE(copy->FIsCrossing);
  EXPECT_EQ(copy->FPathID1, -1);
  EXPECT_EQ(copy->FPathID2, -1);
}

TEST(IntersectionList, OnlyAddsLeaveTheLastReshapeWhereItWas)
{
  auto A = makeLine({0, 0}, {1, 1}, 1);
  auto B = makeLine({0, 1}, {1, 0}, 2);
  using Removals = std::optional<std::vector<std::vector<uint32_t>>>;
  // An empty answer and no answer differ: an empty list says that no record was taken out, while
  // `nullopt` says that the change cannot be told as removals, as for an edit, a new order or a
  // clear.
  const Removals kNone = std::vector<std::vector<uint32_t>>{};
  struct Case {
    const char* name;
    std::function<void(TIntersections&)> change;
    bool reshapes;
    Removals removals; // what removalsSince tells of the change
  };
  const Case cases[] = {
      {"add",
       [&](TIntersections& l) {
         l.Add(rec({7, 7}, A.get(), B.get()));
       },
       false, kNone},
      {"refused add",
       [&](TIntersections& l) {
         l.Add(rec({1, 1}, A.get(), B.get()));
       },
       false, kNone},
      {"delete", [](TIntersections& l) { l.Delete(0); }, true, Removals{std::vector<std::vector<uint32_t>>{{0}}}},
      {"remove", [](TIntersections& l) { l.removeIf([](const TIntersection& r) { return r.FPoint.x > 1.5f; }); }, true,
       Removals{std::vector<std::vector<uint32_t>>{{1}}}},
      {"remove nothing", [](TIntersections& l) { l.removeIf([](const TIntersection&) { return false; }); }, false,
       kNone},
      {"remove, add, remove",
       [&](TIntersections& l) {
         // Takes index 0 from 1, 2. The adds then make the list 2, 7, 8, and the second removal
         // takes indexes 0 and 2. Each group of indexes counts in the list as it stood just before
         // that removal, so a reader must apply them in turn.
         l.removeIf([](const TIntersection& r) { return r.FPoint.x < 1.5f; });
         l.Add(rec({7, 7}, A.get(), B.get()));
         l.Add(rec({8, 8}, A.get(), B.get()));
         l.removeIf([](const TIntersection& r) { return r.FPoint.x != 7.0f; });
       },
       true, Removals{std::vector<std::vector<uint32_t>>{{0}, {0, 2}}}},
      {"edit", [](TIntersections& l) { l.edit({1}, {}); }, true, std::nullopt},
      {"rearrange",
       [](TIntersections& l) {
         l.rearrange({1, 0});
       },
       true, std::nullopt},
      {"clear", [](TIntersections& l) { l.Clear(); }, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIntersections list;
    list.Add(rec({1, 1}, A.get(), B.get()));
    list.Add(rec({2, 2}, A.get(), B.get()));
    const uint64_t reshaped = list.lastReshape();
    const uint64_t revision = list.revision();
    c.change(list);
    EXPECT_EQ(list.lastReshape() != reshaped, c.reshapes);
    if (c.reshapes) {
      EXPECT_EQ(list.lastReshape(), list.revision());
    }
    // Not strictly greater, since the refused add and the removal of nothing leave the records as
    // they were.
    EXPECT_GE(list.revision(), revision);
    const auto removals = list.removalsSince(revision);
    ASSERT_EQ(removals.has_value(), c.removals.has_value());
    if (!removals) continue;
    std::vector<std::vector<uint32_t>> told;
    // Spans have no comparison of their own, so their contents are copied into vectors.
    for (std::span<const uint32_t> r : *removals) told.emplace_back(r.begin(), r.end());
    EXPECT_EQ(told, *c.removals);
    EXPECT_EQ(list.removalsSince(list.revision())->size(), 0u) << "nothing since now";
  }
}

// A list keeps only so many removals: a revision from before the oldest it forgot is not told.
TEST(IntersectionList, RemovalsFromLongAgoAreNotTold)
{
  auto A = makeLine({0, 0}, {1, 1}, 1);
  auto B = makeLine({0, 1}, {1, 0}, 2);
  TIntersections list;
  const uint64_t start = list.revision();
  uint64_t recent = start;
  for (int i = 0; i < 1000; ++i) {
    list.Add(rec({float(i), 0.0f}, A.get(), B.get()));
    // Taken after the add but before the delete of the same turn, so the deletes of turns 990 to
    // 999 follow it: the 10 expected below.
    if (i == 990) recent = list.revision();
    list.Delete(0);
  }
  EXPECT_FALSE(list.removalsSince(start).has_value());
  const auto since = list.removalsSince(recent);
  ASSERT_TRUE(since.has_value());
  EXPECT_EQ(since->size(), 10u);
  EXPECT_TRUE(list.empty());
}

// A list built apart trades places with another without a copy: each holds the other's records
// in their order, with their duplicate rule, stamped after everything the list stamped before,
// and both revisions move on as for a reshape.
TEST(IntersectionList, ASwapTradesTheRecordsAndStampsThemAsTheListsOwn)
{
  auto A = makeLine({0, 0}, {1, 1}, 1);
  auto B = makeLine({0, 1}, {1, 0}, 2);
  auto C = makeLine({0, 2}, {1, 2}, 3);
  TIntersections kept;
  kept.Add(rec({1, 1}, A.get(), B.get()));
  kept.Add(rec({2, 2}, A.get(), B.get()));
  kept.Add(rec({3, 3}, A.get(), B.get()));
  TIntersections built;
  built.Add(rec({5, 5}, A.get(), C.get()));
  built.Add(rec({6, 6}, B.get(), C.get()));
  // Remembered as addresses, which can match after the swap only if the records themselves changed
  // lists.
  const TIntersection* first = built[0];
  const TIntersection* second = built[1];
  const uint64_t keptStamp = kept.lastStamp();
  const uint64_t keptRevision = kept.revision();
  const uint64_t builtRevision = built.revision();

  kept.swapRecords(built);
  ASSERT_EQ(kept.Count(), 2);
  EXPECT_EQ(kept[0], first) << "the records themselves, not copies";
  EXPECT_EQ(kept[1], second);
  EXPECT_GT(kept[0]->FStamp, keptStamp);
  EXPECT_GT(kept[1]->FStamp, kept[0]->FStamp);
  EXPECT_EQ(kept.lastStamp(), kept[1]->FStamp);
  EXPECT_GT(kept.revision(), keptRevision);
  EXPECT_EQ(kept.lastReshape(), kept.revision());
  // The pair is given in reverse, so this also shows that the index which came along still ignores
  // the order of the shapes.
  EXPECT_EQ(kept.Add(rec({5, 5}, C.get(), A.get())), -1) << "the duplicate rule comes along";
  EXPECT_EQ(kept.Add(rec({1, 1}, A.get(), B.get())), 2) << "the old records' points are free again";

  ASSERT_EQ(built.Count(), 3);
  EXPECT_EQ(built[0]->FPoint, TPointF(1, 1));
  EXPECT_EQ(built[2]->FPoint, TPointF(3, 3));
  EXPECT_GT(built.revision(), builtRevision);
  // The other side of the trade: `built` now refuses the point (2, 2) that came with the old
  // records, while (6, 6), which went away with its own, is accepted at index 3.
  EXPECT_EQ(built.Add(rec({2, 2}, B.get(), A.get())), -1);
  EXPECT_EQ(built.Add(rec({6, 6}, B.get(), C.get())), 3);
}
