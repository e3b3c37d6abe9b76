// The recorded canvas: calls kept with the stroke, fill and font size in force, replayed in
// order, whole or for a band of rows (commands that cannot touch the band left out, with room
// for the stroke width), markers handed to their callback, and memory kept between recordings;
// two recordings tell the rows where they may paint differently; a listener hears of the calls
// while they are recorded, each complete when told of and left in place until it hears they move,
// and a range of calls replays alone. A kept recording held as one call replays its calls in that
// place, band by band, and counts as the same only while it is the same kept recording under the
// same tag; where kept recordings gave way to others, the calls inside them tell the rows that
// changed. A recording made in reused memory equals a fresh one of the same calls.
#include "canvas/CanvasRecording.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace skivora;

namespace {

// Measures every character as 10 × 20 and logs what reaches it.
class LogCanvas : public CanvasPainter {
public:
  std::vector<std::string> log;
  float width() const override { return 300.0f; }
  float height() const override { return 200.0f; }
  void clear(TAlphaColor) override { log.push_back("clear"); }
  void drawLine(const TPointF& a, const TPointF&, float) override
  {
    log.push_back("line@" + std::to_string(int(a.y)) + ":" + std::to_string(int(stroke.thickness)));
  }
  void drawPath(const TPathData& p, float) override { log.push_back("path:" + std::to_string(p.Count())); }
  void fillPath(const TPathData&, float) override { log.push_back("fillPath"); }
  void drawRect(const TRectF&, float) override { log.push_back("rect"); }
  void fillRect(const TRectF&, float) override { log.push_back("fillRect"); }
  void drawEllipse(const TRectF&, float) override { log.push_back("ellipse"); }
  void fillEllipse(const TRectF& r, float) override { log.push_back("disc@" + std::to_string(int(r.Top))); }
  TPointF textExtent(std::string_view text) const override { return {10.0f * float(text.size()), 2.0f * fontSize}; }
  void fillText(const TRectF&, std::string_view text, float) override
  {
    log.push_back("text:" + std::string(text) + "@" + std::to_string(int(fontSize)));
  }
  TPathData textOutline(std::string_view) const override { return {}; }
};

} // namespace

TEST(CanvasRecording, ReplaysEverythingInOrderWithTheStateOfEachCall)
{
  LogCanvas measure;
  CanvasRecording rec(measure);
  rec.clear(0xFF000000);
  rec.stroke.thickness = 3.0f;
  rec.drawLine({0.0f, 10.0f}, {50.0f, 10.0f}, 1.0f);
  rec.fontSize = 15.0f;
  EXPECT_EQ(rec.textExtent("abc"), TPointF(30.0f, 30.0f)); // measured at the recording's size
  EXPECT_FLOAT_EQ(measure.fontSize, 12.0f);
  rec.fillText({0.0f, 0.0f, 30.0f, 20.0f}, "abc", 1.0f);
  TPathData p;
  p.MoveTo({0.0f, 0.0f});
  p.LineTo({5.0f, 5.0f});
  rec.drawPath(std::move(p), 1.0f);
  LogCanvas target;
  rec.replay(target, -1e9f, 1e9f, {});
  EXPECT_EQ(target.log, (std::vector<std::string>{"clear", "line@10:3", "text:abc@15", "path:2"}));
  EXPECT_EQ(rec.width(), 300.0f);
}

TEST(CanvasRecording, BandsLeaveOutWhatCannotTouchThem)
{
  LogCanvas measure;
  CanvasRecording rec(measure);
  rec.clear(0xFF000000);
  rec.stroke.thickness = 1.0f;
  rec.drawLine({0.0f, 10.0f}, {50.0f, 10.0f}, 1.0f);
  rec.drawLine({0.0f, 150.0f}, {50.0f, 150.0f}, 1.0f);
  rec.fillEllipse({0.0f, 95.0f, 10.0f, 105.0f}, 1.0f); // across the seam: in both bands
  LogCanvas top, bottom;
  rec.replay(top, 0.0f, 100.0f, {});
  rec.replay(bottom, 100.0f, 200.0f, {});
  EXPECT_EQ(top.log, (std::vector<std::string>{"clear", "line@10:1", "disc@95"}));
  EXPECT_EQ(bottom.log, (std::vector<std::string>{"clear", "line@150:1", "disc@95"}));
  // A wide stroke reaches further than its centre line.
  CanvasRecording wide(measure);
  wide.stroke.thickness = 20.0f;
  wide.drawLine({0.0f, 90.0f}, {50.0f, 90.0f}, 1.0f);
  LogCanvas below;
  wide.replay(below, 100.0f, 200.0f, {});
  EXPECT_EQ(below.log.size(), 1u);
}

