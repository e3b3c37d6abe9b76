/*
 * Turns INI text into an ordered list of sections and lines, answers lookups from that list, and
 * writes it back as text. Each line holds its raw text beside the parsed key and value: lookups
 * use the parsed pair, text() joins only the raw parts, so an edit has to update both. The typed
 * readers fetch a string through value() and convert it, falling back to the caller's default,
 * while the writers format a string and pass it to setValue(). Edits stay in memory until save()
 * is called.
 */
#include "document/IniFile.h"

#include "document/FileReplace.h"
#include "platform/AsciiText.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace skivora {
namespace {

// The result is a view into the caller's buffer, so it must not outlive that buffer. Only spaces
// and tabs count as blanks.
std::string_view trimBlanks(std::string_view s)
{
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A value must stay on its line.
std::string oneLine(std::string_view value)
{
  std::string out(value);
  // Each break character becomes its own space, so "a\r\nb" turns into "a", two spaces and "b".
  // Left in, a break would split the value into a second line at the next parse.
  std::replace(out.begin(), out.end(), '\r', ' ');
  std::replace(out.begin(), out.end(), '\n', ' ');
  return out;
}

// The sign comes before the base prefix, so "-$10" gives -16. The whole text must be used up:
// "12px" yields nullopt rather than 12.
std::optional<int64_t> parseIniInteger(std::string_view text)
{
  text = trimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  uint64_t magnitude = 0;
  // Parsing into an unsigned type makes from_chars refuse a second minus, so "--5" fails here.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (negative) {
    // The negative range reaches one further than the positive, to 2^63. Subtracting in unsigned
    // arithmetic yields the lowest int64_t without the overflow that negating a signed value would
    // cause.
    if (magnitude > uint64_t(std::numeric_limits<int64_t>::max()) + 1) return std::nullopt;
    return int64_t(0 - magnitude);
  }
  // "$FFFFFFFFFFFFFFFF" therefore reads as -1, while the same number in decimal is refused below.
  if (base == 16) return int64_t(magnitude); // hexadecimal texts may name the full 64 bits
  if (magnitude > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
  return int64_t(magnitude);
}

} // namespace

IniFile IniFile::parse(std::string_view text)
{
  IniFile ini;
  // Every byte-order mark at the start goes: the text written back has none there, and a mark
  // kept in the first line would be read as the file's own mark next time, and lost.
  while (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // One "\r\n" anywhere decides the ending for the whole file, so text with mixed endings comes
  // out uniform when written back.
  if (text.find("\r\n") != std::string_view::npos) ini.m_lineEnding = "\r\n";

  std::vector<std::string_view> rawLines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      rawLines.push_back(text.substr(pos));
      break;
    }
    rawLines.push_back(text.substr(pos, end - pos));
    // A "\r\n" pair is skipped as one break, otherwise each such line would be followed by an
    // empty one. A break at the very end adds no further line.
    pos = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }

  for (std::string_view raw : rawLines) {
    std::string_view t = trimBlanks(raw);
    if (t.size() >= 2 && t.front() == '[' && t.find(']') != std::string_view::npos) {
      Section s;
      // The name ends at the first ']'. For "[ View ] ; note" it is "View", and the rest survives
      // in headerRaw.
      s.name = std::string(trimBlanks(t.substr(1, t.find(']') - 1)));
      s.headerRaw = std::string(raw);
      ini.m_sections.push_back(std::move(s));
      continue;
    }
    Line line;
    line.raw = std::string(raw);
    const bool comment = !t.empty() && (t.front() == ';' || t.front() == '#');
    const size_t eq = t.find('=');
    // Only the first '=' splits the line, so "a=b=c" has the key "a" and the value "b=c". A line
    // starting with '=' has no name to look up and stays without a key.
    if (!comment && eq != std::string_view::npos && eq > 0) {
      line.key = std::string(trimBlanks(t.substr(0, eq)));
      line.value = std::string(trimBlanks(t.substr(eq + 1)));
    }
    // Keys ahead of the first header land in the preamble, which lookups don't search; they are
    // only written back.
    if (ini.m_sections.empty())
      ini.m_preamble.push_back(std::move(line));
    else
      ini.m_sections.back().lines.push_back(std::move(line));
  }
  return ini;
}

IniFile IniFile::load(const std::filesystem::path& path)
{
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return IniFile();
  try {
    return parse(readFileBytes(path, kMaxSettingsFileBytes));
  } catch (const FileIoError& e) {
    throw IniFileError(e.what());
  }
}

// Gives the first section of that name. The pointer goes into m_sections, so adding a section can
// invalidate it.
IniFile::Section* IniFile::findSection(std::string_view name)
{
  for (auto& s : m_sections)
    if (equalsIgnoringAsciiCase(s.name, name)) return &s;
  return nullptr;
}

