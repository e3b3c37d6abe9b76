// The built-in table: fifteen languages, 847 keys, 12,172 phrases; 731 keys in every language,
// 80 in all but "uk", 21 only in "ja" and "en", 15 in "ja", "en" and "de"; every key the program
// adds to the listed classes has a phrase in all fifteen languages; every language's
// "two-letter-codes" phrase is its own id; phrases are kept byte for byte (blanks at either end,
// CR LF breaks, non-ASCII); the formatted keys carry the same printf placeholders, in the
// same order, in every language that has them.
#include "translations/BuiltInPhrases.h"

#include "translations/TMultiLang.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <regex>
#include <set>

using namespace skivora;

namespace {

// These are the ids of the table, in the order in which the data holds its languages;
// DataHasNoDuplicateKeyOrLanguage compares the order too, so a new language has to go in at the
// same place here.
const std::vector<std::string> kIds = {"ja", "en", "am", "de", "es", "fr",    "it", "no",
                                       "pl", "pb", "ro", "ru", "tr", "zh-cn", "uk"};

// These 80 keys have a phrase in fourteen languages. They are the difference between the 833
// phrases of a language such as "fr" and the 753 of "uk", so moving a key in or out also changes
// the numbers in PhraseCountsPerLanguageAndInAll.
const std::set<std::string> kKeysWithoutUkrainian = {"lblCornerMode",
                                                     "lblCornerAngle",
                                                     "cmbCornerMode_0",
                                                     "cmbCornerMode_1",
                                                     "cmbCornerMode_2",
                                                     "askAutoDownload",
                                                     "groupLeatherSim",
                                                     "chkAutoDownload",
                                                     "chkNotifyNewImages",
                                                     "catalogUpdateAvailable",
                                                     "catalogUpdateAskDownload",
                                                     "frmSTLExportOptions",
                                                     "actExportAsSTL",
                                                     "gbThickness",
                                                     "lblThickness",
                                                     "gbEdge",
                                                     "lblEdgeTop",
                                                     "lblEdgeTopSize",
                                                     "lblEdgeBottom",
                                                     "lblEdgeBottomSize",
                                                     "lblFilletSteps",
                                                     "edge_none",
                                                     "edge_chamfer",
                                                     "edge_fillet",
                                                     "gbStitch",
                                                     "rbStitchRound",
                                                     "lblStitchDiameter",
                                                     "rbStitchOriginal",
                                                     "gbStitchSizes",
                                                     "lblDiamond",
                                                     "lblEuropean",
                                                     "lblFlat",
                                                     "gbTextEngrave",
                                                     "rbEngraveNone",
                                                     "rbEngraveTop",
                                                     "rbEngraveBottom",
                                                     "chkMultiColor",
                                                     "lblEngraveDepth",
                                                     "stl_msg_multicolor_saved",
                                                     "lblColor",
                                                     "lblMaterial",
                                                     "mat_leather_brown",
                                                     "mat_leather_black",
                                                     "mat_acrylic_glossy",
                                                     "mat_acrylic_clear",
                                                     "mat_metal",
                                                     "mat_matte",
                                                     "gbMaterialColor",
                                                     "lblViewHint",
                                                     "btnOK",
                                                     "btnCancel",
                                                     "jig_mode_group",
                                                     "jig_mode_pattern",
                                                     "jig_mode_jig",
                                                     "jig_outer_group",
                                                     "jig_outer_rectmargin",
                                                     "jig_outer_rectexplicit",
                                                     "jig_outer_pattern",
                                                     "jig_outer_warn",
                                                     "jig_outer_margin",
                                                     "jig_outer_w",
                                                     "jig_outer_h",
                                                     "jig_pocket_group",
                                                     "jig_total_height",
                                                     "jig_pocket_gap",
                                                     "jig_pocket_depth",
                                                     "jig_keep_nested",
                                                     "stl_msg_no_closed_shapes",
                                                     "stl_msg_preview_failed_prefix",
                                                     "stl_msg_no_mesh_to_save",
                                                     "stl_msg_template_failed",
                                                     "stl_msg_no_triangles_to_save",
                                                     "stl_msg_skipped_regions",
                                                     "stl_msg_open_shape_warning",
                                                     "stl_msg_no_selection",
                                                     "jig_finger_group",
                                                     "jig_finger_centroid",
                                                     "jig_finger_diameter",
                                                     "actBezier_G1Smoothing",
                                                     "actBezier_G2Smoothing"};

// These 21 keys exist in two languages only, so the other thirteen get the English phrase through
// the fallback. The three class sets share no key; EachKeyHasExactlyTheLanguagesOfItsClass relies
// on that, since a later class would overrule an earlier one there.
const std::set<std::string> kKeysOnlyJapaneseAndEnglish = {
    "chkTextCCW",          "actResolveIssues", "actResolveAll",          "lintWarningBanner", "lintHintGap",
    "lintHintAxis",        "lintHintOverlap",  "lintHintTGap",           "lintInfoAxis",      "lintInfoGap",
    "lintInfoOverlap",     "lintInfoTGap",     "regularizeNone",         "regularizeDone",    "regularizeNotConverged",
    "showLintWarnings",    "splitSelectFirst", "hideStrokeLinesWarning", "miTrimToClose",     "trimToCloseDone",
    "trimToCloseNotClosed"};

// The thread picker speaks German throughout: its descriptions of the thread kinds too.
const std::set<std::string> kKeysJapaneseEnglishGerman = {
    "actSecret_DyeSimulator", "btnChangeThreadColor", "chkHideStrokeLines", "threadPickerTitle",
    "threadSeries",           "threadWebSite",        "goToProductPage",    "threadSize",
    "threadCycleMm",          "leatherThicknessMm",   "threadStartPos",     "commonOK",
    "threadKindSolid",        "threadKindGradient",   "threadKindSequence"};

// The list must name exactly the keys whose English phrase holds a placeholder, each of them once.
// A new phrase with a %d or %s fails FormattedKeysCarryTheSamePlaceholdersInEveryLanguage until
// its key is added. The order is free, because the test sorts a copy.
const std::vector<std::string> kFormattedKeys = {"intersectionsNotComputed",
                                                 "intersectionsNotComputedBeyondRecalc",
                                                 "recalcIntersectionsLeftOut",
                                                 "lintGapsLeftOut",
                                                 "lintShapesLeftOut",
                                                 "LS_badCell",
                                                 "LS_fileSkipped",
                                                 "PrintPageFailed",
                                                 "lintInfoAxis",
                                                 "lintInfoGap",
                                                 "lintInfoOverlap",
                                                 "lintInfoTGap",
                                                 "regularizeDone",
                                                 "regularizeNotConverged",
                                                 "stl_msg_skipped_regions",
                                                 "stl_msg_far_left_out",
                                                 "export_msg_unwritable_left_out",
                                                 "svg_err_not_xml",
                                                 "svg_msg_copies_left_out",
                                                 "svg_msg_clips_not_applied",
                                                 "svg_msg_clips_text",
                                                 "svg_msg_clips_out_of_range",
                                                 "svg_msg_clips_refused",
                                                 "svg_msg_paths_cut_at_limit",
                                                 "svg_msg_unreadable_sizes",
                                                 "svg_msg_invalid_transform",
                                                 "svg_msg_invalid_transforms",
                                                 "svg_msg_path_errors",
                                                 "offsetHintCommit",
                                                 "unreadableShapes",
                                                 "unreadableEntries",
                                                 "LS_fileUnread",
                                                 "typedValueCut",
                                                 "LS_fileKeptAs",
                                                 "LS_fileNotKept",
                                                 "fileCannotWrite",
                                                 "fileCannotRead",
                                                 "fileTooLarge",
                                                 "newWindowNotStarted",
                                                 "exprNeedsTwoValues",
                                                 "exprNotANumber",
                                                 "exprArgumentInParentheses",
                                                 "exprWholeNumber",
                                                 "pictureNotRead",
                                                 "builtInPartsNotUnpacked",
                                                 "importCannotRead",
                                                 "folderCannotCreate",
                                                 "catalogEntriesUnreadCount",
                                                 "sideFileBusy",
                                                 "sideFileNoBackupName",
                                                 "sideFileUnreadable",
                                                 "settingsNotWritten",
                                                 "settingsFolderNotMade",
                                                 "repositoryPartNotWritten",
                                                 "catalogShopBroughtBack",
                                                 "catalogShopKeptAside",
                                                 "catalogShopTooLarge",
                                                 "catalogImportTooLarge",
                                                 "catalogShopRemovalBusy",
                                                 "catalogShopRemovalFailed",
                                                 "catalogShopHeading",
                                                 "catalogPictureTooLarge",
                                                 "sideFileNotAFile",
                                                 "catalogImportReadFailed",
                                                 "catalogExportWriteFailed",
                                                 "commandFailedSaved",
                                                 "documentTooLarge",
                                                 "importNoCurrentLanguage",
                                                 "importDuplicatePhrase",
                                                 "BackdropPicturesRefused",
                                                 "BackdropNotAdded",
                                                 "CatalogPicturesRefused",
                                                 "BackdropPagesNotDrawn",
                                                 "LS_setBroughtBack",
                                                 "repositoryPartKeptRetry",
                                                 "repositoryPartDroppedRetry",
                                                 "autoSaveRecoveryCancelled"};

// Returns the printf specifiers of a phrase from left to right, repeated ones included: "Off-axis
// by %.4f deg  endpoints (%.5f, %.5f)-(%.5f, %.5f)" gives %.4f and then four times %.5f. Comparing
// two such lists therefore checks number, order, precision and type at once.
std::vector<std::string> placeholders(const std::string& phrase)
{
  // A percent sign, then optional flags, width and precision, then one letter or a second percent
  // sign. The blank counts as a flag, so a plain "50% off" would yield "% o" and be taken for a
  // formatted phrase. The pattern is static so that it is compiled once and not for each phrase.
  static const std::regex specifier(R"(%[-+ #0]*[0-9]*(?:\.[0-9]+)?[a-zA-Z%])");
  std::vector<std::string> found;
  // A default-built iterator marks the end of the matches. The iterator reads the phrase in place,
  // which is why the matches are copied out as strings.
  for (auto it = std::sregex_iterator(phrase.begin(), phrase.end(), specifier); it != std::sregex_iterator(); ++it)
    found.push_back(it->str());
  return found;
}

// Counts occurrences that do not overlap, since the search resumes behind the last hit: "aa" is
// found once in "aaa". The part must not be empty; find would return the same position again and
// the loop would not end.
std::size_t count(const std::string& text, const std::string& part)
{
  std::size_t n = 0;
  for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + part.size())) ++n;
  return n;
}

