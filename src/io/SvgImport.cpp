#include "io/SvgImport.h"

#include "canvas/EditingQueries.h"
#include "canvas/ShapeBounds.h"
#include "document/EditorState.h"
#include "document/FileReplace.h"
#include "document/SettingsState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "geometry/ShapeTransforms.h"
#include "geometry/TextPath.h"
#include "platform/NumberText.h"
#include "tools/ClipboardCommands.h"
#include "tools/EditContext.h"
#include "tools/PathConversion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <numbers>
#include <pugixml.hpp>
#include <unordered_map>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace skivora {
namespace {

// Transform numbers: an optional minus, digits, an optional fraction and exponent.
#define SVG_NUMBER R"((-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?))"
#define SVG_COMMA R"(,\s*)"

enum class TransformForm { MatrixCommas, MatrixBlanks, Translate, Scale, Skew };

struct TransformPattern {
  TransformForm form;
  const char* text;
};

// Tried in this order; each must match the whole attribute text.
constexpr std::array<TransformPattern, 5> kTransformPatterns = {{
    {TransformForm::MatrixCommas, R"(matrix\()" SVG_NUMBER SVG_COMMA SVG_NUMBER SVG_COMMA SVG_NUMBER SVG_COMMA
                                      SVG_NUMBER SVG_COMMA SVG_NUMBER SVG_COMMA SVG_NUMBER R"(\))"},
    {TransformForm::MatrixBlanks, R"(matrix\()" SVG_NUMBER R"(\s+)" SVG_NUMBER R"(\s+)" SVG_NUMBER R"(\s+)" SVG_NUMBER
                                  R"(\s+)" SVG_NUMBER R"(\s+)" SVG_NUMBER R"(\))"},
    {TransformForm::Translate, R"(translate\()" SVG_NUMBER SVG_COMMA SVG_NUMBER R"(\))"},
    {TransformForm::Scale, R"(scale\()" SVG_NUMBER SVG_COMMA SVG_NUMBER R"(\))"},
    {TransformForm::Skew, R"(skew(\w)\()" SVG_NUMBER R"(\))"},
}};

#undef SVG_NUMBER
#undef SVG_COMMA

using Code = std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)>;
using MatchData = std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)>;

// The transform forms compiled once per file: a file may hold thousands of transforms.
class TransformReader {
public:
  TransformReader()
  {
    for (const TransformPattern& pattern : kTransformPatterns) {
      int errorCode = 0;
      PCRE2_SIZE errorOffset = 0;
      m_codes.emplace_back(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.text), PCRE2_ZERO_TERMINATED,
                                         PCRE2_ANCHORED | PCRE2_ENDANCHORED, &errorCode, &errorOffset, nullptr),
                           &pcre2_code_free);
    }
  }

  std::optional<TMatrix> read(std::string_view text) const;

private:
  // The captured groups of a whole-text match of the form, or nullopt.
  std::optional<std::vector<std::string_view>> matchWhole(size_t form, std::string_view text) const
  {
    const pcre2_code* code = m_codes[form].get();
    if (!code) return std::nullopt;
    const MatchData match(pcre2_match_data_create_from_pattern(code, nullptr), &pcre2_match_data_free);
    if (!match) return std::nullopt;
    const int rc =
        pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, match.get(), nullptr);
    if (rc < 1) return std::nullopt;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.get());
    std::vector<std::string_view> groups;
    for (int i = 1; i < rc; ++i) groups.push_back(text.substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]));
    return groups;
  }

  std::vector<Code> m_codes;
};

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

// An attribute as a plain number; nothing when it is missing or not wholly a number.
std::optional<float> optionalNumberAttribute(pugi::xml_node node, const char* name)
{
  const pugi::xml_attribute attr = node.attribute(name);
  if (!attr) return std::nullopt;
  const std::optional<double> value = parseNumber(attr.value());
  if (!value || !std::isfinite(float(*value))) return std::nullopt;
  return float(*value);
}

// The same with a default.
float numberAttribute(pugi::xml_node node, const char* name, float fallback)
{
  return optionalNumberAttribute(node, name).value_or(fallback);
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

// "x,y" pairs split at single blanks; pieces that are not exactly two numbers are passed over.
std::vector<TPointF> pointsOf(std::string_view text)
{
  std::vector<TPointF> points;
  for (std::string_view piece : splitAt(text, " ", true)) {
    const std::vector<std::string_view> xy = splitAt(piece, ",", true);
    if (xy.size() != 2) continue;
    const std::optional<double> x = parseNumber(xy[0]);
    const std::optional<double> y = parseNumber(xy[1]);
    if (x && y) points.push_back({float(*x), float(*y)});
  }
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

// The element's text when it holds nothing but text.
std::optional<std::string> plainText(pugi::xml_node node)
{
  std::string text;
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata) return std::nullopt;
    text += child.value();
  }
  return text;
}

