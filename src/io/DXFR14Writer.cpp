/*
 * Builds the text of a DXF drawing, as lines of group codes and values, from shapes given in
 * canvas coordinates. The public Add methods turn the y axis over and hand on to the Emit methods,
 * which write each entity through BeginEntity and the AddCode methods into the text pieces of
 * FEntities. On the way they collect the layer and line type names, which the file lists in tables
 * ahead of the entities. So the head can be written only once all names are known: either the text
 * is kept and written at the end, or the same entities are added a second time between BeginStream
 * and EndStream and their text goes out as it is made.
 */
#include "io/DXFR14Writer.h"

#include "platform/NumberText.h"
#include "translations/ProgramMessages.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <numbers>
#include <ostream>
#include <stdexcept>

namespace {

constexpr std::string_view kDefaultLayer = "0";
constexpr std::string_view kContinuous = "CONTINUOUS";
// A close adds a segment only when the path has not already come back to its start.
constexpr double kClosePointTolerance = 0.000001;

// The canvas y axis runs down and the DXF one up: (3, 5) becomes (3, -5). A point must pass
// through here exactly once on its way to the file.
TPointF flipY(const TPointF& p)
{
  return {p.x, -p.y};
}

// Folds only the ASCII letters, whatever the locale, so that the bytes of a UTF-8 name are never
// altered.
char asciiLower(char c)
{
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string asciiUpper(std::string_view s)
{
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

std::string_view layerOrDefault(std::string_view layer)
{
  return layer.empty() ? kDefaultLayer : layer;
}

// True when asciiUpper would change nothing: digits, underscores and an empty text pass too. It
// saves AddColorAndLinetype a copy of the name.
bool isAsciiUpper(std::string_view s)
{
  return std::none_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

void appendInt(std::string& out, long long v)
{
  // The longest 64-bit number takes 20 characters with its sign, so the conversion cannot run out
  // of room.
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof(buf), v).ptr);
}

// A handle: a hexadecimal number, upper case.
void appendHandle(std::string& out, unsigned long long handle)
{
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof(buf), handle, 16).ptr;
  for (char* c = buf; c != end; ++c)
    if (*c >= 'a' && *c <= 'f') *c = char(*c - 'a' + 'A');
  // Group code 5 introduces a handle.
  out += "5\r\n";
  out.append(buf, end);
  out += "\r\n";
}

void appendLine(std::string& out, std::string_view line)
{
  out += line;
  out += "\r\n";
}

void appendLines(std::string& out, std::initializer_list<std::string_view> lines)
{
  for (std::string_view line : lines) appendLine(out, line);
}

// The line types that dash styles map to, with their patterns in millimetres.
const std::vector<double> kNoPattern;
// A positive element is a stroke and a negative one a gap. The dots in the patterns below are
// strokes of 0.05.
const std::vector<double> kDashPattern{0.5, -0.25};
const std::vector<double> kDotPattern{0.05, -0.25};
const std::vector<double> kDashDotPattern{0.5, -0.2, 0.05, -0.2};
const std::vector<double> kDashDotDotPattern{0.5, -0.2, 0.05, -0.2, 0.05, -0.2};

} // namespace

// Orders names without regard to ASCII case, so that "Walls" and "WALLS" count as the same name.
// Bytes compare as unsigned, which puts non-ASCII letters after ASCII ones, and of two names with
// a common beginning the shorter comes first.
bool TDXFR14Writer::CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const
{
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(asciiLower(a[i]));
    const auto cb = static_cast<unsigned char>(asciiLower(b[i]));
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}

TDXFR14Writer::TDXFR14Writer()
{
  Clear();
}

void TDXFR14Writer::Clear()
{
  FEntities.clear();
  FLayers.clear();
  FLinetypes.clear();
  FLTypeDef.clear();
  m_warnings.clear();
  // The default layer and CONTINUOUS go back in after the clearing, so an empty drawing has them
  // too. Each layer record names CONTINUOUS as its line type, so that entry must exist in the line
  // type table.
  RegisterLayer(kDefaultLayer);
  UseLinetype(kContinuous, kNoPattern);
}

