// Build-time program: turns the phrase data file (phrases.tsv) into a C++ source holding the
// phrases as constant data, so the program never reads or parses a file at start-up.
//
//   PhraseTableGenerator <phrases.tsv> <output.cpp>
//
// The data file is checked strictly; any fault stops the build with "file:line: message".
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct DataError : std::runtime_error {
  DataError(int line, const std::string& message) : std::runtime_error(message), line(line) {}
  int line;
};

bool isValidUtf8(std::string_view s)
{
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    unsigned cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      return false;
    }
    if (i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr unsigned kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// Undoes the cell escapes: \n \r \t \\ \s. A raw blank at either end of a cell is refused, so
// that a trailing blank can never be lost to an editor that strips line ends.
std::string unescapeCell(std::string_view cell, int line)
{
  if (!cell.empty() && (cell.front() == ' ' || cell.back() == ' '))
    throw DataError(line, "a blank at the start or end of a cell must be written \\s: \"" + std::string(cell) + "\"");
  std::string out;
  out.reserve(cell.size());
  for (size_t i = 0; i < cell.size(); ++i) {
    const char c = cell[i];
    if (static_cast<unsigned char>(c) < 0x20) throw DataError(line, "control character in a cell; use \\n, \\r or \\t");
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i == cell.size()) throw DataError(line, "a cell ends with a lone backslash");
    switch (cell[i]) {
    case 'n':
      out += '\n';
      break;
    case 'r':
      out += '\r';
      break;
    case 't':
      out += '\t';
      break;
    case 's':
      out += ' ';
      break;
    case '\\':
      out += '\\';
      break;
    default:
      throw DataError(line, std::string("unknown escape \\") + cell[i]);
    }
  }
  return out;
}

std::vector<std::string_view> splitTabs(std::string_view line)
{
  std::vector<std::string_view> cells;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    cells.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return cells;
    start = tab + 1;
  }
}

struct PhraseData {
  std::vector<std::string> languageIds;
  std::vector<std::string> keys;
  std::vector<std::string> phrases; // keys.size() * languageIds.size(), row by row
};

PhraseData readPhraseData(const std::string& text)
{
  PhraseData data;
  std::set<std::string> seenKeys;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string_view line = raw;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1); // tolerate CR LF line ends
    if (line.empty() || line.starts_with("//")) continue;
    if (!isValidUtf8(line)) throw DataError(lineNo, "not valid UTF-8");
    const auto cells = splitTabs(line);
    const std::string key = unescapeCell(cells[0], lineNo);

    if (data.languageIds.empty()) {
      if (key != "two-letter-codes")
        throw DataError(lineNo, "the first row must be \"two-letter-codes\" followed by the language ids");
      if (cells.size() < 2) throw DataError(lineNo, "no language ids");
      std::set<std::string> seenIds;
      for (size_t i = 1; i < cells.size(); ++i) {
        std::string id = unescapeCell(cells[i], lineNo);
        if (id.empty()) throw DataError(lineNo, "empty language id in column " + std::to_string(i + 1));
        if (!seenIds.insert(id).second) throw DataError(lineNo, "language id \"" + id + "\" appears twice");
        data.languageIds.push_back(std::move(id));
      }
    } else if (cells.size() != data.languageIds.size() + 1) {
      throw DataError(lineNo, "key \"" + key + "\" has " + std::to_string(cells.size() - 1) + " cells, expected " +
                                  std::to_string(data.languageIds.size()));
    }

    if (key.empty()) throw DataError(lineNo, "empty key");
    if (!seenKeys.insert(key).second) throw DataError(lineNo, "key \"" + key + "\" appears twice");
    data.keys.push_back(key);
    bool any = false;
    for (size_t i = 1; i < cells.size(); ++i) {
      data.phrases.push_back(unescapeCell(cells[i], lineNo));
      any = any || !data.phrases.back().empty();
    }
    if (!any) throw DataError(lineNo, "key \"" + key + "\" has no phrase in any language");
  }
  if (data.languageIds.empty()) throw DataError(lineNo, "no \"two-letter-codes\" row");
  return data;
}

// A C++ string literal holding exactly these bytes: printable ASCII as itself, everything else
// as a three-digit octal escape (which cannot swallow a following digit).
std::string literal(std::string_view bytes)
{
  std::string out = "\"";
  for (const char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '?') {
      out += "\\?"; // never part of a trigraph
    } else if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", unsigned(c));
      out += buf;
    }
  }
  out += "\"sv";
  return out;
}

// The key as a line comment, when it can be one safely.
std::string commentText(std::string_view key)
{
  const bool plain = std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
  return plain && !key.ends_with('\\') ? std::string(key) : std::string("(key)");
}

std::string generateSource(const PhraseData& data)
{
  std::string out;
  out += "// Generated from phrases.tsv by PhraseTableGenerator at build time. Do not edit.\n";
  out += "#include \"translations/BuiltInPhrases.h\"\n\n";
  out += "using namespace std::string_view_literals;\n\n";
  out += "namespace skivora {\nnamespace {\n\n";
  out += "constexpr std::string_view kLanguageIds[] = {\n";
  for (const auto& id : data.languageIds) out += "    " + literal(id) + ",\n";
  out += "};\n\nconstexpr std::string_view kKeys[] = {\n";
  for (const auto& key : data.keys) out += "    " + literal(key) + ",\n";
  out += "};\n\n// One row per key, one column per language; an empty phrase: none in that language.\n";
  out += "constexpr std::string_view kPhrases[] = {\n";
  const size_t width = data.languageIds.size();
  for (size_t row = 0; row < data.keys.size(); ++row) {
    out += "    // " + commentText(data.keys[row]) + "\n";
    for (size_t col = 0; col < width; ++col) out += "    " + literal(data.phrases[row * width + col]) + ",\n";
  }
  out += "};\n\n} // namespace\n\n";
  out += "const BuiltInPhrases& builtInPhrases()\n{\n";
  out += "  static constexpr BuiltInPhrases table{kLanguageIds, kKeys, kPhrases};\n";
  out += "  return table;\n}\n\n} // namespace skivora\n";
  return out;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 3) {
    std::cerr << "usage: PhraseTableGenerator <phrases.tsv> <output.cpp>\n";
    return 2;
  }
  const std::string inputName = argv[1];
  std::ifstream in(inputName, std::ios::binary);
  if (!in) {
    std::cerr << inputName << ": cannot open\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string source;
  try {
    source = generateSource(readPhraseData(text.str()));
  } catch (const DataError& e) {
    std::cerr << inputName << ':' << e.line << ": " << e.what() << '\n';
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << source;
  out.close();
  if (!out) {
    std::cerr << argv[2] << ": cannot write\n";
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
