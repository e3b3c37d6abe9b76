// Letter stamps: the count of a text with its report lines, the size of the block (no counted
// line: height 0), exact letters, the 94 default letters, the grid checked before anything
// changes, and the set file: written in the program's JSON form, read back, bad sets and stamps
// skipped and counted, sets of one name all kept, each with its identity (made alike by every
// reader of a file without them); two windows writing the file keep each other's sets, set by
// set, and four processes saving the same fifty names at once keep all two hundred.
#include "generators/LetterStamps.h"

#include "platform/Guid.h"
#include "platform/ShownText.h"
#include "support/BusyRetry.h"
#include "support/Processes.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace skivora;

namespace {

TLetterStamp stamp(std::u16string letter, float width, int quantity)
{
  TLetterStamp s;
  s.Letter = std::move(letter);
  s.Width = width;
  s.Quantity = quantity;
  return s;
}

TLS_FontSet abSet()
{
  TLS_FontSet set;
  set.Name = "AB";
  set.LetterStamps = {stamp(u"A", 5, 1), stamp(u"B", 4, 3)};
  return set;
}

} // namespace

TEST(LetterStampUsage, AbbaGivesTheReportLinesInOrder)
{
  TLS_FontSet set = abSet();
  const StampUsage usage = calcUsage(set, u"ABBA", 7, 0);
  const std::vector<std::string> expected = {"<LINE #1>",          "# of letters=4",         "Total: 18.00mm", "",
                                             std::string(33, '-'), "Size: 18.00mm x 7.00mm", "[A]=2 (-1)",     "[B]=2"};
  EXPECT_EQ(usage.report, expected);
  EXPECT_FLOAT_EQ(usage.width, 18);
  EXPECT_FLOAT_EQ(usage.height, 7);
  EXPECT_EQ(set.LetterStamps[0].UsedCount, 2);
}

TEST(LetterStampUsage, TwoCountedLinesWithTheirGap)
{
  TLS_FontSet set = abSet();
  // 18 mm and 12 mm (BBB), height 7, gap 2: 7 × 2 + 2 × 1.
  const StampUsage usage = calcUsage(set, u"ABBA\r\nBBB\n", 7, 2);
  EXPECT_EQ(usage.countedLines, 2);
  EXPECT_FLOAT_EQ(usage.width, 18);
  EXPECT_FLOAT_EQ(usage.height, 16);
  EXPECT_NE(std::find(usage.report.begin(), usage.report.end(), "Size: 18.00mm x 16.00mm"), usage.report.end());
  EXPECT_NE(std::find(usage.report.begin(), usage.report.end(), "<LINE #2>"), usage.report.end());
  EXPECT_EQ(std::find(usage.report.begin(), usage.report.end(), "<LINE #3>"), usage.report.end());
}

TEST(LetterStampUsage, LettersAreExactAndUnknownOnesReportedEachTime)
{
  TLS_FontSet set = abSet();
  const StampUsage usage = calcUsage(set, u"aa", 7, 2);
  const std::vector<std::string> expected = {
      "<LINE #1>", "# of letters=2",     "Letter a is not registered.", "Letter a is not registered.", "Total: 0.00mm",
      "",          std::string(33, '-'), "Size: 0.00mm x 0.00mm"};
  EXPECT_EQ(usage.report, expected);
  // No counted line: no block, not minus one gap.
  EXPECT_EQ(usage.countedLines, 0);
  EXPECT_FLOAT_EQ(usage.height, 0);
}

TEST(LetterStampUsage, SpaceStampAndLettersAsUtf16Units)
{
  TLS_FontSet set;
  set.LetterStamps = {stamp(u" ", 2, 1), stamp(u"é", 3, 1)};
  // "😀" is two UTF-16 units, each reported on its own.
  const StampUsage usage = calcUsage(set, u"é é😀", 7, 0);
  EXPECT_EQ(usage.report[1], "# of letters=5");
  EXPECT_EQ(usage.report[2], "Letter \xEF\xBF\xBD is not registered.");
  EXPECT_EQ(usage.report[3], "Letter \xEF\xBF\xBD is not registered.");
  EXPECT_EQ(usage.report[4], "Total: 8.00mm");
  EXPECT_EQ(usage.report[usage.report.size() - 2], "[SPACE]=1");
  EXPECT_EQ(usage.report.back(), "[é]=2 (-1)");
}

