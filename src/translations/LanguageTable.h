#pragma once
// The translation table as a plain value: for each language id the phrases of that language by
// key. Ids and keys are compared exactly (case-sensitive, never trimmed or normalised).
// Not safe to change while another thread reads it; TMultiLang shares it read-only.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace skivora {

// A second phrase for the same language and key.
class DuplicateTranslationError : public std::runtime_error {
public:
  DuplicateTranslationError(std::string_view langId, std::string_view key);
  const std::string& langId() const { return m_langId; }
  const std::string& key() const { return m_key; }

private:
  std::string m_langId;
  std::string m_key;
};

struct ExactStringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

template <typename Value>
using ExactStringMap = std::unordered_map<std::string, Value, ExactStringHash, std::equal_to<>>;

// The phrases of one language, by key.
class TIndividualLang {
public:
  // The stored phrase, or nullptr when the language has none for the key.
  const std::string* tryGetValue(std::string_view key) const;
  // Throws DuplicateTranslationError when the key already has a phrase; the first one stays.
  void add(std::string_view langId, std::string_view key, std::string_view phrase);
  std::size_t size() const { return m_phrases.size(); }
  auto begin() const { return m_phrases.begin(); }
  auto end() const { return m_phrases.end(); }

private:
  ExactStringMap<std::string> m_phrases;
};

class LanguageTable {
public:
  // Creates the language on its first phrase. Throws DuplicateTranslationError when the
  // language already holds the key; nothing changes then.
  void addTranslation(std::string_view langId, std::string_view key, std::string_view phrase);

  // The phrase of the key in the language; else, for any language but "en", the English phrase;
  // else empty text. A language the table does not hold gives empty text, with no fallback.
  std::string_view getTranslation(std::string_view langId, std::string_view key) const;

  bool isSupported(std::string_view langId) const { return m_languages.find(langId) != m_languages.end(); }
  const TIndividualLang* language(std::string_view langId) const;

  bool empty() const { return m_languages.empty(); }
  std::size_t languageCount() const { return m_languages.size(); }
  std::size_t phraseCount() const;
  auto begin() const { return m_languages.begin(); }
  auto end() const { return m_languages.end(); }

private:
  ExactStringMap<TIndividualLang> m_languages;
};

// Adds every built-in phrase. On a table that already holds one of them it throws
// DuplicateTranslationError at that phrase.
void loadBuiltInTranslations(LanguageTable& table);

// A fresh table holding exactly the built-in phrases.
LanguageTable builtInLanguageTable();

// The built-in phrase of the key in the language, else its built-in English phrase, else empty
// text; whatever table the program holds now (an imported one may lack the key).
std::string_view builtInPhrase(std::string_view langId, std::string_view key);

// One entry of the language menu.
struct LanguageMenuItem {
  std::string tableId; // the id the table files the language under
  std::string code;    // its "two-letter-codes" phrase: the id that choosing the entry applies
  std::string caption; // its "LanguageName" phrase
};

// Every language with a "LanguageName" phrase, ordered by id without regard to case.
std::vector<LanguageMenuItem> languageMenuItems(const LanguageTable& table);

} // namespace skivora
