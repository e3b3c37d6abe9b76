#pragma once
// Drawing items as SVG elements under one parent node (the SVG exporter's "g" group): one
// element per item, coordinates in millimetres as they are, every number with '.' whatever the
// locale.
#include "io/VectorWriter.h"

#include <pugixml.hpp>

namespace skivora {

// A paint property ("stroke", "fill") of the colour: an opaque colour as ColorToSVGHex gives it
// (a name or "#RRGGBB"); a translucent one as "#RRGGBB" with its alpha in "<property>-opacity".
void SetSvgPaint(pugi::xml_node node, const char* property, TAlphaColor color);

// "stroke-dasharray" of a dash style, in millimetres; null for solid and custom dashes.
const char* SvgDashPattern(TStrokeDash dash);

class SvgWriter final : public VectorWriter {
public:
  explicit SvgWriter(pugi::xml_node parent) : m_parent(parent) {}

  void line(TPointF from, TPointF to, const VectorStroke& stroke) override;
  void bezier(const CubicPiece& curve, const TPathData& outline, const VectorStroke& stroke) override;
  void ellipse(TPointF center, float width, float height, float rotationDeg, const TPathData& outline,
               const VectorStroke& stroke) override;
  void arc(const VectorArc& arc, const VectorStroke& stroke) override;
  void dot(TPointF center, float radius, const VectorStroke& stroke) override;
  void outline(const TPathData& path, const VectorStroke& stroke) override;

private:
  // A new element with the given name; its attributes follow in the order they are set.
  pugi::xml_node element(const char* name);
  // "d" and "fill" of a path element, then its dash and stroke.
  void pathElement(const std::string& d, const VectorStroke& stroke);

  pugi::xml_node m_parent;
};

} // namespace skivora
