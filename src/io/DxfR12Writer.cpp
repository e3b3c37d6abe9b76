/*
 * Turns drawing items into DXF R12 LINE and CIRCLE entities: each override ends in one of two
 * emitters, directly or through the flattened outline, and the stroke is ignored throughout.
 */
#include "io/DxfR12Writer.h"

#include "geometry/SKPathMeasure.h"
#include "platform/NumberText.h"

#include <cmath>

namespace skivora {
namespace {

std::string fixed3(double v)
{
  return formatFixed(v, 3);
}

} // namespace

void DxfR12Writer::lineEntity(TPointF from, TPointF to)
{
  // Codes and values must strictly alternate, since a reader pairs them by position; with y
  // flipped, 2.5 becomes "-2.500".
  m_lines.insert(m_lines.end(), {"0", "LINE", "8", m_layer, "10", fixed3(from.x), "20", fixed3(from.y * m_yFactor),
                                 "11", fixed3(to.x), "21", fixed3(to.y * m_yFactor)});
}

void DxfR12Writer::circleEntity(TPointF center, double radius)
{
  m_lines.insert(m_lines.end(), {"0", "CIRCLE", "8", m_layer, "10", fixed3(center.x), "20",
                                 fixed3(center.y * m_yFactor), "40", fixed3(radius)});
}

void DxfR12Writer::segments(const TPathData& path)
{
  // Each rectangle only carries a piece's two end points in its corners; no pieces, no entities.
  for (const TRectF& piece : OutlineIntervals(path)) lineEntity(piece.topLeft(), piece.bottomRight());
}

void DxfR12Writer::line(TPointF from, TPointF to, const VectorStroke& /*stroke*/)
{
  lineEntity(from, to);
}

void DxfR12Writer::bezier(const CubicPiece& /*curve*/, const TPathData& outline, const VectorStroke& /*stroke*/)
{
  segments(outline);
}

void DxfR12Writer::ellipse(TPointF center, float width, float height, float /*rotationDeg*/, const TPathData& outline,
                           const VectorStroke& /*stroke*/)
{
  // R12 has no ELLIPSE entity, so 10 by 10 becomes a CIRCLE of radius 5, while 10 by 6 becomes
  // LINEs.
  if (std::fabs(double(width) - double(height)) < kDxfCircleTolerance)
    circleEntity(center, width / 2.0f);
  else
    segments(outline);
}

void DxfR12Writer::arc(const VectorArc& arc, const VectorStroke& /*stroke*/)
{
  segments(arc.outline);
}

void DxfR12Writer::dot(TPointF center, float radius, const VectorStroke& /*stroke*/)
{
  circleEntity(center, radius);
}

void DxfR12Writer::outline(const TPathData& path, const VectorStroke& /*stroke*/)
{
  segments(path);
}

} // namespace skivora
