#include "io/SvgImport.h"

#include "canvas/EditingQueries.h"
#include "canvas/IntersectionUpkeep.h"
#include "document/EditorState.h"
#include "document/FileReplace.h"
#include "document/SettingsState.h"
#include "document/UnitLengthFormat.h"
#include "geometry/FiniteGeometry.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "geometry/ShapeTransforms.h"
#include "geometry/TextPath.h"
#include "io/PolygonOps.h"
#include "io/SvgClipRegion.h"
#include "platform/NumberText.h"
#include "platform/SvgNumber.h"
#include "tools/ClipboardCommands.h"
#include "tools/EditContext.h"
#include "tools/PathConversion.h"
#include "translations/TMultiLang.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <memory>
#include <numbers>
#include <pugixml.hpp>
#include <unordered_map>

namespace skivora {
namespace {

bool isBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Reads an SVG number list and the words around it: numbers in any notation (".5e2", "+150",
// "1.5.5" as 1.5 and .5), blanks and at most one comma between them. '.' is the only decimal
// separator. Every step moves forward or fails, so a loop over it ends.
class NumberScanner {
public:
  explicit NumberScanner(std::string_view text) : m_text(text) {}

  bool atEnd() const { return m_pos >= m_text.size(); }
  size_t position() const { return m_pos; }
  char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
  void skipBlanks()
  {
    while (!atEnd() && isBlank(m_text[m_pos])) ++m_pos;
  }
  // Blanks and at most one comma.
  void skipSeparator()
  {
    skipBlanks();
    if (peek() == ',') {
      ++m_pos;
      skipBlanks();
    }
  }
  bool take(char c)
  {
    if (peek() != c) return false;
    ++m_pos;
    return true;
  }
  // Letters, as a transform's name.
  std::string_view word()
  {
    const size_t start = m_pos;
    while (!atEnd() && std::isalpha(static_cast<unsigned char>(m_text[m_pos]))) ++m_pos;
    return m_text.substr(start, m_pos - start);
  }
  // The number at the position; nothing (and the position kept) when none starts there.
  std::optional<double> number()
  {
    const size_t length = svgNumberLength(m_text, m_pos);
    if (length == 0) return std::nullopt;
    const size_t p = m_pos + length;
    const std::optional<double> value = parseNumber(m_text.substr(m_pos, p - m_pos));
    if (!value) return std::nullopt;
    m_pos = p;
    return value;
  }
  // An arc flag: one "0" or "1", which may touch the next number.
  bool flag()
  {
    if (peek() != '0' && peek() != '1') return false;
    ++m_pos;
    return true;
  }

private:
  std::string_view m_text;
  size_t m_pos = 0;
};

// The numbers of a list separated by blanks or commas, up to the first thing that is not one.
std::vector<double> numberList(std::string_view text)
{
  std::vector<double> numbers;
  NumberScanner scan(text);
  scan.skipBlanks();
  while (!scan.atEnd()) {
    const std::optional<double> v = scan.number();
    if (!v) break;
    numbers.push_back(*v);
    scan.skipSeparator();
  }
  return numbers;
}

TMatrix matrixOf(double a, double b, double c, double d, double e, double f)
{
  TMatrix m;
  m.m11 = a;
  m.m12 = b;
  m.m21 = c;
  m.m22 = d;
  m.m31 = e;
  m.m32 = f;
  return m;
}

// The open elements' matrices as one: the innermost acts first.
TMatrix combined(const std::vector<TMatrix>& stack)
{
  TMatrix m;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) m = m * *it;
  return m;
}

// The size of the viewport that percentages refer to, in user units.
struct Viewport {
  double width = 100.0;
  double height = 100.0;
};

// Which viewport measure a percentage takes: the width, the height, or the normalised diagonal
// (the square root of half the sum of their squares), as SVG has it for a circle's radius.
enum class LengthAxis { Width, Height, Diagonal };

// A length as a renderer draws it, in user units: a plain number, a number with an absolute unit
// (CSS pixels: 96 to the inch), or a percentage of the viewport. Nothing for a text that is none
// of these (em, ex and other units that need a font).
std::optional<double> parseLength(std::string_view text, LengthAxis axis, const Viewport& viewport)
{
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  struct Unit {
    std::string_view suffix;
    double userUnits;
  };
  constexpr double kPerInch = 96.0;
  constexpr std::array<Unit, 6> kUnits = {{{"px", 1.0},
                                           {"mm", kPerInch / 25.4},
                                           {"cm", kPerInch / 2.54},
                                           {"in", kPerInch},
                                           {"pt", kPerInch / 72.0},
                                           {"pc", kPerInch / 6.0}}};
  double scale = 1.0;
  if (text.ends_with('%')) {
    text.remove_suffix(1);
    const double base = axis == LengthAxis::Width ? viewport.width
                        : axis == LengthAxis::Height
                            ? viewport.height
                            : std::sqrt((viewport.width * viewport.width + viewport.height * viewport.height) / 2.0);
    scale = base / 100.0;
  } else {
    for (const Unit& unit : kUnits) {
      if (text.size() > unit.suffix.size() && text.ends_with(unit.suffix)) {
        text.remove_suffix(unit.suffix.size());
        scale = unit.userUnits;
        break;
      }
    }
  }
  const std::optional<double> value = parseNumber(text);
  if (!value) return std::nullopt;
  const double length = *value * scale;
  if (!std::isfinite(float(length))) return std::nullopt;
  return length;
}

std::optional<double> lengthAttribute(pugi::xml_node node, const char* name, LengthAxis axis, const Viewport& viewport)
{
  const pugi::xml_attribute attr = node.attribute(name);
  if (!attr) return std::nullopt;
  return parseLength(attr.value(), axis, viewport);
}

std::vector<std::string_view> splitAt(std::string_view text, std::string_view separators, bool keepEmpty)
{
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find_first_of(separators, start);
    const std::string_view piece = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    if (keepEmpty || !piece.empty()) pieces.push_back(piece);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return pieces;
}

// The points of an SVG number list, pairs of x and y; an odd number left over is no point.
std::vector<TPointF> pointsOf(std::string_view text)
{
  const std::vector<double> numbers = numberList(text);
  std::vector<TPointF> points;
  for (size_t i = 0; i + 1 < numbers.size(); i += 2) points.push_back({float(numbers[i]), float(numbers[i + 1])});
  return points;
}

// A "viewBox" of four numbers with a positive width and height; nothing otherwise.
std::optional<std::array<double, 4>> viewBoxOf(pugi::xml_node node)
{
  const pugi::xml_attribute attr = node.attribute("viewBox");
  if (!attr) return std::nullopt;
  const std::vector<std::string_view> values = splitAt(attr.value(), " ,\t\n\r", false);
  if (values.size() != 4) return std::nullopt;
  std::array<double, 4> box{};
  for (size_t i = 0; i < 4; ++i) {
    const std::optional<double> v = parseNumber(values[i]);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    box[i] = *v;
  }
  if (!(box[2] > 0.0) || !(box[3] > 0.0)) return std::nullopt;
  return box;
}

// The matrix that fits the view box into a viewport at (x, y) of the given size, as
// "preserveAspectRatio" says (by default the middle of both axes, the whole box visible).
TMatrix viewBoxMatrix(const std::array<double, 4>& box, double x, double y, double width, double height,
                      std::string_view aspect)
{
  double sx = width / box[2];
  double sy = height / box[3];
  if (aspect.find("none") == std::string_view::npos) {
    const bool slice = aspect.find("slice") != std::string_view::npos;
    const double s = slice ? std::max(sx, sy) : std::min(sx, sy);
    const auto share = [&aspect](std::string_view least, std::string_view most) {
      if (aspect.find(least) != std::string_view::npos) return 0.0;
      if (aspect.find(most) != std::string_view::npos) return 1.0;
      return 0.5;
    };
    x += (width - box[2] * s) * share("xMin", "xMax");
    y += (height - box[3] * s) * share("YMin", "YMax");
    sx = sy = s;
  }
  return TMatrix::translation(-box[0], -box[1]) * TMatrix::scaling(sx, sy) * TMatrix::translation(x, y);
}

// Elements whose children are drawn only where a "use" names them (or never): definitions,
// symbols, and what clips, masks, marks or fills other elements.
bool drawsNoChildren(std::string_view name)
{
  return name == "defs" || name == "symbol" || name == "clipPath" || name == "mask" || name == "marker" ||
         name == "pattern";
}

// Every element from `top` down, `top` first, in document order; without recursion.
template <class Visit> void forEachElement(pugi::xml_node top, Visit&& visit)
{
  pugi::xml_node n = top;
  while (n) {
    if (n.type() == pugi::node_element) visit(n);
    if (pugi::xml_node child = n.first_child()) {
      n = child;
      continue;
    }
    while (n && n != top && !n.next_sibling()) n = n.parent();
    if (!n || n == top) break;
    n = n.next_sibling();
  }
}

std::string_view trimmed(std::string_view text)
{
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Each "name: value" of a CSS declaration list, the name in lower case, "!important" dropped.
template <class Each> void forEachDeclaration(std::string_view text, Each&& each)
{
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view declaration = text.substr(start, end - start);
    start = end + 1;
    const size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name(trimmed(declaration.substr(0, colon)));
    std::transform(name.begin(), name.end(), name.begin(), [](char c) { return char(std::tolower((unsigned char)c)); });
    std::string_view value = trimmed(declaration.substr(colon + 1));
    if (const size_t bang = value.find('!'); bang != std::string_view::npos) value = trimmed(value.substr(0, bang));
    each(name, value);
  }
}

// The properties that decide whether and how far a renderer draws an element.
bool isDrawingProperty(std::string_view name)
{
  return name == "display" || name == "visibility" || name == "opacity" || name == "fill" || name == "stroke" ||
         name == "fill-opacity" || name == "stroke-opacity" || name == "stroke-width" || name == "clip-path" ||
         name == "clip-rule" || name == "overflow" || name == "font-size";
}

// What decides whether a renderer draws an element: its "display", "visibility", "opacity",
// paint, clip and "overflow", from the element's "style" attribute, else the rules of the file's
// style sheets (by id, then class, then element name; the later of equal weight), else the
// attribute of that name.
class DrawnProperties {
public:
  explicit DrawnProperties(pugi::xml_node root)
  {
    forEachElement(root, [this](pugi::xml_node n) {
      if (std::string_view(n.name()) != "style") return;
      std::string sheet;
      for (pugi::xml_node c : n.children())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) sheet += c.value();
      readSheet(sheet);
    });
  }

  // False for display "none": neither the element nor anything in it is drawn.
  bool displayed(pugi::xml_node node) const { return value(node, "display") != "none"; }
  // The element's own visibility: true for "visible", false for "hidden" or "collapse",
  // nothing when it takes its parent's.
  std::optional<bool> visibility(pugi::xml_node node) const
  {
    const std::string v = value(node, "visibility");
    if (v == "visible") return true;
    if (v == "hidden" || v == "collapse") return false;
    return std::nullopt;
  }

  // Whether the element can set any of the properties: with a style attribute, an attribute of
  // one's name, or through a style sheet's rule. Most elements of a large file set none.
  bool setsAny(pugi::xml_node node) const
  {
    if (!m_rules.empty()) return true;
    for (const pugi::xml_attribute a : node.attributes()) {
      const std::string_view name = a.name();
      if (name == "style" || isDrawingProperty(name)) return true;
    }
    return false;
  }