std::optional<TMatrix> TransformReader::read(std::string_view text) const
{
  for (size_t i = 0; i < kTransformPatterns.size(); ++i) {
    const TransformPattern& pattern = kTransformPatterns[i];
    const auto groups = matchWhole(i, text);
    if (!groups) continue;
    std::vector<double> n;
    for (std::string_view g : *groups) {
      if (const std::optional<double> v = parseNumber(g)) n.push_back(*v);
    }
    switch (pattern.form) {
    case TransformForm::MatrixCommas:
    case TransformForm::MatrixBlanks:
      if (n.size() == 6) return matrixOf(n[0], n[1], n[2], n[3], n[4], n[5]);
      break;
    case TransformForm::Translate:
      if (n.size() == 2) return matrixOf(1, 0, 0, 1, n[0], n[1]);
      break;
    case TransformForm::Scale:
      if (n.size() == 2) return matrixOf(n[0], 0, 0, n[1], 0, 0);
      break;
    case TransformForm::Skew: {
      const std::optional<double> angle = parseNumber((*groups)[1]);
      if (!angle) break;
      const double t = std::tan(*angle * std::numbers::pi / 180.0);
      const char axis = char(std::tolower(static_cast<unsigned char>((*groups)[0][0])));
      return axis == 'x' ? matrixOf(1, 0, t, 1, 0, 0) : matrixOf(1, t, 0, 1, 0, 0);
    }
    }
  }
  return std::nullopt;
}

bool isFinite(const TPointF& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y);
}

class SvgWalker {
public:
  SvgWalker(SvgDrawing& drawing, const std::function<int32_t()>& nextId, Viewport root)
      : m_drawing(drawing), m_nextId(nextId), m_viewports{root}
  {
  }

  // The element and everything below it, depth first in document order, with an explicit stack:
  // nesting in a file must not exhaust the call stack.
  void walk(pugi::xml_node root, int32_t groupId)
  {
    m_frames.push_back(enter(root, groupId, {}));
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
      top.nextChild = top.useOf ? pugi::xml_node() : nextElement(child);
      const int32_t childGroupId = top.childGroupId;
      const pugi::xml_node use = top.useOf;
      m_frames.push_back(enter(child, childGroupId, use));
    }
  }

