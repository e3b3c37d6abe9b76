// Importing a tab-separated translation file: the byte-order mark, CR LF / LF / CR line ends,
// "//" comments, short lines, the language line and its columns, empty cells, extra cells; the
// import replaces the whole table, and a file without phrases brings back the built-in table.
// Mended behaviour: a failed import (unreadable file, a key given twice, no column for the
// current language) leaves the table exactly as it was and says why, and readers on other
// threads always see a whole table while an import replaces it.
#include "support/TestEnvironment.h"
#include "translations/PhraseFormat.h"
#include "translations/TMultiLang.h"
#include "translations/TranslationTsv.h"

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace skivora;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own folder and a
// table holding the built-in phrases. Within one test the table carries over from one import to
// the next, which the loops over cases have to reckon with.
class TranslationImportTest : public ::testing::Test {
protected:
  std::filesystem::path write(const std::string& bytes)
  {
    // The counter gives every call its own file, so a test can hold several at once, as the reader
    // test does with its two. Binary mode keeps CR, LF and malformed bytes exactly as the case
    // spells them.
    const auto path = m_folder / ("import" + std::to_string(m_files++) + ".tsv");
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path;
  }

  // Imports the text with "en" as the language on screen, and returns the table afterwards.
  std::shared_ptr<const LanguageTable> import(const std::string& bytes, std::string_view currentLangId = "en")
  {
    // An import for a language that has no column is refused with an exception, so files without
    // "en" must be given another currentLangId.
    m_table.importTSV(write(bytes), currentLangId);
    return m_table.LangDict();
  }

  std::filesystem::path m_folder = test::makeScratchFolder("translation-import");
  int m_files = 0;
  TMultiLang m_table;
};

const std::string kHeader = "//comment\ttwo\tthree\tfour\n"
                            "x\ttwo-letter-codes\ten\tde\n";

} // namespace

TEST_F(TranslationImportTest, FilesEachColumnUnderTheLanguageOfTheLanguageLine)
{
  const auto t = import(kHeader + "x\tgreeting\tHello\tHallo\n");
  EXPECT_EQ(t->getTranslation("en", "greeting"), "Hello");
  EXPECT_EQ(t->getTranslation("de", "greeting"), "Hallo");
  // The language line gives every language its own id.
  EXPECT_EQ(t->getTranslation("en", "two-letter-codes"), "en");
  EXPECT_EQ(t->getTranslation("de", "two-letter-codes"), "de");
  // Nothing of the built-in table is kept.
  EXPECT_EQ(t->languageCount(), 2u);
  // Two languages times two keys: the language line's own ids are counted as phrases beside the
  // greetings.
  EXPECT_EQ(t->phraseCount(), 4u);
  EXPECT_FALSE(m_table.isSupported("ja"));
  EXPECT_EQ(m_table.getTranslation("en", "NotSKCFile"), "");
}