  // The element's own value of the property; empty when it sets none.
  std::string value(pugi::xml_node node, std::string_view property) const
  {
    std::optional<std::string> own;
    forEachDeclaration(node.attribute("style").value(), [&](const std::string& name, std::string_view v) {
      if (name == property) own = std::string(v);
    });
    if (own) return *own;
    if (!m_rules.empty()) {
      const Rule* best = nullptr;
      int bestWeight = -1;
      const auto consider = [&](const std::string& selector, int weight) {
        const auto it = m_rules.find(selector + "{" + std::string(property));
        if (it == m_rules.end()) return;
        if (weight > bestWeight || (weight == bestWeight && it->second.order > best->order)) {
          best = &it->second;
          bestWeight = weight;
        }
      };
      if (const pugi::xml_attribute id = node.attribute("id")) consider("#" + std::string(id.value()), 3);
      for (std::string_view cls : splitWords(node.attribute("class").value())) consider("." + std::string(cls), 2);
      consider(node.name(), 1);
      consider("*", 0);
      if (best) return best->value;
    }
    return std::string(trimmed(node.attribute(std::string(property).c_str()).value()));
  }

private:
  struct Rule {
    std::string value;
    size_t order = 0;
  };

  static std::vector<std::string_view> splitWords(std::string_view text)
  {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && isBlank(text[i])) ++i;
      const size_t start = i;
      while (i < text.size() && !isBlank(text[i])) ++i;
      if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
  }

  // Rules of plain selectors ("#id", ".class", "name", "*", lists of them) for the two
  // properties; at-rules and other selectors are passed over.
  void readSheet(std::string sheet)
  {
    for (size_t open = sheet.find("/*"); open != std::string::npos; open = sheet.find("/*", open)) {
      const size_t close = sheet.find("*/", open + 2);
      sheet.erase(open, close == std::string::npos ? std::string::npos : close + 2 - open);
    }
    size_t pos = 0;
    while (pos < sheet.size()) {
      const size_t open = sheet.find('{', pos);
      if (open == std::string::npos) break;
      const std::string_view selectors = trimmed(std::string_view(sheet).substr(pos, open - pos));
      if (selectors.starts_with('@')) {
        // An at-rule's block, nested blocks and all.
        int depth = 0;
        for (pos = open; pos < sheet.size(); ++pos) {
          if (sheet[pos] == '{') ++depth;
          if (sheet[pos] == '}' && --depth == 0) break;
        }
        ++pos;
        continue;
      }
      const size_t close = sheet.find('}', open);
      const std::string_view body =
          std::string_view(sheet).substr(open + 1, (close == std::string::npos ? sheet.size() : close) - open - 1);
      pos = close == std::string::npos ? sheet.size() : close + 1;
      size_t from = 0;
      while (from <= selectors.size()) {
        size_t comma = selectors.find(',', from);
        if (comma == std::string_view::npos) comma = selectors.size();
        const std::string_view selector = trimmed(selectors.substr(from, comma - from));
        from = comma + 1;
        if (selector.empty() || selector.find_first_of(" \t\n\r>+~:[") != std::string_view::npos) continue;
        if (selector.find_first_of(".#", 1) != std::string_view::npos) continue;
        forEachDeclaration(body, [&](const std::string& name, std::string_view v) {
          if (isDrawingProperty(name)) m_rules[std::string(selector) + "{" + name] = {std::string(v), ++m_order};
        });
      }
    }
  }

  std::unordered_map<std::string, Rule> m_rules; // by selector + "{" + property
  size_t m_order = 0;
};

// The matrix of one transform of a list by its name and numbers; nothing for a form SVG has not.
std::optional<TMatrix> transformOf(std::string_view name, const std::vector<double>& n)
{
  const double degree = std::numbers::pi / 180.0;
  if (name == "matrix" && n.size() == 6) return matrixOf(n[0], n[1], n[2], n[3], n[4], n[5]);
  if (name == "translate" && (n.size() == 1 || n.size() == 2))
    return matrixOf(1, 0, 0, 1, n[0], n.size() == 2 ? n[1] : 0.0);
  if (name == "scale" && (n.size() == 1 || n.size() == 2))
    return matrixOf(n[0], 0, 0, n.size() == 2 ? n[1] : n[0], 0, 0);
  if (name == "rotate" && (n.size() == 1 || n.size() == 3)) {
    const double c = std::cos(n[0] * degree);
    const double s = std::sin(n[0] * degree);
    const TMatrix turn = matrixOf(c, s, -s, c, 0, 0);
    if (n.size() == 1) return turn;
    // About (cx, cy): moved there from the origin, turned, moved back.
    return TMatrix::translation(-n[1], -n[2]) * turn * TMatrix::translation(n[1], n[2]);
  }
  if (name == "skewX" && n.size() == 1) return matrixOf(1, 0, std::tan(n[0] * degree), 1, 0, 0);
  if (name == "skewY" && n.size() == 1) return matrixOf(1, std::tan(n[0] * degree), 0, 1, 0, 0);
  return std::nullopt;
}

// A whole transform list: transforms one after another, blanks or a comma between them, blanks
// anywhere between the parts of one. The first acts last, as the outermost.
std::optional<TMatrix> readTransformList(std::string_view text)
{
  NumberScanner scan(text);
  TMatrix m;
  scan.skipBlanks();
  while (!scan.atEnd()) {
    const std::string_view name = scan.word();
    scan.skipBlanks();
    if (name.empty() || !scan.take('(')) return std::nullopt;
    std::vector<double> numbers;
    scan.skipBlanks();
    while (!scan.take(')')) {
      if (!numbers.empty()) scan.skipSeparator();
      const std::optional<double> v = scan.number();
      if (!v || numbers.size() == 6) return std::nullopt;
      numbers.push_back(*v);
      scan.skipBlanks();
    }
    const std::optional<TMatrix> t = transformOf(name, numbers);
    if (!t) return std::nullopt;
    m = *t * m;
    scan.skipSeparator();
  }
  return m;
}

// Why a path text does not read whole: an error in it, a number or point beyond what a float
// holds, or more points (or text) than a path takes. The reader tells which only in the words
// of its message.
enum class PathFault { Malformed, OutOfRange, PastLimit };

PathFault faultOf(const PathDataError& error)
{
  const std::string_view what = error.what();
  if (what.starts_with("Path text has too many points") || what.starts_with("Path text is too long"))
    return PathFault::PastLimit;
  if (what.find("out of range") != std::string_view::npos) return PathFault::OutOfRange;
  return PathFault::Malformed;
}

// The path of the text; nothing when it has an error, and then `fault` says why.
std::optional<TPathData> readablePath(std::string_view text, PathFault* fault = nullptr)
{
  try {
    return TPathData(text);
  } catch (const PathDataError& error) {
    if (fault) *fault = faultOf(error);
    return std::nullopt;
  }
}

// Where each whole segment of path text ends (a command with all its numbers, an implicit
// repeat, a close), up to the first thing that does not read.
std::vector<size_t> segmentEnds(std::string_view text)
{
  std::vector<size_t> ends;
  NumberScanner scan(text);
  char command = 0;
  for (;;) {
    scan.skipSeparator();
    if (scan.atEnd()) break;
    const char c = scan.peek();
    if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E') {
      command = c;
      scan.take(c);
      if (c == 'Z' || c == 'z') {
        ends.push_back(scan.position());
        continue;
      }
      scan.skipBlanks();
    }
    const char upper = char(std::toupper(static_cast<unsigned char>(command)));
    const size_t count = upper == 'H' || upper == 'V'                   ? 1
                         : upper == 'M' || upper == 'L' || upper == 'T' ? 2
                         : upper == 'S' || upper == 'Q'                 ? 4
                         : upper == 'C'                                 ? 6
                         : upper == 'A'                                 ? 7
                                                                        : 0;
    if (count == 0) break;
    bool whole = true;
    for (size_t i = 0; i < count && whole; ++i) {
      if (i > 0) scan.skipSeparator();
      whole = upper == 'A' && (i == 3 || i == 4) ? scan.flag() : scan.number().has_value();
    }
    if (!whole) break;
    ends.push_back(scan.position());
  }
  return ends;
}