TEST(CanvasRecording, MarkersGoToTheirCallbackAndMemoryIsReused)
{
  LogCanvas measure;
  CanvasRecording rec(measure);
  rec.addMarker(7, {0.0f, 0.0f, 10.0f, 10.0f});
  std::vector<int> seen;
  LogCanvas target;
  rec.replay(target, 0.0f, 50.0f, [&](const CanvasRecording::Command& m, CanvasPainter&) { seen.push_back(m.marker); });
  EXPECT_EQ(seen, std::vector<int>{7});
  rec.begin(measure);
  EXPECT_EQ(rec.size(), 0u);
  rec.fillRect({0.0f, 0.0f, 1.0f, 1.0f}, 1.0f);
  LogCanvas again;
  rec.replay(again, -1e9f, 1e9f, {});
  EXPECT_EQ(again.log, std::vector<std::string>{"fillRect"});
}

TEST(CanvasRecording, LineListsReplayAsLinesInTheirBand)
{
  LogCanvas measure;
  CanvasRecording rec(measure);
  rec.stroke.thickness = 2.0f;
  TPathData pairs;
  for (float y : {10.0f, 150.0f}) {
    pairs.MoveTo({0.0f, y});
    pairs.LineTo({40.0f, y});
  }
  rec.drawLines(std::move(pairs), 1.0f);
  LogCanvas all;
  rec.replay(all, -1e9f, 1e9f, {});
  // A canvas without a list drawing of its own draws each pair as a line.
  EXPECT_EQ(all.log, (std::vector<std::string>{"line@10:2", "line@150:2"}));
  LogCanvas outside;
  rec.replay(outside, 170.0f, 200.0f, {});
  EXPECT_TRUE(outside.log.empty());
}

TEST(CanvasRecording, AKeptRecordingReplaysInItsPlaceAsOneCall)
{
  LogCanvas measure;
  auto kept = std::make_shared<CanvasRecording>(measure);
  kept->stroke.thickness = 2.0f;
  kept->drawLine({0.0f, 20.0f}, {50.0f, 20.0f}, 1.0f);
  kept->drawLine({0.0f, 160.0f}, {50.0f, 160.0f}, 1.0f);
  const auto frame = [&](CanvasRecording& rec, uint64_t tag) {
    rec.begin(measure);
    rec.clear(0xFF000000);
    rec.addRecording(kept, tag);
    rec.stroke.thickness = 1.0f;
    rec.drawLine({0.0f, 50.0f}, {50.0f, 50.0f}, 1.0f);
  };
  CanvasRecording rec(measure);
  frame(rec, 1);
  EXPECT_EQ(rec.size(), 3u);
  EXPECT_EQ(rec.drawCalls(), 4u);
  LogCanvas all;
  rec.replay(all, -1e9f, 1e9f, {});
  EXPECT_EQ(all.log, (std::vector<std::string>{"clear", "line@20:2", "line@160:2", "line@50:1"}));
  LogCanvas bottom;
  rec.replay(bottom, 100.0f, 200.0f, {});
  EXPECT_EQ(bottom.log, (std::vector<std::string>{"clear", "line@160:2"}));

  CanvasRecording same(measure);
  frame(same, 1);
  EXPECT_TRUE(same.sameCommands(rec));
  CanvasRecording retagged(measure);
  frame(retagged, 2);
  EXPECT_FALSE(retagged.sameCommands(rec));
  // The kept call reaches the rows of its calls.
  const auto changed = retagged.changedRows(rec);
  ASSERT_TRUE(changed.has_value());
  ASSERT_EQ(changed->size(), 1u);
  EXPECT_LE(changed->front().top, 20.0f);
  EXPECT_GE(changed->front().bottom, 160.0f);
}

