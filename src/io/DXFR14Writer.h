#pragma once
// Collects drawing entities in memory and writes them as an ASCII DXF file of version R14
// (AC1014): HEADER, TABLES (LTYPE, LAYER), ENTITIES, EOF, every line ended by CR LF.
//
// Points are given in the canvas frame (millimetres, y growing downwards); every Add operation
// negates y on entry, so the stored drawing is y-up and comes out upright in CAD programs.
// Numbers are written with up to 15 significant digits and '.' whatever the locale.
//
// Each Add operation comes in three forms that differ only in the line type: none (the entity
// follows its layer), a dash style (mapped to an "FMX_..." line type whose pattern is written to
// the LTYPE table) or a line type name (upper-cased, registered with an empty pattern).
// An empty layer name stands for layer "0". Colour 256 means "by layer" and is never written.
#include "platform/PathData.h"
#include "platform/PointF.h"
#include "platform/StrokeDash.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Raised when the DXF file cannot be created or written.
class DxfWriteError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TDXFR14Writer {
public:
  static constexpr int kColorByLayer = 256;

  TDXFR14Writer();

  // Empties entities, layers and line types; layer "0" and "CONTINUOUS" stay registered.
  void Clear();

  void AddLine(const TPointF& P1, const TPointF& P2, std::string_view Layer, int ColorACI);
  void AddLine(const TPointF& P1, const TPointF& P2, std::string_view Layer, int ColorACI, TStrokeDash Dash);
  void AddLine(const TPointF& P1, const TPointF& P2, std::string_view Layer, int ColorACI,
               std::string_view LineTypeName);

  void AddCircle(const TPointF& Center, double Radius, std::string_view Layer, int ColorACI);
  void AddCircle(const TPointF& Center, double Radius, std::string_view Layer, int ColorACI, TStrokeDash Dash);
  void AddCircle(const TPointF& Center, double Radius, std::string_view Layer, int ColorACI,
                 std::string_view LineTypeName);

  // Whole ellipse with radius Rx along the direction RotationDeg (canvas frame) and Ry across it.
  // An ellipse with a zero radius cannot be written as a DXF ELLIPSE: it is left out, noted in
  // warnings(), and false is returned.
  bool AddEllipse(const TPointF& Center, double Rx, double Ry, double RotationDeg, std::string_view Layer,
                  int ColorACI);
  bool AddEllipse(const TPointF& Center, double Rx, double Ry, double RotationDeg, std::string_view Layer, int ColorACI,
                  TStrokeDash Dash);
  bool AddEllipse(const TPointF& Center, double Rx, double Ry, double RotationDeg, std::string_view Layer, int ColorACI,
                  std::string_view LineTypeName);

  // One cubic Bezier curve: P0 start, P1 and P2 control points, P3 end.
  void AddBezierSpline(const TPointF& P0, const TPointF& P1, const TPointF& P2, const TPointF& P3,
                       std::string_view Layer, int ColorACI);
  void AddBezierSpline(const TPointF& P0, const TPointF& P1, const TPointF& P2, const TPointF& P3,
                       std::string_view Layer, int ColorACI, TStrokeDash Dash);
  void AddBezierSpline(const TPointF& P0, const TPointF& P1, const TPointF& P2, const TPointF& P3,
                       std::string_view Layer, int ColorACI, std::string_view LineTypeName);

  // ARC about Center through PtA and PtB whose counter-clockwise sweep (after the y flip) comes
  // closest to AbsSweepDeg; PtA first on a tie within AngleTolDeg. The radius is the mean of the
  // two distances; RadiusTol does not change the output. A full turn (a non-zero whole multiple
  // of 360 degrees) is written as a CIRCLE.
  void AddArcCenterTwoPointsAbsSweep(const TPointF& Center, const TPointF& PtA, const TPointF& PtB, double AbsSweepDeg,
                                     std::string_view Layer, int ColorACI, TStrokeDash Dash, double AngleTolDeg,
                                     double RadiusTol);
  void AddArcCenterTwoPointsAbsSweep(const TPointF& Center, const TPointF& PtA, const TPointF& PtB, double AbsSweepDeg,
                                     std::string_view Layer, int ColorACI, std::string_view LineTypeName,
                                     double AngleTolDeg, double RadiusTol);

  // One LINE per line-to and closing segment, one SPLINE per cubic piece.
  void AddPathData(const TPathData& Path, std::string_view Layer, int ColorACI);
  void AddPathData(const TPathData& Path, std::string_view Layer, int ColorACI, TStrokeDash Dash);
  void AddPathData(const TPathData& Path, std::string_view Layer, int ColorACI, std::string_view LineTypeName);

