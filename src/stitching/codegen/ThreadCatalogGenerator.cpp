// Build-time program: turns the thread catalogue's data file (threads.tsv) into a C++ source
// holding the rows as constant data.
//
//   ThreadCatalogGenerator <threads.tsv> <output.cpp>
//
// The data file is checked strictly; any fault stops the build with "file:line: message".
#include <charconv>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Carries the row number next to the message, so the helpers need no file name; main puts the path
// in front and prints "file:line: message".
struct DataError : std::runtime_error {
  DataError(int line, const std::string& message) : std::runtime_error(message), line(line) {}
  int line;
};

// Cuts at each tab and keeps empty cells: "a", tab, tab, "b" gives three cells, the middle one
// empty. The result has at least one cell even for an empty string, so generate can read c[0]
// without a check.
std::vector<std::string> splitTabs(const std::string& s)
{
  std::vector<std::string> cells;
  size_t start = 0;
  for (;;) {
    const size_t tab = s.find('\t', start);
    cells.push_back(s.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return cells;
    start = tab + 1;
  }
}

// Unlike splitTabs, runs of whitespace count as one separator and leave no empty words; a cell of
// blanks alone gives an empty vector, which generate tests for.
std::vector<std::string> splitBlanks(const std::string& s)
{
  std::vector<std::string> words;
  std::istringstream in(s);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A C string literal; "-" stands for the empty text.
std::string literal(const std::string& cell, int line)
{
  // An empty cell is refused so that a forgotten value cannot pass for an intended empty text.
  if (cell.empty()) throw DataError(line, "empty cell; write - for an empty text");
  if (cell == "-") return "\"\"";
  std::string out = "\"";
  for (char c : cell) {
    // The cast matters where char is signed: the bytes of UTF-8 Japanese text would be negative
    // there and would be taken for control characters.
    if (static_cast<unsigned char>(c) < 0x20) throw DataError(line, "control character in a cell");
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A decimal number as written ('.' only, no exponent), checked and handed on as a float literal.
std::string number(const std::string& cell, int line)
{
  float v = 0.0f;
  // from_chars ignores the locale and stops at the first character it cannot use. Comparing end
  // with the end of the cell therefore refuses "0.5mm" and "1e3", whose tails are left unread.
  const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || end != cell.data() + cell.size() || !(v >= 0.0f))
    throw DataError(line, "not a number: \"" + cell + "\"");
  // The digits are passed on unchanged. "0.55" becomes "0.55f", but "1" needs ".0f" because "1f"
  // is not a valid C++ literal.
  return cell.find('.') == std::string::npos ? cell + ".0f" : cell + "f";
}

// Accepts 0 and up. "-1" parses but fails the sign test, "3x" leaves a tail, and a value too large
// for int comes back with an error code.
int integer(const std::string& cell, int line)
{
  int v = 0;
  const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
  if (ec != std::errc() || end != cell.data() + cell.size() || v < 0)
    throw DataError(line, "not a whole number: \"" + cell + "\"");
  return v;
}

// Exactly eight digits are required, so the alpha pair cannot be left out: "FF102030" becomes
// "0xFF102030u", while "102030" is refused.
std::string color(const std::string& cell, int line)
{
  if (cell.size() != 8 || cell.find_first_not_of("0123456789ABCDEF") != std::string::npos)
    throw DataError(line, "not an ARGB colour (8 upper-case hex digits): \"" + cell + "\"");
  return "0x" + cell + "u";
}

// n includes the row kind in cells[0], but the message counts only what follows it: a "size" row
// is checked with 6 and reported as taking 5. Call this before indexing past c[0].
void expectCells(const std::vector<std::string>& cells, size_t n, int line)
{
  if (cells.size() != n)
    throw DataError(line, "\"" + cells[0] + "\" takes " + std::to_string(n - 1) + " cells, not " +
                              std::to_string(cells.size() - 1));
}

// One series while the file is read. The vectors hold finished initialiser rows, kept until the
// end because the row arrays must be written before the kSeries entry that names them; codes
// serves only the duplicate check.
struct Series {
  std::string head; // key .. strands, as C initialisers
  std::string key;
  std::vector<std::string> sizes, sites, colors;
  std::set<std::string> codes;
};

std::string twistOf(const std::string& cell, int line)
{
  if (cell == "Z") return "TThreadTwist::twZ";
  if (cell == "S") return "TThreadTwist::twS";
  if (cell == "Braid") return "TThreadTwist::twBraid";
  throw DataError(line, "unknown twist \"" + cell + "\"");
}

// Spellings are case-sensitive and differ from twistOf: the size column takes "braid" in lower
// case, the series column "Braid". Only a size may say "inherit".
std::string twistOverrideOf(const std::string& cell, int line)
{
  if (cell == "inherit") return "TThreadTwistOverride::tiInherit";
  if (cell == "Z") return "TThreadTwistOverride::tiZ";
  if (cell == "S") return "TThreadTwistOverride::tiS";
  if (cell == "braid") return "TThreadTwistOverride::tiBraid";
  throw DataError(line, "unknown size twist \"" + cell + "\"");
}

// Reads all rows first and writes afterwards, since the output needs each array's final count.
// Rows belong to the series row above them, so their order in the file matters.
std::string generate(std::istream& in)
{
  std::vector<Series> all;
  std::ostringstream arrays; // cycle and span arrays
  int line = 0;
  // One counter numbers both kinds of array, so a gradient with spans may yield kCycle0 and
  // kSpans1, and the next colour kCycle2.
  int arrayId = 0;
  for (std::string text; std::getline(in, text);) {
    ++line;
    // main opens the file in binary mode, so a CRLF ending leaves its carriage return here; it
    // would otherwise stick to the last cell.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty() || text[0] == '#') continue;
    const std::vector<std::string> c = splitTabs(text);
    if (c[0] == "series") {
      expectCells(c, 10, line);
      Series s;
      s.key = c[1];
      for (const Series& other : all)
        if (other.key == s.key) throw DataError(line, "series " + s.key + " given twice");
      // Cells 1 to 7 are the texts from key to materialJa, in the field order of ThreadSeriesRow.
      // The head ends without a comma; the kSeries loop adds it.
      for (int i = 1; i <= 7; ++i) s.head += literal(c[i], line) + ", ";
      s.head += twistOf(c[8], line) + ", " + std::to_string(integer(c[9], line));
      all.push_back(std::move(s));
      continue;
    }
    if (all.empty()) throw DataError(line, "\"" + c[0] + "\" before the first series");
    // Valid for this row only, as a later push_back may move the vector's elements.
    Series& s = all.back();
    if (c[0] == "size") {
      expectCells(c, 6, line);
      s.sizes.push_back("{" + literal(c[1], line) + ", " + number(c[2], line) + ", " + twistOverrideOf(c[3], line) +
                        ", " + std::to_string(integer(c[4], line)) + ", " + literal(c[5], line) + "}");
    } else if (c[0] == "site") {
      expectCells(c, 4, line);
      // rfind with position 0 tests the start of the cell only; "-" is let through and becomes an
      // empty address.
      if (c[3] != "-" && c[3].rfind("https://", 0) != 0) throw DataError(line, "a shop page must be an https address");
      s.sites.push_back("{" + literal(c[1], line) + ", " + literal(c[2], line) + ", " + literal(c[3], line) + "}");
    } else if (c[0] == "solid" || c[0] == "gradient" || c[0] == "sequence") {
      const bool solid = c[0] == "solid";
      expectCells(c, solid ? 4 : 7, line);
      // Codes have to be unique within their series; another series may use the same code.
      if (!s.codes.insert(c[1]).second) throw DataError(line, "colour code " + c[1] + " given twice in " + s.key);
      std::string row = "{" + literal(c[1], line) + ", " + literal(c[2], line) + ", " + color(c[3], line) + ", ";
      if (solid) {
        row += "TThreadKind::tkSolid, nullptr, 0, nullptr, 0, 0.0f}";
      } else {
        const std::vector<std::string> cycle = splitBlanks(c[4]);
        if (cycle.empty()) throw DataError(line, "a gradient or sequence colour needs its cycle colours");
        const std::string cycleName = "kCycle" + std::to_string(arrayId++);
        arrays << "constexpr TAlphaColor " << cycleName << "[] = {";
        for (const std::string& w : cycle) arrays << color(w, line) << ", ";
        arrays << "};\n";
        std::string spans = "nullptr, 0";
        if (c[5] != "-") {
          const std::vector<std::string> words = splitBlanks(c[5]);
          // Spans pair with cycle colours by position, so three colours need three spans, or a
          // single "-" for none.
          if (words.size() != cycle.size()) throw DataError(line, "one span per cycle colour");
          const std::string spanName = "kSpans" + std::to_string(arrayId++);
          arrays << "constexpr float " << spanName << "[] = {";
          for (const std::string& w : words) arrays << number(w, line) << ", ";
          arrays << "};\n";
          spans = spanName + ", " + std::to_string(words.size());
        }
        row += std::string(c[0] == "gradient" ? "TThreadKind::tkGradient" : "TThreadKind::tkSequence") + ", " +
               cycleName + ", " + std::to_string(cycle.size()) + ", " + spans + ", " + number(c[6], line) + "}";
      }
      s.colors.push_back(row);
    } else {
      throw DataError(line, "unknown row kind \"" + c[0] + "\"");
    }
  }
  if (all.empty()) throw DataError(line, "no series");

  std::ostringstream out;
  out << "// Generated from threads.tsv by ThreadCatalogGenerator; edit the data file, not this.\n"
      << "#include \"stitching/ThreadCatalogData.h\"\n\nnamespace {\n\n"
      << arrays.str() << "\n";
  for (size_t i = 0; i < all.size(); ++i) {
    const Series& s = all[i];
    // line is the last one read by now, so the message names the series to point at the fault. An
    // array without elements could not be compiled either, which is why kSites is left out when
    // there are no sites.
    if (s.sizes.empty() || s.colors.empty()) throw DataError(line, s.key + " needs sizes and colours");
    out << "constexpr ThreadSizeRow kSizes" << i << "[] = {\n";
    for (const std::string& r : s.sizes) out << "    " << r << ",\n";
    out << "};\n";
    if (!s.sites.empty()) {
      out << "constexpr ThreadSiteRow kSites" << i << "[] = {\n";
      for (const std::string& r : s.sites) out << "    " << r << ",\n";
      out << "};\n";
    }
    out << "constexpr ThreadColorRow kColors" << i << "[] = {\n";
    for (const std::string& r : s.colors) out << "    " << r << ",\n";
    out << "};\n\n";
  }
  out << "constexpr ThreadSeriesRow kSeries[] = {\n";
  for (size_t i = 0; i < all.size(); ++i) {
    const Series& s = all[i];
    const std::string n = std::to_string(i);
    // The order must match ThreadSeriesRow. The index i ties a series to its arrays, so the third
    // series refers to kSizes2 and kColors2.
    out << "    {" << s.head << ", kSizes" << n << ", " << s.sizes.size() << ", "
        << (s.sites.empty() ? std::string("nullptr") : "kSites" + n) << ", " << s.sites.size() << ", kColors" << n
        << ", " << s.colors.size() << "},\n";
  }
  // The namespace is closed first because builtInThreadSeries is declared in the header and must
  // be visible to other sources.
  out << "};\n\n} // namespace\n\n"
      << "const ThreadSeriesRow* builtInThreadSeries(std::size_t& count)\n{\n"
      << "  count = sizeof(kSeries) / sizeof(kSeries[0]);\n  return kSeries;\n}\n";
  return out.str();
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 3) {
    std::cerr << "usage: ThreadCatalogGenerator <threads.tsv> <output.cpp>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  std::string code;
  try {
    // The whole text is built before the output is opened, so faulty data leaves an earlier output
    // file as it was.
    code = generate(in);
  } catch (const DataError& e) {
    std::cerr << argv[1] << ":" << e.line << ": " << e.what() << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << code;
  // Flushing before the test brings out write errors that would otherwise stay hidden in the
  // buffer until the stream is destroyed.
  if (!out.flush()) {
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