// ---- number and group text ----

std::string TDXFR14Writer::FormatNumber(double value)
{
  std::string out;
  AppendNumber(out, value);
  return out;
}

void TDXFR14Writer::AppendNumber(std::string& out, double value)
{
  // A negative zero (a flipped y of 0, sin(-0)) reads as zero.
  if (value == 0.0) value = 0.0;
  char buf[skivora::kMaxGeneralNumberText];
  out.append(buf, skivora::formatGeneralInto(buf, value, 15, false));
}

// Folds an angle into [0, 360): -90 becomes 270 and 720 becomes 0.
double TDXFR14Writer::NormalizeDeg(double deg)
{
  double r = deg - std::floor(deg / 360.0) * 360.0;
  if (r < 0.0) r += 360.0;
  // A tiny negative angle rounds up to 360 above; it belongs at 0.
  if (r >= 360.0) r -= 360.0;
  return r;
}

// The shorter way round between two angles: 350 and 10 are 20 apart, not 340. Both must already
// lie in [0, 360), as NormalizeDeg leaves them.
double TDXFR14Writer::AngleDistDeg(double a, double b)
{
  double d = std::fabs(a - b);
  if (d > 180.0) d = 360.0 - d;
  return d;
}

// Starts a group: writes the code line and returns the text to which the caller must append the
// value and its line end. The size is tested only here, so a code and its value stay in one piece,
// and the spare 256 bytes take the group that runs past the limit. The returned reference should
// be used before the next call, which may send off and clear the piece.
std::string& TDXFR14Writer::AddCode(int code)
{
  // Pieces of a bounded size: a large drawing's text is never copied to grow. While streaming,
  // a full piece goes out and its room takes the next one, so the text stays in warm memory.
  if (m_stream && !FEntities.empty() && FEntities.back().size() >= kEntityPieceSize) {
    m_stream(FEntities.back());
    FEntities.back().clear();
  } else if (FEntities.empty() || FEntities.back().size() >= kEntityPieceSize) {
    FEntities.emplace_back();
    FEntities.back().reserve(kEntityPieceSize + 256);
  }
  std::string& out = FEntities.back();
  appendInt(out, code);
  out += "\r\n";
  return out;
}

void TDXFR14Writer::AddCodeStr(int code, std::string_view value)
{
  // With m_keepText off no entity text is made, yet the callers still register layers and line
  // types. AddCode itself does not look at the flag, so each method that calls it must test it
  // first.
  if (m_keepText) appendLine(AddCode(code), value);
}

void TDXFR14Writer::AddCodeFloat(int code, double value)
{
  if (!m_keepText) return;
  std::string& out = AddCode(code);
  AppendNumber(out, value);
  out += "\r\n";
}

void TDXFR14Writer::AddCodeInt(int code, long long value)
{
  if (!m_keepText) return;
  std::string& out = AddCode(code);
  appendInt(out, value);
  out += "\r\n";
}

// DXF numbers the coordinates of a point in steps of ten: a point at code 10 is written as 10, 20
// and 30, one at 11 as 11, 21 and 31. The drawing is flat, so z is 0.
void TDXFR14Writer::AddPoint(int xCode, double x, double y)
{
  AddCodeFloat(xCode, x);
  AddCodeFloat(xCode + 10, y);
  AddCodeFloat(xCode + 20, 0.0);
}

void TDXFR14Writer::AddPoint(int xCode, const TPointF& p)
{
  // Coordinates are single values; widening keeps their exact digits.
  AddPoint(xCode, double(p.x), double(p.y));
}

// ---- tables ----

// Every entity registers its layer: a look-up first, so that a known name costs no copy.
void TDXFR14Writer::RegisterLayer(std::string_view name)
{
  name = layerOrDefault(name);
  if (FLayers.find(name) == FLayers.end()) FLayers.emplace(name);
}

void TDXFR14Writer::RegisterLinetype(std::string_view name)
{
  // An empty name means that the entity names no line type, so there is nothing to list.
  if (name.empty()) return;
  if (FLinetypes.find(name) == FLinetypes.end()) FLinetypes.emplace(asciiUpper(name));
}

