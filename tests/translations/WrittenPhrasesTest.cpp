// Every phrase is written: none is a copy of its key (but the measurement labels and the size
// dialog's "ellipse" and "arc" tabs, whose text is the key itself), none brings a printf
// specifier its English lacks or drops one it has, and common captions are real words in each
// language.
#include "translations/TMultiLang.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <tuple>

using skivora::TMultiLang;

namespace {

std::vector<std::string> specifiersOf(const std::string& phrase)
{
  // Blank flags are left out: "5% vergrößern" is prose, not a conversion.
  static const std::regex specifier(R"(%[-+#0]*[0-9]*(?:\.[0-9]+)?[diouxXeEfgGcsp%])");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(phrase.begin(), phrase.end(), specifier); it != std::sregex_iterator(); ++it)
    found.push_back(it->str());
  return found;
}

} // namespace

TEST(WrittenPhrases, NoPhraseIsAPlaceholder)
{
  TMultiLang table;
  const auto dict = table.LangDict();
  // Their English text is the key itself: measurement labels and the shape-size dialog's tabs.
  const std::set<std::string> textIsKey = {"Width=", "Height=", "Depth=", "ellipse", "arc"};
  for (const auto& [id, lang] : *dict) {
    for (const auto& [key, phrase] : lang) {
      EXPECT_FALSE(phrase.empty()) << id << " / " << key;
      if (!textIsKey.count(key)) {
        EXPECT_NE(phrase, key) << id << " / " << key;
      }
      const std::string english = table.getTranslation("en", key);
      EXPECT_EQ(specifiersOf(phrase), specifiersOf(english)) << id << " / " << key << ": " << phrase;
    }
  }
}

TEST(WrittenPhrases, CommonCaptionsReadAsTheirLanguage)
{
  TMultiLang table;
  const struct {
    const char* lang;
    const char* key;
    const char* text;
  } spots[] = {
      {"ja", "miFile", "ファイル"},  {"de", "miFile", "Datei"},      {"fr", "miFile", "Fichier"},
      {"es", "actUndo", "Deshacer"}, {"it", "miHelp", "Aiuto"},      {"pb", "miEdit", "Editar"},
      {"ru", "miFile", "Файл"},      {"uk", "actUndo", "Скасувати"}, {"pl", "miHelp", "Pomoc"},
      {"zh-cn", "miEdit", "编辑"},   {"tr", "miFile", "Dosya"},      {"no", "miHelp", "Hjelp"},
      {"ro", "miEdit", "Editare"},   {"am", "miFile", "Ֆայլ"},       {"en", "actSaveProject", "Save Project"},
  };
  for (const auto& s : spots) EXPECT_EQ(table.getTranslation(s.lang, s.key), s.text) << s.lang << " / " << s.key;
}

// The program's own captions, beyond the listed keys, speak each language too.
TEST(WrittenPhrases, OwnCaptionsReadAsTheirLanguage)
{
  TMultiLang table;
  const std::tuple<const char*, const char*, const char*> spots[] = {
      {"ru", "tabTop_Home", "Главная"},
      {"fr", "miLanguage", "Langue"},
      {"es", "commonYes", "Sí"},
      {"ru", "lblPaletteCaption", "Типы линий"},
      {"uk", "lblLayerListCaption", "Шари"},
      {"it", "Expander1", "Note del progetto"},
      {"zh-cn", "commonCancel", "取消"},
      {"pl", "tabTop_Offset", "Odsunięcie"},
  };
  for (const auto& [lang, key, text] : spots) EXPECT_EQ(table.getTranslation(lang, key), text) << lang << " / " << key;
}

TEST(WrittenPhrases, AutoSaveWaitsThreeSecondsInEveryLanguage)
{
  TMultiLang table;
  for (const auto& [id, lang] : *table.LangDict()) {
    const std::string* phrase = lang.tryGetValue("chkUseAutoSave");
    ASSERT_NE(phrase, nullptr) << id;
    EXPECT_NE(phrase->find('3'), std::string::npos) << id << ": " << *phrase;
    EXPECT_EQ(phrase->find('5'), std::string::npos) << id << ": " << *phrase;
  }
}
