#pragma once
// Drawing items as SVG elements written as text straight into the file's buffer (the SVG
// exporter's "g" group): one element per item, each on its own line, coordinates in millimetres
// as they are, every number with '.' whatever the locale.
#include "io/VectorWriter.h"

#include <string>
#include <string_view>

namespace skivora {

// Empty elements as an indenting XML writer lays them out: `<name a="v" b="w" />` on a line of
// its own after the indent, the attributes in the order they are added, values escaped for a
// double-quoted attribute (&, <, " and control characters).
class SvgElementText {
public:
  SvgElementText(std::string& out, std::string_view indent) : m_out(out), m_indent(indent) {}

  void open(std::string_view name);
  void attribute(std::string_view name, std::string_view value);
  // A number in fixed notation with the given decimals.
  void fixedAttribute(std::string_view name, double value, int decimals);
  void close();

  std::string& out() { return m_out; }

private:
  std::string& m_out;
  std::string_view m_indent;
};

// Appends `text` escaped for a double-quoted XML attribute value.
void appendXmlAttributeText(std::string& out, std::string_view text);

// A paint property ("stroke", "fill") of the colour: an opaque colour as ColorToSVGHex gives it
// (a name or "#RRGGBB"); a translucent one as "#RRGGBB" with its alpha in "<property>-opacity".
void SetSvgPaint(SvgElementText& element, std::string_view property, TAlphaColor color);

// "stroke-width" of a shape's thickness (a tenth of it, millimetres, three decimals); nothing
// for a thickness that is not a finite number, so that renderers take their default width.
void SetSvgStrokeWidth(SvgElementText& element, float thickness);

// "stroke-dasharray" of a dash style, in millimetres; null for solid and custom dashes.
const char* SvgDashPattern(TStrokeDash dash);

class SvgWriter final : public VectorWriter {
public:
  // Elements go to `out`, each line starting with `indent`.
  SvgWriter(std::string& out, std::string_view indent) : m_element(out, indent) {}

  void line(TPointF from, TPointF to, const VectorStroke& stroke) override;
  void bezier(const CubicPiece& curve, const TPathData& outline, const VectorStroke& stroke) override;
  void ellipse(TPointF center, float width, float height, float rotationDeg, const TPathData& outline,
               const VectorStroke& stroke) override;
  void arc(const VectorArc& arc, const VectorStroke& stroke) override;
  void dot(TPointF center, float radius, const VectorStroke& stroke) override;
  void outline(const TPathData& path, const VectorStroke& stroke) override;

private:
  // "d" and "fill" of a path element, then its dash and stroke.
  void pathElement(std::string_view d, const VectorStroke& stroke);
  void dash(const VectorStroke& stroke);
  // Set last on every element.
  void strokeAndClose(const VectorStroke& stroke);

  SvgElementText m_element;
  std::string m_pathData; // kept between items so that its room is reused
};

} // namespace skivora