// GoogleTest builds a new fixture for each test, so the tests share no table object and can run in
// any order.
class BuiltInPhrasesTest : public ::testing::Test {
protected:
  TMultiLang m_table;
  // Members are initialised in the order of their declaration, and this one is taken from m_table,
  // so it has to stay below it.
  std::shared_ptr<const LanguageTable> m_dict = m_table.LangDict();
};

} // namespace

TEST_F(BuiltInPhrasesTest, HoldsFifteenLanguagesAndExactlyThose)
{
  // The exact count closes the list: together with the check of the fifteen ids it leaves no room
  // for a sixteenth language.
  EXPECT_EQ(m_dict->languageCount(), 15u);
  for (const auto& id : kIds) EXPECT_TRUE(m_table.isSupported(id)) << id;
  // Ids are matched exactly: another case, a part of an id, an empty text or a blank at either end
  // is refused. "pt" and "hy" are the usual codes for Portuguese and Armenian, but the table knows
  // these languages as "pb" and "am".
  for (const char* id : {"EN", "zh", "zh-CN", "pt", "hy", "", " en", "en "})
    EXPECT_FALSE(m_table.isSupported(id)) << id;
}

TEST_F(BuiltInPhrasesTest, PhraseCountsPerLanguageAndInAll)
{
  // The numbers follow from the key classes. 753 keys are in all languages; 80 more make 833 for
  // everyone but "uk"; 15 more make 848 for "de"; and the last 21 make 869 for "ja" and "en".
  const std::pair<const char*, std::size_t> expected[] = {
      {"ja", 869}, {"en", 869}, {"am", 833}, {"de", 848}, {"es", 833}, {"fr", 833},    {"it", 833}, {"no", 833},
      {"pl", 833}, {"pb", 833}, {"ro", 833}, {"ru", 833}, {"tr", 833}, {"zh-cn", 833}, {"uk", 753}};
  for (const auto& [id, n] : expected) EXPECT_EQ(m_dict->language(id)->size(), n) << id;
  // The sum of the column above: 2 x 869 + 848 + 11 x 833 + 753 = 12502.
  EXPECT_EQ(m_dict->phraseCount(), 12502u);
  // As many keys as English has phrases, so English covers the whole table. The tests below rely
  // on this when they walk through the English phrases to reach the keys.
  EXPECT_EQ(builtInPhrases().keys.size(), 869u);
}