// A pattern is set by the first use of its name and kept after (a name given first without a
// pattern keeps none).
void TDXFR14Writer::UseLinetype(std::string_view upperName, const std::vector<double>& pattern)
{
  if (FLTypeDef.find(upperName) != FLTypeDef.end()) return;
  RegisterLinetype(upperName);
  FLTypeDef.emplace(std::string(upperName), pattern);
}

// Gives the line type name of a dash style and defines its pattern. It must run before the
// emitter: AddColorAndLinetype calls UseLinetype with no pattern, and as the first use of a name
// wins, the dashes would be lost. The returned view points at a string literal, so it stays valid.
std::string_view TDXFR14Writer::LinetypeForDash(TStrokeDash dash)
{
  const auto define = [this](std::string_view name, const std::vector<double>& pattern) {
    UseLinetype(name, pattern);
    return name;
  };
  switch (dash) {
  case TStrokeDash::Solid:
    return define(kContinuous, kNoPattern);
  case TStrokeDash::Dash:
  // A custom dash carries no pattern of its own to this point and is written as a plain dash.
  case TStrokeDash::Custom:
    return define("FMX_DASH", kDashPattern);
  case TStrokeDash::Dot:
    return define("FMX_DOT", kDotPattern);
  case TStrokeDash::DashDot:
    return define("FMX_DASHDOT", kDashDotPattern);
  case TStrokeDash::DashDotDot:
    return define("FMX_DASHDOTDOT", kDashDotDotPattern);
  }
  return define(kContinuous, kNoPattern);
}

// ---- entity head and tail ----

void TDXFR14Writer::AddColorAndLinetype(int colorACI, std::string_view lineType)
{
  // Colour and line type are left out when the entity takes them from its layer; that is what DXF
  // readers assume when the groups are absent.
  if (colorACI != kColorByLayer) AddCodeInt(62, colorACI);
  if (lineType.empty()) return;
  if (isAsciiUpper(lineType)) {
    AddCodeStr(6, lineType);
    UseLinetype(lineType, kNoPattern);
    return;
  }
  const std::string name = asciiUpper(lineType);
  AddCodeStr(6, name);
  UseLinetype(name, kNoPattern);
}

void TDXFR14Writer::BeginEntity(std::string_view name, std::string_view layer, int colorACI, std::string_view lineType,
                                std::string_view subclass)
{
  // Done whether or not text is kept, so that a pass without text still fills the layer table.
  RegisterLayer(layer);
  AddCodeStr(0, name);
  // R13 and later readers find the common entity data and the entity's own data by these markers.
  AddCodeStr(100, "AcDbEntity");
  // Layer, line type and colour are common entity data, so they must stand between the AcDbEntity
  // marker and the entity's own subclass marker.
  AddCodeStr(8, layerOrDefault(layer));
  AddColorAndLinetype(colorACI, lineType);
  AddCodeStr(100, subclass);
}

void TDXFR14Writer::AddExtrusion()
{
  // The direction (0, 0, 1) is the plain z axis: the entity lies in the xy plane, not mirrored or
  // tilted.
  AddCodeStr(210, "0");
  AddCodeStr(220, "0");
  AddCodeStr(230, "1");
}

// ---- emitters (points already y-up) ----

void TDXFR14Writer::EmitLine(const TPointF& p1, const TPointF& p2, std::string_view layer, int colorACI,
                             std::string_view lineType)
{
  BeginEntity("LINE", layer, colorACI, lineType, "AcDbLine");
  AddPoint(10, p1);
  AddPoint(11, p2);
  AddExtrusion();
}

void TDXFR14Writer::EmitCircle(const TPointF& center, double radius, std::string_view layer, int colorACI,
                               std::string_view lineType)
{
  BeginEntity("CIRCLE", layer, colorACI, lineType, "AcDbCircle");
  AddPoint(10, center);
  AddCodeFloat(40, radius);
  AddExtrusion();
}