TEST(LetterStampDefaults, NinetyFourLettersEndingWithSpace)
{
  const auto letters = DefaultStampLetters();
  ASSERT_EQ(letters.size(), 94u);
  EXPECT_EQ(letters[0], u"A");
  EXPECT_EQ(letters[26], u"a");
  EXPECT_EQ(letters[52], u"0");
  EXPECT_EQ(letters[62], u"~");
  EXPECT_EQ(letters[92], u"?");
  EXPECT_EQ(letters[93], u"SPACE");
  EXPECT_EQ(std::find(letters.begin(), letters.end(), u"`"), letters.end());
}

TEST(LetterStampGrid, NewSetOfDefaultRowsHas94StampsOfZeroByThree)
{
  std::vector<StampGridRow> rows;
  for (const auto& letter : DefaultStampLetters()) rows.push_back({letter, "0", "3.0"});
  rows.resize(200, StampGridRow{u"", "0", "3.0"});
  const StampGridResult result = StampsFromGrid(rows);
  ASSERT_FALSE(result.badRow);
  ASSERT_EQ(result.stamps.size(), 94u);
  EXPECT_EQ(result.stamps.back().Letter, u" ");
  for (const auto& s : result.stamps) {
    EXPECT_EQ(s.Quantity, 0);
    EXPECT_FLOAT_EQ(s.Width, 3);
  }
  TLS_FontSet set;
  set.LetterStamps = result.stamps;
  EXPECT_EQ(calcUsage(set, u"A", 7, 0).report.back(), "[A]=1 (-1)");
}

TEST(LetterStampGrid, FirstRowOfALetterWinsAndLongCellsGiveTheirFirstLetter)
{
  const StampGridResult result = StampsFromGrid({{u"Abc", "2", "4.5"}, {u"A", "9", "9"}, {u"", "x", "y"}});
  ASSERT_FALSE(result.badRow);
  ASSERT_EQ(result.stamps.size(), 1u);
  EXPECT_EQ(result.stamps[0].Letter, u"A");
  EXPECT_EQ(result.stamps[0].Quantity, 2);
  EXPECT_FLOAT_EQ(result.stamps[0].Width, 4.5f);
}

TEST(LetterStampGrid, ABadCellNamesItsRowAndGivesNoStamps)
{
  struct Case {
    std::string quantity, width;
  };
  const Case bad[] = {{"1.5", "3"}, {"x", "3"}, {"1", "3,5"}, {"1", "inf"}, {"1", ""}, {"", "3"}};
  for (size_t i = 0; i < std::size(bad); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const StampGridResult result = StampsFromGrid({{u"A", "1", "3"}, {u"B", bad[i].quantity, bad[i].width}});
    EXPECT_EQ(result.badRow, 2);
    EXPECT_TRUE(result.stamps.empty());
  }
}