TEST(CanvasRecording, KeptRecordingsThatGaveWayToOthersCountByTheCallsInside)
{
  LogCanvas measure;
  const auto kept = [&](const std::vector<float>& lines) {
    auto rec = std::make_shared<CanvasRecording>(measure);
    rec->stroke.thickness = 1.0f;
    for (float y : lines) rec->drawLine({0.0f, y}, {50.0f, y}, 1.0f);
    return rec;
  };
  // Two runs of lines kept apart; the second gives way to another run in which one line moved.
  const auto first = kept({10.0f, 20.0f});
  const auto second = kept({30.0f, 120.0f, 180.0f});
  const auto moved = kept({30.0f, 125.0f, 180.0f});
  const auto frame = [&](CanvasRecording& rec, const std::shared_ptr<CanvasRecording>& last, uint64_t tag) {
    rec.begin(measure);
    rec.clear(0xFF000000);
    rec.addRecording(first, 1);
    rec.addRecording(last, tag);
    rec.drawLine({0.0f, 60.0f}, {50.0f, 60.0f}, 1.0f);
  };
  CanvasRecording was(measure);
  frame(was, second, 2);
  CanvasRecording now(measure);
  frame(now, moved, 3);
  // Only the rows of the line that moved (stroke 1 reaches 4 rows either side).
  const std::vector<CanvasRecording::Rows> expected = {{116.0f, 129.0f}};
  EXPECT_EQ(now.changedRows(was), expected);
  std::optional<std::vector<CanvasRecording::Rows>> differing =
      CanvasRecording::differingRows(was.calls(0, was.size()), now.calls(0, now.size()), 8);
  ASSERT_TRUE(differing.has_value());
  std::sort(differing->begin(), differing->end(), [](const auto& a, const auto& b) { return a.top < b.top; });
  EXPECT_EQ(differing, (std::vector<CanvasRecording::Rows>{{116.0f, 124.0f}, {121.0f, 129.0f}}));
  // The same kept recording under another tag may have been recorded again in place: all of its
  // rows count.
  CanvasRecording retagged(measure);
  frame(retagged, second, 4);
  const auto all = retagged.changedRows(was);
  ASSERT_TRUE(all.has_value());
  ASSERT_EQ(all->size(), 1u);
  EXPECT_LE(all->front().top, 26.0f);
  EXPECT_GE(all->front().bottom, 184.0f);
}

