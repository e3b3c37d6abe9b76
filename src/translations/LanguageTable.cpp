/*
 * Stores phrases in two nested hash maps, language id first and then key, and answers lookups with
 * views into those maps. Built-in phrases enter through the same adding path as others, so a
 * duplicate throws there too. Lookup falls back to English only inside a language the table holds;
 * builtInPhrase goes further and tries English for unknown languages as well.
 */
#include "translations/LanguageTable.h"

#include "platform/AsciiText.h"
#include "translations/BuiltInPhrases.h"

#include <algorithm>

namespace skivora {

namespace {
constexpr std::string_view kEnglish = "en";
constexpr std::string_view kLanguageCodeKey = "two-letter-codes";
constexpr std::string_view kLanguageNameKey = "LanguageName";
} // namespace

DuplicateTranslationError::DuplicateTranslationError(std::string_view langId, std::string_view key)
    : std::runtime_error("The key \"" + std::string(key) + "\" already has a phrase in the language \"" +
                         std::string(langId) + "\"."),
      m_langId(langId), m_key(key)
{
}

const std::string* TIndividualLang::tryGetValue(std::string_view key) const
{
  const auto it = m_phrases.find(key);
  return it == m_phrases.end() ? nullptr : &it->second;
}

void TIndividualLang::add(std::string_view langId, std::string_view key, std::string_view phrase)
{
  // Checked first because emplace would silently keep the old phrase and report nothing to the
  // caller.
  if (m_phrases.find(key) != m_phrases.end()) throw DuplicateTranslationError(langId, key);
  m_phrases.emplace(std::string(key), std::string(phrase));
}

void LanguageTable::addTranslation(std::string_view langId, std::string_view key, std::string_view phrase)
{
  auto it = m_languages.find(langId);
  // A language created here is still empty, so the add below cannot meet a duplicate in it; a
  // throw therefore never leaves an empty language behind.
  if (it == m_languages.end()) it = m_languages.emplace(std::string(langId), TIndividualLang{}).first;
  it->second.add(langId, key, phrase);
}

std::string_view LanguageTable::getTranslation(std::string_view langId, std::string_view key) const
{
  const TIndividualLang* lang = language(langId);
  if (!lang) return {};
  // A stored phrase wins even when it is empty; only a missing key leads on to English. The view
  // points into the table and is valid only while that phrase stays there.
  if (const std::string* phrase = lang->tryGetValue(key)) return *phrase;
  if (langId == kEnglish) return {};
  if (const TIndividualLang* english = language(kEnglish)) {
    if (const std::string* phrase = english->tryGetValue(key)) return *phrase;
  }
  return {};
}

const TIndividualLang* LanguageTable::language(std::string_view langId) const
{
  const auto it = m_languages.find(langId);
  return it == m_languages.end() ? nullptr : &it->second;
}

std::size_t LanguageTable::phraseCount() const
{
  // Counts per language: a key with phrases in three languages adds three.
  std::size_t count = 0;
  for (const auto& [id, lang] : m_languages) count += lang.size();
  return count;
}

void loadBuiltInTranslations(LanguageTable& table)
{
  const BuiltInPhrases& data = builtInPhrases();
  for (std::size_t row = 0; row < data.keys.size(); ++row) {
    for (std::size_t col = 0; col < data.languageIds.size(); ++col) {
      const std::string_view phrase = data.phrase(row, col);
      // Empty cells are left out so that a lookup finds the key missing and falls back to English.
      if (!phrase.empty()) table.addTranslation(data.languageIds[col], data.keys[row], phrase);
    }
  }
}

LanguageTable builtInLanguageTable()
{
  LanguageTable table;
  loadBuiltInTranslations(table);
  return table;
}

std::string_view builtInPhrase(std::string_view langId, std::string_view key)
{
  // Built once on the first call and kept until the program ends, so the returned views outlive
  // the call.
  static const LanguageTable table = builtInLanguageTable();
  const std::string_view phrase = table.getTranslation(langId, key);
  return phrase.empty() ? table.getTranslation("en", key) : phrase;
}

std::vector<LanguageMenuItem> languageMenuItems(const LanguageTable& table)
{
  std::vector<LanguageMenuItem> items;
  for (const auto& [id, lang] : table) {
    const std::string* name = lang.tryGetValue(kLanguageNameKey);
    // Without a name there is no caption, so the language gets no entry; a missing code only
    // leaves that field empty.
    if (!name) continue;
    const std::string* code = lang.tryGetValue(kLanguageCodeKey);
    items.push_back({id, code ? *code : std::string(), *name});
  }
  // By id without regard to case, so that an imported "DE" sits beside "de"; exact order breaks ties.
  std::sort(items.begin(), items.end(), [&](const auto& a, const auto& b) {
    const std::string fa = toLowerAscii(a.tableId);
    const std::string fb = toLowerAscii(b.tableId);
    return fa != fb ? fa < fb : a.tableId < b.tableId;
  });
  return items;
}

} // namespace skivora