TEST_F(BuiltInPhrasesTest, EachKeyHasExactlyTheLanguagesOfItsClass)
{
  // The reference points into the table that m_dict keeps alive for the length of the test.
  const TIndividualLang& english = *m_dict->language("en");
  std::size_t everywhere = 0;
  for (const auto& [key, phrase] : english) {
    // Starts from all fifteen languages and narrows the set by the class of the key. A key in none
    // of the three lists keeps the full set, so a new key is expected in each language unless it
    // is listed.
    std::set<std::string> expected(kIds.begin(), kIds.end());
    if (kKeysWithoutUkrainian.count(key)) expected.erase("uk");
    // The two small classes replace the set instead of erasing from it, because they name the
    // languages that have the key and not the one that lacks it.
    if (kKeysOnlyJapaneseAndEnglish.count(key)) expected = {"ja", "en"};
    if (kKeysJapaneseEnglishGerman.count(key)) expected = {"ja", "en", "de"};
    // Counted after the narrowing, so only keys outside the three classes add to it: 869 - 80 - 21
    // - 15 = 753.
    if (expected.size() == 15) ++everywhere;
    // The languages are asked directly through tryGetValue. getTranslation would not do here,
    // since it fills a gap with the English phrase.
    std::set<std::string> actual;
    for (const auto& [id, lang] : *m_dict)
      if (lang.tryGetValue(key)) actual.insert(id);
    // The sets must be equal, so a phrase in a language that should not have the key fails just as
    // a missing one does. A translation added for a listed key therefore also means taking the key
    // out of its list.
    EXPECT_EQ(actual, expected) << key;
  }
  EXPECT_EQ(everywhere, 753u);
}