TEST(LetterStampFile, WritesTheProgramsJsonAndReadsItBack)
{
  TLS_FontSets sets;
  auto set = std::make_unique<TLS_FontSet>();
  set->Id = "{0123ABCD-0000-4000-8000-000000000001}";
  set->Name = "Mine é";
  set->FontFace = "Courier";
  set->LetterStamps = {stamp(u"A", 5.1f, 1), stamp(u" ", 2, 3)};
  sets.items.push_back(std::move(set));
  const std::string bytes = letterStampFileBytes(7.5, 1, sets);
  EXPECT_EQ(
      bytes,
      "\xEF\xBB\xBF{\"letter_height\":7.5,\"gap\":1.0,\"font_sets\":[{\"name\":\"Mine \\u00E9\","
      "\"font_face\":\"Courier\",\"stamps\":[{\"lt\":\"A\",\"w\":5.0999999999999996,\"q\":1},{\"lt\":\" \",\"w\":2.0,"
      "\"q\":3}],\"id\":\"{0123ABCD-0000-4000-8000-000000000001}\"}]}\r\n");

  const auto folder = test::makeScratchFolder("stamps-roundtrip");
  const auto file = folder / kLetterStampFileName;
  writeLetterStampFile(file, 7.5, 1, sets);
  const LetterStampFileContent read = readLetterStampFile(file);
  EXPECT_TRUE(read.exists);
  EXPECT_TRUE(read.isObject);
  EXPECT_TRUE(read.readCleanly);
  EXPECT_EQ(read.letterHeight, 7.5);
  EXPECT_EQ(read.gap, 1.0);
  ASSERT_EQ(read.sets.size(), 1u);
  EXPECT_EQ(read.sets[0]->Name, "Mine é");
  EXPECT_EQ(read.sets[0]->Id, "{0123ABCD-0000-4000-8000-000000000001}");
  EXPECT_EQ(read.sets[0]->FontFace, "Courier");
  ASSERT_EQ(read.sets[0]->LetterStamps.size(), 2u);
  EXPECT_FLOAT_EQ(read.sets[0]->LetterStamps[0].Width, 5.1f);
  EXPECT_EQ(read.sets[0]->LetterStamps[1].Quantity, 3);
}

TEST(LetterStampFile, BadSetsAndStampsAreSkippedAndTheRestRead)
{
  const auto file = test::makeScratchFolder("stamps-bad") / "x.skls";
  test::writeFileBytes(file, R"({"letter_height":null,"font_sets":[
      {"font_face":"NoName","stamps":[]},
      {"name":"One","stamps":[{"lt":"A","w":5,"q":1},{"lt":"B","w":4},{"lt":"C","w":"4","q":1},7,{"lt":"D","w":1,"q":2}]},
      {"name":"One","stamps":[]},
      {"name":"Two"}]})");
  const LetterStampFileContent read = readLetterStampFile(file);
  EXPECT_FALSE(read.readCleanly);
  EXPECT_FALSE(read.letterHeight);
  EXPECT_FALSE(read.gap);
  EXPECT_EQ(read.skippedSets, 1);
  EXPECT_EQ(read.skippedStamps, 2);
  ASSERT_EQ(read.sets.size(), 3u);
  EXPECT_EQ(read.sets[0]->Name, "One");
  ASSERT_EQ(read.sets[0]->LetterStamps.size(), 2u);
  EXPECT_EQ(read.sets[0]->LetterStamps[1].Letter, u"D");
  EXPECT_EQ(read.sets[1]->Name, "One") << "a second set of a name is another set";
  EXPECT_NE(read.sets[1]->Id, read.sets[0]->Id);
  EXPECT_EQ(read.sets[2]->FontFace, "Arial");
}

TEST(LetterStampFile, MissingFileAndNonObjects)
{
  const auto folder = test::makeScratchFolder("stamps-missing");
  const LetterStampFileContent none = readLetterStampFile(folder / "none.skls");
  EXPECT_FALSE(none.exists);
  EXPECT_TRUE(none.readCleanly);
  for (const char* text : {"[1,2]", "not json", ""}) {
    SCOPED_TRACE(text);
    test::writeFileBytes(folder / "odd.skls", text);
    const LetterStampFileContent odd = readLetterStampFile(folder / "odd.skls");
    EXPECT_TRUE(odd.exists);
    EXPECT_FALSE(odd.isObject);
    EXPECT_FALSE(odd.readCleanly);
    EXPECT_TRUE(odd.sets.empty());
  }
}

TEST(LetterStampSets, FindByNameTakesTheLastAndLettersMatchExactly)
{
  TLS_FontSets sets;
  for (int i = 0; i < 2; ++i) {
    sets.items.push_back(std::make_unique<TLS_FontSet>());
    sets.items.back()->Name = "Same";
  }
  EXPECT_EQ(sets.findFontSetByName("Same"), sets.items[1].get());
  EXPECT_EQ(sets.findFontSetByName("same"), nullptr);
  TLS_FontSet set = abSet();
  EXPECT_EQ(set.findLetterStamp(u"a"), nullptr);
  EXPECT_EQ(set.addCount(u"B"), &set.LetterStamps[1]);
  EXPECT_EQ(set.LetterStamps[1].UsedCount, 1);
  set.clearUsedCount();
  EXPECT_EQ(set.LetterStamps[1].UsedCount, 0);
}

