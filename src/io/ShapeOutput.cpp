/*
 * Turns a shape into vector output by choosing, from its kind, the one VectorWriter call that
 * draws it, and separately builds SVG path text. The functions at the end serve one shape at a
 * time: they set up a writer or a text buffer, run the shared code and hand the result to the
 * node, line list or caller. Both routes drop a shape without finite geometry before any output,
 * and both take an arc's cubics from the same helper, which splits a copy.
 */
#include "io/ShapeOutput.h"

#include "geometry/FiniteGeometry.h"
#include "geometry/SKPath.h"
#include "io/DXFR14Writer.h"
#include "io/DxfR12Writer.h"
#include "io/DxfR14VectorWriter.h"
#include "io/SvgWriter.h"
#include "platform/NumberText.h"

#include <initializer_list>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>

namespace skivora {
namespace {

void appendPoint(std::string& out, const TPointF& p, int decimals)
{
  appendFixed(out, p.x, decimals);
  out += ',';
  appendFixed(out, p.y, decimals);
}

// The arc as one cubic per piece of at most 90 degrees, in path order. The shape is not changed.
std::vector<std::unique_ptr<TSK_Path>> arcAsCubicShapes(const TSK_Path& arc)
{
  // splitArc returns the leading pieces and leaves the final one in the shape it was called on, so
  // that shape is pushed last to keep path order.
  std::unique_ptr<TSK_Path> last = arc.createCopy();
  std::vector<std::unique_ptr<TSK_Path>> pieces = last->splitArc();
  pieces.push_back(std::move(last));
  for (auto& piece : pieces) piece->convertArcToBezier();
  return pieces;
}

// Each piece holds start, first control, second control and end point, the order appendSvgPathText
// indexes.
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
  writeShape(s, writer, options, strokeOf(s));
}

void writeShape(const TSK_Path& s, VectorWriter& writer, const ShapeOutputOptions& options, const VectorStroke& stroke)
{
  // No format can hold an infinite or undefined number; such a shape is written as nothing.
  if (!hasFiniteGeometry(s)) return;
  const TShapeKind kind = s.Kind();
  if (kind == TShapeKind::Line) {
    writer.line(s.FStartPt, s.FEndPt, stroke);
  } else if (kind == TShapeKind::Bezier) {
    writer.bezier({s.FStartPt, s.FBezierCp1, s.FBezierCp2, s.FEndPt}, s.Data(), stroke);
  } else if (kind == TShapeKind::Ellipse) {
    writer.ellipse(s.FCenter, s.FWidth, s.FHeight, s.FRotation, s.Data(), stroke);
  } else if (kind == TShapeKind::Arc) {
    // The cubics are passed as a callable, so the arc is split only if the writer asks for them.
    // It holds s by reference and must not be kept beyond this call.
    writer.arc({s.FCenter, s.FStartPt, s.FEndPt, s.FSweepAngle, s.Data(), [&s] { return arcAsCubicPieces(s); }},
               stroke);
  } else if (kind == TShapeKind::Dot || (kind == TShapeKind::StitchHole && options.holesAsDots)) {
    // This test has to come before the outline branch, which would otherwise take every hole.
    writer.dot(s.FCenter, options.dotRadius, stroke);
  } else if (kind == TShapeKind::StitchHole || kind == TShapeKind::Other || kind == TShapeKind::Text) {
    writer.outline(s.Data(), stroke);
  }
}

void appendSvgPathText(const TSK_Path& shape, bool skipMove, std::string& out)
{
  if (!hasFiniteGeometry(shape)) return;
  // Each group: the command letter, its points apart by blanks, a blank after the last.
  const auto group = [&out](char command, std::initializer_list<const TPointF*> points, int decimals) {
    out += command;
    bool first = true;
    for (const TPointF* p : points) {
      if (!first) out += ' ';
      first = false;
      appendPoint(out, *p, decimals);
    }
    out += ' ';
  };
  if (isKind(shape, TShapeKind::Arc)) {
    // Each piece starts where the one before ended, so only the first needs a move: an arc of 200
    // degrees gives one M and at least three C groups.
    bool first = true;
    for (const CubicPiece& piece : arcAsCubicPieces(shape)) {
      if (first && !skipMove) group('M', {&piece[0]}, 4);
      first = false;
      group('C', {&piece[1], &piece[2], &piece[3]}, 4);
    }
    return;
  }
  // Leaving out the move fits only text that already ends at this shape's start point; nothing
  // here checks that.
  if (!skipMove) group('M', {&shape.FStartPt}, 3);
  if (isKind(shape, TShapeKind::Line))
    group('L', {&shape.FEndPt}, 3);
  else if (isKind(shape, TShapeKind::Bezier))
    group('C', {&shape.FBezierCp1, &shape.FBezierCp2, &shape.FEndPt}, 3);
}

} // namespace skivora

void addToSVG(const TSK_Path& shape, pugi::xml_node svgNode, bool ConvertHolesToDots, float DotSize)
{
  std::string text;
  skivora::SvgWriter writer(text, "");
  skivora::writeShape(shape, writer, {ConvertHolesToDots, DotSize});
  // A shape that wrote nothing leaves the text empty, and the node is then not touched.
  if (!text.empty()) svgNode.append_buffer(text.data(), text.size());
}

std::string ToSVG_path(const TSK_Path& shape, bool Skip_M)
{
  std::string text;
  skivora::appendSvgPathText(shape, Skip_M, text);
  return text;
}

void addToDXF(const TSK_Path& shape, std::vector<std::string>* DxfR12, TDXFR14Writer* DxfR14, bool ConvertHolesToDots,
              float DotSize, const std::string& LayerName, bool FlipYAixis)
{
  const skivora::ShapeOutputOptions options{ConvertHolesToDots, DotSize};
  // When both targets are given, only the R12 list is filled.
  if (DxfR12) {
    std::string text;
    skivora::DxfR12Writer writer(text, LayerName, FlipYAixis);
    skivora::writeShape(shape, writer, options);
    skivora::appendDxfLines(*DxfR12, text);
  } else if (DxfR14) {
    skivora::DxfR14VectorWriter writer(*DxfR14);
    skivora::writeShape(shape, writer, options);
  } else {
    // Thrown whatever the shape, even one that would have written nothing.
    throw std::invalid_argument("addToDXF needs an R12 line list or an R14 writer");
  }
}