// What a renderer draws of path text with an error: the segments before it. The longest text up
// to the end of a segment that reads is found by halving, so a long path costs a few readings.
// Nothing when no segment but moves reads.
// `fault` comes in as why the whole text did not read and goes out as why the path stops where
// it does: the fault of the shortest prefix that did not read (the whole text may be past the
// length limit where its path stops at an error or at the point limit).
std::optional<TPathData> readablePrefix(std::string_view text, PathFault& fault)
{
  const std::vector<size_t> ends = segmentEnds(text);
  std::optional<TPathData> best;
  size_t low = 0, high = ends.size(); // the answer's count of segments lies in [low, high]
  bool halved = false;                // the last step halved: this one may guess
  while (low < high) {
    size_t mid = (low + high + 1) / 2;
    // A path stopped by the point limit stops where its segments reach it, about where the
    // points per segment read so far put it: every other step tries there, so a path of
    // millions of segments costs a few readings of a million points, not one per halving, and
    // no path more than twice the halving.
    const bool guess = halved && fault == PathFault::PastLimit && best && low > 0;
    if (guess) {
      const double perSegment = double(best->Count()) / double(low);
      const double room = std::max(0.0, double(kMaxPathPoints) - double(best->Count()));
      mid = std::clamp(low + size_t(room / perSegment), low + 1, high);
    }
    halved = !guess;
    // Each failing prefix is shorter than the one before, so the last is the shortest.
    if (std::optional<TPathData> data = readablePath(text.substr(0, ends[mid - 1]), &fault)) {
      best = std::move(data);
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  // Every segment read: what stopped the whole text lies after them. Past the length limit, a
  // rest of more than blanks is an error all the same.
  if (low == ends.size() && fault == PathFault::PastLimit) {
    const std::string_view rest = text.substr(ends.empty() ? 0 : ends.back());
    if (!std::all_of(rest.begin(), rest.end(), isBlank)) fault = PathFault::Malformed;
  }
  if (best && std::all_of(best->points().begin(), best->points().end(),
                          [](const TPathPoint& p) { return p.Kind == TPathPointKind::MoveTo; }))
    return std::nullopt;
  return best;
}

bool isFinite(const TPointF& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// An opacity: a number, or a percentage; nothing when it is neither.
std::optional<double> opacityOf(std::string_view text)
{
  text = trimmed(text);
  const bool percent = text.ends_with('%');
  if (percent) text.remove_suffix(1);
  const std::optional<double> v = parseNumber(text);
  if (!v) return std::nullopt;
  return percent ? *v / 100.0 : *v;
}

// A renderer's font size where the file sets none, in CSS pixels: rsvg-convert's.
constexpr double kDefaultFontSize = 12.0;

// A font size as CSS reads it: a length, or relative to the parent's (em, ex as half an em,
// percentages); nothing for a text that is none of these or not above 0.
std::optional<double> fontSizeOf(std::string_view text, double parentSize, const Viewport& viewport)
{
  text = trimmed(text);
  const auto relative = [&](std::string_view unit, double share) -> std::optional<double> {
    if (!text.ends_with(unit)) return std::nullopt;
    const std::optional<double> v = parseNumber(text.substr(0, text.size() - unit.size()));
    if (!v || !(*v > 0.0)) return std::nullopt;
    return parentSize * *v * share;
  };
  if (text.ends_with("em")) return relative("em", 1.0);
  if (text.ends_with("ex")) return relative("ex", 0.5);
  if (text.ends_with('%')) return relative("%", 0.01);
  const std::optional<double> v = parseLength(text, LengthAxis::Height, viewport);
  if (!v || !(*v > 0.0)) return std::nullopt;
  return v;
}

// What an element takes from its parent: its visibility, its paint, its font size and the clip
// around it. Each paint property is inherited on its own, as CSS has it.
struct Inherited {
  bool hidden = false;
  bool fillNone = false; // the fill is black unless told otherwise
  bool fillClear = false;
  bool strokeNone = true; // no stroke unless told otherwise
  bool strokeClear = false;
  bool strokeThin = false;            // a stroke width of 0
  double fontSize = kDefaultFontSize; // CSS pixels
  std::shared_ptr<const SvgClipRegion> clip;

  // A renderer draws a shape only with a fill or a stroke it can see.
  bool painted() const { return (!fillNone && !fillClear) || (!strokeNone && !strokeClear && !strokeThin); }
};

// The rings of a flattened outline: each subpath one ring, its first point not repeated.
poly::PathsD ringsOf(const TPathData& flat)
{
  poly::PathsD rings;
  for (const TPathPoint& p : flat.points()) {
    if (p.Kind == TPathPointKind::MoveTo || rings.empty()) rings.emplace_back();
    if (p.Kind == TPathPointKind::Close) continue;
    rings.back().push_back({double(p.Point.x), double(p.Point.y)});
  }
  for (poly::PathD& ring : rings)
    if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
  std::erase_if(rings, [](const poly::PathD& r) { return r.size() < 3; });
  return rings;
}

// The finest grid the polygon operations take for coordinates this far out.
int precisionFor(const poly::PathsD& rings)
{
  double far = 1.0;
  for (const poly::PathD& r : rings)
    for (const poly::PointD& p : r) far = std::max({far, std::fabs(p.x), std::fabs(p.y)});
  for (int precision = 8; precision > 0; --precision)
    if (poly::MaxGridCoordinate(precision) > 4.0 * far) return precision;
  return 0;
}

// Clip areas are worked out within the root's page grown by this many times its size on every
// side: nothing a renderer shows lies that far out, and within it the polygon grid stays fine
// however far a clip's own points go (a rectangle of ±1e30, a small one scaled by 1e30).
constexpr double kClipReach = 1e4;

// The ring cut to the box, one side after the other. Every point inside the box keeps the
// number of times the ring winds round it, so the area within the box is the same under either
// fill rule.
poly::PathD cutToBox(const poly::PathD& ring, const poly::BoundsD& box)
{
  poly::PathD current = ring;
  for (int side = 0; side < 4 && !current.empty(); ++side) {
    const bool alongX = side < 2;
    const double limit = side == 0 ? box.minX : side == 1 ? box.maxX : side == 2 ? box.minY : box.maxY;
    const auto inside = [&](const poly::PointD& p) {
      const double v = alongX ? p.x : p.y;
      return side % 2 == 0 ? v >= limit : v <= limit;
    };
    // Measured from the end nearer the side: from an end at 1e30 the step to the side is lost in
    // that end's own digits, and a slanted edge would cross at the far end.
    const auto crossing = [&](const poly::PointD& a, const poly::PointD& b) {
      const double va = alongX ? a.x : a.y;
      const double vb = alongX ? b.x : b.y;
      const bool fromA = std::fabs(limit - va) <= std::fabs(limit - vb);
      const poly::PointD& p = fromA ? a : b;
      const poly::PointD& q = fromA ? b : a;
      const double t = alongX ? (limit - p.x) / (q.x - p.x) : (limit - p.y) / (q.y - p.y);
      return alongX ? poly::PointD{limit, p.y + (q.y - p.y) * t} : poly::PointD{p.x + (q.x - p.x) * t, limit};
    };
    poly::PathD next;
    for (size_t i = 0; i < current.size(); ++i) {
      const poly::PointD& a = current[i];
      const poly::PointD& b = current[(i + 1) % current.size()];
      if (inside(a)) next.push_back(a);
      if (inside(a) != inside(b)) next.push_back(crossing(a, b));
    }
    current = std::move(next);
  }
  return current;
}

// How often the ring turns from falling to rising along y, round the whole ring; flat stretches
// count with the way they were going.
uint64_t risingTurns(const poly::PathD& ring)
{
  int last = 0; // the last way it went: -1 falling, 1 rising
  for (size_t i = ring.size(); i-- > 0 && last == 0;) {
    const double dy = ring[(i + 1) % ring.size()].y - ring[i].y;
    last = dy > 0.0 ? 1 : dy < 0.0 ? -1 : 0;
  }
  uint64_t turns = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const double dy = ring[(i + 1) % ring.size()].y - ring[i].y;
    const int way = dy > 0.0 ? 1 : dy < 0.0 ? -1 : 0;
    if (way == 0) continue;
    if (way == 1 && last == -1) ++turns;
    last = way;
  }
  return turns;
}

bool finiteRings(const poly::PathsD& rings)
{
  return std::all_of(rings.begin(), rings.end(), [](const poly::PathD& r) {
    return std::all_of(r.begin(), r.end(),
                       [](const poly::PointD& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
  });
}

// The area of rings under a fill rule within the working box, as rings that do not overlap;
// nullopt when it covers the whole box: it then lets through everything, however far out.
// The rings must be finite.
std::optional<poly::PathsD> areaWithin(const poly::PathsD& rings, poly::FillRule rule, const poly::BoundsD& work)
{
  poly::PathsD cut;
  for (const poly::PathD& ring : rings) {
    const poly::BoundsD b = poly::BoundsOf(ring);
    const bool within = b.minX >= work.minX && b.maxX <= work.maxX && b.minY >= work.minY && b.maxY <= work.maxY;
    poly::PathD kept = within ? ring : cutToBox(ring, work);
    if (kept.size() >= 3) cut.push_back(std::move(kept));
  }
  if (cut.empty()) return poly::PathsD{};
  poly::PathsD area = poly::PolygonsToPaths(poly::Union(cut, rule, precisionFor(cut), poly::Simplicity::AsComputed));
  double covered = 0.0;
  for (const poly::PathD& r : area) covered += poly::SignedArea(r);
  const double whole = (work.maxX - work.minX) * (work.maxY - work.minY);
  // Within a millionth of the box: the grid rounds the box's own corners.
  constexpr double kWholeBox = 1e-6;
  if (std::fabs(covered) >= whole * (1.0 - kWholeBox)) return std::nullopt;
  return area;
}

// What an area lets through within the clip around it: the area cut to that clip; the clip
// around it when the area is everything (nullopt).
std::shared_ptr<const SvgClipRegion> regionWithin(const std::optional<poly::PathsD>& area,
                                                  const std::shared_ptr<const SvgClipRegion>& outer)
{
  if (!area) return outer;
  if (area->empty() || !outer) return std::make_shared<const SvgClipRegion>(*area);
  poly::PathsD all = *area;
  all.insert(all.end(), outer->rings().begin(), outer->rings().end());
  return std::make_shared<const SvgClipRegion>(poly::PolygonsToPaths(poly::Intersect(
      *area, outer->rings(), poly::FillRule::NonZero, precisionFor(all), poly::Simplicity::AsComputed)));
}

using ClipFault = SvgDrawing::ClipFault;

// A clip's area within the clip around it (null: no clip), or why it cannot be worked out: its
// element then comes in whole.
struct ClipResult {
  std::shared_ptr<const SvgClipRegion> region;
  std::optional<ClipFault> fault;
};

class SvgWalker {
public:
  // `rootMatrix` places the root's user space (its own transform, its view box's origin);
  // `measure` gives a text's advance at a font size, in the units of the size.
  SvgWalker(SvgDrawing& drawing, const std::function<int32_t()>& nextId, Viewport root,
            const DrawnProperties& properties, const TMatrix& rootMatrix, const SvgTextMeasure& measure,
            uint64_t mostClipWork)
      : m_drawing(drawing), m_nextId(nextId), m_properties(properties),
        m_measure(measure), m_stack{rootMatrix}, m_viewports{root}, m_work(workingBox(root, rootMatrix)),
        m_mostClipWork(mostClipWork)
  {
  }

  // What the root gives its children: its visibility, paint and font size.
  void takeRoot(pugi::xml_node root) { m_root = inherit(root, Inherited{}); }
  bool shows(pugi::xml_node node) const { return !transparent(node); }

  // The element and everything below it, depth first in document order, with an explicit stack:
  // nesting in a file must not exhaust the call stack.
  void walk(pugi::xml_node root, int32_t groupId)
  {
    m_frames.push_back(enter(root, groupId, {}, m_root));
    while (!m_frames.empty()) {
      Frame& top = m_frames.back();
      if (!top.nextChild) {
        m_stack.resize(m_stack.size() - size_t(top.pushed));
        if (top.viewport) m_viewports.pop_back();
        if (top.referencedBy) --m_useDepth;
        m_frames.pop_back();
        continue;
      }
      const pugi::xml_node child = top.nextChild;
      top.nextChild = top.onlyChild ? pugi::xml_node() : nextElement(child);
      const int32_t childGroupId = top.childGroupId;
      const pugi::xml_node use = top.useOf;
      const Inherited inherited = top.inherited;
      m_frames.push_back(enter(child, childGroupId, use, inherited));
    }
  }

private:
  // The page's box in drawing coordinates grown by kClipReach pages on every side.
  static poly::BoundsD workingBox(const Viewport& page, const TMatrix& rootMatrix)
  {
    poly::BoundsD box;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {page.width, 0.0}, {0.0, page.height}, {page.width, page.height}}) {
      const TPointF p = rootMatrix.map({float(x), float(y)});
      box.add({{double(p.x), double(p.y)}});
    }
    const double side = std::max({box.maxX - box.minX, box.maxY - box.minY, 1.0});
    const double reach = kClipReach * side;
    if (!std::isfinite(box.minX) || !std::isfinite(box.maxX) || !std::isfinite(box.minY) || !std::isfinite(box.maxY) ||
        !std::isfinite(reach))
      return {-reach, -reach, reach, reach};
    return {box.minX - reach, box.minY - reach, box.maxX + reach, box.maxY + reach};
  }

  static pugi::xml_node firstElement(pugi::xml_node node)
  {
    pugi::xml_node child = node.first_child();
    while (child && child.type() != pugi::node_element) child = child.next_sibling();
    return child;
  }
  static pugi::xml_node nextElement(pugi::xml_node node)
  {
    pugi::xml_node next = node.next_sibling();
    while (next && next.type() != pugi::node_element) next = next.next_sibling();
    return next;
  }

  // An element being walked: how many matrices it pushed, whether it opened a viewport, the
  // group id of its children and the next child to walk. A "use" has one child, the element it
  // names; that element is walked with `referencedBy` set.
  struct Frame {
    pugi::xml_node node;
    int pushed = 0;
    bool viewport = false;
    int32_t childGroupId = 0;
    pugi::xml_node nextChild;
    pugi::xml_node useOf;        // set on a "use": its children are the one element it names
    pugi::xml_node referencedBy; // set on the element a "use" names: that use
    bool onlyChild = false;      // a "use" or "switch": nextChild is the one child drawn
    Inherited inherited;         // what its children take unless they set their own
  };

  // A "use" inside a "use" inside ... goes no deeper than this.
  static constexpr int kMostNestedUses = 32;

  const Viewport& viewport() const { return m_viewports.back(); }

  double length(pugi::xml_node node, const char* name, LengthAxis axis, double fallback) const
  {
    return lengthAttribute(node, name, axis, viewport()).value_or(fallback);
  }

  void push(const TMatrix& m, Frame& frame)
  {
    m_stack.push_back(m);
    ++frame.pushed;
  }

  // The element's own part: its transform, its viewport or copy offset, its geometry, the group
  // id of its children and the first child to walk.
  Frame enter(pugi::xml_node node, int32_t groupId, pugi::xml_node referencedBy, const Inherited& parent)
  {
    Frame frame;
    frame.node = node;
    frame.referencedBy = referencedBy;
    if (referencedBy) {
      ++m_useDepth;
      ++m_copied;
    }
    // Display "none" and opacity 0 leave the element out with everything in it.
    const bool styled = m_properties.setsAny(node);
    if (styled && (!m_properties.displayed(node) || transparent(node))) return frame;
    frame.inherited = styled ? inherit(node, parent) : parent;
    if (const pugi::xml_attribute transform = node.attribute("transform")) {
      const std::optional<TMatrix> m = readTransformList(transform.value());
      if (!m && m_drawing.invalidTransforms++ == 0) m_drawing.firstInvalidTransform = transform.value();
      push(m.value_or(TMatrix()), frame);
    }
    // The clip acts in the element's own user space, its transform included.
    if (const pugi::xml_node clipPath = styled ? clipPathOf(node) : pugi::xml_node()) {
      ClipResult clip = clipRegion(clipPath, node, frame.inherited.clip);
      if (clip.fault) {
        ++m_drawing.clipsNotApplied;
        ++m_drawing.clipsNotAppliedFor[size_t(*clip.fault)];
      } else {
        frame.inherited.clip = std::move(clip.region);
      }
    }
    const std::string_view name = node.name();
    bool drawsChildren = !drawsNoChildren(name);
    if (name == "svg") {
      drawsChildren = openViewport(node, node, frame);
    } else if (name == "symbol" && referencedBy) {
      // A symbol is drawn only through a use, which gives its viewport's size.
      drawsChildren = openViewport(node, referencedBy, frame);
    } else if (name == "use") {
      // The copy sits at the use's x and y, inside the use's own transform.
      push(TMatrix::translation(length(node, "x", LengthAxis::Width, 0.0), length(node, "y", LengthAxis::Height, 0.0)),
           frame);
      frame.useOf = node;
    }
    if (!frame.inherited.hidden) element(node, groupId, frame.inherited);
    frame.childGroupId = m_nextId();
    if (frame.useOf) {
      frame.nextChild = targetOf(node);
      frame.onlyChild = true;
    } else if (name == "switch") {
      frame.nextChild = firstChosen(node);
      frame.onlyChild = true;
    } else if (drawsChildren) {
      frame.nextChild = firstElement(node);
    }
    return frame;
  }

  // The child a "switch" draws: the first element whose conditions hold. No extension is
  // supported, so "requiredExtensions" holds only when empty; "systemLanguage" holds when it
  // names English, the language the import reads texts in.
  static pugi::xml_node firstChosen(pugi::xml_node node)
  {
    for (pugi::xml_node child = firstElement(node); child; child = nextElement(child)) {
      if (const pugi::xml_attribute extensions = child.attribute("requiredExtensions");
          extensions && !trimmed(extensions.value()).empty())
        continue;
      if (const pugi::xml_attribute languages = child.attribute("systemLanguage")) {
        bool english = false;
        std::string_view list = languages.value();
        while (!list.empty()) {
          const size_t comma = list.find(',');
          const std::string_view tag = trimmed(list.substr(0, comma));
          if (tag == "en" || tag.starts_with("en-")) english = true;
          list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        }
        if (!english) continue;
      }
      return child;
    }
    return {};
  }

  // A nested "svg" (or a symbol a use draws): its children are drawn in a viewport at its x and
  // y (the symbol's at the use's), of its width and height (all of the enclosing viewport when
  // missing), with the view box fitted into it. False when the viewport is empty: nothing of it
  // is drawn.
  bool openViewport(pugi::xml_node node, pugi::xml_node sizeFrom, Frame& frame)
  {
    const bool own = node == sizeFrom;
    const double x = own ? length(node, "x", LengthAxis::Width, 0.0) : 0.0;
    const double y = own ? length(node, "y", LengthAxis::Height, 0.0) : 0.0;
    const double width = length(sizeFrom, "width", LengthAxis::Width, viewport().width);
    const double height = length(sizeFrom, "height", LengthAxis::Height, viewport().height);
    if (!(width > 0.0) || !(height > 0.0)) return false;
    // What lies outside the viewport is not drawn, unless its overflow is shown.
    const std::string overflow = m_properties.value(node, "overflow");
    if (overflow != "visible" && overflow != "auto") {
      const TMatrix m = combined(m_stack);
      const auto at = [&m](double px, double py) {
        const TPointF p = m.map({float(px), float(py)});
        return poly::PointD{double(p.x), double(p.y)};
      };
      const poly::PathsD box{{at(x, y), at(x + width, y), at(x + width, y + height), at(x, y + height)}};
      try {
        if (finiteRings(box))
          frame.inherited.clip = regionWithin(areaWithin(box, poly::FillRule::NonZero, m_work), frame.inherited.clip);
      } catch (const poly::PolygonError&) {
        // The box cannot be worked out: what lies outside it stays, which loses nothing shown.
      }
    }
    Viewport inner{width, height};
    if (node.attribute("viewBox")) {
      const std::optional<std::array<double, 4>> box = viewBoxOf(node);
      if (!box) return false; // a view box of no size draws nothing
      push(viewBoxMatrix(*box, x, y, width, height, node.attribute("preserveAspectRatio").value()), frame);
      inner = {(*box)[2], (*box)[3]};
    } else {
      push(TMatrix::translation(x, y), frame);
    }
    m_viewports.push_back(inner);
    frame.viewport = true;
    return true;
  }

  // What the element takes from its parent and sets itself: visibility, paint and font size. The
  // clip stays the parent's.
  Inherited inherit(pugi::xml_node node, const Inherited& parent) const
  {
    Inherited own = parent;
    own.hidden = !m_properties.visibility(node).value_or(!parent.hidden);
    const auto paint = [&](const char* name, bool& none) {
      const std::string v = m_properties.value(node, name);
      if (!v.empty() && v != "inherit") none = v == "none" || v == "transparent";
    };
    paint("fill", own.fillNone);
    paint("stroke", own.strokeNone);
    const auto clear = [&](const char* name, bool& isClear) {
      if (const std::optional<double> o = opacityOf(m_properties.value(node, name))) isClear = !(*o > 0.0);
    };
    clear("fill-opacity", own.fillClear);
    clear("stroke-opacity", own.strokeClear);
    if (const std::optional<double> w =
            parseLength(m_properties.value(node, "stroke-width"), LengthAxis::Diagonal, viewport()))
      own.strokeThin = !(*w > 0.0);
    if (const std::optional<double> size =
            fontSizeOf(m_properties.value(node, "font-size"), parent.fontSize, viewport()))
      own.fontSize = *size;
    return own;
  }

  // Opacity 0: neither the element nor anything in it shows.
  bool transparent(pugi::xml_node node) const
  {
    const std::optional<double> o = opacityOf(m_properties.value(node, "opacity"));
    return o && !(*o > 0.0);
  }

  // The element by its id ("#id" or "id"), the first of each id winning.
  pugi::xml_node byId(pugi::xml_node anyNode, std::string_view id)
  {
    if (!m_ids) {
      m_ids.emplace();
      forEachElement(anyNode.root(), [this](pugi::xml_node n) {
        if (const pugi::xml_attribute a = n.attribute("id")) m_ids->try_emplace(a.value(), n);
      });
    }
    const auto it = m_ids->find(std::string(id));
    return it == m_ids->end() ? pugi::xml_node() : it->second;
  }

  // The "clipPath" the element's "clip-path" names ("url(#id)", quoted or not); none when it
  // names none or something else.
  pugi::xml_node clipPathOf(pugi::xml_node node)
  {
    const std::string value = m_properties.value(node, "clip-path");
    std::string_view v = trimmed(value);
    if (!v.starts_with("url(")) return {};
    v.remove_prefix(4);
    const size_t close = v.find(')');
    if (close == std::string_view::npos) return {};
    v = trimmed(v.substr(0, close));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    if (!v.starts_with('#')) return {};
    const pugi::xml_node target = byId(node, v.substr(1));
    return std::string_view(target.name()) == "clipPath" ? target : pugi::xml_node();
  }

  // The area the clip path lets through, in drawing coordinates, within the clip around it: the
  // union of its shapes (a use of a shape included) at their transforms, in the user space of the
  // element it clips, or in fractions of that element's box. A clip in fractions of a box the
  // element does not give (no width or no height, or only copies and texts) is not applied.
  // Areas are kept by clip path and place, as many elements of a file share one.
  //
  // nullopt for a clip the import cannot work out: one that holds a text (its glyphs are the
  // renderer's fonts), one whose points a transform throws beyond single values, and one past
  // the bound on its work (SvgReadLimits). Its element comes in unclipped, which loses nothing a
  // renderer shows, and is told.
  ClipResult clipRegion(pugi::xml_node clipPath, pugi::xml_node clipped,
                        const std::shared_ptr<const SvgClipRegion>& outer)
  {
    TMatrix units;
    if (std::string_view(clipPath.attribute("clipPathUnits").value()) == "objectBoundingBox") {
      const std::optional<TRectF> box = objectBox(clipped);
      if (!box || !(box->width() > 0.0f) || !(box->height() > 0.0f)) return {outer, std::nullopt};
      units = TMatrix::scaling(box->width(), box->height()) * TMatrix::translation(box->Left, box->Top);
    }
    const TMatrix m = ownTransform(clipPath) * units * combined(m_stack);
    std::string key(reinterpret_cast<const char*>(&m), sizeof m);
    const pugi::xml_node_struct* id = clipPath.internal_object();
    key.append(reinterpret_cast<const char*>(&id), sizeof id);
    const SvgClipRegion* outerRegion = outer.get();
    key.append(reinterpret_cast<const char*>(&outerRegion), sizeof outerRegion);
    if (const auto found = m_clips.find(key); found != m_clips.end()) return found->second;
    ClipResult region;
    try {
      region = workedOutClip(clipPath, m, outer);
    } catch (const poly::PolygonError&) {
      region = {nullptr, ClipFault::Refused}; // the polygon library could not take it
    }
    m_clips.emplace(std::move(key), region);
    return region;
  }

  // A clip path's area at the matrix within the clip around it, or why it cannot be worked out
  // (see clipRegion).
  ClipResult workedOutClip(pugi::xml_node clipPath, const TMatrix& m, const std::shared_ptr<const SvgClipRegion>& outer)
  {
    poly::PathsD area;
    uint64_t points = 0, turns = 0;
    const std::string ruleOfPath = m_properties.value(clipPath, "clip-rule");
    for (pugi::xml_node child = firstElement(clipPath); child; child = nextElement(child)) {
      if (!m_properties.displayed(child) || m_properties.visibility(child) == false) continue;
      TMatrix childMatrix = ownTransform(child) * m;
      pugi::xml_node shape = child;
      if (std::string_view(child.name()) == "use") {
        pugi::xml_attribute href = child.attribute("href");
        if (!href) href = child.attribute("xlink:href");
        const std::string_view ref = href.value();
        if (!ref.starts_with('#')) continue;
        shape = byId(child, ref.substr(1));
        if (!shape) continue;
        childMatrix = ownTransform(shape) *
                      TMatrix::translation(length(child, "x", LengthAxis::Width, 0.0),
                                           length(child, "y", LengthAxis::Height, 0.0)) *
                      childMatrix;
      }
      if (std::string_view(shape.name()) == "text") return {nullptr, ClipFault::Text};
      std::optional<PathFault> fault;
      std::optional<TPathData> data = shapeOutline(shape, &fault);
      // A renderer reads the file's numbers wider than a float: the outline it clips by is not
      // the part before such a number. One past the points a path holds is more than the import
      // works out.
      if (fault == PathFault::OutOfRange) return {nullptr, ClipFault::OutOfRange};
      if (fault == PathFault::PastLimit) return {nullptr, ClipFault::TooIntricate};
      if (!data) continue;
      data->ApplyMatrix(childMatrix);
      const TRectF bounds = data->GetBounds();
      data->Flatten(std::max(bounds.width(), bounds.height()) / 500.0f);
      const poly::PathsD rings = ringsOf(*data);
      if (!finiteRings(rings)) return {nullptr, ClipFault::OutOfRange};
      for (const poly::PathD& r : rings) {
        points += r.size();
        turns += risingTurns(r);
      }
      if (points * (turns + 1) > m_mostClipWork) return {nullptr, ClipFault::TooIntricate};
      std::string rule = m_properties.value(shape, "clip-rule");
      if (rule.empty()) rule = m_properties.value(child, "clip-rule");
      if (rule.empty()) rule = ruleOfPath;
      const poly::FillRule fill = rule == "evenodd" ? poly::FillRule::EvenOdd : poly::FillRule::NonZero;
      const std::optional<poly::PathsD> one = areaWithin(rings, fill, m_work);
      if (!one) return {outer, std::nullopt}; // one shape lets everything through
      area.insert(area.end(), one->begin(), one->end());
    }
    return {regionWithin(areaWithin(area, poly::FillRule::NonZero, m_work), outer), std::nullopt};
  }

  // The box of what the element draws, in its own user space, as a clip in fractions of it
  // measures it: its outline's, or for a group the union of its shapes' at the transforms within
  // it. Copies and texts are not measured. None when nothing is, and once the import has looked
  // at kMostBoxElements elements for such boxes: groups nested in groups, each clipped, would
  // have each group walk everything below it. Each element's box is measured once.
  static constexpr uint64_t kMostBoxElements = 10'000'000;
  std::optional<TRectF> objectBox(pugi::xml_node element)
  {
    std::string key(reinterpret_cast<const char*>(&viewport()), sizeof(Viewport));
    const pugi::xml_node_struct* id = element.internal_object();
    key.append(reinterpret_cast<const char*>(&id), sizeof id);
    if (const auto found = m_objectBoxes.find(key); found != m_objectBoxes.end()) return found->second;
    std::optional<TRectF> box;
    std::vector<std::pair<pugi::xml_node, TMatrix>> open{{element, TMatrix()}};
    while (!open.empty()) {
      if (++m_boxElements > kMostBoxElements) return std::nullopt;
      const auto [node, m] = open.back();
      open.pop_back();
      if (std::optional<TPathData> data = shapeOutline(node)) {
        data->ApplyMatrix(m);
        const TRectF rough = data->GetBounds();
        // The curves' own box, not their control points'.
        data->Flatten(std::max(rough.width(), rough.height()) / 1000.0f);
        const TRectF b = data->GetBounds();
        if (!std::isfinite(b.Left) || !std::isfinite(b.Top) || !std::isfinite(b.Right) || !std::isfinite(b.Bottom))
          continue;
        box = box ? TRectF(std::min(box->Left, b.Left), std::min(box->Top, b.Top), std::max(box->Right, b.Right),
                           std::max(box->Bottom, b.Bottom))
                  : b;
        continue;
      }
      const std::string_view name = node.name();
      if (name == "switch") {
        if (const pugi::xml_node chosen = firstChosen(node)) open.emplace_back(chosen, ownTransform(chosen) * m);
        continue;
      }
      if (name != "g" && name != "a") continue;
      for (pugi::xml_node child = firstElement(node); child; child = nextElement(child))
        if (m_properties.displayed(child)) open.emplace_back(child, ownTransform(child) * m);
    }
    m_objectBoxes.emplace(std::move(key), box);
    return box;
  }

  TMatrix ownTransform(pugi::xml_node node)
  {
    const pugi::xml_attribute transform = node.attribute("transform");
    if (!transform) return {};
    return readTransformList(transform.value()).value_or(TMatrix());
  }

  // The element a "use" names by "href" or "xlink:href" ("#id"), or none: when it names nothing
  // in the file, when the copy would contain itself (the element is being walked already, or
  // holds the use), and beyond the limits of copies.
  pugi::xml_node targetOf(pugi::xml_node use)
  {
    const pugi::xml_node target = byReference(use);
    if (!target) return {};
    for (pugi::xml_node n = use; n; n = n.parent())
      if (n == target) return {};
    for (const Frame& f : m_frames)
      if (f.node == target) return {};
    if (m_useDepth >= kMostNestedUses || m_copied >= SvgDrawing::kMostCopiedElements) {
      m_drawing.copiesLeftOut = saturatingSum(m_drawing.copiesLeftOut, drawablesIn(target));
      return {};
    }
    return target;
  }

  // The element a "use" names by "href" or "xlink:href" ("#id"), or none.
  pugi::xml_node byReference(pugi::xml_node use)
  {
    pugi::xml_attribute href = use.attribute("href");
    if (!href) href = use.attribute("xlink:href");
    const std::string_view ref = href.value();
    if (!ref.starts_with('#')) return {};
    return byId(use, ref.substr(1));
  }

  static uint64_t saturatingSum(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

  // How many shapes the element would draw, its copies of copies included (a copy that would
  // contain itself draws nothing). Counted once per element, without recursion.
  uint64_t drawablesIn(pugi::xml_node top)
  {
    std::vector<pugi::xml_node> open{top};
    while (!open.empty()) {
      const pugi::xml_node n = open.back();
      const auto [it, added] = m_drawables.try_emplace(n.internal_object(), std::pair{State::Open, uint64_t(0)});
      if (!added && it->second.first == State::Done) {
        open.pop_back();
        continue;
      }
      // The elements it draws through: its children, or what a use names.
      std::vector<pugi::xml_node> parts;
      const std::string_view name = n.name();
      if (m_properties.displayed(n)) {
        if (name == "use") {
          if (const pugi::xml_node target = byReference(n)) parts.push_back(target);
        } else if (n == top || !drawsNoChildren(name) || name == "symbol") {
          for (pugi::xml_node c = firstElement(n); c; c = nextElement(c)) parts.push_back(c);
        }
      }
      if (added) {
        // First visit: count the parts first; a part already open is a copy of itself.
        for (const pugi::xml_node& part : parts)
          if (!m_drawables.contains(part.internal_object())) open.push_back(part);
        if (open.back() != n) continue;
      }
      const bool draws =
          m_properties.displayed(n) && (name == "path" || name == "rect" || name == "line" || name == "polygon" ||
                                        name == "polyline" || name == "circle" || name == "ellipse" || name == "text");
      uint64_t count = draws ? 1 : 0;
      for (const pugi::xml_node& part : parts) {
        const auto found = m_drawables.find(part.internal_object());
        if (found != m_drawables.end() && found->second.first == State::Done)
          count = saturatingSum(count, found->second.second);
      }
      it->second = {State::Done, count};
      open.pop_back();
    }
    return m_drawables[top.internal_object()].second;
  }

  // The outline of a path, line, rectangle, polygon, polyline, circle or ellipse in its own user
  // space; nothing for other elements and for one that draws nothing. A path with an error is
  // its part before the error; `fault`, when given, then says why it stops there.
  std::optional<TPathData> shapeOutline(pugi::xml_node node, std::optional<PathFault>* fault = nullptr) const
  {
    const std::string_view name = node.name();
    if (name == "path") {
      const pugi::xml_attribute d = node.attribute("d");
      if (!d) return std::nullopt;
      PathFault stop = PathFault::Malformed;
      if (std::optional<TPathData> data = readablePath(d.value(), &stop)) return data;
      std::optional<TPathData> prefix = readablePrefix(d.value(), stop);
      if (fault) *fault = stop;
      return prefix;
    }
    if (name == "line") {
      if (unreadableSize(node)) return std::nullopt;
      TPathData data;
      data.MoveTo(point(node, "x1", "y1"));
      data.LineTo(point(node, "x2", "y2"));
      return data;
    }
    if (name == "rect") return rectOutline(node);
    if (name == "polygon" || name == "polyline") {
      const pugi::xml_attribute attr = node.attribute("points");
      if (!attr) return std::nullopt;
      const std::vector<TPointF> points = pointsOf(attr.value());
      if (points.empty()) return std::nullopt;
      TPathData data;
      data.MoveTo(points.front());
      for (size_t i = 1; i < points.size(); ++i) data.LineTo(points[i]);
      if (name == "polygon" && points.size() >= 2) data.LineTo(points.front());
      return data;
    }
    if (const std::optional<TPointF> r = radii(node)) {
      const TPointF center = point(node, "cx", "cy");
      TPathData data;
      data.AddEllipse(TRectF(center.x - r->x, center.y - r->y, center.x + r->x, center.y + r->y));
      return data;
    }
    return std::nullopt;
  }

  // The radii of a circle or ellipse; nothing for one that draws nothing. A circle's radius in
  // percent takes the viewport's normalised diagonal. An ellipse's radius missing or unreadable
  // takes the other one ("auto"); with neither, or one of 0 or below, SVG draws nothing.
  std::optional<TPointF> radii(pugi::xml_node node) const
  {
    const std::string_view name = node.name();
    if (name == "circle") {
      if (unreadableSize(node)) return std::nullopt;
      const auto r = float(length(node, "r", LengthAxis::Diagonal, 1.0));
      // A radius of 0 draws nothing in SVG, and a negative one is an error there.
      if (!(r > 0.0f)) return std::nullopt;
      return TPointF{r, r};
    }
    if (name != "ellipse") return std::nullopt;
    const std::optional<double> rx = lengthAttribute(node, "rx", LengthAxis::Width, viewport());
    const std::optional<double> ry = lengthAttribute(node, "ry", LengthAxis::Height, viewport());
    const auto x = float(rx.value_or(ry.value_or(0.0)));
    const auto y = float(ry.value_or(rx.value_or(0.0)));
    if (!(x > 0.0f) || !(y > 0.0f)) return std::nullopt;
    return TPointF{x, y};
  }

  // The element's own geometry, when a renderer shows it: with a fill or a stroke.
  void element(pugi::xml_node node, int32_t groupId, const Inherited& inherited)
  {
    const std::string_view name = node.name();
    if (name == "text") {
      text(node, groupId, inherited);
      return;
    }
    const bool shape = name == "path" || name == "line" || name == "rect" || name == "polygon" || name == "polyline" ||
                       name == "circle" || name == "ellipse";
    if (!shape || !inherited.painted()) return;
    if (unreadableSize(node)) {
      ++m_drawing.unreadableSizes;
      return;
    }
    if (name == "circle" || name == "ellipse") {
      if (const std::optional<TPointF> r = radii(node)) ellipse(node, r->x, r->y, groupId, inherited);
      return;
    }
    std::optional<TPathData> data;
    if (name == "path") {
      const pugi::xml_attribute d = node.attribute("d");
      if (!d) return;
      PathFault fault = PathFault::Malformed;
      data = readablePath(d.value(), &fault);
      if (!data) {
        data = readablePrefix(d.value(), fault);
        if (fault == PathFault::PastLimit) {
          if (m_drawing.pathsCutAtLimit++ == 0) m_drawing.firstCutPath = std::string_view(d.value()).substr(0, 80);
        } else if (m_drawing.malformedPaths++ == 0) {
          m_drawing.firstMalformedPath = d.value();
        }
      }
    } else {
      data = shapeOutline(node);
    }
    if (data) outline(std::move(*data), groupId, inherited);
  }

  // The first value of the attribute's list (a text's "x" may give one per letter).
  static std::string_view firstOfList(pugi::xml_node node, const char* name)
  {
    const std::string_view text = trimmed(node.attribute(name).value());
    return text.substr(0, std::min(text.find_first_of(" ,\t\n\r"), text.size()));
  }
  // A coordinate of the element: a length with or without its unit, or a percentage of the
  // viewport; the first of a list.
  float coordinate(pugi::xml_node node, const char* name, std::optional<float> fallback = 0.0f) const
  {
    const LengthAxis axis = name[0] == 'x' || name[1] == 'x' || name[0] == 'w' ? LengthAxis::Width : LengthAxis::Height;
    const std::optional<double> v = parseLength(firstOfList(node, name), axis, viewport());
    return v ? float(*v) : fallback.value_or(0.0f);
  }
  // Whether the attribute is given but is no length a float holds ("abc", 1e39).
  bool unreadable(pugi::xml_node node, const char* name) const
  {
    if (!node.attribute(name)) return false;
    const LengthAxis axis = name[0] == 'x' || name[1] == 'x' || name[0] == 'w' ? LengthAxis::Width : LengthAxis::Height;
    return !parseLength(firstOfList(node, name), axis, viewport());
  }
  // Whether a rectangle's width or height, a circle's radius or a line's end is given but does
  // not read: a renderer draws nothing of such an element, where the import would put a default
  // in its place (a rectangle of no width, a circle of radius 1, a line back to 0).
  bool unreadableSize(pugi::xml_node node) const
  {
    const std::string_view name = node.name();
    if (name == "rect") return unreadable(node, "width") || unreadable(node, "height");
    if (name == "circle") return node.attribute("r") && !lengthAttribute(node, "r", LengthAxis::Diagonal, viewport());
    if (name == "line")
      return unreadable(node, "x1") || unreadable(node, "y1") || unreadable(node, "x2") || unreadable(node, "y2");
    return false;
  }
  TPointF point(pugi::xml_node node, const char* x, const char* y) const
  {
    return {coordinate(node, x), coordinate(node, y)};
  }
  // How far a text's "dx" and "dy" move a run: coordinates, or ems (an ex is half an em) of the
  // element's font size.
  TPointF shift(pugi::xml_node node, double fontSize) const
  {
    const auto along = [&](const char* name) {
      const std::string_view text = firstOfList(node, name);
      for (const auto& [unit, ems] : {std::pair{"em", 1.0}, std::pair{"ex", 0.5}}) {
        if (!text.ends_with(unit)) continue;
        const std::optional<double> v = parseNumber(text.substr(0, text.size() - 2));
        const float moved = v ? float(*v * ems * fontSize) : 0.0f;
        return std::isfinite(moved) ? moved : 0.0f;
      }
      return coordinate(node, name);
    };
    return {along("dx"), along("dy")};
  }

  // A rectangle: from (x, y), as wide and high as its attributes (the far corner at 0 where one
  // is missing); "rx" and "ry" round its corners as SVG draws them, each a quarter of an
  // ellipse: a radius missing takes the other, and none is more than half the side. Nothing
  // for a width or height that is given but does not read, or is 0 or less: SVG draws nothing.
  std::optional<TPathData> rectOutline(pugi::xml_node node) const
  {
    if (unreadableSize(node)) return std::nullopt;
    for (const char* side : {"width", "height"})
      if (node.attribute(side) && !(coordinate(node, side) > 0.0f)) return std::nullopt;
    const TPointF corner = point(node, "x", "y");
    const float x = corner.x, y = corner.y;
    const float right = node.attribute("width") ? x + coordinate(node, "width") : 0.0f;
    const float bottom = node.attribute("height") ? y + coordinate(node, "height") : 0.0f;
    const std::optional<double> rxGiven = lengthAttribute(node, "rx", LengthAxis::Width, viewport());
    const std::optional<double> ryGiven = lengthAttribute(node, "ry", LengthAxis::Height, viewport());
    double rx = rxGiven && *rxGiven >= 0.0 ? *rxGiven : -1.0;
    double ry = ryGiven && *ryGiven >= 0.0 ? *ryGiven : -1.0;
    if (rx < 0.0) rx = std::max(ry, 0.0);
    if (ry < 0.0) ry = rx;
    rx = std::min(rx, std::fabs(double(right) - x) / 2.0);
    ry = std::min(ry, std::fabs(double(bottom) - y) / 2.0);
    TPathData data;
    if (!(rx > 0.0) || !(ry > 0.0) || right <= x || bottom <= y) {
      data.MoveTo({x, y});
      data.LineTo({right, y});
      data.LineTo({right, bottom});
      data.LineTo({x, bottom});
      data.LineTo({x, y});
    } else {
      const auto fx = float(rx), fy = float(ry);
      // The control points of a quarter ellipse lie this share of the radius from its ends.
      constexpr float k = 0.5522847498f;
      data.MoveTo({x + fx, y});
      data.LineTo({right - fx, y});
      data.CurveTo({right - fx + k * fx, y}, {right, y + fy - k * fy}, {right, y + fy});
      data.LineTo({right, bottom - fy});
      data.CurveTo({right, bottom - fy + k * fy}, {right - fx + k * fx, bottom}, {right - fx, bottom});
      data.LineTo({x + fx, bottom});
      data.CurveTo({x + fx - k * fx, bottom}, {x, bottom - fy + k * fy}, {x, bottom - fy});
      data.LineTo({x, y + fy});
      data.CurveTo({x, y + fy - k * fy}, {x + fx - k * fx, y}, {x + fx, y});
    }
    return data;
  }

  // A text, laid out as a renderer does: its own characters and each child's (a "tspan", as
  // Inkscape writes every line) in document order, each run where the one before it ends, or at
  // the child's own x and y; "dx" and "dy" move a run from there. The advance of a run is its
  // width at the font size in force. Children a renderer does not draw are left out. Each run
  // becomes a text of its own.
  void text(pugi::xml_node node, int32_t groupId, const Inherited& inherited)
  {
    TPointF at = point(node, "x", "y") + shift(node, inherited.fontSize);
    for (pugi::xml_node child : node.children()) {
      if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
        at = addText(child.value(), at, groupId, inherited);
        continue;
      }
      if (child.type() != pugi::node_element) continue;
      const std::string_view childName = child.name();
      if (childName == "title" || childName == "desc" || childName == "metadata") continue;
      if (!m_properties.displayed(child) || transparent(child)) continue;
      const Inherited own = inherit(child, inherited);
      std::string inner;
      forEachElement(child, [&](pugi::xml_node n) {
        if (!m_properties.displayed(n)) return;
        for (pugi::xml_node c : n.children())
          if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) inner += c.value();
      });
      if (child.attribute("x")) at.x = coordinate(child, "x");
      if (child.attribute("y")) at.y = coordinate(child, "y");
      at += shift(child, own.fontSize);
      at = addText(inner, at, groupId, own);
    }
  }

  // A text's characters as a renderer lays them out by default: each run of blanks one blank,
  // none at either end. An empty text adds nothing; a hidden or unpainted one takes its place
  // without being added. Gives where the next run starts.
  TPointF addText(std::string_view characters, TPointF at, int32_t groupId, const Inherited& inherited)
  {
    std::string text;
    for (const char c : characters) {
      if (isBlank(c)) {
        if (!text.empty() && text.back() != ' ') text += ' ';
      } else {
        text += c;
      }
    }
    if (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) return at;
    const double advance = m_measure ? m_measure(text, inherited.fontSize) : 0.0;
    const TPointF next{float(at.x + (std::isfinite(advance) ? advance : 0.0)), at.y};
    if (inherited.hidden || !inherited.painted()) return next;
    const TPointF start = combined(m_stack).map(at);
    if (!isFinite(start)) return next;
    if (inherited.clip && !inherited.clip->contains(start)) return next;
    m_drawing.marks.push_back({true, m_drawing.texts.size()});
    m_drawing.texts.push_back({std::move(text), start, groupId});
    return next;
  }

  // A circle or ellipse element of radii rx and ry about ("cx", "cy"), after the transforms. Where
  // they keep its axes along x and y (moves, scalings, quarter turns; any turn of a circle) it is
  // an ELLIPSE of its extent along x and y. A turned or slanted ellipse becomes its outline, four
  // Bézier curves, as SVG draws it, and so does a circle slanted or stretched along a turned axis.
  // A clip that cuts it leaves the pieces of that outline.
  void ellipse(pugi::xml_node node, float rx, float ry, int32_t groupId, const Inherited& inherited)
  {
    const TPointF center = point(node, "cx", "cy");
    const TMatrix m = combined(m_stack);
    const auto curves = [&] {
      TPathData data;
      data.AddEllipse(TRectF(center.x - rx, center.y - ry, center.x + rx, center.y + ry));
      return data;
    };
    // The images of the two radii, and the extent and tilt of the ellipse they span.
    const double xx = double(rx) * m.m11, xy = double(rx) * m.m12;
    const double yx = double(ry) * m.m21, yy = double(ry) * m.m22;
    const double halfWidth = std::hypot(xx, yx);
    const double halfHeight = std::hypot(xy, yy);
    // A tilt below a millionth of the extent (written numbers' rounding) counts as none.
    constexpr double kUntilted = 1e-6;
    if (std::fabs(xx * xy + yx * yy) > kUntilted * halfWidth * halfHeight) {
      outline(curves(), groupId, inherited);
      return;
    }
    const TPointF mapped = m.map(center);
    const auto width = float(2.0 * halfWidth);
    const auto height = float(2.0 * halfHeight);
    if (!isFinite(mapped) || !std::isfinite(width) || !std::isfinite(height)) return;
    if (inherited.clip) {
      TPathData placed = curves();
      placed.ApplyMatrix(m);
      SvgClipRegion::Cut cut = inherited.clip->cut(placed);
      if (cut.data.IsEmpty()) return;
      if (!cut.whole) {
        m_drawing.outlines.push_back({std::move(cut.data), groupId});
        return;
      }
    }
    m_drawing.marks.push_back({false, m_drawing.circles.size()});
    m_drawing.circles.push_back({mapped, width, height, groupId});
  }

  // A transform may throw the points beyond what a float holds: such an outline counts as
  // unreadable. A clip leaves what it lets through, cut at its edge.
  void outline(TPathData data, int32_t groupId, const Inherited& inherited)
  {
    ApplyTransformStack(data, m_stack);
    const bool finite = std::all_of(data.points().begin(), data.points().end(), [](const TPathPoint& p) {
      return std::isfinite(p.Point.x) && std::isfinite(p.Point.y);
    });
    if (!finite) {
      if (m_drawing.malformedPaths++ == 0) m_drawing.firstMalformedPath = data.Data().substr(0, 80);
      return;
    }
    if (inherited.clip) {
      SvgClipRegion::Cut cut = inherited.clip->cut(data);
      if (cut.data.IsEmpty()) return;
      if (!cut.whole) data = std::move(cut.data);
    }
    m_drawing.outlines.push_back({std::move(data), groupId});
  }

  SvgDrawing& m_drawing;
  const std::function<int32_t()>& m_nextId;
  const DrawnProperties& m_properties;
  const SvgTextMeasure& m_measure;
  std::vector<TMatrix> m_stack;
  std::vector<Viewport> m_viewports; // the root's first
  std::vector<Frame> m_frames;
  std::optional<std::unordered_map<std::string, pugi::xml_node>> m_ids; // made at the first use
  // By clip path and place; nullopt for a clip not worked out.
  std::unordered_map<std::string, ClipResult> m_clips;
  poly::BoundsD m_work; // where clip areas are worked out
  uint64_t m_mostClipWork;
  std::unordered_map<std::string, std::optional<TRectF>> m_objectBoxes; // by element and viewport
  uint64_t m_boxElements = 0;                                           // looked at for those boxes
  int m_useDepth = 0;
  size_t m_copied = 0;
  Inherited m_root;
  enum class State { Open, Done };
  std::unordered_map<pugi::xml_node_struct*, std::pair<State, uint64_t>> m_drawables; // by element
};

// The root's "width" or "height" in CSS pixels: a length with an absolute unit, or in em (ex, half
// an em) of the root's own font size, as a renderer reads a web icon's "1em"; nothing for a
// percentage (of nothing around the root), for what does not read, and for a size not above 0.
std::optional<double> rootSize(pugi::xml_node root, const DrawnProperties& properties, const char* name,
                               LengthAxis axis)
{
  const std::string_view text = trimmed(root.attribute(name).value());
  if (text.ends_with('%')) return std::nullopt;
  const Viewport none;
  std::optional<double> v;
  if (text.ends_with("em") || text.ends_with("ex")) {
    const double fontSize =
        fontSizeOf(properties.value(root, "font-size"), kDefaultFontSize, none).value_or(kDefaultFontSize);
    v = fontSizeOf(text, fontSize, none);
  } else {
    v = parseLength(text, axis, none);
  }
  return v && *v > 0.0 && std::isfinite(float(*v)) ? v : std::nullopt;
}

// The root's viewport in user units: its view box, else its width and height, else 100 × 100.
Viewport rootViewport(pugi::xml_node root, const DrawnProperties& properties)
{
  if (const std::optional<std::array<double, 4>> box = viewBoxOf(root)) return {(*box)[2], (*box)[3]};
  const Viewport none;
  const auto absolute = [&](const char* name, LengthAxis axis, double fallback) {
    return rootSize(root, properties, name, axis).value_or(fallback);
  };
  return {absolute("width", LengthAxis::Width, none.width), absolute("height", LengthAxis::Height, none.height)};
}

// Without a font to measure with, a text advances half its size per character (UTF-8 lead
// bytes), about what a renderer's sans-serif font gives.
double estimatedAdvance(std::string_view text, double size)
{
  const auto characters = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
  return 0.5 * size * double(characters);
}

// Millimetres per CSS pixel.
constexpr double kMmPerPixel = 25.4 / 96.0;

// The matrix that fits the root's view box into its page as a renderer sizes the page: its
// width and height with their units (CSS pixels, 96 to the inch); a size missing, or a
// percentage of the nothing around the root, follows the view box's shape from the other size,
// or is the view box's own size in pixels when neither is given. Nothing without a view box.
std::optional<TMatrix> rootFit(pugi::xml_node root, const DrawnProperties& properties)
{
  const std::optional<std::array<double, 4>> box = viewBoxOf(root);
  if (!box) return std::nullopt;
  const std::optional<double> width = rootSize(root, properties, "width", LengthAxis::Width);
  const std::optional<double> height = rootSize(root, properties, "height", LengthAxis::Height);
  const double scale = width ? *width / (*box)[2] : height ? *height / (*box)[3] : 1.0;
  const TMatrix fit = viewBoxMatrix(*box, 0.0, 0.0, width.value_or((*box)[2] * scale),
                                    height.value_or((*box)[3] * scale), root.attribute("preserveAspectRatio").value());
  // A page and view box of sizes far apart may give no usable scale: the view box's units are
  // then taken as pixels.
  const auto usable = [](double v) { return std::isfinite(v) && std::isfinite(float(v)) && float(v) != 0.0f; };
  if (!usable(fit.m11) || !usable(fit.m22) || !std::isfinite(fit.m31 / fit.m11) || !std::isfinite(fit.m32 / fit.m22))
    return std::nullopt;
  return fit;
}

// Millimetres per user unit of the root along each axis: the view box's fit into the page, or
// CSS pixels without a view box.
SvgDrawing::Ratio pathRatioOf(pugi::xml_node root, const DrawnProperties& properties)
{
  if (std::string_view(root.name()) != "svg") return {};
  if (const pugi::xml_attribute viewBox = root.attribute("viewBox");
      viewBox && splitAt(viewBox.value(), " ,", false).size() < 3)
    throw SvgImportError("svg_err_viewbox", {});
  const std::optional<TMatrix> fit = rootFit(root, properties);
  if (!fit) return {kMmPerPixel, kMmPerPixel};
  return {fit->m11 * kMmPerPixel, fit->m22 * kMmPerPixel};
}

// The outlines by their exact points (kind and coordinate bits of every point): tells an outline
// that repeats an earlier one point for point.
class OutlineCopies {
public:
  explicit OutlineCopies(const std::vector<SvgDrawing::Outline>& outlines)
      : m_outlines(outlines), m_nextSameHash(outlines.size(), kNone)
  {
  }

  // The first outline with exactly the points of outline i; i itself when no earlier one has
  // them. Asked for every outline in turn, from the first.
  size_t firstOf(size_t i)
  {
    const std::vector<TPathPoint>& points = m_outlines[i].data.points();
    const auto [head, added] = m_firstByHash.try_emplace(hashOf(points), i);
    if (added) return i;
    size_t j = head->second;
    for (;;) {
      if (samePoints(m_outlines[j].data.points(), points)) return j;
      if (m_nextSameHash[j] == kNone) break;
      j = m_nextSameHash[j];
    }
    m_nextSameHash[j] = i;
    return i;
  }

private:
  static constexpr size_t kNone = SIZE_MAX;

  static uint64_t hashOf(const std::vector<TPathPoint>& points)
  {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ points.size();
    const auto mix = [&h](uint32_t v) { h = (h ^ v) * 0xFF51AFD7ED558CCDull; };
    for (const TPathPoint& p : points) {
      mix(uint32_t(p.Kind));
      mix(std::bit_cast<uint32_t>(p.Point.x));
      mix(std::bit_cast<uint32_t>(p.Point.y));
    }
    return h ^ (h >> 32);
  }
  // Bit for bit: -0 and 0 differ, as they do in an outline's text.
  static bool samePoints(const std::vector<TPathPoint>& a, const std::vector<TPathPoint>& b)
  {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TPathPoint& p, const TPathPoint& q) {
      return p.Kind == q.Kind && std::bit_cast<uint32_t>(p.Point.x) == std::bit_cast<uint32_t>(q.Point.x) &&
             std::bit_cast<uint32_t>(p.Point.y) == std::bit_cast<uint32_t>(q.Point.y);
    });
  }

  const std::vector<SvgDrawing::Outline>& m_outlines;
  std::unordered_map<uint64_t, size_t> m_firstByHash; // the first outline of each hash
  std::vector<size_t> m_nextSameHash;                 // the next outline of other points, same hash
};

