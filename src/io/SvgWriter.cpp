#include "io/SvgWriter.h"

#include "geometry/GeometryHelpers.h"
#include "platform/NumberText.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace skivora {
namespace {

// Arcs above this sweep are written as their flattened outline; smaller ones as cubic pieces of
// at most 90 degrees (one cubic strays about 1.8 % from a half circle, but only 0.03 % from a
// quarter circle).
constexpr float kMaxCubicArcSweep = 180.0f;

std::string fixed3(double v)
{
  return formatFixed(v, 3);
}

std::string pointText(const TPointF& p)
{
  return fixed3(p.x) + "," + fixed3(p.y);
}

void setAttribute(pugi::xml_node node, const char* name, const std::string& value)
{
  pugi::xml_attribute attr = node.attribute(name);
  if (!attr) attr = node.append_attribute(name);
  attr.set_value(value.c_str());
}

void setDash(pugi::xml_node node, const VectorStroke& stroke)
{
  if (!stroke.writeDash) return;
  if (const char* pattern = SvgDashPattern(stroke.dash)) setAttribute(node, "stroke-dasharray", pattern);
}

// Set last on every element.
void setStroke(pugi::xml_node node, const VectorStroke& stroke)
{
  SetSvgPaint(node, "stroke", stroke.color);
  setAttribute(node, "stroke-width", fixed3(double(stroke.thickness) * 0.1));
}

std::string cubicText(const CubicPiece& c)
{
  return " C" + pointText(c[1]) + " " + pointText(c[2]) + " " + pointText(c[3]);
}

} // namespace

void SetSvgPaint(pugi::xml_node node, const char* property, TAlphaColor color)
{
  const uint8_t alpha = alphaOf(color);
  if (alpha == 0xFF) {
    setAttribute(node, property, ColorToSVGHex(color));
    return;
  }
  // Renderers read eight digits as RRGGBBAA, so a translucent colour gives its alpha apart.
  char digits[8];
  std::snprintf(digits, sizeof digits, "#%06X", unsigned(color & 0xFFFFFFu));
  setAttribute(node, property, digits);
  setAttribute(node, (std::string(property) + "-opacity").c_str(), formatFixed(alpha / 255.0, 3));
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

pugi::xml_node SvgWriter::element(const char* name)
{
  return m_parent.append_child(name);
}

void SvgWriter::pathElement(const std::string& d, const VectorStroke& stroke)
{
  pugi::xml_node el = element("path");
  setAttribute(el, "d", d);
  setAttribute(el, "fill", "none");
  setDash(el, stroke);
  setStroke(el, stroke);
}

void SvgWriter::line(TPointF from, TPointF to, const VectorStroke& stroke)
{
  pugi::xml_node el = element("line");
  setAttribute(el, "x1", fixed3(from.x));
  setAttribute(el, "y1", fixed3(from.y));
  setAttribute(el, "x2", fixed3(to.x));
  setAttribute(el, "y2", fixed3(to.y));
  setDash(el, stroke);
  setStroke(el, stroke);
}

void SvgWriter::bezier(const CubicPiece& curve, const TPathData& /*outline*/, const VectorStroke& stroke)
{
  pathElement("M" + pointText(curve[0]) + cubicText(curve), stroke);
}

// SVG has no rotated ellipse element of its own; the rotation is not written.
void SvgWriter::ellipse(TPointF center, float width, float height, float /*rotationDeg*/, const TPathData& /*outline*/,
                        const VectorStroke& stroke)
{
  const bool circle = width == height;
  pugi::xml_node el = element(circle ? "circle" : "ellipse");
  setAttribute(el, "cx", fixed3(center.x));
  setAttribute(el, "cy", fixed3(center.y));
  if (circle) {
    setAttribute(el, "r", fixed3(width / 2.0f));
  } else {
    setAttribute(el, "rx", fixed3(width / 2.0f));
    setAttribute(el, "ry", fixed3(height / 2.0f));
  }
  setAttribute(el, "fill", "none");
  setDash(el, stroke);
  setStroke(el, stroke);
}

void SvgWriter::arc(const VectorArc& arc, const VectorStroke& stroke)
{
  if (!(std::fabs(arc.sweepDeg) <= kMaxCubicArcSweep)) {
    pathElement(arc.outline.Data(), stroke);
    return;
  }
  // Written like a Bézier curve, one cubic per piece of at most 90 degrees: a single cubic over
  // a half circle would bulge visibly.
  std::string d;
  for (const CubicPiece& piece : arc.cubicPieces()) {
    if (d.empty()) d = "M" + pointText(piece[0]);
    d += cubicText(piece);
  }
  pathElement(d, stroke);
}

// Dots carry no dash; their radius has two decimals.
void SvgWriter::dot(TPointF center, float radius, const VectorStroke& stroke)
{
  pugi::xml_node el = element("circle");
  setAttribute(el, "cx", fixed3(center.x));
  setAttribute(el, "cy", fixed3(center.y));
  setAttribute(el, "r", formatFixed(radius, 2));
  setAttribute(el, "fill", "none");
  setStroke(el, stroke);
}

void SvgWriter::outline(const TPathData& path, const VectorStroke& stroke)
{
  pathElement(path.Data(), stroke);
}

} // namespace skivora