TEST(CanvasRecording, ChangedRowsAreThoseTheDifferingCallsReach)
{
  LogCanvas measure;
  // Each recording: a clear, then one line per entry at that row (stroke 1 reaches rows y-4 to y+4).
  const auto record = [&](CanvasRecording& rec, const std::vector<float>& lines, TAlphaColor background) {
    rec.begin(measure);
    rec.stroke.thickness = 1.0f;
    rec.clear(background);
    for (float y : lines) rec.drawLine({0.0f, y}, {50.0f, y}, 1.0f);
  };
  using Rows = CanvasRecording::Rows;
  struct Case {
    const char* what;
    std::vector<float> before;
    std::vector<float> after;
    std::vector<Rows> rows;
  };
  const std::vector<Case> cases = {
      {"the same calls", {10, 50, 90}, {10, 50, 90}, {}},
      {"one line moved", {10, 50, 90}, {10, 55, 90}, {{46, 59}}},
      {"two lines moved apart", {10, 50, 90}, {15, 50, 150}, {{6, 19}, {86, 94}, {146, 154}}},
      {"a line added in the middle", {10, 50, 90}, {10, 30, 50, 90}, {{26, 34}}},
      {"the last line taken away", {10, 50, 90}, {10, 50}, {{86, 94}}},
      // The lines after a line taken out or put in keep their order: they change nothing.
      {"a line taken from the middle, one added at the end",
       {10, 50, 90, 130},
       {10, 90, 130, 170},
       {{46, 54}, {166, 174}}},
      {"a line put in and a later one moved",
       {10, 50, 90, 130, 170},
       {10, 30, 50, 90, 135, 170},
       {{26, 34}, {126, 139}}},
      {"two lines swapped", {10, 50, 90}, {50, 10, 90}, {{6, 14}, {46, 54}}},
      {"the first line taken away", {10, 50, 90}, {50, 90}, {{6, 14}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CanvasRecording before(measure), after(measure);
    record(before, c.before, 0xFF000000);
    record(after, c.after, 0xFF000000);
    const auto rows = after.changedRows(before);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, c.rows);
  }
  // A run of lines put in, longer than the calls looked ahead at first: the lines after it still
  // change nothing.
  std::vector<float> kept{10, 50, 90};
  for (int k = 0; k < 100; ++k) kept.push_back(300.0f + float(k));
  std::vector<float> run = kept;
  for (int k = 0; k < 40; ++k) run.insert(run.begin() + 1 + k, 200.0f + float(k));
  CanvasRecording shortList(measure), longList(measure);
  record(shortList, kept, 0xFF000000);
  record(longList, run, 0xFF000000);
  const auto runRows = longList.changedRows(shortList);
  ASSERT_TRUE(runRows.has_value());
  EXPECT_EQ(*runRows, (std::vector<Rows>{{196, 243}}));
  // A label at another size put in before the lines: they are drawn the same, so only the
  // label's rows change, however many lines follow (a size carried on by every later call once
  // made them all differ).
  std::vector<float> many;
  for (int k = 0; k < 400; ++k) many.push_back(100.0f + float(k % 50));
  CanvasRecording unlabelled(measure), labelled(measure);
  record(unlabelled, many, 0xFF000000);
  labelled.begin(measure);
  labelled.stroke.thickness = 1.0f;
  labelled.clear(0xFF000000);
  labelled.fontSize = 15.0f;
  labelled.fillText({0.0f, 10.0f, 40.0f, 40.0f}, "12.5 mm", 1.0f);
  for (float y : many) labelled.drawLine({0.0f, y}, {50.0f, y}, 1.0f);
  const auto labelRows = labelled.changedRows(unlabelled);
  ASSERT_TRUE(labelRows.has_value());
  ASSERT_EQ(labelRows->size(), 1u);
  EXPECT_LE(labelRows->front().bottom, 100.0f - 4.0f);
  // The label still replays at its own size.
  LogCanvas target;
  labelled.replay(target, -1e9f, 1e9f, {});
  EXPECT_EQ(target.log[1], "text:12.5 mm@15");
  // A new background reaches every row.
  CanvasRecording black(measure), white(measure);
  record(black, {10}, 0xFF000000);
  record(white, {10}, 0xFFFFFFFF);
  EXPECT_FALSE(white.changedRows(black).has_value());
}

TEST(CanvasRecording, AListenerHearsOfCompleteCallsAndOfMovesBeforeThey)
{
  // Checks each notice against the calls it covers: every one complete, none moved since the
  // last notice unless the listener was told first.
  class Checker : public CanvasRecording::Listener {
  public:
    explicit Checker(const CanvasRecording& rec) : m_rec(rec) {}
    std::vector<size_t> counts;
    int moves = 0;
    void recorded(size_t count) override
    {
      counts.push_back(count);
      for (size_t i = 0; i < count; ++i) EXPECT_EQ(m_rec.command(i).a.y, float(i)) << i;
      m_first = &m_rec.command(0);
    }
    void moving() override
    {
      ++moves;
      m_first = nullptr;
    }
    // The calls told of are where they were.
    void checkInPlace() const
    {
      if (m_first) {
        EXPECT_EQ(m_first, &m_rec.command(0));
      }
    }

  private:
    const CanvasRecording& m_rec;
    const CanvasRecording::Command* m_first = nullptr;
  };
  LogCanvas measure;
  CanvasRecording rec(measure);
  Checker checker(rec);
  rec.setListener(&checker);
  const size_t total = 3 * CanvasRecording::kCommandsPerNotice + 10;
  for (size_t i = 0; i < total; ++i) {
    rec.drawLine({0.0f, float(i)}, {5.0f, float(i)}, 1.0f);
    checker.checkInPlace();
  }
  rec.setListener(nullptr);
  const size_t n = CanvasRecording::kCommandsPerNotice;
  EXPECT_EQ(checker.counts, (std::vector<size_t>{n, 2 * n, 3 * n}));
  EXPECT_GT(checker.moves, 0); // the list grew from nothing

  // Room made beforehand: the calls never move.
  CanvasRecording roomy(measure);
  roomy.reserve(total);
  Checker quiet(roomy);
  roomy.setListener(&quiet);
  for (size_t i = 0; i < total; ++i) roomy.drawLine({0.0f, float(i)}, {5.0f, float(i)}, 1.0f);
  roomy.setListener(nullptr);
  EXPECT_EQ(quiet.moves, 0);
  EXPECT_EQ(quiet.counts.size(), 3u);
}

TEST(CanvasRecording, ARangeOfCallsReplaysAloneInItsBand)
{
  LogCanvas measure;
  CanvasRecording rec(measure);
  rec.stroke.thickness = 1.0f;
  for (float y : {10.0f, 20.0f, 150.0f, 30.0f}) rec.drawLine({0.0f, y}, {50.0f, y}, 1.0f);
  LogCanvas middle;
  rec.replay(middle, 1, 4, -1e9f, 1e9f, {});
  EXPECT_EQ(middle.log, (std::vector<std::string>{"line@20:1", "line@150:1", "line@30:1"}));
  LogCanvas band;
  rec.replay(band, 1, 4, 0.0f, 100.0f, {});
  EXPECT_EQ(band.log, (std::vector<std::string>{"line@20:1", "line@30:1"}));
}

TEST(CanvasRecording, DifferingRowsAreThoseOfTheCallsOutsideTheRunBothShare)
{
  // Discs a row apart in their own rows and columns; a sequence of letters names the discs in
  // order.
  const auto discs = [](const std::string& order) {
    static LogCanvas measure;
    auto rec = std::make_unique<CanvasRecording>(measure);
    for (char c : order) {
      const float at = 10.0f * float(c - 'a');
      rec->fillEllipse({at, at, at + 4.0f, at + 4.0f}, 1.0f);
    }
    return rec;
  };
  const auto rowsOf = [](std::vector<CanvasRecording::Rows> rows) {
    std::string out;
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.top < b.top; });
    for (const auto& r : rows) out += char('a' + int(std::lround((r.top + r.bottom) / 2.0f - 2.0f) / 10));
    return out;
  };
  const struct {
    const char* was;
    const char* now;
    const char* rows; // the discs whose rows differ; "-": past the limit
  } cases[] = {
      {"abcdef", "abcdef", ""},       {"abcdef", "abcdf", "e"}, {"abcdef", "abxcdef", "x"}, {"abcdef", "bcdefa", "aa"},
      {"abcdef", "acdefb", "bb"},     {"abc", "", "abc"},       {"", "ab", "ab"},           {"abcdef", "fedcba", "-"},
      {"abcdefgh", "abcefgxh", "dx"}, {"aaab", "aab", "a"},     {"abcdef", "", "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.was) + " -> " + c.now);
    const auto was = discs(c.was);
    const auto now = discs(c.now);
    CanvasRecording::Columns columns;
    const auto rows =
        CanvasRecording::differingRows(was->calls(0, was->size()), now->calls(0, now->size()), 4, &columns);
    if (std::string(c.rows) == "-") {
      EXPECT_FALSE(rows.has_value());
    } else {
      ASSERT_TRUE(rows.has_value());
      EXPECT_EQ(rowsOf(*rows), c.rows);
      // The columns reach from the leftmost differing disc to the rightmost, and no neighbour's.
      const std::string differing = c.rows;
      if (differing.empty()) continue;
      const float left = 10.0f * float(*std::min_element(differing.begin(), differing.end()) - 'a');
      const float right = 10.0f * float(*std::max_element(differing.begin(), differing.end()) - 'a') + 4.0f;
      EXPECT_LE(columns.left, left);
      EXPECT_GT(columns.left, left - 6.0f);
      EXPECT_GE(columns.right, right);
      EXPECT_LT(columns.right, right + 6.0f);
    }
  }
}

