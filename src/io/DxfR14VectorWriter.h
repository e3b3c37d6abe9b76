#pragma once
// Drawing items as entities of a DXF R14 writer: each item on the layer named after its palette
// entry, coloured by layer, with its dash as the line type. The R14 writer flips y itself.
#include "io/DXFR14Writer.h"
#include "io/VectorWriter.h"

namespace skivora {

class DxfR14VectorWriter final : public VectorWriter {
public:
  explicit DxfR14VectorWriter(TDXFR14Writer& out) : m_out(out) {}

  void line(TPointF from, TPointF to, const VectorStroke& stroke) override;
  void bezier(const CubicPiece& curve, const TPathData& outline, const VectorStroke& stroke) override;
  void ellipse(TPointF center, float width, float height, float rotationDeg, const TPathData& outline,
               const VectorStroke& stroke) override;
  void arc(const VectorArc& arc, const VectorStroke& stroke) override;
  void dot(TPointF center, float radius, const VectorStroke& stroke) override;
  void outline(const TPathData& path, const VectorStroke& stroke) override;

private:
  TDXFR14Writer& m_out;
};

} // namespace skivora