const IniFile::Section* IniFile::findSection(std::string_view name) const
{
  for (const auto& s : m_sections)
    if (equalsIgnoringAsciiCase(s.name, name)) return &s;
  return nullptr;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const
{
  // Duplicate sections read as one, the first key found winning.
  for (const auto& s : m_sections) {
    if (!equalsIgnoringAsciiCase(s.name, section)) continue;
    for (const auto& line : s.lines)
      if (line.key && equalsIgnoringAsciiCase(*line.key, key)) return line.value;
  }
  return std::nullopt;
}

bool IniFile::hasSection(std::string_view section) const
{
  return findSection(section) != nullptr;
}

std::vector<std::string> IniFile::sectionNames() const
{
  // A section that occurs twice in the file is listed twice, in the spelling of each header.
  std::vector<std::string> names;
  for (const auto& s : m_sections) names.push_back(s.name);
  return names;
}

std::vector<std::string> IniFile::keyNames(std::string_view section) const
{
  std::vector<std::string> names;
  for (const auto& s : m_sections) {
    if (!equalsIgnoringAsciiCase(s.name, section)) continue;
    for (const auto& line : s.lines)
      if (line.key) names.push_back(*line.key);
  }
  return names;
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value)
{
  const std::string v = oneLine(value);
  // Searches in the same order as value(), so with duplicate keys the line changed is the one a
  // later read finds.
  for (auto& s : m_sections) {
    if (!equalsIgnoringAsciiCase(s.name, section)) continue;
    for (auto& line : s.lines) {
      if (line.key && equalsIgnoringAsciiCase(*line.key, key)) {
        // An equal value leaves the raw line alone, keeping its spacing: setting "a = 1" to 1
        // changes nothing, setting it to 2 gives "a=2".
        if (line.value != v) {
          line.value = v;
          line.raw = *line.key + "=" + v;
        }
        return;
      }
    }
  }
  Section* s = findSection(section);
  if (!s) {
    Section fresh;
    fresh.name = std::string(section);
    fresh.headerRaw = "[" + fresh.name + "]";
    m_sections.push_back(std::move(fresh));
    // Taken only after the push_back, which may move the sections to new storage.
    s = &m_sections.back();
  }
  // New keys go after the last key of the section, ahead of any trailing blank lines.
  auto insertAt = s->lines.end();
  while (insertAt != s->lines.begin() && trimBlanks(std::prev(insertAt)->raw).empty()) --insertAt;
  Line line;
  line.key = std::string(key);
  line.value = v;
  line.raw = line.key.value() + "=" + v;
  s->lines.insert(insertAt, std::move(line));
}

void IniFile::removeKey(std::string_view section, std::string_view key)
{
  // Goes through every section of that name and drops every match. If only the first went, a
  // duplicate further down would become the value read.
  for (auto& s : m_sections) {
    if (!equalsIgnoringAsciiCase(s.name, section)) continue;
    std::erase_if(s.lines, [&](const Line& l) { return l.key && equalsIgnoringAsciiCase(*l.key, key); });
  }
}

std::string IniFile::text() const
{
  // Each line gets an ending, so a file whose last line had none gains one.
  std::string out;
  for (const auto& line : m_preamble) out += line.raw + m_lineEnding;
  for (const auto& s : m_sections) {
    out += s.headerRaw + m_lineEnding;
    for (const auto& line : s.lines) out += line.raw + m_lineEnding;
  }
  return out;
}

void IniFile::save(const std::filesystem::path& path) const
{
  try {
    replaceFileContent(path, text());
  } catch (const FileIoError& e) {
    throw IniFileError(e.what());
  }
}

bool readIniBool(const IniFile& ini, std::string_view section, std::string_view key, bool defaultValue)
{
  // The default travels as 1 or 0, so a text such as "true", which is no integer, gives the
  // default back.
  return readIniInteger(ini, section, key, defaultValue ? 1 : 0) != 0;
}

int32_t readIniInteger(const IniFile& ini, std::string_view section, std::string_view key, int32_t defaultValue)
{
  const auto text = ini.value(section, key);
  if (!text) return defaultValue;
  const auto v = parseIniInteger(*text);
  // Checked in 64 bits before narrowing: 3000000000 gives the default instead of wrapping to a
  // negative number.
  if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max()) return defaultValue;
  return int32_t(*v);
}

int64_t readIniInt64(const IniFile& ini, std::string_view section, std::string_view key, int64_t defaultValue)
{
  const auto text = ini.value(section, key);
  if (!text) return defaultValue;
  return parseIniInteger(*text).value_or(defaultValue);
}

uint32_t readIniColor(const IniFile& ini, std::string_view section, std::string_view key, uint32_t defaultValue)
{
  // The mask makes signed and unsigned spellings of a colour agree: -1 and 4294967295 both give
  // 0xFFFFFFFF.
  return uint32_t(uint64_t(readIniInt64(ini, section, key, int64_t(defaultValue))) & 0xFFFFFFFFu);
}

float ReadIniFloat(const IniFile& ini, std::string_view section, std::string_view key, float defaultValue)
{
  auto text = ini.value(section, key);
  if (!text) return defaultValue;
  std::replace(text->begin(), text->end(), ',', '.');
  const auto v = parseNumber(*text);
  if (!v) return defaultValue;
  const float f = float(*v);
  // Tested after narrowing, because 1e39 is finite as a double but infinite as a float.
  if (!std::isfinite(f)) return defaultValue;
  return f;
}

std::string readIniString(const IniFile& ini, std::string_view section, std::string_view key,
                          std::string_view defaultValue)
{
  auto text = ini.value(section, key);
  // A key that is present with nothing after '=' returns the empty string, not the default.
  return text ? *text : std::string(defaultValue);
}

void writeIniBool(IniFile& ini, std::string_view section, std::string_view key, bool value)
{
  ini.setValue(section, key, value ? "1" : "0");
}

void writeIniInteger(IniFile& ini, std::string_view section, std::string_view key, int64_t value)
{
  ini.setValue(section, key, std::to_string(value));
}

void writeIniColor(IniFile& ini, std::string_view section, std::string_view key, uint32_t value)
{
  // Written as an unsigned number, so a colour with its top bit set stays positive: 0xFF000000
  // becomes "4278190080".
  ini.setValue(section, key, std::to_string(uint64_t(value)));
}

void writeIniFloat(IniFile& ini, std::string_view section, std::string_view key, float value)
{
  ini.setValue(section, key, formatShortNumber(double(value)));
}

void writeIniString(IniFile& ini, std::string_view section, std::string_view key, std::string_view value)
{
  ini.setValue(section, key, value);
}

} // namespace skivora