bool TDXFR14Writer::EmitEllipse(const TPointF& center, double rx, double ry, double rotationDeg, std::string_view layer,
                                int colorACI, std::string_view lineType)
{
  // A zero radius gives no DXF ELLIPSE (its axis ratio must be above 0); say so rather than
  // lose the shape without a word.
  // A negative radius (a shape stored with a negative width or height) is the same ellipse; the
  // file must still carry a ratio in (0, 1].
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  // Written as "not above 0" so that a NaN radius is refused as well.
  if (!(rx > 0.0) || !(ry > 0.0) || !std::isfinite(rx) || !std::isfinite(ry)) {
    // The centre is already flipped here; y is negated again so that the message shows the place
    // as the canvas has it.
    m_warnings.push_back("ELLIPSE at (" + FormatNumber(center.x) + ", " + FormatNumber(-double(center.y)) +
                         ") on layer \"" + std::string(layerOrDefault(layer)) + "\" left out: radii " +
                         FormatNumber(rx) + " and " + FormatNumber(ry) + " do not make an ellipse");
    return false;
  }
  // The rotation is measured in the canvas frame; the y flip mirrors it.
  const double a = -rotationDeg * std::numbers::pi / 180.0;
  // DXF describes an ellipse by the end of its major axis, relative to the centre, and the ratio
  // of minor to major. So the longer radius must give the axis: rx 10 and ry 20 without rotation
  // give the axis (0, 20) and the ratio 0.5.
  double axisX = 0, axisY = 0, ratio = 0;
  if (rx >= ry) {
    axisX = rx * std::cos(a);
    axisY = rx * std::sin(a);
    ratio = ry / rx;
  } else {
    axisX = ry * -std::sin(a);
    axisY = ry * std::cos(a);
    ratio = rx / ry;
  }
  BeginEntity("ELLIPSE", layer, colorACI, lineType, "AcDbEllipse");
  AddPoint(10, center);
  AddPoint(11, TPointF(float(axisX), float(axisY)));
  AddCodeFloat(40, ratio);
  // The start and end parameters, in radians: 0 to a full turn makes the ellipse closed.
  AddCodeFloat(41, 0.0);
  AddCodeFloat(42, 2.0 * std::numbers::pi);
  AddExtrusion();
  return true;
}

// Writes one cubic Bézier curve as a B-spline of degree 3. With four knots at 0 and four at 1 the
// spline is exactly that Bézier curve, starting at p0 and ending at p3. The counts are tied
// together: 4 control points + degree 3 + 1 = 8 knots.
void TDXFR14Writer::EmitSpline(const TPointF& p0, const TPointF& p1, const TPointF& p2, const TPointF& p3,
                               std::string_view layer, int colorACI, std::string_view lineType)
{
  BeginEntity("SPLINE", layer, colorACI, lineType, "AcDbSpline");
  AddCodeStr(70, "8"); // planar
  AddCodeStr(71, "3"); // degree
  AddCodeStr(72, "8"); // knots
  AddCodeStr(73, "4"); // control points
  AddCodeStr(74, "0"); // fit points
  for (double knot : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) AddCodeFloat(40, knot);
  for (const TPointF* p : {&p0, &p1, &p2, &p3}) AddPoint(10, *p);
  AddExtrusion();
}