// The outline with each close that draws an edge (its subpath ends away from its start) made
// that edge's line, so that taking the outline apart keeps every edge the file draws.
TPathData withClosingLines(const TPathData& data)
{
  TPathData out;
  TPointF start, current;
  for (int i = 0; i < data.Count(); ++i) {
    const TPathPoint& p = data.Points(i);
    switch (p.Kind) {
    case TPathPointKind::MoveTo:
      out.MoveTo(p.Point);
      start = current = p.Point;
      break;
    case TPathPointKind::LineTo:
      out.LineTo(p.Point);
      current = p.Point;
      break;
    case TPathPointKind::CurveTo:
      if (i + 2 >= data.Count()) return out;
      out.CurveTo(p.Point, data.Points(i + 1).Point, data.Points(i + 2).Point);
      current = data.Points(i + 2).Point;
      i += 2;
      break;
    case TPathPointKind::Close:
      if (!(current == start)) out.LineTo(start);
      // What follows a close starts from the closed subpath's start.
      out.MoveTo(start);
      current = start;
      break;
    }
  }
  return out;
}

// The shapes of the drawing with the current pen, every coordinate in millimetres: circles and
// texts first, then the outlines.
//
// An outline that repeats an earlier one point for point would make exact copies of that one's
// shapes, which the import drops again as identical once they are made, scaled and measured (and
// copies never stand for anything else there). Such an outline makes no shapes: it only draws the
// ids its shapes would have had, so each shape kept has the same id either way.
std::vector<std::unique_ptr<TSK_Path>> makeShapes(const EditContext& ctx, const SvgDrawing& drawing, bool disassemble,
                                                  const ITextOutlineProvider& fonts, const std::string& fontFamily)
{
  const auto rx = float(drawing.pathRatio.x), ry = float(drawing.pathRatio.y);
  const auto scaled = [rx, ry](TPointF p) { return TPointF{p.x * rx, p.y * ry}; };
  std::vector<std::unique_ptr<TSK_Path>> shapes;
  for (const SvgDrawing::Mark& mark : drawing.marks) {
    std::unique_ptr<TSK_Path> shape = ctx.newShape();
    if (mark.isText) {
      const SvgDrawing::Text& t = drawing.texts[mark.index];
      drawTextPath(*shape, fonts, t.text, scaled(t.start), 10.0f, 0.0f, fontFamily, 0.0f, 1.0f);
      shape->FStartPt = scaled(t.start);
      shape->FGroupID = t.groupId;
    } else {
      const SvgDrawing::Circle& c = drawing.circles[mark.index];
      shape->drawEllipsePath(scaled(c.center), c.width * rx, c.height * ry);
      shape->FGroupID = c.groupId;
    }
    shapes.push_back(std::move(shape));
  }
  OutlineCopies copies(drawing.outlines);
  std::vector<size_t> shapesMade(drawing.outlines.size(), 0); // by outline
  const ShapeFactory make = ctx.shapeFactory();
  for (size_t i = 0; i < drawing.outlines.size(); ++i) {
    if (const size_t first = copies.firstOf(i); first != i) {
      for (size_t k = 0; k < shapesMade[first]; ++k) ctx.document().getNextID();
      continue;
    }
    const SvgDrawing::Outline& o = drawing.outlines[i];
    const size_t before = shapes.size();
    if (disassemble) {
      if (rx == ry) {
        SplitPathData(make, withClosingLines(o.data), shapes, o.groupId, rx);
      } else {
        TPathData stretched = withClosingLines(o.data);
        stretched.ApplyMatrix(TMatrix::scaling(rx, ry));
        SplitPathData(make, stretched, shapes, o.groupId, 1.0f);
      }
    } else {
      std::unique_ptr<TSK_Path> shape = ctx.newShape();
      shape->SetData(o.data);
      shape->TransformData(TMatrix::scaling(rx, ry));
      shape->getBoundary(true);
      shape->FGroupID = o.groupId;
      shapes.push_back(std::move(shape));
    }
    shapesMade[i] = shapes.size() - before;
  }
  return shapes;
}