// Two windows with the dialog open on one settings file, opened before it existed: each save,
// rename, delete and import keeps what the other saved meanwhile, set by set, and a window that
// changed nothing since it last wrote undoes nothing when it writes again.
TEST(LetterStampFile, TwoWindowsKeepEachOthersSetsSetBySet)
{
  const std::filesystem::path file = test::makeScratchFolder("stamps-two-windows") / kLetterStampFileName;
  SharedSideFileBaseline a, b;
  TLS_FontSets setsOfA, setsOfB;
  rememberLetterStampFile(file, a);
  rememberLetterStampFile(file, b);
  const auto add = [](TLS_FontSets& sets, const std::string& name) {
    auto set = std::make_unique<TLS_FontSet>(abSet());
    set->Name = name;
    sets.items.push_back(std::move(set));
  };
  const auto inFile = [&file] {
    std::vector<std::string> names;
    for (const auto& set : readLetterStampFile(file).sets) names.push_back(set->Name);
    std::sort(names.begin(), names.end());
    return names;
  };
  const struct {
    const char* step;
    std::function<void()> change;
    std::vector<std::string> expected;
  } steps[] = {
      {"A saves One",
       [&] {
         add(setsOfA, "One");
         writeSharedLetterStampFile(file, a, 7, 0, setsOfA);
       },
       {"One"}},
      {"B saves Two",
       [&] {
         add(setsOfB, "Two");
         writeSharedLetterStampFile(file, b, 7, 0, setsOfB);
       },
       {"One", "Two"}},
      {"A renames One",
       [&] {
         setsOfA.items[0]->Name = "Uno";
         writeSharedLetterStampFile(file, a, 7, 0, setsOfA);
       },
       {"Two", "Uno"}},
      {"B imports Three",
       [&] {
         add(setsOfB, "Three");
         writeSharedLetterStampFile(file, b, 7, 0, setsOfB);
       },
       {"Three", "Two", "Uno"}},
      {"B deletes Two",
       [&] {
         setsOfB.items.erase(setsOfB.items.begin());
         writeSharedLetterStampFile(file, b, 7, 0, setsOfB);
       },
       {"Three", "Uno"}},
      {"A writes again", [&] { writeSharedLetterStampFile(file, a, 7, 0, setsOfA); }, {"Three", "Uno"}},
  };
  for (const auto& step : steps) {
    step.change();
    EXPECT_EQ(inFile(), step.expected) << step.step;
  }
}

// A file of an older version has no identities: every reader makes the same ones from the names,
// the file's sets are known by the same entries as in its next write, and a stored identity is
// kept unless an earlier set holds it.
TEST(LetterStampFile, SetsWithoutIdentityGetTheSameOneInEveryReader)
{
  const auto folder = test::makeScratchFolder("stamps-ids");
  const auto file = folder / kLetterStampFileName;
  const std::string kept = "{0123ABCD-0000-4000-8000-000000000002}";
  test::writeFileBytes(file, R"({"font_sets":[{"name":"Same"},{"name":"Same"},{"name":"Other","id":")" + kept +
                                 R"("},{"name":"Third","id":")" + kept + R"("}]})");
  const LetterStampFileContent first = readLetterStampFile(file);
  const LetterStampFileContent second = readLetterStampFile(file);
  ASSERT_EQ(first.sets.size(), 4u);
  std::vector<std::string> ids;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(IsBracedGuid(first.sets[i]->Id)) << i;
    EXPECT_EQ(first.sets[i]->Id, second.sets[i]->Id) << i;
    ids.push_back(first.sets[i]->Id);
  }
  EXPECT_EQ(ids[2], kept);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "each set its own";

  TLS_FontSets sets;
  for (auto& set : readLetterStampFile(file).sets) sets.items.push_back(std::move(set));
  const auto keys = [](std::string_view bytes) {
    std::vector<std::string> out;
    const SideFileEntries entries = letterStampFileFormat().entries(bytes).value();
    for (const SideFileEntry& e : entries) out.push_back(e.key);
    return out;
  };
  EXPECT_EQ(keys(test::readFileBytes(file)), keys(letterStampFileBytes(7, 0, sets)));
}

