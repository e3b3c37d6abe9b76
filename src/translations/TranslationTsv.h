#pragma once
// Reading a tab-separated translation file. The file is UTF-8 (a leading byte-order mark is
// skipped, malformed bytes become U+FFFD), with CR LF, LF or CR line ends. A line starting with
// "//" is a comment. Other lines are split at every tab, with no quoting or trimming; lines of
// fewer than four fields are skipped. Field 2 is the key, fields 3 onward its phrases. The line
// whose key is "two-letter-codes" names the languages of the phrase columns (and files each id
// as that language's own "two-letter-codes" phrase); phrases are filed only under ids read so far.
#include "translations/LanguageTable.h"
#include "translations/PhraseFormat.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace skivora {

// The file cannot be read or its content cannot become a table. what() says why in English; a
// message with a phrase key can be said in the interface language with its arguments.
class TranslationImportError : public std::runtime_error {
public:
  explicit TranslationImportError(const std::string& english) : std::runtime_error(english) {}
  // The English message is the key's built-in English phrase filled with the arguments.
  TranslationImportError(std::string phraseKey, std::vector<PhraseArg> args);
  const std::string& phraseKey() const { return m_phraseKey; } // empty: English only
  const std::vector<PhraseArg>& args() const { return m_args; }

private:
  std::string m_phraseKey;
  std::vector<PhraseArg> m_args;
};

// The table the file's bytes describe; empty when they hold no phrase. Throws
// TranslationImportError (naming the line) when a key gets a second phrase in one language.
LanguageTable parseTranslationTsv(std::string_view bytes);

// The whole file, or nullopt when no file of that name exists. Throws TranslationImportError when
// it exists but cannot be read.
std::optional<std::string> readTranslationFile(const std::filesystem::path& filename);

} // namespace skivora
