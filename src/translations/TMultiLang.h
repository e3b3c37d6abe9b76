#pragma once
// The program's table of interface texts: every key's phrase in each language, with English as
// the fallback. It starts with the built-in phrases and can be replaced by a translation file.
//
// Any thread may read while the main thread replaces the table: every change builds a new table
// aside and swaps it in whole, so a reader sees either the old table or the new one, never a
// half-filled or freed one. Changes are serialised among themselves.
#include "translations/LanguageTable.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace skivora {

class TMultiLang {
public:
  // Full with the built-in phrases when it returns.
  TMultiLang();
  TMultiLang(const TMultiLang&) = delete;
  TMultiLang& operator=(const TMultiLang&) = delete;

  // Throws DuplicateTranslationError when the language already holds the key; the first phrase
  // stays. Copies the whole table, so meant for occasional single additions only.
  void addTranslation(std::string_view langId, std::string_view key, std::string_view phrase);

  // The phrase, the English fallback, or empty text (see LanguageTable::getTranslation).
  std::string getTranslation(std::string_view langId, std::string_view key) const;

  // The text of a message: as getTranslation, but where the table has no text (an imported one
  // may lack the key, or have no English column) the built-in phrase, so a message never shows
  // empty. Controls keep their design text instead and use getTranslation.
  std::string getMessage(std::string_view langId, std::string_view key) const;

  bool isSupported(std::string_view langId) const;

  // Leaves the table without any language.
  void clearLanguages();

  // Adds every built-in phrase. On a table that already holds one of them it throws
  // DuplicateTranslationError and the table stays as it was.
  void loadBuiltInTranslations();

  // Replaces the whole table by the phrases of a tab-separated translation file (TranslationTsv.h);
  // a file without any phrase brings back the built-in phrases. When no file of that name exists
  // nothing changes. Throws TranslationImportError, leaving the table as it was, when the file
  // cannot be read, a key gets a second phrase in one language, or a file with phrases has no
  // column for currentLangId, the language the program shows.
  void importTSV(const std::filesystem::path& filename, std::string_view currentLangId);

  // The current table, for enumeration and direct lookups. The snapshot stays valid and
  // unchanged for as long as the caller holds it, whatever happens to this object meanwhile.
  std::shared_ptr<const LanguageTable> LangDict() const { return m_table.load(); }

  // The language menu's entries, ordered by id.
  std::vector<LanguageMenuItem> languageMenu() const { return languageMenuItems(*LangDict()); }

private:
  void replaceTable(LanguageTable table);

  std::atomic<std::shared_ptr<const LanguageTable>> m_table;
  std::mutex m_changeMutex;
};

// The one translation table of the running program.
TMultiLang& programTranslations();

} // namespace skivora
