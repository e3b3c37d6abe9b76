#include "io/SvgWriter.h"

#include "geometry/GeometryHelpers.h"
#include "platform/NumberText.h"

#include <cmath>
#include <cstdio>

namespace skivora {
namespace {

// Arcs above this sweep are written as their flattened outline; smaller ones as cubic pieces of
// at most 90 degrees (one cubic strays about 1.8 % from a half circle, but only 0.03 % from a
// quarter circle).
constexpr float kMaxCubicArcSweep = 180.0f;

void appendPoint(std::string& out, const TPointF& p)
{
  appendFixed(out, p.x, 3);
  out += ',';
  appendFixed(out, p.y, 3);
}

void appendCubic(std::string& out, const CubicPiece& c)
{
  out += " C";
  appendPoint(out, c[1]);
  out += ' ';
  appendPoint(out, c[2]);
  out += ' ';
  appendPoint(out, c[3]);
}

} // namespace

void appendXmlAttributeText(std::string& out, std::string_view text)
{
  size_t plain = 0; // start of the run not yet copied
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 32 && c != '&' && c != '<' && c != '"') continue;
    out.append(text.substr(plain, i - plain));
    plain = i + 1;
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '"':
      out += "&quot;";
      break;
    default: // a control character as a two-digit reference, as XML writers give it
      out += "&#";
      out += char('0' + c / 10);
      out += char('0' + c % 10);
      out += ';';
      break;
    }
  }
  out.append(text.substr(plain));
}

void SvgElementText::open(std::string_view name)
{
  m_out += m_indent;
  m_out += '<';
  m_out += name;
}

void SvgElementText::attribute(std::string_view name, std::string_view value)
{
  m_out += ' ';
  m_out += name;
  m_out += "=\"";
  appendXmlAttributeText(m_out, value);
  m_out += '"';
}

void SvgElementText::fixedAttribute(std::string_view name, double value, int decimals)
{
  m_out += ' ';
  m_out += name;
  m_out += "=\"";
  appendFixed(m_out, value, decimals);
  m_out += '"';
}

void SvgElementText::close()
{
  m_out += " />\n";
}

void SetSvgPaint(SvgElementText& element, std::string_view property, TAlphaColor color)
{
  const uint8_t alpha = alphaOf(color);
  if (alpha == 0xFF) {
    element.attribute(property, ColorToSVGHex(color));
    return;
  }
  // Renderers read eight digits as RRGGBBAA, so a translucent colour gives its alpha apart.
  char digits[8];
  std::snprintf(digits, sizeof digits, "#%06X", unsigned(color & 0xFFFFFFu));
  element.attribute(property, digits);
  char name[32];
  const int length = std::snprintf(name, sizeof name, "%.*s-opacity", int(property.size()), property.data());
  element.fixedAttribute(std::string_view(name, size_t(length)), alpha / 255.0, 3);
}

void SetSvgStrokeWidth(SvgElementText& element, float thickness)
{
  if (std::isfinite(thickness)) element.fixedAttribute("stroke-width", double(thickness) * 0.1, 3);
}

const char* SvgDashPattern(TStrokeDash dash)
{
  switch (dash) {
  case TStrokeDash::Dash:
    return "3 1";
  case TStrokeDash::Dot:
    return "1";
  case TStrokeDash::DashDot:
    return "3 1 1 1";
  case TStrokeDash::DashDotDot:
    return "3 1 1 1 1 1";
  case TStrokeDash::Solid:
  case TStrokeDash::Custom:
    break;
  }
  return nullptr;
}

void SvgWriter::dash(const VectorStroke& stroke)
{
  if (!stroke.writeDash) return;
  if (const char* pattern = SvgDashPattern(stroke.dash)) m_element.attribute("stroke-dasharray", pattern);
}

void SvgWriter::strokeAndClose(const VectorStroke& stroke)
{
  SetSvgPaint(m_element, "stroke", stroke.color);
  SetSvgStrokeWidth(m_element, stroke.thickness);
  m_element.close();
}

void SvgWriter::pathElement(std::string_view d, const VectorStroke& stroke)
{
  m_element.open("path");
  m_element.attribute("d", d);
  m_element.attribute("fill", "none");
  dash(stroke);
  strokeAndClose(stroke);
}

void SvgWriter::line(TPointF from, TPointF to, const VectorStroke& stroke)
{
  m_element.open("line");
  m_element.fixedAttribute("x1", from.x, 3);
  m_element.fixedAttribute("y1", from.y, 3);
  m_element.fixedAttribute("x2", to.x, 3);
  m_element.fixedAttribute("y2", to.y, 3);
  dash(stroke);
  strokeAndClose(stroke);
}

void SvgWriter::bezier(const CubicPiece& curve, const TPathData& /*outline*/, const VectorStroke& stroke)
{
  m_pathData = "M";
  appendPoint(m_pathData, curve[0]);
  appendCubic(m_pathData, curve);
  pathElement(m_pathData, stroke);
}

// SVG has no rotated ellipse element of its own; the rotation is not written.
void SvgWriter::ellipse(TPointF center, float width, float height, float /*rotationDeg*/, const TPathData& /*outline*/,
                        const VectorStroke& stroke)
{
  const bool circle = width == height;
  m_element.open(circle ? "circle" : "ellipse");
  m_element.fixedAttribute("cx", center.x, 3);
  m_element.fixedAttribute("cy", center.y, 3);
  if (circle) {
    m_element.fixedAttribute("r", width / 2.0f, 3);
  } else {
    m_element.fixedAttribute("rx", width / 2.0f, 3);
    m_element.fixedAttribute("ry", height / 2.0f, 3);
  }
  m_element.attribute("fill", "none");
  dash(stroke);
  strokeAndClose(stroke);
}

void SvgWriter::arc(const VectorArc& arc, const VectorStroke& stroke)
{
  if (!(std::fabs(arc.sweepDeg) <= kMaxCubicArcSweep)) {
    pathElement(arc.outline.Data(), stroke);
    return;
  }
  // Written like a Bézier curve, one cubic per piece of at most 90 degrees: a single cubic over
  // a half circle would bulge visibly.
  m_pathData.clear();
  for (const CubicPiece& piece : arc.cubicPieces()) {
    if (m_pathData.empty()) {
      m_pathData = "M";
      appendPoint(m_pathData, piece[0]);
    }
    appendCubic(m_pathData, piece);
  }
  pathElement(m_pathData, stroke);
}

// Dots carry no dash; their radius has two decimals.
void SvgWriter::dot(TPointF center, float radius, const VectorStroke& stroke)
{
  m_element.open("circle");
  m_element.fixedAttribute("cx", center.x, 3);
  m_element.fixedAttribute("cy", center.y, 3);
  m_element.fixedAttribute("r", radius, 2);
  m_element.attribute("fill", "none");
  strokeAndClose(stroke);
}

void SvgWriter::outline(const TPathData& path, const VectorStroke& stroke)
{
  pathElement(path.Data(), stroke);
}

} // namespace skivora