// Writes the arc between two points about a centre, given only the size of its sweep. DXF arcs
// always run counter-clockwise from the start to the end angle, so both orders of the points are
// tried, and the one whose sweep comes closer to the wanted size is written. A sweep of a whole
// number of turns becomes a circle, and a sweep of 0 writes nothing.
void TDXFR14Writer::EmitArc(const TPointF& center, const TPointF& a, const TPointF& b, double absSweepDeg,
                            std::string_view layer, int colorACI, std::string_view lineType, double angleTolDeg,
                            double /*radiusTol*/)
{
  RegisterLayer(layer);
  auto distance = [&center](const TPointF& p) { return std::hypot(double(p.x) - center.x, double(p.y) - center.y); };
  double dA = distance(a);
  double dB = distance(b);
  // With both points on the centre there is no radius and no arc. With only one there, the other's
  // distance serves for both, so that the mean below is not halved.
  if (dA <= 0.0 && dB <= 0.0) return;
  if (dA <= 0.0) dA = dB;
  if (dB <= 0.0) dB = dA;
  const double radius = (dA + dB) / 2.0;

  const double magnitude = std::fabs(absSweepDeg);
  // The sign is dropped and whole turns are folded away, so a sweep of -450 counts as 90.
  const double wanted = NormalizeDeg(magnitude);
  if (wanted == 0.0) {
    // A whole turn folds to 0; it is a full circle, not nothing.
    if (magnitude > 0.0) EmitCircle(center, radius, layer, colorACI, lineType);
    return;
  }

  auto pointAngle = [&center](const TPointF& p) {
    return NormalizeDeg(std::atan2(double(p.y) - center.y, double(p.x) - center.x) * 180.0 / std::numbers::pi);
  };
  auto sweepBetween = [](double from, double to) { return NormalizeDeg(to - from); };
  const double angA = pointAngle(a);
  const double angB = pointAngle(b);
  // With a at 0, b at 90 and 270 wanted, a to b sweeps 90 (d1 = 180) and b to a sweeps 270 (d2 =
  // 0), so the arc is written from 90 to 0.
  const double d1 = AngleDistDeg(sweepBetween(angA, angB), wanted);
  const double d2 = AngleDistDeg(sweepBetween(angB, angA), wanted);
  // For a half circle both orders fit equally well and the sweep cannot decide; within the
  // tolerance a comes first.
  const bool aFirst = d2 > d1 || std::fabs(d1 - d2) <= angleTolDeg;

  // An arc is a circle (centre, radius) with its own angles.
  BeginEntity("ARC", layer, colorACI, lineType, "AcDbCircle");
  AddPoint(10, center);
  AddCodeFloat(40, radius);
  AddCodeStr(100, "AcDbArc");
  AddCodeFloat(50, aFirst ? angA : angB);
  AddCodeFloat(51, aFirst ? angB : angA);
  AddExtrusion();
}

// Writes a path as separate LINE and SPLINE entities, keeping the current point and the start of
// the subpath as it walks. Unlike the other emitters it takes canvas points and flips them itself,
// so callers must pass the path unflipped. The layer is registered even if the path draws nothing.
void TDXFR14Writer::EmitPathData(const TPathData& path, std::string_view layer, int colorACI, std::string_view lineType)
{
  RegisterLayer(layer);
  TPointF current;
  TPointF subpathStart;
  const int count = path.Count();
  for (int i = 0; i < count; ++i) {
    const TPathPoint& pt = path.Points(i);
    const TPointF p = flipY(pt.Point);
    switch (pt.Kind) {
    case TPathPointKind::MoveTo:
      current = subpathStart = p;
      break;
    case TPathPointKind::LineTo:
      EmitLine(current, p, layer, colorACI, lineType);
      current = p;
      break;
    case TPathPointKind::CurveTo: {
      if (i + 2 >= count) return; // an incomplete curve ends the walk
      // A curve takes three path points: this one is the first control point, and the next two are
      // the second control point and the end. The walk then skips those two.
      const TPointF c2 = flipY(path.Points(i + 1).Point);
      const TPointF end = flipY(path.Points(i + 2).Point);
      EmitSpline(current, p, c2, end, layer, colorACI, lineType);
      current = end;
      i += 2;
      break;
    }
    case TPathPointKind::Close:
      if (std::fabs(double(current.x) - subpathStart.x) > kClosePointTolerance ||
          std::fabs(double(current.y) - subpathStart.y) > kClosePointTolerance)
        EmitLine(current, subpathStart, layer, colorACI, lineType);
      // A segment that follows a close without a new move starts from the subpath's start.
      current = subpathStart;
      break;
    }
  }
}

// ---- public Add operations ----

void TDXFR14Writer::AddLine(const TPointF& P1, const TPointF& P2, std::string_view Layer, int ColorACI)
{
  // The empty line type writes no group 6, so the line follows its layer's.
  EmitLine(flipY(P1), flipY(P2), Layer, ColorACI, {});
}