private:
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
  };

  // A "use" inside a "use" inside ... goes no deeper than this, and all the copies of a file make
  // at most this many elements: a file of a few lines could otherwise ask for billions of copies.
  static constexpr int kMostNestedUses = 32;
  static constexpr size_t kMostCopiedElements = 100'000;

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
  Frame enter(pugi::xml_node node, int32_t groupId, pugi::xml_node referencedBy)
  {
    Frame frame;
    frame.node = node;
    frame.referencedBy = referencedBy;
    if (referencedBy) {
      ++m_useDepth;
      ++m_copied;
    }
    if (const pugi::xml_attribute transform = node.attribute("transform")) {
      const std::optional<TMatrix> m = m_transforms.read(transform.value());
      if (!m && m_drawing.invalidTransforms++ == 0) m_drawing.firstInvalidTransform = transform.value();
      push(m.value_or(TMatrix()), frame);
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
    element(node, groupId);
    frame.childGroupId = m_nextId();
    if (frame.useOf)
      frame.nextChild = targetOf(node);
    else if (drawsChildren)
      frame.nextChild = firstElement(node);
    return frame;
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

  // The element a "use" names by "href" or "xlink:href" ("#id"), or none: when it names nothing
  // in the file, when the copy would contain itself (the element is being walked already, or
  // holds the use), and beyond the limits of copies.
  pugi::xml_node targetOf(pugi::xml_node use)
  {
    pugi::xml_attribute href = use.attribute("href");
    if (!href) href = use.attribute("xlink:href");
    const std::string_view ref = href.value();
    if (!ref.starts_with('#') || m_useDepth >= kMostNestedUses || m_copied >= kMostCopiedElements) return {};
    if (!m_ids) {
      m_ids.emplace();
      // Every element with an id, the first of each id winning; walked without recursion.
      std::vector<pugi::xml_node> open{use.root()};
      while (!open.empty()) {
        const pugi::xml_node n = open.back();
        open.pop_back();
        if (const pugi::xml_attribute id = n.attribute("id")) m_ids->try_emplace(id.value(), n);
        for (pugi::xml_node c = n.last_child(); c; c = c.previous_sibling())
          if (c.type() == pugi::node_element) open.push_back(c);
      }
    }
    const auto it = m_ids->find(std::string(ref.substr(1)));
    if (it == m_ids->end()) return {};
    const pugi::xml_node target = it->second;
    for (pugi::xml_node n = use; n; n = n.parent())
      if (n == target) return {};
    for (const Frame& f : m_frames)
      if (f.node == target) return {};
    return target;
  }

  void element(pugi::xml_node node, int32_t groupId)
  {
    const std::string_view name = node.name();
    if (name == "path") {
      const pugi::xml_attribute d = node.attribute("d");
      if (!d) return;
      TPathData data;
      try {
        data.setData(d.value());
      } catch (const PathDataError&) {
        if (m_drawing.malformedPaths++ == 0) m_drawing.firstMalformedPath = d.value();
        return;
      }
      outline(std::move(data), groupId);
    } else if (name == "circle") {
      const auto r = float(length(node, "r", LengthAxis::Diagonal, 1.0));
      // A radius of 0 draws nothing in SVG, and a negative one is an error there.
      if (!(r > 0.0f)) return;
      ellipse(node, r, r, groupId);
    } else if (name == "ellipse") {
      // A radius missing or unreadable takes the other one ("auto"); with neither, or one of 0
      // or below, SVG draws nothing.
      const std::optional<double> rx = lengthAttribute(node, "rx", LengthAxis::Width, viewport());
      const std::optional<double> ry = lengthAttribute(node, "ry", LengthAxis::Height, viewport());
      const auto x = float(rx.value_or(ry.value_or(0.0)));
      const auto y = float(ry.value_or(rx.value_or(0.0)));
      if (!(x > 0.0f) || !(y > 0.0f)) return;
      ellipse(node, x, y, groupId);
    } else if (name == "line") {
      TPathData data;
      data.MoveTo({numberAttribute(node, "x1", 0.0f), numberAttribute(node, "y1", 0.0f)});
      data.LineTo({numberAttribute(node, "x2", 0.0f), numberAttribute(node, "y2", 0.0f)});
      outline(std::move(data), groupId);
    } else if (name == "rect") {
      const float x = numberAttribute(node, "x", 0.0f);
      const float y = numberAttribute(node, "y", 0.0f);
      const float right = node.attribute("width") ? x + numberAttribute(node, "width", 0.0f) : 0.0f;
      const float bottom = node.attribute("height") ? y + numberAttribute(node, "height", 0.0f) : 0.0f;
      TPathData data;
      data.MoveTo({x, y});
      data.LineTo({right, y});
      data.LineTo({right, bottom});
      data.LineTo({x, bottom});
      data.LineTo({x, y});
      outline(std::move(data), groupId);
    } else if (name == "polygon" || name == "polyline") {
      const pugi::xml_attribute attr = node.attribute("points");
      if (!attr) return;
      const std::vector<TPointF> points = pointsOf(attr.value());
      if (points.empty()) return;
      TPathData data;
      data.MoveTo(points.front());
      for (size_t i = 1; i < points.size(); ++i) data.LineTo(points[i]);
      if (name == "polygon" && points.size() >= 2) data.LineTo(points.front());
      outline(std::move(data), groupId);
    } else if (name == "text") {
      const std::optional<std::string> text = plainText(node);
      if (!text || text->empty()) return;
      const TPointF start = combined(m_stack).map({numberAttribute(node, "x", 0.0f), numberAttribute(node, "y", 0.0f)});
      if (!isFinite(start)) return;
      m_drawing.marks.push_back({true, m_drawing.texts.size()});
      m_drawing.texts.push_back({*text, start, groupId});
    }
  }

  // A circle or ellipse element of radii rx and ry about ("cx", "cy"), after the transforms. Where
  // they keep its axes along x and y (moves, scalings, quarter turns; any turn of a circle) it is
  // an ELLIPSE of its extent along x and y. A turned or slanted ellipse becomes its outline, four
  // Bézier curves, as SVG draws it, and so does a circle slanted or stretched along a turned axis.
  void ellipse(pugi::xml_node node, float rx, float ry, int32_t groupId)
  {
    const TPointF center{numberAttribute(node, "cx", 0.0f), numberAttribute(node, "cy", 0.0f)};
    const TMatrix m = combined(m_stack);
    // The images of the two radii, and the extent and tilt of the ellipse they span.
    const double xx = double(rx) * m.m11, xy = double(rx) * m.m12;
    const double yx = double(ry) * m.m21, yy = double(ry) * m.m22;
    const double halfWidth = std::hypot(xx, yx);
    const double halfHeight = std::hypot(xy, yy);
    // A tilt below a millionth of the extent (written numbers' rounding) counts as none.
    constexpr double kUntilted = 1e-6;
    if (std::fabs(xx * xy + yx * yy) > kUntilted * halfWidth * halfHeight) {
      TPathData data;
      data.AddEllipse(TRectF(center.x - rx, center.y - ry, center.x + rx, center.y + ry));
      outline(std::move(data), groupId);
      return;
    }
    const TPointF mapped = m.map(center);
    const auto width = float(2.0 * halfWidth);
    const auto height = float(2.0 * halfHeight);
    if (!isFinite(mapped) || !std::isfinite(width) || !std::isfinite(height)) return;
    m_drawing.marks.push_back({false, m_drawing.circles.size()});
    m_drawing.circles.push_back({mapped, width, height, groupId});
  }

  // A transform may throw the points beyond what a float holds: such an outline counts as
  // unreadable.
  void outline(TPathData data, int32_t groupId)
  {
    ApplyTransformStack(data, m_stack);
    const bool finite = std::all_of(data.points().begin(), data.points().end(), [](const TPathPoint& p) {
      return std::isfinite(p.Point.x) && std::isfinite(p.Point.y);
    });
    if (!finite) {
      if (m_drawing.malformedPaths++ == 0) m_drawing.firstMalformedPath = data.Data().substr(0, 80);
      return;
    }
    m_drawing.outlines.push_back({std::move(data), groupId});
  }

  SvgDrawing& m_drawing;
  const std::function<int32_t()>& m_nextId;
  TransformReader m_transforms;
  std::vector<TMatrix> m_stack;
  std::vector<Viewport> m_viewports; // the root's first
  std::vector<Frame> m_frames;
  std::optional<std::unordered_map<std::string, pugi::xml_node>> m_ids; // made at the first use
  int m_useDepth = 0;
  size_t m_copied = 0;
};

// The root's viewport in user units: its view box, else its width and height, else 100 × 100.
Viewport rootViewport(pugi::xml_node root)
{
  if (const std::optional<std::array<double, 4>> box = viewBoxOf(root)) return {(*box)[2], (*box)[3]};
  const Viewport none;
  const auto absolute = [&](const char* name, LengthAxis axis, double fallback) {
    const std::string_view text = root.attribute(name).value();
    if (text.ends_with('%')) return fallback;
    const std::optional<double> v = parseLength(text, axis, none);
    return v && *v > 0.0 ? *v : fallback;
  };
  return {absolute("width", LengthAxis::Width, none.width), absolute("height", LengthAxis::Height, none.height)};
}

double pathRatioOf(pugi::xml_node root)
{
  if (std::string_view(root.name()) != "svg") return 1.0;
  const std::string_view width = root.attribute("width").value();
  const pugi::xml_attribute viewBoxAttr = root.attribute("viewBox");
  if (!viewBoxAttr) return 1.0;
  const std::vector<std::string_view> viewBox = splitAt(viewBoxAttr.value(), " ,", false);
  if (viewBox.size() < 3) throw SvgImportError("The SVG file's viewBox has fewer than three values.");
  const double w = parseNumber(viewBox[2]).value_or(0.0);
  if (w > 0.0 && !width.empty()) {
    const double ratio = ParseFirstNumber(width) / w;
    if (std::isfinite(ratio) && ratio > 0.0) return ratio;
  }
  return 1.0;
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
  const auto ratio = float(drawing.pathRatio);
  std::vector<std::unique_ptr<TSK_Path>> shapes;
  for (const SvgDrawing::Mark& mark : drawing.marks) {
    std::unique_ptr<TSK_Path> shape = ctx.newShape();
    if (mark.isText) {
      const SvgDrawing::Text& t = drawing.texts[mark.index];
      drawTextPath(*shape, fonts, t.text, t.start * ratio, 10.0f, 0.0f, fontFamily, 0.0f, 1.0f);
      shape->FStartPt = t.start * ratio;
      shape->FGroupID = t.groupId;
    } else {
      const SvgDrawing::Circle& c = drawing.circles[mark.index];
      shape->drawEllipsePath(c.center * ratio, c.width * ratio, c.height * ratio);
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
      SplitPathData(make, o.data, shapes, o.groupId, ratio);
    } else {
      std::unique_ptr<TSK_Path> shape = ctx.newShape();
      shape->SetData(o.data);
      shape->TransformData(TMatrix::scaling(ratio, ratio));
      shape->getBoundary(true);
      shape->FGroupID = o.groupId;
      shapes.push_back(std::move(shape));
    }
    shapesMade[i] = shapes.size() - before;
  }
  return shapes;
}

std::vector<TSK_Path*> pointersOf(const std::vector<std::unique_ptr<TSK_Path>>& shapes)
{
  std::vector<TSK_Path*> list;
  for (const auto& s : shapes) list.push_back(s.get());
  return list;
}

// The width the user wants, asked until it is above 0; nullopt when cancelled.
std::optional<double> askWidth(const EditContext& ctx, SvgImportPrompts& prompts, double currentWidth)
{
  const SettingsState& settings = ctx.state.settings;
  const std::string value = formatShortNumber(currentWidth);
  for (;;) {
    const std::optional<std::string> answer =
        prompts.askText(settings.translate("asksize"), settings.translate("asksizebody"), value);
    if (!answer) return std::nullopt;
    const double wanted = ParseFirstNumber(*answer);
    // A width beyond what a float holds would make every coordinate infinite.
    if (wanted > 0.0 && std::isfinite(float(wanted))) return wanted;
  }
}

} // namespace