  // The whole file as text. The writer keeps its content, so it can be written again.
  std::string text() const;
  void writeTo(std::ostream& out) const;
  // The whole file handed to `write` in a few pieces, the entities without a copy.
  void writeTo(const std::function<void(std::string_view)>& write) const;
  // Throws DxfWriteError when the file cannot be created or written.
  void SaveToFile(const std::filesystem::path& fileName) const;

  // Streaming, for files too large to hold: the tables come before the entities, so a first pass
  // with KeepEntityText(false) adds every entity to learn the layers and line types only (warnings
  // as well), and a second pass adds them again between BeginStream and EndStream. BeginStream
  // hands the file's head to `write`; the entities follow in pieces of about 1 MB as they are
  // added; EndStream hands on the rest and the foot. The output is the text() of a writer given
  // the second pass alone. EndStream throws std::logic_error when the second pass brought a layer
  // or line type the first did not.
  void KeepEntityText(bool keep) { m_keepText = keep; }
  void BeginStream(std::function<void(std::string_view)> write);
  void EndStream();

  // Entities that could not be written (a degenerate ellipse), one readable line each, in the
  // order of the Add calls. Clear() empties the list.
  const std::vector<std::string>& warnings() const { return m_warnings; }

  // Layer names and line type names in table order.
  std::vector<std::string> layers() const { return {FLayers.begin(), FLayers.end()}; }
  std::vector<std::string> linetypes() const { return {FLinetypes.begin(), FLinetypes.end()}; }

private:
  // Case-insensitive (ASCII) text order; names equal but for case count as one.
  struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };

  // The group code's line; returns the text to append the value to.
  std::string& AddCode(int code);
  void AddCodeStr(int code, std::string_view value);
  void AddCodeFloat(int code, double value);
  void AddCodeInt(int code, long long value);
  void AddPoint(int xCode, const TPointF& p);
  void AddPoint(int xCode, double x, double y);
  static std::string FormatNumber(double value);
  static void AppendNumber(std::string& out, double value);
  static double NormalizeDeg(double deg);
  static double AngleDistDeg(double a, double b);

  void RegisterLayer(std::string_view name);
  void RegisterLinetype(std::string_view name);
  void AddExtrusion();
  // Registers the line type the first time it is used.
  void UseLinetype(std::string_view upperName, const std::vector<double>& pattern);
  std::string_view LinetypeForDash(TStrokeDash dash);
  void AddColorAndLinetype(int colorACI, std::string_view lineType);
  // "0" and the name, the common entity data, then the marker of the entity's own data.
  void BeginEntity(std::string_view name, std::string_view layer, int colorACI, std::string_view lineType,
                   std::string_view subclass);

  // The emitters take points already in the y-up frame.
  void EmitLine(const TPointF& p1, const TPointF& p2, std::string_view layer, int colorACI, std::string_view lineType);
  void EmitCircle(const TPointF& center, double radius, std::string_view layer, int colorACI,
                  std::string_view lineType);
  bool EmitEllipse(const TPointF& center, double rx, double ry, double rotationDeg, std::string_view layer,
                   int colorACI, std::string_view lineType);
  void EmitSpline(const TPointF& p0, const TPointF& p1, const TPointF& p2, const TPointF& p3, std::string_view layer,
                  int colorACI, std::string_view lineType);
  void EmitArc(const TPointF& center, const TPointF& a, const TPointF& b, double absSweepDeg, std::string_view layer,
               int colorACI, std::string_view lineType, double angleTolDeg, double radiusTol);
  void EmitPathData(const TPathData& path, std::string_view layer, int colorACI, std::string_view lineType);

  void WriteTables(std::string& out) const;
  void WriteLTypeTable(std::string& out) const;
  void WriteLayerTable(std::string& out) const;
  // The file's text before and after the entities.
  std::string fileHead() const;
  static std::string_view fileFoot();

  static constexpr size_t kEntityPieceSize = size_t(1) << 20;
  std::vector<std::string> FEntities;                    // group code and value lines in turn, CR LF ended, in pieces
  std::set<std::string, CaseInsensitiveLess> FLayers;    // layer names used
  std::set<std::string, CaseInsensitiveLess> FLinetypes; // upper-case line type names used
  std::map<std::string, std::vector<double>, std::less<>> FLTypeDef; // dash pattern per line type, mm
  std::vector<std::string> m_warnings;
  bool m_keepText = true;
  std::function<void(std::string_view)> m_stream; // set while streaming
  size_t m_streamTables = 0;                      // layers and line types when the head went out
};
