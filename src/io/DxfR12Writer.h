#pragma once
// Drawing items as DXF R12 entity lines (group code and value alternating, one item a line, each
// line ended by CR LF) written straight into the file's text: LINE for lines and every straight
// piece of a curve's flattened outline, CIRCLE for circles and dots. All on one named layer,
// with no colour or line type; numbers with three decimals and '.' whatever the locale. The
// exporter wraps the lines in the file's sections.
#include "io/VectorWriter.h"

#include <string>
#include <string_view>
#include <vector>

namespace skivora {

// Width and height this close make a circle in DXF.
inline constexpr double kDxfCircleTolerance = 1e-16;

class DxfR12Writer final : public VectorWriter {
public:
  // Lines are appended to `text`; flipY negates every y written.
  DxfR12Writer(std::string& text, std::string layerName, bool flipY)
      : m_text(text), m_layer(std::move(layerName)), m_yFactor(flipY ? -1.0 : 1.0)
  {
  }

  void line(TPointF from, TPointF to, const VectorStroke& stroke) override;
  void bezier(const CubicPiece& curve, const TPathData& outline, const VectorStroke& stroke) override;
  void ellipse(TPointF center, float width, float height, float rotationDeg, const TPathData& outline,
               const VectorStroke& stroke) override;
  void arc(const VectorArc& arc, const VectorStroke& stroke) override;
  void dot(TPointF center, float radius, const VectorStroke& stroke) override;
  void outline(const TPathData& path, const VectorStroke& stroke) override;

private:
  void lineEntity(TPointF from, TPointF to);
  void circleEntity(TPointF center, double radius);
  // One LINE per straight piece of the outline flattened as the shapes measure it.
  void segments(const TPathData& path);
  // A group: its code line and its value line.
  void group(std::string_view code, std::string_view value);
  void group(std::string_view code, double value);

  std::string& m_text;
  std::string m_layer;
  double m_yFactor;
};

// The R12 file up to its entities: a comment naming the program, the HEADER with "AC1009", a
// LAYER table holding "Layer1" and the start of the ENTITIES section.
void WriteDxfR12Header(std::string& text);
// The end of the ENTITIES section and the end marker.
void WriteDxfR12Footer(std::string& text);

// Appends the CR LF ended lines of `text` to `lines`, one entry per line.
void appendDxfLines(std::vector<std::string>& lines, std::string_view text);

// The whole R12 file around entity lines that a DxfR12Writer on layer "Layer1" wrote, every line
// ended by CR LF.
std::string DxfR12FileText(const std::vector<std::string>& entityLines);

} // namespace skivora