TEST(CanvasRecording, RenamedItemsKeepTheirCallsUnderTheirNewOwners)
{
  // A few items, and many of which a few are renamed (after the items were asked for, and before).
  for (const size_t count : {3u, 40u}) {
    for (const bool askedBefore : {false, true}) {
      SCOPED_TRACE(std::to_string(count) + (askedBefore ? " asked before" : ""));
      LogCanvas measure;
      CanvasRecording rec(measure);
      std::vector<int> owners(count + 1);
      for (size_t i = 0; i < count; ++i) {
        rec.beginItem(&owners[i]);
        rec.drawLine({0.0f, float(i)}, {2.0f, float(i)}, 1.0f);
      }
      rec.endItems();
      if (askedBefore) {
        ASSERT_TRUE(rec.item(&owners[0]));
        EXPECT_EQ(rec.item(&owners[0])->next, &owners[1]);
        EXPECT_EQ(rec.item(&owners[count - 1])->next, nullptr);
      }
      // The first takes the second's address and the second a new one, all at once.
      rec.renameItems({{&owners[0], &owners[1]}, {&owners[1], &owners[count]}});
      EXPECT_FALSE(rec.item(&owners[0]));
      ASSERT_TRUE(rec.item(&owners[1]) && rec.item(&owners[count]));
      EXPECT_EQ(rec.item(&owners[1])->first, 0u);
      EXPECT_EQ(rec.item(&owners[count])->first, 1u);
      EXPECT_EQ(rec.item(&owners[1])->next, &owners[count]);
      EXPECT_EQ(rec.item(&owners[2])->first, 2u);
    }
  }
}