// Four windows, each its own process, save the sets "Custom0" … "Custom49" at the same moment, one
// after another as a user saves them in the dialog: the file keeps all two hundred.
TEST(LetterStampFile, FourProcessesSavingTheSameNamesAtOnceKeepEverySet)
{
  constexpr int kProcesses = 4;
  constexpr int kSets = 50;
  const auto file = test::makeScratchFolder("stamps-processes") / kLetterStampFileName;
  SharedSideFileBaseline baseline;
  TLS_FontSets sets;
  const int failed = test::runInProcessesAtOnce(
      kProcesses, [&](int) { rememberLetterStampFile(file, baseline); },
      [&](int) {
        for (int n = 0; n < kSets; ++n) {
          auto set = std::make_unique<TLS_FontSet>();
          set->Name = "Custom" + std::to_string(n);
          sets.items.push_back(std::move(set));
          test::writeRetryingWhileBusy([&] { writeSharedLetterStampFile(file, baseline, 7, 0, sets); });
        }
      });
  ASSERT_EQ(failed, 0);
  const LetterStampFileContent read = readLetterStampFile(file);
  EXPECT_TRUE(read.readCleanly);
  ASSERT_EQ(read.sets.size(), size_t(kProcesses * kSets));
  for (int n = 0; n < kSets; ++n) {
    const std::string name = "Custom" + std::to_string(n);
    EXPECT_EQ(std::count_if(read.sets.begin(), read.sets.end(), [&name](const auto& s) { return s->Name == name; }),
              kProcesses)
        << name;
  }
}

// Sets of one name (two windows may each save one) read apart in the list: by their font face, and
// where that repeats too (or there is none), by their number among those alike. No entry reads like
// another, also where a set's own name or face looks like such a label.
TEST(LetterStampSets, LabelsTellSetsOfOneNameApart)
{
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> sets; // name, font face
    std::vector<std::string> labels;
  } cases[] = {
      {"names of their own", {{"Custom", "Arial"}, {"Other", "Arial"}}, {"Custom", "Other"}},
      {"one name, two faces", {{"Custom", "Arial"}, {"Custom", "Futura"}}, {"Custom (Arial)", "Custom (Futura)"}},
      {"one name and face",
       {{"Custom", "Arial"}, {"Other", "Arial"}, {"Custom", "Arial"}, {"Custom", "Futura"}},
       {"Custom (Arial, 1)", "Other", "Custom (Arial, 2)", "Custom (Futura)"}},
      {"no face", {{"Custom", ""}, {"Custom", "Arial"}}, {"Custom (1)", "Custom (Arial)"}},
      // A name of its own that reads like another set's label keeps it; the other takes a number.
      {"a name like another's label",
       {{"Custom", "DejaVu Sans"}, {"Custom", "Arial"}, {"Custom (DejaVu Sans)", "Arial"}},
       {"Custom (DejaVu Sans, 1)", "Custom (Arial)", "Custom (DejaVu Sans)"}},
      {"a name like a numbered label",
       {{"Custom", "Arial"}, {"Custom (Arial, 1)", "Arial"}, {"Custom", "Arial"}},
       {"Custom (Arial, 2)", "Custom (Arial, 1)", "Custom (Arial, 3)"}},
      {"a face like a number", {{"A", "B, 1"}, {"A", "B"}, {"A", "B"}}, {"A (B, 1)", "A (B, 2)", "A (B, 3)"}},
      {"a face like none with a number", {{"Custom", "1"}, {"Custom", ""}}, {"Custom (1)", "Custom (2)"}},
      // Blanks at the ends of a name do not show: such names share their name.
      {"names differing in spaces",
       {{"Spezial", "Arial"}, {"Spezial ", "Arial"}, {"Spezial  ", "Arial"}},
       {"Spezial (Arial, 1)", "Spezial (Arial, 2)", "Spezial (Arial, 3)"}},
      {"blanks before, tabs and ideographic spaces, faces apart",
       {{" Spezial", "Arial"}, {"Spezial\t\u3000", "Futura "}, {"Other ", "Arial"}, {"\u00A0", "Arial"}},
       {"Spezial (Arial)", "Spezial (Futura)", "Other", ""}},
      {"a name like a label but for a blank",
       {{"Custom", "Arial"}, {"Custom", "Arial"}, {"Custom (Arial, 1) ", "Arial"}},
       {"Custom (Arial, 2)", "Custom (Arial, 3)", "Custom (Arial, 1)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TLS_FontSets sets;
    for (const auto& [name, face] : c.sets) {
      auto set = std::make_unique<TLS_FontSet>();
      set->Name = name;
      set->FontFace = face;
      sets.items.push_back(std::move(set));
    }
    const std::vector<std::string> labels = fontSetLabels(sets);
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size()) << "no two read alike";
  }
}