void TDXFR14Writer::AddLine(const TPointF& P1, const TPointF& P2, std::string_view Layer, int ColorACI,
                            TStrokeDash Dash)
{
  const std::string_view lineType = LinetypeForDash(Dash);
  EmitLine(flipY(P1), flipY(P2), Layer, ColorACI, lineType);
}

void TDXFR14Writer::AddLine(const TPointF& P1, const TPointF& P2, std::string_view Layer, int ColorACI,
                            std::string_view LineTypeName)
{
  // A name given as text is written in upper case and listed without a pattern, unless an earlier
  // use of the name has set one.
  EmitLine(flipY(P1), flipY(P2), Layer, ColorACI, LineTypeName);
}

void TDXFR14Writer::AddCircle(const TPointF& Center, double Radius, std::string_view Layer, int ColorACI)
{
  EmitCircle(flipY(Center), Radius, Layer, ColorACI, {});
}

void TDXFR14Writer::AddCircle(const TPointF& Center, double Radius, std::string_view Layer, int ColorACI,
                              TStrokeDash Dash)
{
  const std::string_view lineType = LinetypeForDash(Dash);
  EmitCircle(flipY(Center), Radius, Layer, ColorACI, lineType);
}

void TDXFR14Writer::AddCircle(const TPointF& Center, double Radius, std::string_view Layer, int ColorACI,
                              std::string_view LineTypeName)
{
  EmitCircle(flipY(Center), Radius, Layer, ColorACI, LineTypeName);
}

bool TDXFR14Writer::AddEllipse(const TPointF& Center, double Rx, double Ry, double RotationDeg, std::string_view Layer,
                               int ColorACI)
{
  // False means that a radius was zero or not finite: nothing was written, and a warning was
  // added.
  return EmitEllipse(flipY(Center), Rx, Ry, RotationDeg, Layer, ColorACI, {});
}

bool TDXFR14Writer::AddEllipse(const TPointF& Center, double Rx, double Ry, double RotationDeg, std::string_view Layer,
                               int ColorACI, TStrokeDash Dash)
{
  const std::string_view lineType = LinetypeForDash(Dash);
  return EmitEllipse(flipY(Center), Rx, Ry, RotationDeg, Layer, ColorACI, lineType);
}

bool TDXFR14Writer::AddEllipse(const TPointF& Center, double Rx, double Ry, double RotationDeg, std::string_view Layer,
                               int ColorACI, std::string_view LineTypeName)
{
  return EmitEllipse(flipY(Center), Rx, Ry, RotationDeg, Layer, ColorACI, LineTypeName);
}

void TDXFR14Writer::AddBezierSpline(const TPointF& P0, const TPointF& P1, const TPointF& P2, const TPointF& P3,
                                    std::string_view Layer, int ColorACI)
{
  EmitSpline(flipY(P0), flipY(P1), flipY(P2), flipY(P3), Layer, ColorACI, {});
}

void TDXFR14Writer::AddBezierSpline(const TPointF& P0, const TPointF& P1, const TPointF& P2, const TPointF& P3,
                                    std::string_view Layer, int ColorACI, TStrokeDash Dash)
{
  const std::string_view lineType = LinetypeForDash(Dash);
  EmitSpline(flipY(P0), flipY(P1), flipY(P2), flipY(P3), Layer, ColorACI, lineType);
}

void TDXFR14Writer::AddBezierSpline(const TPointF& P0, const TPointF& P1, const TPointF& P2, const TPointF& P3,
                                    std::string_view Layer, int ColorACI, std::string_view LineTypeName)
{
  EmitSpline(flipY(P0), flipY(P1), flipY(P2), flipY(P3), Layer, ColorACI, LineTypeName);
}

void TDXFR14Writer::AddArcCenterTwoPointsAbsSweep(const TPointF& Center, const TPointF& PtA, const TPointF& PtB,
                                                  double AbsSweepDeg, std::string_view Layer, int ColorACI,
                                                  TStrokeDash Dash, double AngleTolDeg, double RadiusTol)
{
  const std::string_view lineType = LinetypeForDash(Dash);
  // The flip reverses the direction of turn, which does not matter here: EmitArc works out the
  // order of the points from the flipped places and the size of the sweep.
  EmitArc(flipY(Center), flipY(PtA), flipY(PtB), AbsSweepDeg, Layer, ColorACI, lineType, AngleTolDeg, RadiusTol);
}

