#pragma once
// Reading a tab-separated translation file. The file is UTF-8 (a leading byte-order mark is
// skipped, malformed bytes become U+FFFD), with CR LF, LF or CR line ends. A line starting with
// "//" is a comment. Other lines are split at every tab, with no quoting or trimming; lines of
// fewer than four fields are skipped. Field 2 is the key, fields 3 onward its phrases. The line
// whose key is "two-letter-codes" names the languages of the phrase columns (and files each id
// as that language's own "two-letter-codes" phrase); phrases are filed only under ids read so far.
#include "translations/LanguageTable.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace skivora {

// The file cannot be read or its content cannot become a table. The message says why.
class TranslationImportError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The table the file's bytes describe; empty when they hold no phrase. Throws
// TranslationImportError (naming the line) when a key gets a second phrase in one language.
LanguageTable parseTranslationTsv(std::string_view bytes);

// The whole file, or nullopt when no file of that name exists. Throws TranslationImportError when
// it exists but cannot be read.
std::optional<std::string> readTranslationFile(const std::filesystem::path& filename);

} // namespace skivora