// Regression: names that differ only by characters that show nothing (a zero-width space, a soft
// hyphen, a word joiner), by a no-break space for a space or by how an accent is written ("é"
// or "e" and U+0301) listed as entries that read alike. They share their name, and each label
// shows the name as it reads.
TEST(LetterStampSets, NamesThatReadAlikeShareTheirLabel)
{
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> sets; // name, font face
    std::vector<std::string> labels;
  } cases[] = {
      {"a zero-width space inside",
       {{"Spezial", "Arial"}, {"Spez\u200Bial", "Arial"}},
       {"Spezial (Arial, 1)", "Spezial (Arial, 2)"}},
      {"a soft hyphen, a word joiner and a byte-order mark",
       {{"Spe\u00ADzial", "Arial"}, {"Spezial\u2060", "Futura"}, {"\uFEFFSpezial", "Arial"}},
       {"Spezial (Arial, 1)", "Spezial (Futura)", "Spezial (Arial, 2)"}},
      {"no-break spaces inside",
       {{"Mein Satz", "Arial"}, {"Mein\u00A0Satz", "Arial"}, {"Mein\u202FSatz", "Arial"}, {"Mein\u2007Satz", "Arial"}},
       {"Mein Satz (Arial, 1)", "Mein Satz (Arial, 2)", "Mein Satz (Arial, 3)", "Mein Satz (Arial, 4)"}},
      {"an accent composed or not",
       {{"Caf\u00E9", "Arial"}, {"Cafe\u0301", "Arial"}, {"CAFE\u0301", "Arial"}},
       {"Caf\u00E9 (Arial, 1)", "Caf\u00E9 (Arial, 2)", "CAF\u00C9"}},
      {"faces compared as they read",
       {{"Satz", "Arial"}, {"Satz", "Ari\u200Bal"}},
       {"Satz (Arial, 1)", "Satz (Arial, 2)"}},
      {"a name of its own shows as it reads",
       {{"Spez\u200Bial", "Arial"}, {"Cafe\u0301", "Arial"}},
       {"Spezial", "Caf\u00E9"}},
      {"a name of nothing visible", {{"\u200B\u00AD", "Arial"}, {"Other", "Arial"}}, {"", "Other"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TLS_FontSets sets;
    for (const auto& [name, face] : c.sets) {
      auto set = std::make_unique<TLS_FontSet>();
      set->Name = name;
      set->FontFace = face;
      sets.items.push_back(std::move(set));
    }
    const std::vector<std::string> labels = fontSetLabels(sets);
    EXPECT_EQ(labels, c.labels);
    std::set<std::string> read;
    for (const std::string& label : labels) read.insert(ShownText(label));
    EXPECT_EQ(read.size(), labels.size()) << "no two read alike";
    EXPECT_EQ(sets.items[0]->Name, c.sets[0].first) << "stored names stay as they are";
  }
}