// The box of what the shapes draw: their lines' ends and their curves' own extent (where a curve
// turns back along an axis), not the curves' control points, so that an outline kept whole and
// the same outline taken apart measure alike. Shapes whose geometry is not finite are left out;
// nullopt when nothing is left.
std::optional<TRectF> drawnBoundsOf(const std::vector<std::unique_ptr<TSK_Path>>& shapes)
{
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  const auto add = [&](double x, double y) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  };
  // The parameters in (0, 1) where one axis of the curve p0..p3 turns: the roots of its
  // derivative, a t² + b t + c.
  const auto turns = [](double p0, double p1, double p2, double p3, std::vector<double>& out) {
    const double a = -p0 + 3.0 * p1 - 3.0 * p2 + p3, b = 2.0 * (p0 - 2.0 * p1 + p2), c = p1 - p0;
    const auto keep = [&out](double t) {
      if (t > 0.0 && t < 1.0) out.push_back(t);
    };
    if (a == 0.0) {
      if (b != 0.0) keep(-c / b);
      return;
    }
    const double d = b * b - 4.0 * a * c;
    if (d < 0.0) return;
    const double r = std::sqrt(d);
    keep((-b + r) / (2.0 * a));
    keep((-b - r) / (2.0 * a));
  };
  std::vector<double> ts;
  for (const auto& shape : shapes) {
    if (!hasFiniteGeometry(*shape)) continue;
    const std::vector<TPathPoint>& points = shape->Data().points();
    TPointF current;
    for (size_t i = 0; i < points.size(); ++i) {
      const TPathPoint& p = points[i];
      if (p.Kind == TPathPointKind::Close) continue;
      if (p.Kind != TPathPointKind::CurveTo || i + 2 >= points.size()) {
        current = p.Point;
        add(current.x, current.y);
        continue;
      }
      const TPointF c1 = p.Point, c2 = points[i + 1].Point, end = points[i + 2].Point;
      ts.clear();
      turns(current.x, c1.x, c2.x, end.x, ts);
      turns(current.y, c1.y, c2.y, end.y, ts);
      for (const double t : ts) {
        const double u = 1.0 - t;
        const auto at = [&](double a, double b, double c, double d) {
          return u * u * u * a + 3.0 * u * u * t * b + 3.0 * u * t * t * c + t * t * t * d;
        };
        add(at(current.x, c1.x, c2.x, end.x), at(current.y, c1.y, c2.y, end.y));
      }
      current = end;
      add(current.x, current.y);
      i += 2;
    }
  }
  if (!(left <= right) || !(top <= bottom)) return std::nullopt;
  return TRectF(float(left), float(top), float(right), float(bottom));
}