TEST_F(TranslationImportTest, LinesAreReadByTheirFields)
{
  // The name only labels a failure. An expected empty text means that neither the language nor
  // English has the phrase, since a lookup falls back to English.
  struct Case {
    const char* name;
    std::string body;
    const char* lang;
    const char* key;
    const char* expected;
  } cases[] = {
      {"a line above the language line adds nothing", "x\tearly\tE\tD\n" + kHeader + "x\tk\tv\tw\n", "en", "early", ""},
      {"a line of three fields is skipped", kHeader + "x\tshort\tS\n", "en", "short", ""},
      {"a fourth, empty field makes it count", kHeader + "x\tshort\tS\t\n", "en", "short", "S"},
      {"an empty cell gives no phrase; German falls back to English", kHeader + "x\tk\tEnglish\t\n", "de", "k",
       "English"},
      {"an empty cell still takes its column", "x\ttwo-letter-codes\ten\tde\tfr\nx\tk\t\tDE\tFR\n", "fr", "k", "FR"},
      {"cells beyond the last language are ignored", kHeader + "x\tk\tE\tD\textra\tmore\n", "de", "k", "D"},
      {"a comment line is skipped even with tabs", kHeader + "//\tk\tE\tD\n", "en", "k", ""},
      {"a blank before // is no comment", kHeader + " //\tk\tE\tD\n", "en", "k", "E"},
      {"the first field may hold anything", kHeader + "//x\ty\tz\n\tk\tE\tD\n", "de", "k", "D"},
      {"quotes, backslashes and blanks are kept", kHeader + "x\tk\t\"E\"\t \\n D \n", "de", "k", " \\n D "},
      {"quotes stay around a whole field", kHeader + "x\tk\t\"Hello\"\tD\n", "en", "k", "\"Hello\""},
      {"the key is taken exactly", kHeader + "x\t k\tE\tD\n", "en", " k", "E"},
      {"a byte-order mark is skipped", "\xEF\xBB\xBFx\ttwo-letter-codes\ten\tde\nx\tk\tE\tD\n", "de", "k", "D"},
      {"CR LF line ends", "x\ttwo-letter-codes\ten\tde\r\nx\tk\tE\tD\r\n", "de", "k", "D"},
      {"CR line ends", "x\ttwo-letter-codes\ten\tde\rx\tk\tE\tD\r", "de", "k", "D"},
      {"no line end at the end", "x\ttwo-letter-codes\ten\tde\nx\tk\tE\tD", "de", "k", "D"},
      {"malformed UTF-8 becomes U+FFFD", kHeader + "x\tk\tE\t\xFFok\n", "de", "k", "\xEF\xBF\xBDok"},
      {"non-ASCII text is kept",
       kHeader + "x\tk\tE\tGr\xC3\xBC\xC3\x9F"
                 "e\n",
       "de", "k",
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows share one table. That works because each import replaces everything, so the key "k"
    // of one row is neither a duplicate nor a leftover in the next.
    const auto t = import(c.body);
    EXPECT_EQ(t->getTranslation(c.lang, c.key), c.expected);
  }
}

TEST_F(TranslationImportTest, WithoutAnEnglishColumnAMissingKeyGivesEmptyText)
{
  // German must be named as the current language, as the file has no "en" column. The empty German
  // cell files nothing, and with no English to fall back on the lookup gives empty text although
  // French has the phrase.
  const auto t = import("x\ttwo-letter-codes\tde\tfr\nx\tonlyFr\t\tFR\n", "de");
  EXPECT_EQ(t->getTranslation("de", "onlyFr"), "");
  EXPECT_EQ(t->getTranslation("fr", "onlyFr"), "FR");
}

TEST_F(TranslationImportTest, AnEmptyIdInTheLanguageLineTakesPhrasesUnderTheEmptyId)
{
  // The empty fourth field still holds its place as a column, so X is filed under the empty id and
  // D stays with de instead of moving one to the left.
  const auto t = import("x\ttwo-letter-codes\ten\t\tde\nx\tk\tE\tX\tD\n");
  EXPECT_EQ(t->getTranslation("", "k"), "X");
  EXPECT_EQ(t->getTranslation("de", "k"), "D");
  // Its empty id is no phrase, so the empty-id language has no "two-letter-codes" of its own.
  EXPECT_EQ(t->language("")->tryGetValue("two-letter-codes"), nullptr);
}

TEST_F(TranslationImportTest, FilesWithoutPhrasesBringBackTheBuiltInTable)
{
  const std::string bodies[] = {
      "",
      "\xEF\xBB\xBF",
      "// only a comment\n\n//\ta\tb\tc\n",
      "x\ttwo-letter-codes\n\nx\tk\tv\n",    // short lines only
      "x\tk\tE\tD\n",                        // phrases but no language line
      "x\ttwo-letter-codes\t\t\nx\tk\t\t\n", // only empty cells
  };
  for (const auto& body : bodies) {
    SCOPED_TRACE(body);
    import(kHeader + "x\tk\tE\tD\n");
    // Proves that the first import really pushed the built-in table out. Otherwise the checks
    // below would pass even if the second import did nothing.
    ASSERT_FALSE(m_table.isSupported("ja"));
    const auto t = import(body);
    // The exact number of built-in phrases, which has to be changed here whenever phrases are
    // added to or removed from the built-in table.
    EXPECT_EQ(t->phraseCount(), 12502u);
    EXPECT_EQ(m_table.getTranslation("uk", "cmbCornerMode_0"), "SmartCorner");
  }
}

TEST_F(TranslationImportTest, AMissingFileChangesNothing)
{
  const auto before = m_table.LangDict();
  // A path that does not exist is passed over without an exception, unlike a path that exists but
  // cannot be read as a file, which raises TranslationImportError.
  m_table.importTSV(m_folder / "no-such-file.tsv", "en");
  // Compares the pointers, not the contents: the very same table object must still be in place,
  // not an equal copy.
  EXPECT_EQ(m_table.LangDict(), before);
}

TEST_F(TranslationImportTest, AFailedImportChangesNothingAndSaysWhy)
{
  struct Case {
    const char* name;
    std::string body;
    const char* currentLang;
    const char* messagePart;
  } cases[] = {
      {"a key on two lines", kHeader + "x\tk\tE\tD\nx\tk\tE2\t\n", "en", "Line 4: The key \"k\" already has"},
      {"a second language line", kHeader + "x\ttwo-letter-codes\tfr\tit\n", "en", "\"two-letter-codes\""},
      {"no column for the current language", kHeader + "x\tk\tE\tD\n", "ja", "current language \"ja\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = m_table.LangDict();
    try {
      m_table.importTSV(write(c.body), c.currentLang);
      // ADD_FAILURE records the failure and goes on, so the table is still checked below and the
      // remaining cases still run.
      ADD_FAILURE() << "no error raised";
    } catch (const TranslationImportError& e) {
      EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
    }
    EXPECT_EQ(m_table.LangDict(), before);
    // Both the header and the built-in table give "de" here, so this shows that German is still
    // there; the phrase count on the next line tells the two tables apart.
    EXPECT_EQ(m_table.getTranslation("de", "two-letter-codes"), "de");
    EXPECT_EQ(m_table.LangDict()->phraseCount(), 12502u);
  }
}

// A refusal names its phrase and values, so the window says it in its own language; the English
// text is the same phrase's.
TEST_F(TranslationImportTest, ARefusalCanBeSaidInTheWindowsLanguage)
{
  const struct {
    std::string body;
    const char* currentLang;
    const char* german;
    const char* english;
  } cases[] = {
      {kHeader + "x\tk\tE\tD\nx\tk\tE2\t\n", "en",
       "Zeile 4: Der Schlüssel „k“ hat in der Sprache „en“ bereits einen Text.",
       "Line 4: The key \"k\" already has a phrase in the language \"en\"."},
      {kHeader + "x\tk\tE\tD\n", "ja",
       "Die Übersetzungsdatei enthält keine Texte für die aktuelle Sprache „ja“; es wurde nichts importiert.",
       "The translation file has no phrases for the current language \"ja\"; nothing was imported."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.english);
    try {
      m_table.importTSV(write(c.body), c.currentLang);
      ADD_FAILURE() << "no error raised";
    } catch (const TranslationImportError& e) {
      EXPECT_EQ(std::string(e.what()), c.english);
      // An empty key would find no phrase, and the comparison below would then say little about
      // the cause, so the test stops here.
      ASSERT_FALSE(e.phraseKey().empty());
      // The refused import left the built-in German phrases in place, so the key can be looked up
      // in the same table. The finished English message serves as the fallback: if the German
      // placeholders did not fit the values, English would come back and the comparison would
      // fail.
      EXPECT_EQ(formatPhrase(m_table.getTranslation("de", e.phraseKey()), e.what(), e.args()), c.german);
    }
  }
}

TEST_F(TranslationImportTest, AnUnreadableFileChangesNothingAndSaysWhy)
{
  const auto before = m_table.LangDict();
  // A folder with a file's name exists but cannot be read as a file, which brings about the read
  // error without changing any permissions.
  const auto folder = test::makeScratchFolder("a-folder.tsv");
  try {
    m_table.importTSV(folder, "en");
    ADD_FAILURE() << "no error raised";
  } catch (const TranslationImportError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot read the translation file"), std::string::npos) << e.what();
  }
  EXPECT_EQ(m_table.LangDict(), before);
}

TEST_F(TranslationImportTest, OnlyLanguagesWithANameGetAMenuEntry)
{
  import("x\ttwo-letter-codes\ten\tde\tfr\nx\tLanguageName\tEnglish\t\tFran\xC3\xA7"
         "ais\n");
  const auto menu = m_table.languageMenu();
  // The German LanguageName cell is empty, so de is left out although it has a phrase from the
  // language line. A caption looked up with the English fallback would wrongly list it as
  // "English".
  ASSERT_EQ(menu.size(), 2u);
  EXPECT_EQ(menu[0].code, "en");
  EXPECT_EQ(menu[0].caption, "English");
  EXPECT_EQ(menu[1].code, "fr");
  EXPECT_EQ(menu[1].caption, "Fran\xC3\xA7"
                             "ais");
}

TEST_F(TranslationImportTest, ReadersAlwaysSeeAWholeTable)
{
  const auto file = write("x\ttwo-letter-codes\ten\tde\nx\tNotSKCFile\tImported\tImportiert\n");
  // An import without phrases restores the built-in table, so taking the two files in turn
  // switches the English phrase between "Imported" and the built-in text.
  const auto empty = write("");
  const std::string builtIn = "Not a Skivora file or the file is corrupted.";
  std::atomic<bool> stop = false;
  std::atomic<int> bad = 0;
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back([&] {
      while (!stop) {
        const std::string phrase = m_table.getTranslation("en", "NotSKCFile");
        // Only the two complete states are allowed. An empty text would mean that a reader met a
        // table that was cleared or half filled.
        if (phrase != builtIn && phrase != "Imported") ++bad;
        const auto snapshot = m_table.LangDict();
        // Both tables hold this phrase, so it must be found whichever one the snapshot caught. The
        // shared pointer keeps that table alive while imports put others in its place.
        if (snapshot->getTranslation("en", "two-letter-codes") != "en") ++bad;
      }
    });
  }
  for (int round = 0; round < 20; ++round) {
    m_table.importTSV(file, "en");
    m_table.importTSV(empty, "en");
  }
  // Readers loop until this is set, so it must come before the joins. The count is checked after
  // them, when no reader can still add to it.
  stop = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(bad, 0);
}

TEST(TranslationTsv, ParsesWithoutTouchingAnyTable)
{
  // A single language needs a trailing tab: a language line of three fields is skipped.
  EXPECT_TRUE(parseTranslationTsv("x\ttwo-letter-codes\ten\nx\tk\tE\t\n").empty());
  // The trailing tab adds a fourth, empty field and so an unnamed second column. Its cells are
  // empty and file nothing, which leaves two phrases: the id "en" and E.
  const LanguageTable t = parseTranslationTsv("x\ttwo-letter-codes\ten\t\nx\tk\tE\t\n");
  EXPECT_EQ(t.getTranslation("en", "k"), "E");
  EXPECT_EQ(t.phraseCount(), 2u);
  EXPECT_TRUE(parseTranslationTsv("").empty());
}

TEST_F(TranslationImportTest, MenuIsOrderedByIdWithoutRegardToCase)
{
  import("x\ttwo-letter-codes\tzh\tDE\ten\tab\nx\tLanguageName\tZh\tDe\tEn\tAb\n");
  // The file lists zh, DE, en, ab, so the order cannot come from the columns. Comparing plain
  // bytes would put DE before ab, as capitals sort before small letters, while the id itself keeps
  // its capitals.
  const auto menu = m_table.languageMenu();
  ASSERT_EQ(menu.size(), 4u);
  EXPECT_EQ(menu[0].code, "ab");
  EXPECT_EQ(menu[1].code, "DE");
  EXPECT_EQ(menu[2].code, "en");
  EXPECT_EQ(menu[3].code, "zh");
}