std::optional<TMatrix> ParseSvgTransform(std::string_view text)
{
  return TransformReader().read(text);
}

TMatrix SvgTransformToMatrix(std::string_view text)
{
  return ParseSvgTransform(text).value_or(TMatrix());
}

void ApplyTransformStack(TPathData& path, const std::vector<TMatrix>& stack)
{
  if (!stack.empty()) path.ApplyMatrix(combined(stack));
}

SvgDrawing ReadSvgDrawing(std::string_view xml, const std::function<int32_t()>& nextId)
{
  pugi::xml_document doc;
  // No DOCTYPE is read and pugixml expands no entities of its own: only the five predefined
  // ones and character references.
  const pugi::xml_parse_result parsed =
      doc.load_buffer(xml.data(), xml.size(), pugi::parse_default & ~pugi::parse_doctype);
  if (!parsed) throw SvgImportError(std::string("The SVG file is not well-formed XML: ") + parsed.description());
  const pugi::xml_node root = doc.document_element();
  if (!root) throw SvgImportError("The SVG file holds no element.");

  SvgDrawing drawing;
  drawing.pathRatio = pathRatioOf(root);
  SvgWalker walker(drawing, nextId, rootViewport(root));
  for (pugi::xml_node child : root.children()) {
    if (child.type() == pugi::node_element) walker.walk(child, nextId());
  }
  return drawing;
}