TEST(CanvasRecording, ItemsRecordedAgainAreFoundAtTheirNewPlaces)
{
  // The same recording begun again, with the same owners (a call more in one of them), with an
  // owner renamed before, and with one owner left out; each time asked before and after a rename.
  LogCanvas measure;
  CanvasRecording rec(measure);
  std::vector<int> owners(41);
  const auto record = [&](size_t skipped, size_t longer) {
    rec.begin(measure);
    rec.clear(0xFF000000);
    for (size_t i = 0; i < 40; ++i) {
      if (i == skipped) continue;
      rec.beginItem(&owners[i]);
      rec.drawLine({0.0f, float(i)}, {2.0f, float(i)}, 1.0f);
      if (i == longer) rec.drawLine({0.0f, float(i)}, {3.0f, float(i)}, 1.0f);
    }
    rec.endItems();
  };
  record(40, 40);
  ASSERT_TRUE(rec.item(&owners[5]));
  EXPECT_EQ(rec.item(&owners[5])->first, 6u);
  record(40, 2);
  ASSERT_TRUE(rec.item(&owners[5]));
  EXPECT_EQ(rec.item(&owners[5])->first, 7u);
  EXPECT_EQ(rec.item(&owners[2])->end, 5u);
  rec.renameItems({{&owners[7], &owners[40]}});
  EXPECT_FALSE(rec.item(&owners[7]));
  ASSERT_TRUE(rec.item(&owners[40]));
  EXPECT_EQ(rec.item(&owners[40])->first, 9u);
  // Recorded under the old owner again: the renamed index does not stand for it.
  record(40, 40);
  ASSERT_TRUE(rec.item(&owners[7]));
  EXPECT_EQ(rec.item(&owners[7])->first, 8u);
  EXPECT_FALSE(rec.item(&owners[40]));
  record(3, 40);
  EXPECT_FALSE(rec.item(&owners[3]));
  ASSERT_TRUE(rec.item(&owners[5]));
  EXPECT_EQ(rec.item(&owners[5])->first, 5u);
  EXPECT_EQ(rec.item(&owners[2])->next, &owners[4]);
  // Renamed before anything is asked for.
  record(40, 40);
  rec.renameItems({{&owners[1], &owners[40]}});
  EXPECT_FALSE(rec.item(&owners[1]));
  ASSERT_TRUE(rec.item(&owners[40]));
  EXPECT_EQ(rec.item(&owners[40])->first, 2u);
  EXPECT_EQ(rec.item(&owners[0])->next, &owners[40]);
}

TEST(CanvasRecording, ARecordingInReusedMemoryEqualsAFreshOneOfTheSameCalls)
{
  LogCanvas measure;
  TPathData p;
  p.MoveTo({0.0f, 0.0f});
  p.LineTo({5.0f, 5.0f});
  const auto lineAndText = [](CanvasRecording& rec) {
    rec.drawLine({0.0f, 10.0f}, {50.0f, 10.0f}, 1.0f);
    rec.fillText({0.0f, 0.0f, 30.0f, 20.0f}, "a", 1.0f);
  };
  // Slots that held a path, a text and a marker take a line and a text.
  CanvasRecording reused(measure);
  reused.drawPath(p, 1.0f);
  reused.addMarker(3, {1.0f, 2.0f, 3.0f, 4.0f}, 7);
  reused.fillText({0.0f, 0.0f, 30.0f, 20.0f}, "abc", 0.5f);
  reused.begin(measure);
  lineAndText(reused);
  CanvasRecording fresh(measure);
  lineAndText(fresh);
  EXPECT_TRUE(reused.sameCommands(fresh));
  const std::optional<std::vector<CanvasRecording::Rows>> changed = reused.changedRows(fresh);
  ASSERT_TRUE(changed.has_value());
  EXPECT_TRUE(changed->empty());
}
