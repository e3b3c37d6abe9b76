#include "io/ShapeOutput.h"

#include "geometry/SKPath.h"
#include "io/DXFR14Writer.h"
#include "io/DxfR12Writer.h"
#include "io/DxfR14VectorWriter.h"
#include "io/SvgWriter.h"
#include "platform/NumberText.h"

#include <memory>
#include <pugixml.hpp>
#include <stdexcept>

namespace skivora {
namespace {

std::string pointText(const TPointF& p, int decimals)
{
  return formatFixed(p.x, decimals) + "," + formatFixed(p.y, decimals);
}

// The arc as one cubic per piece of at most 90 degrees, in path order. The shape is not changed.
std::vector<std::unique_ptr<TSK_Path>> arcAsCubicShapes(const TSK_Path& arc)
{
  std::unique_ptr<TSK_Path> last = arc.createCopy();
  std::vector<std::unique_ptr<TSK_Path>> pieces = last->splitArc();
  pieces.push_back(std::move(last));
  for (auto& piece : pieces) piece->convertArcToBezier();
  return pieces;
}

std::vector<CubicPiece> arcAsCubicPieces(const TSK_Path& arc)
{
  std::vector<CubicPiece> pieces;
  for (const auto& s : arcAsCubicShapes(arc)) pieces.push_back({s->FStartPt, s->FBezierCp1, s->FBezierCp2, s->FEndPt});
  return pieces;
}

} // namespace

VectorStroke strokeOf(const TSK_Path& shape)
{
  return {shape.FColor, shape.FThickness, shape.FDash, shape.FExportStrokeDashToSVG, shape.FPalletIndex};
}

void writeShape(const TSK_Path& s, VectorWriter& writer, const ShapeOutputOptions& options)
{
  const VectorStroke stroke = strokeOf(s);
  const TShapeKind kind = s.Kind();
  if (kind == TShapeKind::Line) {
    writer.line(s.FStartPt, s.FEndPt, stroke);
  } else if (kind == TShapeKind::Bezier) {
    writer.bezier({s.FStartPt, s.FBezierCp1, s.FBezierCp2, s.FEndPt}, s.Data(), stroke);
  } else if (kind == TShapeKind::Ellipse) {
    writer.ellipse(s.FCenter, s.FWidth, s.FHeight, s.FRotation, s.Data(), stroke);
  } else if (kind == TShapeKind::Arc) {
    writer.arc({s.FCenter, s.FStartPt, s.FEndPt, s.FSweepAngle, s.Data(), [&s] { return arcAsCubicPieces(s); }},
               stroke);
  } else if (kind == TShapeKind::Dot || (kind == TShapeKind::StitchHole && options.holesAsDots)) {
    writer.dot(s.FCenter, options.dotRadius, stroke);
  } else if (kind == TShapeKind::StitchHole || kind == TShapeKind::Other || kind == TShapeKind::Text) {
    writer.outline(s.Data(), stroke);
  }
}

} // namespace skivora

void addToSVG(const TSK_Path& shape, pugi::xml_node svgNode, bool ConvertHolesToDots, float DotSize)
{
  skivora::SvgWriter writer(svgNode);
  skivora::writeShape(shape, writer, {ConvertHolesToDots, DotSize});
}

std::string ToSVG_path(const TSK_Path& shape, bool Skip_M)
{
  using skivora::pointText;
  if (isKind(shape, TShapeKind::Arc)) {
    std::string text;
    bool first = true;
    for (const skivora::CubicPiece& piece : skivora::arcAsCubicPieces(shape)) {
      if (first && !Skip_M) text += "M" + pointText(piece[0], 4) + " ";
      first = false;
      text += "C" + pointText(piece[1], 4) + " " + pointText(piece[2], 4) + " " + pointText(piece[3], 4) + " ";
    }
    return text;
  }
  std::string text = Skip_M ? std::string() : "M" + pointText(shape.FStartPt, 3) + " ";
  if (isKind(shape, TShapeKind::Line)) {
    text += "L" + pointText(shape.FEndPt, 3) + " ";
  } else if (isKind(shape, TShapeKind::Bezier)) {
    text += "C" + pointText(shape.FBezierCp1, 3) + " " + pointText(shape.FBezierCp2, 3) + " " +
            pointText(shape.FEndPt, 3) + " ";
  }
  return text;
}

void setDashArrayForSVG(const TSK_Path& shape, pugi::xml_node node)
{
  if (!shape.FExportStrokeDashToSVG) return;
  const char* pattern = skivora::SvgDashPattern(shape.FDash);
  if (!pattern) return;
  pugi::xml_attribute attr = node.attribute("stroke-dasharray");
  if (!attr) attr = node.append_attribute("stroke-dasharray");
  attr.set_value(pattern);
}

void addToDXF(const TSK_Path& shape, std::vector<std::string>* DxfR12, TDXFR14Writer* DxfR14, bool ConvertHolesToDots,
              float DotSize, const std::string& LayerName, bool FlipYAixis)
{
  const skivora::ShapeOutputOptions options{ConvertHolesToDots, DotSize};
  if (DxfR12) {
    skivora::DxfR12Writer writer(*DxfR12, LayerName, FlipYAixis);
    skivora::writeShape(shape, writer, options);
  } else if (DxfR14) {
    skivora::DxfR14VectorWriter writer(*DxfR14);
    skivora::writeShape(shape, writer, options);
  } else {
    throw std::invalid_argument("addToDXF needs an R12 line list or an R14 writer");
  }
}