void TDXFR14Writer::AddArcCenterTwoPointsAbsSweep(const TPointF& Center, const TPointF& PtA, const TPointF& PtB,
                                                  double AbsSweepDeg, std::string_view Layer, int ColorACI,
                                                  std::string_view LineTypeName, double AngleTolDeg, double RadiusTol)
{
  EmitArc(flipY(Center), flipY(PtA), flipY(PtB), AbsSweepDeg, Layer, ColorACI, LineTypeName, AngleTolDeg, RadiusTol);
}

void TDXFR14Writer::AddPathData(const TPathData& Path, std::string_view Layer, int ColorACI)
{
  EmitPathData(Path, Layer, ColorACI, {});
}

void TDXFR14Writer::AddPathData(const TPathData& Path, std::string_view Layer, int ColorACI, TStrokeDash Dash)
{
  const std::string_view lineType = LinetypeForDash(Dash);
  EmitPathData(Path, Layer, ColorACI, lineType);
}

void TDXFR14Writer::AddPathData(const TPathData& Path, std::string_view Layer, int ColorACI,
                                std::string_view LineTypeName)
{
  EmitPathData(Path, Layer, ColorACI, LineTypeName);
}

// ---- output ----

// Every table and table entry has a handle of its own, numbered from 1 in file order: readers
// then need to give none of them one, which could clash with a handle written further on.
// Entities carry none; readers number them after the tables.
void TDXFR14Writer::WriteLTypeTable(std::string& out) const
{
  // The table itself takes handle 1 and its entries the next ones. With 2 line types they are 2
  // and 3, so the layer table gets 4. WriteLayerTable works its first handle out from that count,
  // so a handle added here must be allowed for there.
  unsigned long long handle = 1;
  appendLines(out, {"0", "TABLE", "2", "LTYPE"});
  appendHandle(out, handle++);
  appendLines(out, {"100", "AcDbSymbolTable", "70"});
  appendInt(out, static_cast<long long>(FLinetypes.size()));
  out += "\r\n";
  for (const std::string& name : FLinetypes) {
    const auto it = FLTypeDef.find(asciiUpper(name));
    // A listed name without a definition is written with no elements, as an unbroken line.
    const std::vector<double>& pattern = it != FLTypeDef.end() ? it->second : kNoPattern;
    // Group 40 holds the length of one repeat, gaps included: 0.5 and -0.25 give 0.75. Group 73
    // before it must match the number of 49 groups that follow.
    double total = 0.0;
    for (double element : pattern) total += std::fabs(element);
    appendLines(out, {"0", "LTYPE"});
    appendHandle(out, handle++);
    appendLines(out, {"100", "AcDbSymbolTableRecord", "100", "AcDbLinetypeTableRecord", "2", name, "70", "0", "3",
                      "FMX dash", "72", "65", "73"});
    appendInt(out, static_cast<long long>(pattern.size()));
    out += "\r\n40\r\n";
    AppendNumber(out, total);
    out += "\r\n";
    for (double element : pattern) {
      out += "49\r\n";
      AppendNumber(out, element);
      out += "\r\n";
    }
  }
  appendLines(out, {"0", "ENDTAB"});
}

void TDXFR14Writer::WriteLayerTable(std::string& out) const
{
  // Numbered on from the line types' handles.
  unsigned long long handle = FLinetypes.size() + 2;
  appendLines(out, {"0", "TABLE", "2", "LAYER"});
  appendHandle(out, handle++);
  appendLines(out, {"100", "AcDbSymbolTable", "70"});
  appendInt(out, static_cast<long long>(FLayers.size()));
  out += "\r\n";
  for (const std::string& name : FLayers) {
    appendLines(out, {"0", "LAYER"});
    appendHandle(out, handle++);
    // Each layer gets colour 7 and an unbroken line; an entity that differs carries its own colour
    // or line type.
    appendLines(out, {"100", "AcDbSymbolTableRecord", "100", "AcDbLayerTableRecord", "2", name, "70", "0", "62", "7",
                      "6", kContinuous});
  }
  appendLines(out, {"0", "ENDTAB"});
}

