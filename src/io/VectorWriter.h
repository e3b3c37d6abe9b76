#pragma once
// The drawing items every vector exporter takes, whatever its format. A shape is handed over as
// one item (ShapeOutput.h decides which); each writer puts the item into its format the best way
// the format allows: SVG elements, DXF R12 lines and circles, DXF R14 entities now, the print,
// PDF and STL outputs later.
//
// Points are model millimetres with y growing downwards, as the shapes hold them; a writer that
// wants y up flips it itself. Curved items carry their flattened stand-in too (`outline`, the
// shape's own outline), for formats that hold only straight pieces.
#include "platform/AlphaColor.h"
#include "platform/PathData.h"
#include "platform/PointF.h"
#include "platform/StrokeDash.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace skivora {

// How an item is drawn.
struct VectorStroke {
  TAlphaColor color = 0;
  float thickness = 0.0f; // the shape's thickness; a tenth of it is millimetres
  TStrokeDash dash = TStrokeDash::Solid;
  bool writeDash = false;   // formats that may leave the dash out write it only when set
  int32_t paletteIndex = 0; // formats with layers put the item on this palette entry's layer
};

// One cubic Bézier piece: start, first control point, second control point, end.
using CubicPiece = std::array<TPointF, 4>;

struct VectorArc {
  TPointF center;
  TPointF start;
  TPointF end;
  float sweepDeg = 0.0f; // signed: positive turns from +x towards +y (clockwise on screen)
  const TPathData& outline;
  // The arc as cubic pieces of at most 90 degrees in path order, worked out only when a format
  // asks for them.
  std::function<std::vector<CubicPiece>()> cubicPieces;
};

class VectorWriter {
public:
  virtual ~VectorWriter() = default;

  virtual void line(TPointF from, TPointF to, const VectorStroke& stroke) = 0;
  virtual void bezier(const CubicPiece& curve, const TPathData& outline, const VectorStroke& stroke) = 0;
  // A whole ellipse by the size of its box; a width equal to the height makes a circle.
  virtual void ellipse(TPointF center, float width, float height, float rotationDeg, const TPathData& outline,
                       const VectorStroke& stroke) = 0;
  virtual void arc(const VectorArc& arc, const VectorStroke& stroke) = 0;
  // A marker dot of the export's dot radius (a dot, or a stitching hole written as a dot).
  virtual void dot(TPointF center, float radius, const VectorStroke& stroke) = 0;
  // A free outline (holes, texts, free shapes) as it stands.
  virtual void outline(const TPathData& path, const VectorStroke& stroke) = 0;
};

} // namespace skivora
