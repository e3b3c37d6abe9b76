#pragma once
// A shape's output into the vector formats: writeShape hands the shape to any VectorWriter as the
// one drawing item its kind makes. The shape's established SVG and DXF operations follow, as
// free functions over writeShape for one shape at a time (the whole export keeps one writer
// for all shapes instead).
#include "io/VectorWriter.h"

#include <string>
#include <string_view>
#include <vector>

class TDXFR14Writer;
class TSK_Path;
namespace pugi {
class xml_node;
}

namespace skivora {

// The export dialog's choices that shape output follows.
struct ShapeOutputOptions {
  bool holesAsDots = false; // stitching holes written as dots
  float dotRadius = 0.0f;   // radius of every dot, millimetres
};

// LINE, BEZIER, ELLIPSE and ARC as their own items; DOT (and a hole written as a dot) as a dot of
// the options' radius; S_HOLE, OTHER and TEXT as their outline. Any other kind text, and a
// shape whose geometry is not finite (hasFiniteGeometry), writes nothing. The shape is not
// changed.
void writeShape(const TSK_Path& shape, VectorWriter& writer, const ShapeOutputOptions& options);
// The same drawn with the given stroke instead of the shape's own.
void writeShape(const TSK_Path& shape, VectorWriter& writer, const ShapeOutputOptions& options,
                const VectorStroke& stroke);

// Stroke of a shape's item: colour, thickness, dash, whether SVG writes the dash, palette entry.
VectorStroke strokeOf(const TSK_Path& shape);

// ToSVG_path appended to `out`; nothing for a shape whose geometry is not finite.
void appendSvgPathText(const TSK_Path& shape, bool skipMove, std::string& out);

} // namespace skivora

// Appends at most one element for the shape under svgNode: the element is written as the file
// would hold it and read into the node.
void addToSVG(const TSK_Path& shape, pugi::xml_node svgNode, bool ConvertHolesToDots, float DotSize);
// Path text of a LINE, BEZIER or ARC ("%.3f"; arc pieces "%.4f"), each group followed by a blank;
// Skip_M leaves out the leading move. Other kinds give the move alone; a shape whose geometry is
// not finite gives nothing.
std::string ToSVG_path(const TSK_Path& shape, bool Skip_M);
// R12 entity lines appended to DxfR12 when it is given (LayerName and FlipYAixis act on these
// only), else entities added to DxfR14 on the palette layer. Throws std::invalid_argument
// when neither is given.
void addToDXF(const TSK_Path& shape, std::vector<std::string>* DxfR12, TDXFR14Writer* DxfR14, bool ConvertHolesToDots,
              float DotSize, const std::string& LayerName, bool FlipYAixis);