// The width the user wants, asked until it is above 0; nullopt when cancelled.
// The width is shown as a millimetre box shows a length (the decimals of the settings); an
// answer of that text unchanged keeps the width exactly, as a box's own text does.
std::optional<double> askWidth(const EditContext& ctx, SvgImportPrompts& prompts, double currentWidth)
{
  const SettingsState& settings = ctx.state.settings;
  const std::string value = FormatMm(settings.FOptions.LengthFormatSettings.MmDecimalDigits, false, currentWidth);
  for (;;) {
    const std::optional<std::string> answer =
        prompts.askText(settings.translate("asksize"), settings.translate("asksizebody"), value);
    if (!answer) return std::nullopt;
    if (trimmed(*answer) == value) return currentWidth;
    const double wanted = ParseFirstNumber(*answer);
    // A width beyond what a float holds would make every coordinate infinite.
    if (wanted > 0.0 && std::isfinite(float(wanted))) return wanted;
  }
}

// The English message of a key, before the error is told in the user's language.
std::string englishOf(const std::string& key, const std::vector<PhraseArg>& args)
{
  const std::string english = programTranslations().getMessage("en", key);
  return formatPhrase(english, english, args);
}

// Where the root puts its content, in view box units (as the path ratio takes them): the view
// box's origin at the viewport's top-left corner (the box aligned as "preserveAspectRatio" says),
// and the root's own transform, which acts in the viewport's units, outside the view box.
TMatrix rootMatrix(pugi::xml_node root, const DrawnProperties& properties, SvgDrawing& drawing)
{
  TMatrix own;
  if (const pugi::xml_attribute transform = root.attribute("transform")) {
    const std::optional<TMatrix> m = readTransformList(transform.value());
    if (!m && drawing.invalidTransforms++ == 0) drawing.firstInvalidTransform = transform.value();
    own = m.value_or(TMatrix());
  }
  const std::optional<TMatrix> found = rootFit(root, properties);
  if (!found) return own;
  const TMatrix& fit = *found;
  // Without a transform of its own, only the move is left (and the numbers stay exact).
  if (!root.attribute("transform")) return TMatrix::translation(fit.m31 / fit.m11, fit.m32 / fit.m22);
  return fit * own * TMatrix::scaling(1.0 / fit.m11, 1.0 / fit.m22);
}

} // namespace