// Only the keys listed with fewer languages may lack one; every other key, and so every key the
// program adds to the listed ones, speaks all fifteen.
TEST_F(BuiltInPhrasesTest, NoKeyOutsideTheListedClassesLacksALanguage)
{
  // The gaps are gathered first and compared once, so a failing run names them together, as "key
  // in language", instead of stopping at or repeating the check for single keys.
  std::vector<std::string> lacking;
  for (const auto& [key, phrase] : *m_dict->language("en")) {
    // The listed keys are left out here; EachKeyHasExactlyTheLanguagesOfItsClass checks them
    // against their own set of languages.
    if (kKeysWithoutUkrainian.count(key) || kKeysOnlyJapaneseAndEnglish.count(key) ||
        kKeysJapaneseEnglishGerman.count(key))
      continue;
    for (const auto& id : kIds) {
      if (!m_dict->language(id)->tryGetValue(key)) lacking.push_back(key + " in " + id);
    }
  }
  // Sorting makes the report the same whatever order the table is walked in.
  std::sort(lacking.begin(), lacking.end());
  EXPECT_EQ(lacking, std::vector<std::string>{});
}

TEST_F(BuiltInPhrasesTest, NoPhraseIsEmpty)
{
  // An empty text is what getTranslation gives for an unknown language or key, so an empty phrase
  // in the table could not be told from a missing one.
  for (const auto& [id, lang] : *m_dict)
    for (const auto& [key, phrase] : lang) EXPECT_FALSE(phrase.empty()) << id << " / " << key;
}

