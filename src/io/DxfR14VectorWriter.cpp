#include "io/DxfR14VectorWriter.h"

#include "io/DxfR12Writer.h"

#include <cmath>
#include <string>

namespace skivora {
namespace {

// Tolerances the R14 arc takes: the tie between both point orders, and the radius mismatch.
constexpr double kArcAngleTolDeg = 0.00001;
constexpr double kArcRadiusTol = 0.0001;
constexpr int kColor = TDXFR14Writer::kColorByLayer;

std::string layerOf(const VectorStroke& stroke)
{
  return std::to_string(stroke.paletteIndex);
}

} // namespace

void DxfR14VectorWriter::line(TPointF from, TPointF to, const VectorStroke& stroke)
{
  m_out.AddLine(from, to, layerOf(stroke), kColor, stroke.dash);
}

void DxfR14VectorWriter::bezier(const CubicPiece& curve, const TPathData& /*outline*/, const VectorStroke& stroke)
{
  m_out.AddBezierSpline(curve[0], curve[1], curve[2], curve[3], layerOf(stroke), kColor, stroke.dash);
}

// The canvas, the SVG and R12 draw an ELLIPSE's outline with its axes along x and y whatever its
// stored rotation (a value only pasted, kept or set by automation gives); R14 writes the same.
void DxfR14VectorWriter::ellipse(TPointF center, float width, float height, float /*rotationDeg*/,
                                 const TPathData& /*outline*/, const VectorStroke& stroke)
{
  if (std::fabs(double(width) - double(height)) < kDxfCircleTolerance)
    m_out.AddCircle(center, width / 2.0f, layerOf(stroke), kColor, stroke.dash);
  else
    m_out.AddEllipse(center, width / 2.0f, height / 2.0f, 0.0, layerOf(stroke), kColor, stroke.dash);
}

void DxfR14VectorWriter::arc(const VectorArc& arc, const VectorStroke& stroke)
{
  // The writer picks the point order whose counter-clockwise sweep fits; a half circle fits both
  // ways and takes the first point as its start. A positive sweep turns clockwise on screen, so
  // its counter-clockwise DXF arc starts at the end point: hand that one first, or the half
  // circle comes out on the wrong side.
  const bool clockwise = arc.sweepDeg > 0;
  m_out.AddArcCenterTwoPointsAbsSweep(arc.center, clockwise ? arc.end : arc.start, clockwise ? arc.start : arc.end,
                                      std::fabs(arc.sweepDeg), layerOf(stroke), kColor, stroke.dash, kArcAngleTolDeg,
                                      kArcRadiusTol);
}

void DxfR14VectorWriter::dot(TPointF center, float radius, const VectorStroke& stroke)
{
  m_out.AddCircle(center, radius, layerOf(stroke), kColor, stroke.dash);
}

void DxfR14VectorWriter::outline(const TPathData& path, const VectorStroke& stroke)
{
  m_out.AddPathData(path, layerOf(stroke), kColor, stroke.dash);
}

} // namespace skivora
