/*
 * Reads a translation file in two separate steps: one fetches the bytes and tells a missing file
 * from an unreadable one, the other builds a table from bytes without touching the disk. Both
 * report failures as TranslationImportError with a phrase key and its arguments.
 */
#include "translations/TranslationTsv.h"

#include "platform/Json.h"
#include "translations/ProgramMessages.h"

#include <cerrno>
#include <fstream>
#include <system_error>
#include <vector>

namespace skivora {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kLanguageLineKey = "two-letter-codes";
constexpr std::size_t kMinimumFields = 4;

std::vector<std::string_view> splitAtTabs(std::string_view line)
{
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    // Without a further tab, npos takes the rest of the line, so an empty line still gives one
    // empty field.
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

// Calls onLine(line, number) for each line; CR LF, LF and CR all end a line.
template <typename F> void forEachLine(std::string_view text, F&& onLine)
{
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    onLine(text.substr(0, end), ++number);
    if (end == std::string_view::npos) break;
    const std::size_t next = (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? end + 2 : end + 1;
    text.remove_prefix(next);
  }
}

} // namespace

// The base is initialised before the members, so key and arguments are read before they are moved
// from.
TranslationImportError::TranslationImportError(std::string phraseKey, std::vector<PhraseArg> args)
    : std::runtime_error(formatPhrase(builtInPhrase("en", phraseKey), builtInPhrase("en", phraseKey), args)),
      m_phraseKey(std::move(phraseKey)), m_args(std::move(args))
{
}

LanguageTable parseTranslationTsv(std::string_view bytes)
{
  if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
  // The lines, fields and keys below are views into this string, so it must outlive the walk.
  const std::string text = codePointsToUtf8(utf8ToCodePoints(bytes));

  LanguageTable table;
  std::vector<std::string> languageIds;
  forEachLine(text, [&](std::string_view line, std::size_t lineNumber) {
    if (line.starts_with("//")) return;
    const auto fields = splitAtTabs(line);
    if (fields.size() < kMinimumFields) return;
    const std::string_view key = fields[1];
    // Must precede the loop, so that the language line finds ids for its own columns.
    if (key == kLanguageLineKey) languageIds.insert(languageIds.end(), fields.begin() + 2, fields.end());
    // Short lines leave later languages without a phrase; fields beyond the known ids are dropped.
    for (std::size_t column = 0; column + 2 < fields.size() && column < languageIds.size(); ++column) {
      const std::string_view phrase = fields[column + 2];
      if (phrase.empty()) continue;
      try {
        table.addTranslation(languageIds[column], key, phrase);
      } catch (const DuplicateTranslationError& e) {
        throw TranslationImportError("importDuplicatePhrase", {int(lineNumber), e.key(), e.langId()});
      }
    }
  });
  return table;
}

std::optional<std::string> readTranslationFile(const std::filesystem::path& filename)
{
  std::error_code ec;
  const auto status = std::filesystem::status(filename, ec);
  // Tested before ec, which a missing file can set as well.
  if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
  const auto fail = [&](const std::string& why) {
    return TranslationImportError("importCannotRead", {filename.string(), why});
  };
  if (ec) throw fail(ec.message());
  if (!std::filesystem::is_regular_file(status))
    throw fail(messageText("fileNotOrdinary", "it is not an ordinary file"));

  std::ifstream in(filename, std::ios::binary);
  if (!in) throw fail(std::generic_category().message(errno));
  std::string bytes;
  // The last read usually falls short and fails the stream, so gcount() decides whether its bytes
  // are still appended.
  char buffer[64 * 1024];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) bytes.append(buffer, std::size_t(in.gcount()));
  if (in.bad()) throw fail(std::generic_category().message(errno));
  return bytes;
}

} // namespace skivora