void TDXFR14Writer::WriteTables(std::string& out) const
{
  appendLines(out, {"0", "SECTION", "2", "TABLES"});
  // Line types come first: the layer records refer to them, and the layers' handles continue
  // theirs.
  WriteLTypeTable(out);
  WriteLayerTable(out);
  appendLines(out, {"0", "ENDSEC"});
}

std::string TDXFR14Writer::fileHead() const
{
  // AC1014 is the version mark of R14. The tables list the names known at the moment of this call,
  // so names registered later are not in the head.
  std::string out;
  appendLines(out, {"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1014", "0", "ENDSEC"});
  WriteTables(out);
  appendLines(out, {"0", "SECTION", "2", "ENTITIES"});
  return out;
}

std::string_view TDXFR14Writer::fileFoot()
{
  return "0\r\nENDSEC\r\n0\r\nEOF\r\n";
}

std::string TDXFR14Writer::text() const
{
  std::string out = fileHead();
  size_t size = out.size() + fileFoot().size();
  for (const std::string& piece : FEntities) size += piece.size();
  // The size is summed first, so the pieces are appended without the text being moved as it grows.
  out.reserve(size);
  for (const std::string& piece : FEntities) out += piece;
  out += fileFoot();
  return out;
}

void TDXFR14Writer::writeTo(std::ostream& out) const
{
  writeTo([&out](std::string_view part) { out.write(part.data(), std::streamsize(part.size())); });
}

void TDXFR14Writer::writeTo(const std::function<void(std::string_view)>& write) const
{
  // The callback must use or copy each part before it returns: the head is a temporary that is
  // gone after the call.
  write(fileHead());
  for (const std::string& piece : FEntities) write(piece);
  write(fileFoot());
}

// Starts the second pass. The head goes out at once, so every layer and line type must already
// have been registered by a first pass over the same entities. Text kept so far is dropped, as the
// entities are about to be added again.
void TDXFR14Writer::BeginStream(std::function<void(std::string_view)> write)
{
  FEntities.clear();
  m_warnings.clear(); // the second pass gives them again
  m_keepText = true;
  m_stream = std::move(write);
  // Kept for EndStream, which compares it with the count at the end.
  m_streamTables = FLayers.size() + FLinetypes.size();
  m_stream(fileHead());
}

void TDXFR14Writer::EndStream()
{
  // The callback is taken out first, so that the writer is no longer streaming, whatever happens
  // in the calls below. The last piece, which AddCode has not yet sent, is then written before the
  // foot.
  const std::function<void(std::string_view)> write = std::move(m_stream);
  m_stream = nullptr;
  for (const std::string& piece : FEntities) write(piece);
  FEntities.clear();
  write(fileFoot());
  // The Add methods only ever add names, so an equal count means that no new one came up during
  // the stream. The check stands after the foot: when it throws, the receiver already has the
  // whole text, and must discard it.
  if (FLayers.size() + FLinetypes.size() != m_streamTables)
    throw std::logic_error("DXF stream: an entity used a layer or line type the tables did not list");
}

void TDXFR14Writer::SaveToFile(const std::filesystem::path& fileName) const
{
  // Binary mode keeps the line ends as written; text mode on Windows would turn each \r\n into
  // \r\r\n. An existing file is emptied on opening.
  std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
  if (!file)
    throw DxfWriteError(
        skivora::messageText("fileCannotWrite", "Cannot write %s: %s", {fileName.string(), std::strerror(errno)}));
  writeTo(file);
  // A full disk may show only when the buffered text is really written, so the flush must come
  // before the test. The error number is copied at once, before building the message can change
  // it; if none was set, a general input/output error is reported.
  file.flush();
  const int err = errno;
  if (!file)
    throw DxfWriteError(skivora::messageText("fileCannotWrite", "Cannot write %s: %s",
                                             {fileName.string(), std::strerror(err != 0 ? err : EIO)}));
}