std::string SvgImportWarning(const SvgDrawing& drawing)
{
  std::string text;
  if (drawing.invalidTransforms > 0) {
    text += "Warning: Invalid transform string format: " + drawing.firstInvalidTransform;
    if (drawing.invalidTransforms > 1)
      text += " (" + std::to_string(drawing.invalidTransforms) + " elements imported untransformed)";
  }
  if (drawing.malformedPaths > 0) {
    if (!text.empty()) text += "\n";
    text += "Warning: " + std::to_string(drawing.malformedPaths) +
            " path(s) with unreadable path data were skipped, the first: " + drawing.firstMalformedPath.substr(0, 80);
  }
  return text;
}

SvgImportResult ImportSVGFile(const EditContext& ctx, const std::filesystem::path& fileName, bool Disassemble,
                              SvgImportPrompts& prompts, const ITextOutlineProvider& fonts,
                              const std::string& fontFamily)
{
  TShapeList& document = ctx.document();
  std::vector<std::unique_ptr<TSK_Path>> shapes;
  {
    BusyCursor busy(ctx.services);
    const std::string xml = readFileBytes(fileName, kMaxSvgFileBytes);
    const SvgDrawing drawing = ReadSvgDrawing(xml, [&document] { return document.getNextID(); });
    if (const std::string warning = SvgImportWarning(drawing); !warning.empty()) prompts.warn(warning);
    shapes = makeShapes(ctx, drawing, Disassemble, fonts, fontFamily);
  }
  const std::optional<TRectF> bounds = boundsOfShapes(pointersOf(shapes));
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
  if (wanted) {
    const auto k = float(*wanted / bounds->width());
    for (const auto& shape : shapes) ScaleShapeGeometry(*shape, bounds->center(), k, k, false);
  }
  FindIdenticalShapes(shapes);

  UndoStep step(ctx);
  std::vector<TSK_Path*> added;
  for (auto& shape : shapes) {
    shape->SetSelected(true);
    added.push_back(ctx.addToDocument(std::move(shape)));
  }
  if (Disassemble) ctx.UpdateIntersectionsOf(added);
  step.changed();
  prompts.fitView();
  ctx.services.RefreshCanvas();
  return SvgImportResult::Imported;
}

} // namespace skivora