std::optional<TMatrix> ParseSvgTransform(std::string_view text)
{
  return readTransformList(text);
}

TMatrix SvgTransformToMatrix(std::string_view text)
{
  return ParseSvgTransform(text).value_or(TMatrix());
}

void ApplyTransformStack(TPathData& path, const std::vector<TMatrix>& stack)
{
  if (!stack.empty()) path.ApplyMatrix(combined(stack));
}

SvgDrawing ReadSvgDrawing(std::string_view xml, const std::function<int32_t()>& nextId, const SvgTextMeasure& measure,
                          const SvgReadLimits& limits)
{
  pugi::xml_document doc;
  // No DOCTYPE is read and pugixml expands no entities of its own: only the five predefined
  // ones and character references.
  const pugi::xml_parse_result parsed =
      doc.load_buffer(xml.data(), xml.size(), pugi::parse_default & ~pugi::parse_doctype);
  if (!parsed) throw SvgImportError("svg_err_not_xml", {parsed.description()});
  const pugi::xml_node root = doc.document_element();
  if (!root) throw SvgImportError("svg_err_no_element", {});

  SvgDrawing drawing;
  const DrawnProperties properties(root);
  drawing.pathRatio = pathRatioOf(root, properties);
  if (!properties.displayed(root)) return drawing;
  const SvgTextMeasure advance = measure ? measure : SvgTextMeasure(estimatedAdvance);
  SvgWalker walker(drawing, nextId, rootViewport(root, properties), properties, rootMatrix(root, properties, drawing),
                   advance, limits.mostClipWork);
  walker.takeRoot(root);
  if (!walker.shows(root)) return drawing;
  for (pugi::xml_node child : root.children()) {
    if (child.type() == pugi::node_element) walker.walk(child, nextId());
  }
  return drawing;
}

