/*
 * Shares an immutable table through a pointer that is swapped whole. Readers load the pointer and
 * take no lock, while changes copy or build a table and then publish it. Changes made from the
 * current table hold m_changeMutex from load to store, so that none is lost.
 */
#include "translations/TMultiLang.h"

#include "translations/TranslationTsv.h"

namespace skivora {

TMultiLang::TMultiLang() : m_table(std::make_shared<const LanguageTable>(builtInLanguageTable())) {}

// Takes no lock itself; the callers here already hold m_changeMutex.
void TMultiLang::replaceTable(LanguageTable table)
{
  m_table.store(std::make_shared<const LanguageTable>(std::move(table)));
}

void TMultiLang::addTranslation(std::string_view langId, std::string_view key, std::string_view phrase)
{
  const std::lock_guard lock(m_changeMutex);
  LanguageTable table = *m_table.load();
  table.addTranslation(langId, key, phrase);
  replaceTable(std::move(table));
}

std::string TMultiLang::getTranslation(std::string_view langId, std::string_view key) const
{
  // Holding the pointer keeps this table alive until the view is copied into a string, even if
  // another thread swaps in a new one.
  const auto table = m_table.load();
  return std::string(table->getTranslation(langId, key));
}

std::string TMultiLang::getMessage(std::string_view langId, std::string_view key) const
{
  std::string text = getTranslation(langId, key);
  // The table's own English phrase has already been tried, so it wins over a built-in phrase in
  // langId.
  if (text.empty()) text = builtInPhrase(langId, key);
  return text;
}

bool TMultiLang::isSupported(std::string_view langId) const
{
  return m_table.load()->isSupported(langId);
}

void TMultiLang::clearLanguages()
{
  const std::lock_guard lock(m_changeMutex);
  replaceTable(LanguageTable{});
}

void TMultiLang::loadBuiltInTranslations()
{
  const std::lock_guard lock(m_changeMutex);
  LanguageTable table = *m_table.load();
  // Works on the copy, so a duplicate throws before anything is published.
  skivora::loadBuiltInTranslations(table);
  replaceTable(std::move(table));
}

void TMultiLang::importTSV(const std::filesystem::path& filename, std::string_view currentLangId)
{
  const std::optional<std::string> bytes = readTranslationFile(filename);
  if (!bytes) return;
  LanguageTable table = parseTranslationTsv(*bytes);
  if (table.empty()) {
    // A file without phrases brings back the built-in table, and currentLangId is not checked
    // then.
    table = builtInLanguageTable();
  } else if (!table.isSupported(currentLangId)) {
    // Thrown before the swap, so the table in use stays.
    throw TranslationImportError("importNoCurrentLanguage", {std::string(currentLangId)});
  }
  const std::lock_guard lock(m_changeMutex);
  replaceTable(std::move(table));
}

TMultiLang& programTranslations()
{
  static TMultiLang table;
  return table;
}

} // namespace skivora
