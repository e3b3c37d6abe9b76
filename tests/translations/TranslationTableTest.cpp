// Lookup rules of the translation table: the phrase of the language, else the English phrase,
// else empty text; an id the table does not hold gets nothing at all, not even English; ids and
// keys are compared exactly; a second phrase for a language and key is refused and the first
// one stays; a language exists from its first phrase on; clearing leaves nothing behind.
#include "translations/TMultiLang.h"

#include <gtest/gtest.h>

using namespace skivora;

namespace {

LanguageTable smallTable()
{
  LanguageTable t;
  t.addTranslation("en", "hello", "Hello");
  t.addTranslation("en", "bye", "Bye");
  t.addTranslation("de", "hello", "Hallo");
  return t;
}

} // namespace

TEST(LanguageTable, LooksUpWithEnglishFallback)
{
  const LanguageTable t = smallTable();
  struct Case {
    const char* lang;
    const char* key;
    const char* expected;
  } cases[] = {
      {"de", "hello", "Hallo"},                        // own phrase
      {"de", "bye", "Bye"},                            // only "en" has it
      {"en", "hello", "Hello"}, {"en", "missing", ""}, // "en" lacks it: no second lookup
      {"de", "missing", ""},                           // neither has it
      {"fr", "hello", ""},                             // unknown language: no fallback
      {"EN", "hello", ""},                             // ids compared exactly
      {"de ", "hello", ""},                            // no trimming
      {"de", "Hello", ""},                             // keys compared exactly
      {"de", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " / " + c.key);
    EXPECT_EQ(t.getTranslation(c.lang, c.key), c.expected);
  }
}

TEST(LanguageTable, WithoutEnglishAMissingKeyGivesEmptyText)
{
  LanguageTable t;
  t.addTranslation("de", "hello", "Hallo");
  EXPECT_EQ(t.getTranslation("de", "bye"), "");
}

TEST(LanguageTable, SecondPhraseForTheSameKeyIsRefusedAndTheFirstStays)
{
  LanguageTable t = smallTable();
  try {
    t.addTranslation("de", "hello", "Servus");
    FAIL() << "no error raised";
  } catch (const DuplicateTranslationError& e) {
    EXPECT_EQ(e.langId(), "de");
    EXPECT_EQ(e.key(), "hello");
  }
  EXPECT_EQ(t.getTranslation("de", "hello"), "Hallo");
  EXPECT_EQ(t.phraseCount(), 3u);
}

TEST(LanguageTable, StoresPhrasesExactly)
{
  LanguageTable t;
  const std::string phrase = "  two\r\nlines %d \"quoted\" \xE2\x80\xA6 ";
  t.addTranslation("en", "k", phrase);
  EXPECT_EQ(t.getTranslation("en", "k"), phrase);
  EXPECT_EQ(t.getTranslation("xx", "k"), "");
}

TEST(TMultiLang, AddingForANewIdCreatesTheLanguage)
{
  TMultiLang table;
  EXPECT_FALSE(table.isSupported("xx"));
  table.addTranslation("xx", "btnOK", "Okey");
  EXPECT_TRUE(table.isSupported("xx"));
  EXPECT_EQ(table.getTranslation("xx", "btnOK"), "Okey");
  EXPECT_EQ(table.getTranslation("xx", "NotSKCFile"), "Not a Skivora file or the file is corrupted.");
}

TEST(TMultiLang, DuplicateAddRaisesAndKeepsTheFirstPhrase)
{
  TMultiLang table;
  table.addTranslation("xx", "k", "first");
  EXPECT_THROW(table.addTranslation("xx", "k", "second"), DuplicateTranslationError);
  EXPECT_EQ(table.getTranslation("xx", "k"), "first");
  EXPECT_THROW(table.addTranslation("de", "two-letter-codes", "de"), DuplicateTranslationError);
}

TEST(TMultiLang, ClearingLeavesNoLanguageAndNoPhrase)
{
  TMultiLang table;
  const auto before = table.LangDict();
  table.clearLanguages();
  EXPECT_TRUE(table.LangDict()->empty());
  for (const char* id : {"en", "de", "ja", "uk", ""}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(table.isSupported(id));
    EXPECT_EQ(table.getTranslation(id, "NotSKCFile"), "");
    EXPECT_EQ(table.getTranslation(id, "two-letter-codes"), "");
  }
  EXPECT_TRUE(table.languageMenu().empty());
  // A snapshot taken earlier is untouched by the change.
  EXPECT_EQ(before->getTranslation("de", "two-letter-codes"), "de");
}

TEST(TMultiLang, LoadingTheBuiltInsTwiceRaisesAndChangesNothing)
{
  TMultiLang table;
  const auto before = table.LangDict();
  EXPECT_THROW(table.loadBuiltInTranslations(), DuplicateTranslationError);
  EXPECT_EQ(table.LangDict(), before);

  table.clearLanguages();
  table.loadBuiltInTranslations();
  EXPECT_EQ(table.LangDict()->phraseCount(), 12502u);
}

TEST(TMultiLang, ProgramTableIsOneSharedTable)
{
  EXPECT_EQ(&programTranslations(), &programTranslations());
  EXPECT_EQ(programTranslations().getTranslation("de", "two-letter-codes"), "de");
}