std::string SvgImportWarning(const SvgDrawing& drawing, const SettingsState& settings)
{
  std::vector<std::string> lines;
  if (drawing.invalidTransforms == 1)
    lines.push_back(settings.translateFormatted("svg_msg_invalid_transform", {drawing.firstInvalidTransform}));
  if (drawing.invalidTransforms > 1)
    lines.push_back(settings.translateFormatted("svg_msg_invalid_transforms",
                                                {drawing.firstInvalidTransform, drawing.invalidTransforms}));
  if (drawing.malformedPaths > 0)
    lines.push_back(settings.translateFormatted("svg_msg_path_errors",
                                                {drawing.malformedPaths, drawing.firstMalformedPath.substr(0, 80)}));
  if (drawing.pathsCutAtLimit > 0)
    lines.push_back(
        settings.translateFormatted("svg_msg_paths_cut_at_limit", {drawing.pathsCutAtLimit, int(kMaxPathPoints),
                                                                   drawing.firstCutPath.substr(0, 80)}));
  if (drawing.unreadableSizes > 0)
    lines.push_back(settings.translateFormatted("svg_msg_unreadable_sizes", {drawing.unreadableSizes}));
  // One line for each reason a clip could not be worked out, in the words of that reason.
  const auto clips = [&drawing](SvgDrawing::ClipFault fault) {
    return std::to_string(drawing.clipsNotAppliedFor[size_t(fault)]);
  };
  if (drawing.clipsNotAppliedFor[size_t(SvgDrawing::ClipFault::Text)] > 0)
    lines.push_back(settings.translateFormatted("svg_msg_clips_text", {clips(SvgDrawing::ClipFault::Text)}));
  if (drawing.clipsNotAppliedFor[size_t(SvgDrawing::ClipFault::OutOfRange)] > 0)
    lines.push_back(
        settings.translateFormatted("svg_msg_clips_out_of_range", {clips(SvgDrawing::ClipFault::OutOfRange)}));
  if (drawing.clipsNotAppliedFor[size_t(SvgDrawing::ClipFault::TooIntricate)] > 0)
    lines.push_back(
        settings.translateFormatted("svg_msg_clips_not_applied", {clips(SvgDrawing::ClipFault::TooIntricate)}));
  if (drawing.clipsNotAppliedFor[size_t(SvgDrawing::ClipFault::Refused)] > 0)
    lines.push_back(settings.translateFormatted("svg_msg_clips_refused", {clips(SvgDrawing::ClipFault::Refused)}));
  if (drawing.copiesLeftOut > 0)
    lines.push_back(settings.translateFormatted(
        "svg_msg_copies_left_out", {std::to_string(drawing.copiesLeftOut), int(SvgDrawing::kMostCopiedElements)}));
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

SvgImportError::SvgImportError(std::string key, std::vector<PhraseArg> args)
    : std::runtime_error(englishOf(key, args)), m_key(std::move(key)), m_args(std::move(args))
{
}

SvgImportError SvgImportError::toldIn(const SettingsState& settings) const
{
  SvgImportError told = *this;
  told.m_told = settings.translateFormatted(m_key, m_args);
  return told;
}

const char* SvgImportError::what() const noexcept
{
  return m_told.empty() ? std::runtime_error::what() : m_told.c_str();
}

SvgImportResult ImportSVGFile(const EditContext& ctx, const std::filesystem::path& fileName, bool Disassemble,
                              SvgImportPrompts& prompts, const ITextOutlineProvider& fonts,
                              const std::string& fontFamily, const IntersectionBound& bound)
{
  TShapeList& document = ctx.document();
  std::vector<std::unique_ptr<TSK_Path>> shapes;
  {
    BusyCursor busy(ctx.services);
    const std::string xml = readFileBytes(fileName, kMaxSvgFileBytes);
    const SvgDrawing drawing = [&] {
      try {
        // The runs of a text follow each other as the font lays them out.
        const SvgTextMeasure measure = [&fonts, &fontFamily](std::string_view text, double size) {
          return double(fonts.measureText(fontFamily, float(size), text).width);
        };
        return ReadSvgDrawing(
            xml, [&document] { return document.getNextID(); }, measure);
      } catch (const SvgImportError& e) {
        throw e.toldIn(ctx.state.settings);
      }
    }();
    if (const std::string warning = SvgImportWarning(drawing, ctx.state.settings); !warning.empty())
      prompts.warn(warning);
    shapes = makeShapes(ctx, drawing, Disassemble, fonts, fontFamily);
  }
  const std::optional<TRectF> bounds = drawnBoundsOf(shapes);
  if (shapes.empty() || !bounds) {
    prompts.warn(ctx.state.settings.translate("svg_msg_nothing_to_import"));
    return SvgImportResult::NothingToImport;
  }

  // A drawing without width (nothing but vertical lines) stays at the file's own size.
  std::optional<double> wanted;
  if (bounds->width() > 0.0f) {
    wanted = askWidth(ctx, prompts, bounds->width());
    if (!wanted) return SvgImportResult::Cancelled;
  }
  BusyCursor busy(ctx.services);
  // A split import's progress, with its Cancel, starts at the width's OK: adding a large drawing
  // takes its time before the intersections do.
  const auto goOn = [&] { return !Disassemble || prompts.goOn(0, IntersectionWork::kProgressSteps); };
  if (!goOn()) return SvgImportResult::Cancelled;
  if (wanted) {
    const auto k = float(*wanted / bounds->width());
    for (const auto& shape : shapes) ScaleShapeGeometry(*shape, bounds->center(), k, k, false);
  }
  FindIdenticalShapes(shapes);

  UndoStep step(ctx);
  std::vector<TSK_Path*> added;
  constexpr size_t kAskEvery = 4096;
  for (auto& shape : shapes) {
    shape->SetSelected(true);
    added.push_back(ctx.addToDocument(std::move(shape)));
    if (added.size() % kAskEvery == 0 && !goOn()) {
      document.removeShapes(added); // no undo step was taken
      ctx.services.RefreshCanvas();
      return SvgImportResult::Cancelled;
    }
  }
  IntersectionWork work;
  work.bound = bound;
  if (Disassemble) {
    work.goOn = [&prompts](size_t done, size_t total) { return prompts.goOn(done, total); };
    ctx.UpdateIntersectionsOf(added, &work);
    if (work.cancelled) {
      document.removeShapes(added); // their records go with them; no undo step was taken
      ctx.services.RefreshCanvas();
      return SvgImportResult::Cancelled;
    }
  }
  step.changed();
  prompts.fitView();
  ctx.services.RefreshCanvas();
  if (work.shapesLeftOut > 0) prompts.warn(IntersectionsLeftOutText(ctx.state.settings, document, work.shapesLeftOut));
  return SvgImportResult::Imported;
}

} // namespace skivora
