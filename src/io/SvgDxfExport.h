#pragma once
// The SVG and DXF export of a whole document: which shapes go out, chains of touching lines,
// curves and arcs joined into one SVG path each, and the file itself (an SVG document, the DXF
// R12 text frame, or the R14 writer's file). The SVG and R12 text is written straight into one
// growing buffer as the shapes go out, and so are the R14 entities once a first pass without
// text has found the layers and line types the R14 tables list ahead of them: the export's time
// grows with the size of the file.
//
// The user's document stays exactly as it was (no undo step, no changed mark): a chain member
// that must be turned round is turned as a copy of its own, and a stitching hole is written in
// the hole colour without being recoloured.
#include "document/FileReplace.h"
#include "platform/AlphaColor.h"
#include "platform/PointF.h"

#include <filesystem>
#include <string>
#include <vector>

class TSK_Path;
class TShapeList;

namespace skivora {

class LinePalette;

enum class ExportFormat { Svg, Dxf };

// "SVG" is SVG; every other kind text is DXF.
ExportFormat exportFormatOf(const std::string& kind);

// Everything the export follows: the export dialog's choices, the settings and the window's view.
struct SvgDxfExportOptions {
  ExportFormat format = ExportFormat::Svg;
  bool holesAsDots = true;       // stitching holes written as dots of dotRadius
  bool includeTemplates = false; // OTHER shapes
  bool includeText = false;      // TEXT and dimension shapes
  float dotRadius = 0.5f;        // millimetres
  bool useDxfR14 = true;         // DXF as R14 (always y up), else R12
  bool dxfInvertY = true;        // R12 only: y negated
  bool doNotOutputStrokeDash = true;
  bool doNotExportHiddenLineType = true;
  bool exportOnlySelected = false;
  bool showDimensionShapes = true;             // dimension shapes are left out while hidden
  TAlphaColor stitchingHoleColor = 0xFF000000; // holes are written in this colour
};

// The touching tolerance of chain ends, millimetres (strictly below).
inline constexpr float kChainTouchTolerance = 0.2f;

// True when both shapes have the same colour, thickness (exactly) and dash.
bool SameStrokeStyle(const TSK_Path& a, const TSK_Path& b);

// The backward walk: from `shape`, the first shape of its chain in `group`. A candidate touches
// the current first member's start with either end, has the same stroke and palette entry and
// is not in `chain` yet; it is turned round when its start is the touching end. Every member
// found is appended to `chain`.
TSK_Path* BuildShapeChain(TSK_Path* shape, const std::vector<TSK_Path*>& group, std::vector<TSK_Path*>& chain);

// The forward step: the shape of `group` that continues the chain after `shape` (same palette
// entry, an end touching the shape's end; turned round so that its start meets it), or null.
TSK_Path* NextConnectedShape(const TSK_Path& shape, const std::vector<TSK_Path*>& group);

// The start of an SVG export whose drawing covers `bounds`: the XML declaration, the root
// element "svg" (width, height, version, viewBox, preserveAspectRatio) opened, and its
// description, appended to `out`.
void CreateSvgRoot(const TRectF& bounds, std::string& out);

// What one export made: the file's bytes, how many shapes went into them, and how many shapes
// were left out because the format cannot hold them (not finite, or in an SVG beyond single
// values).
struct ExportedDrawing {
  int count = 0;
  int unwritable = 0;
  std::string bytes;
};

// The shapes an export wrote, and those it left out because the format cannot hold them.
struct ExportCounts {
  int written = 0;
  int unwritable = 0;
};

// The export's file text handed to `write` piece by piece as the shapes go out; returns the
// number of shapes written. With no shape to write nothing is handed over. `palette` tells which
// entries are hidden; null keeps every shape. The document is not changed.
int WriteSvgOrDxf(const TShapeList& document, const LinePalette* palette, const SvgDxfExportOptions& options,
                  const ByteSink& write);

// The export of the document's shapes as the options say, without writing a file. `palette`
// tells which entries are hidden; null keeps every shape. The document is not changed.
ExportedDrawing BuildSvgOrDxf(const TShapeList& document, const LinePalette* palette,
                              const SvgDxfExportOptions& options);

// The whole export: the file is written (through a temporary file renamed into place) only when
// at least one shape went out; returns the counts. Throws FileIoError when the file cannot be
// written; an existing file is then left as it was.
ExportCounts ExportSvgOrDxfCounting(const TShapeList& document, const LinePalette* palette,
                                    const std::filesystem::path& fileName, const SvgDxfExportOptions& options);
// The same, the count of shapes written only.
int ExportSvgOrDxf(const TShapeList& document, const LinePalette* palette, const std::filesystem::path& fileName,
                   const SvgDxfExportOptions& options);

} // namespace skivora