TEST_F(BuiltInPhrasesTest, EveryLanguageNamesItselfAndHasItsMenuName)
{
  // The names are written as UTF-8 bytes, so they do not depend on the encoding in which the
  // compiler reads the source. Two literals are split after \xA7 because a hex escape takes in as
  // many hex digits as follow: the "a" of "ais" and the "e" of the Turkish name would otherwise
  // become part of the number.
  const std::pair<const char*, const char*> names[] = {
      {"ja", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"}, // 日本語
      {"en", "English"},
      {"am", "Armenian"},
      {"de", "Deutsch"},
      {"es", "Espa\xC3\xB1ol"},
      {"fr", "Fran\xC3\xA7"
             "ais"},
      {"it", "Italiano"},
      {"no", "Norwegian"},
      {"pl", "Polski"},
      {"pb", "Brazilian Portuguese"},
      {"ro", "Romanian"},
      {"ru", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"}, // Русский
      {"tr", "T\xC3\xBCrk\xC3\xA7"
             "e"},                                                                        // Türkçe
      {"zh-cn", "\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87(Simplified Chinese )"}, // 简体中文
      {"uk", "\xD0\xA3\xD0\xBA\xD1\x80\xD0\xB0\xD1\x97\xD0\xBD\xD1\x81\xD1\x8C\xD0\xBA\xD0\xB0 "
             "\xD0\xBC\xD0\xBE\xD0\xB2\xD0\xB0"}, // Українська мова
  };
  for (const auto& [id, name] : names) {
    // The fallback makes this check sharp: a language without the key would answer with the
    // English phrase, "en", and not with its own id.
    EXPECT_EQ(m_table.getTranslation(id, "two-letter-codes"), id);
    EXPECT_EQ(m_table.getTranslation(id, "LanguageName"), name) << id;
  }
}

TEST_F(BuiltInPhrasesTest, LanguageMenuListsEveryLanguageSortedById)
{
  const auto menu = m_table.languageMenu();
  std::vector<std::string> ids;
  for (const auto& item : menu) {
    // The ids are collected in menu order, so the comparison at the end checks the sorting as well
    // as the completeness.
    ids.push_back(item.tableId);
    EXPECT_EQ(item.code, item.tableId);
    // The caption is the language's name for itself from the table, not a text kept apart for the
    // menu.
    EXPECT_EQ(item.caption, m_table.getTranslation(item.tableId, "LanguageName"));
  }
  // The order is that of the ids and not of the captions: "de" with the caption Deutsch comes
  // before "en", and "pb" before "pl". It also differs from kIds, which follows the data.
  const std::vector<std::string> expected = {"am", "de", "en", "es", "fr", "it", "ja",   "no",
                                             "pb", "pl", "ro", "ru", "tr", "uk", "zh-cn"};
  EXPECT_EQ(ids, expected);
}

TEST_F(BuiltInPhrasesTest, FallsBackToEnglishWhereALanguageLacksTheKey)
{
  // The rows cover three outcomes. A known language without the key gives the English phrase, as
  // "uk" does for cmbCornerMode_0. An unknown language gives an empty text even when English has
  // the key, as "EN" and "xx" do for NotSKCFile. A key that no language has gives an empty text
  // too.
  struct Case {
    const char* lang;
    const char* key;
    const char* expected;
  } cases[] = {
      {"uk", "cmbCornerMode_0", "SmartCorner"},
      {"uk", "cmbCornerMode_1", "AllJunctions"},
      {"uk", "cmbCornerMode_2", "Uniform"},
      {"de", "lintWarningBanner", "This drawing has alignment/connection problems. Fix them from the Edit menu."},
      {"zh-cn", "regularizeNone", "No fixes were needed."},
      {"en", "NotSKCFile", "Not a Skivora file or the file is corrupted."},
      {"en", "chkTG_TooMany", "That's too many!"},
      {"EN", "NotSKCFile", ""},
      {"xx", "NotSKCFile", ""},
      {"de", "noSuchKey", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(m_table.getTranslation(c.lang, c.key), c.expected) << c.lang << " / " << c.key;
}

TEST_F(BuiltInPhrasesTest, KeepsPhrasesByteForByte)
{
  // The blanks at the ends are part of the phrases: "Are you sure to delete " stops where a name
  // can follow, and trimming would run the words together. One key is a GUID with its braces and
  // another begins with #, so keys are matched as plain text as well. Characters outside ASCII are
  // given as UTF-8 bytes, for example C2 B0 for the degree sign.
  struct Case {
    const char* key;
    const char* expected;
  } cases[] = {
      {"OK2DeletePrickingIron", "Are you sure to delete "},                                   // trailing blank
      {"NEW_VERSION_IS_AVAILABLE2", " is available. Do you want to open the download page?"}, // leading blank
      {"MultipleTemplateWere", " templates were "},
      {"edge_chamfer", "Chamfer (45\xC2\xB0)"},                                      // °
      {"OpeningNewWindow", "Opening a new window\xE2\x80\xA6"},                      // …
      {"jig_outer_rectexplicit", "Rectangle (W \xC3\x97 H specified)"},              // ×
      {"lintInfoAxis", "Off-axis by %.4f deg  endpoints (%.5f, %.5f)-(%.5f, %.5f)"}, // two blanks
      {"RequireNewProject", "To use this feature, please perform \"New Project\" first."},
      {"{A3B49CF4-19B4-4E58-BE20-355B76F5C40E}", "Coins and Bills"},
      {"#ofAutoPricks", "# of Pricked Holes:"},
      {"askAutoDownload", "Automatically download leather images for the leather simulator?\r\n"
                          "(You can change this later from the Options menu.)"},
      {"jig_outer_warn", "Note: With Pattern offset mode, choose a margin that does NOT match\r\n"
                         "a concave depth in the pattern (e.g. bezier curves). A matching value\r\n"
                         "causes offset arcs to intersect and produces tiny burrs."},
  };
  for (const auto& c : cases) EXPECT_EQ(m_table.getTranslation("en", c.key), c.expected) << c.key;
}

TEST_F(BuiltInPhrasesTest, LineBreaksAreCrLfAndOnlyWhereExpected)
{
  for (const auto& [id, lang] : *m_dict) {
    for (const auto& [key, phrase] : lang) {
      SCOPED_TRACE(id + " / " + key);
      // Zero is the rule; the three cases below are the exceptions, so a line break that slips
      // into another phrase is caught.
      std::size_t expectedBreaks = 0;
      // The English count serves only as a sign that breaks are allowed here. The translations
      // need at least one, not the same number, because a longer sentence may wrap at other
      // places.
      if (key == "askAutoDownload") expectedBreaks = count(m_table.getTranslation("en", key), "\r\n");
      if (key == "jig_outer_warn") expectedBreaks = count(m_table.getTranslation("en", key), "\r\n");
      // This break belongs to the Norwegian phrase alone; the same key in the other languages must
      // have none.
      if (key == "MSPrint2PDF" && id == "no") expectedBreaks = 1;
      const std::size_t breaks = count(phrase, "\r\n");
      if (expectedBreaks == 0) {
        EXPECT_EQ(breaks, 0u);
      } else {
        EXPECT_GE(breaks, 1u);
      }
      // Every CR and LF belongs to a CR LF pair.
      EXPECT_EQ(count(phrase, "\r"), breaks);
      // With the line above, this rules out a lone CR or LF: "a\r\nb\n" holds one pair but two LF,
      // so 2 is compared with 1 and fails.
      EXPECT_EQ(count(phrase, "\n"), breaks);
    }
  }
  // The loop takes its expectation from the English phrases themselves. If these lost their
  // breaks, it would expect none and could pass, so their numbers are fixed here.
  EXPECT_EQ(count(m_table.getTranslation("en", "askAutoDownload"), "\r\n"), 1u);
  EXPECT_EQ(count(m_table.getTranslation("en", "jig_outer_warn"), "\r\n"), 2u);
}

TEST_F(BuiltInPhrasesTest, FormattedKeysCarryTheSamePlaceholdersInEveryLanguage)
{
  // The English specifiers are spelled out for these keys because English is the measure for the
  // other languages below: a wrong type in English and in the translations alike would go
  // unnoticed there. Keys of kFormattedKeys that have no row here are compared with English alone.
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"lintInfoAxis", {"%.4f", "%.5f", "%.5f", "%.5f", "%.5f"}},
      {"lintInfoGap", {"%.4f", "%.5f", "%.5f", "%.5f", "%.5f"}},
      {"lintInfoOverlap", {"%.5f", "%.5f"}},
      {"lintInfoTGap", {"%.4f", "%.5f", "%.5f"}},
      {"regularizeDone", {"%d", "%d"}},
      {"regularizeNotConverged", {"%d"}},
      {"stl_msg_skipped_regions", {"%d"}},
      {"stl_msg_far_left_out", {"%d"}},
      {"export_msg_unwritable_left_out", {"%d"}},
      {"svg_msg_invalid_transforms", {"%s", "%d"}},
      {"svg_msg_path_errors", {"%d", "%s"}},
      {"svg_msg_copies_left_out", {"%s", "%d"}},
      {"lintGapsLeftOut", {"%s"}},
      {"lintShapesLeftOut", {"%s"}},
      {"svg_msg_clips_not_applied", {"%s"}},
      {"svg_msg_clips_text", {"%s"}},
      {"svg_msg_clips_out_of_range", {"%s"}},
      {"svg_msg_clips_refused", {"%s"}},
      {"svg_msg_paths_cut_at_limit", {"%d", "%d", "%s"}},
      {"svg_msg_unreadable_sizes", {"%d"}},
      {"LS_fileSkipped", {"%d", "%d", "%d"}},
      {"LS_badCell", {"%d"}},
      {"offsetHintCommit", {"%d"}},
      {"unreadableShapes", {"%d"}},
      {"unreadableEntries", {"%d"}},
      {"typedValueCut", {"%s", "%s", "%s", "%s"}},
  };
  for (const auto& [key, specifiers] : expected) EXPECT_EQ(placeholders(m_table.getTranslation("en", key)), specifiers);

  for (const auto& key : kFormattedKeys) {
    // Read once for each key, before the languages are walked; English itself is among them and
    // matches trivially.
    const auto english = placeholders(m_table.getTranslation("en", key));
    for (const auto& [id, lang] : *m_dict) {
      // A language that lacks the key is passed over, as "uk" is for stl_msg_skipped_regions.
      // Whether it may lack the key is decided by the tests on the key classes.
      if (const std::string* phrase = lang.tryGetValue(key)) {
        // The order counts as much as the number: the caller passes its arguments in one fixed
        // order, so a translation that swaps %s and %d would read the wrong argument.
        EXPECT_EQ(placeholders(*phrase), english) << id << " / " << key;
      }
    }
  }
  // No other English phrase holds a placeholder that a caller would leave unfilled.
  std::vector<std::string> formatted;
  // Now the other direction: the keys are found from the phrases and must give the list again, so
  // a key can be neither forgotten in kFormattedKeys nor left there after its phrase has lost its
  // placeholders.
  for (const auto& [key, phrase] : *m_dict->language("en")) {
    if (!placeholders(phrase).empty()) formatted.push_back(key);
  }
  std::sort(formatted.begin(), formatted.end());
  // The list is constant, so a copy is sorted. Both sides are sorted because the table's order and
  // the list's order need not agree.
  auto expectedKeys = kFormattedKeys;
  std::sort(expectedKeys.begin(), expectedKeys.end());
  EXPECT_EQ(formatted, expectedKeys);
}

TEST_F(BuiltInPhrasesTest, DataHasNoDuplicateKeyOrLanguage)
{
  // This test looks at the raw data behind the table. A doubled key could vanish once the phrases
  // are stored by key, so it has to be looked for here.
  const BuiltInPhrases& data = builtInPhrases();
  // A set drops repeated entries, so it is as large as the list only when no key occurs twice.
  EXPECT_EQ(std::set<std::string_view>(data.keys.begin(), data.keys.end()).size(), data.keys.size());
  // Comparing with kIds covers duplicates as well, since the ids there all differ, and it fixes
  // the order of the languages.
  EXPECT_EQ(std::vector<std::string>(data.languageIds.begin(), data.languageIds.end()), kIds);
  // The data has one place for each pair of key and language, 869 x 15 = 13035. That is 533 more
  // than the 12502 phrases counted above: 80 for "uk", 21 x 13 = 273 and 15 x 12 = 180 for the two
  // small classes.
  EXPECT_EQ(data.phrases.size(), data.keys.size() * data.languageIds.size());
  // The first two keys have fixed places, so new keys must not be put in front of them.
  EXPECT_EQ(data.keys[0], "two-letter-codes");
  EXPECT_EQ(data.keys[1], "LanguageName");
}
