#pragma once
// Path data: the outline of every shape. A list of points, each with its kind; a cubic piece is
// three consecutive CurveTo points (two control points, then the end point). Angles are degrees
// growing from +x towards +y (clockwise on screen, y grows downwards).
#include "platform/PointF.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

enum class TPathPointKind { MoveTo = 0, LineTo = 1, CurveTo = 2, Close = 3 };

struct TPathPoint {
  TPathPointKind Kind = TPathPointKind::MoveTo;
  TPointF Point;
  bool operator==(const TPathPoint&) const = default;
};

// 2-D affine matrix in row-vector form: x' = x*m11 + y*m21 + m31, y' = x*m12 + y*m22 + m32.
struct TMatrix {
  double m11 = 1, m12 = 0, m13 = 0;
  double m21 = 0, m22 = 1, m23 = 0;
  double m31 = 0, m32 = 0, m33 = 1;

  static TMatrix identity() { return {}; }
  // x' = x·cos − y·sin, y' = x·sin + y·cos; angle in radians.
  static TMatrix rotation(double radians);
  static TMatrix translation(double dx, double dy);
  static TMatrix scaling(double sx, double sy);
  TMatrix operator*(const TMatrix& o) const; // apply this, then o
  TPointF map(const TPointF& p) const;
};

// Limits of the text reader. Every outline the program builds stays within them, so whatever it
// writes reads back: coordinates are finite single-precision values, flattening never makes more
// than kMaxFlattenPoints points, and the text of kMaxPathPoints points fits kMaxPathTextLength.
inline constexpr size_t kMaxPathPoints = 1'000'000;
// The longest point Data() writes: a command letter, two numbers of at most 22 characters
// ("-0.0000" and 15 digits), the comma and the blank.
inline constexpr size_t kMaxPathTextPerPoint = 48;
inline constexpr size_t kMaxPathTextLength = kMaxPathPoints * kMaxPathTextPerPoint;
// Flattening makes at most this many pieces of one curve: a curve up to 3 m long keeps its
// pieces at the asked length; a longer one gets longer pieces (a quarter circle of radius R then
// strays less than R·3e-9 from its chords).
inline constexpr int64_t kMaxFlattenPiecesPerCurve = 10'000;
// ... and at most this many points of one path: a few hundred bytes of path text must not turn
// into millions of points wherever the outline is measured or drawn.
inline constexpr size_t kMaxFlattenPoints = 100'000;
static_assert(kMaxFlattenPoints <= kMaxPathPoints, "what flattening makes must read back");

// A sweep (degrees) of more than two turns with its whole turns taken off, into ±360 (a whole
// number of turns gives ±360); the end angle stays. Sweeps up to two turns are left as they are,
// as the arc builder stores them. Non-finite values are returned as they are.
float FoldSweepAngle(float sweepDegrees);

// Raised when path text cannot be read (bad syntax, absurd size).
class PathDataError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TPathData {
public:
  TPathData() = default;
  explicit TPathData(std::string_view text) { setData(text); }

  void Clear() { m_points.clear(); }
  bool IsEmpty() const { return m_points.empty(); }
  int Count() const { return int(m_points.size()); }
  const TPathPoint& Points(int i) const { return m_points[size_t(i)]; }
  const std::vector<TPathPoint>& points() const { return m_points; }

  void MoveTo(const TPointF& p);
  void LineTo(const TPointF& p);
  void CurveTo(const TPointF& c1, const TPointF& c2, const TPointF& end);
  void ClosePath();
  // The current point: the last point, or after a close the start of the closed subpath;
  // (0, 0) for an empty path.
  TPointF LastPoint() const;

  // Elliptical arc about `center` with radii `radius`, from `startAngle` over `sweepAngle`
  // degrees, as cubic pieces of at most 90°. Starts with a move to the arc's start point.
  // A sweep below 1e-10 radians adds nothing.
  void AddArc(const TPointF& center, const TPointF& radius, float startAngle, float sweepAngle);
  // Ellipse inscribed in `rect`: a move to the left middle and four cubic pieces (control
  // distance 0.5522847498 of each half axis) back to it, without a close.
  void AddEllipse(const TRectF& rect);
  void AddPath(const TPathData& other);

  // Replaces every cubic piece by straight pieces about `flatness` long (never shorter than 0.05),
  // at most kMaxFlattenPiecesPerCurve per curve; a path of many curves gets fewer pieces per
  // curve where needed so that the result has at most kMaxFlattenPoints points (or no more than
  // the path had).
  void Flatten(float flatness);
  void Translate(float dx, float dy);
  void ApplyMatrix(const TMatrix& m);
  // Bounding box of all points (control points included); empty rect for an empty path.
  TRectF GetBounds() const;

  // Text form: every command followed by one blank: "M" x "," y, "L" x "," y,
  // "C" x1 "," y1 " " x2 "," y2 " " x3 "," y3, "Z"; numbers with 15 significant digits.
  std::string Data() const;
  // Reads full SVG path syntax (M L H V C S Q T A Z, relative forms, implicit repeats, numbers
  // like "1e-3" and ".5.5"). Quadratic pieces become cubics, arcs become cubic pieces.
  // Throws PathDataError on malformed input, on input beyond the limits above, and on any point
  // (also one reached by relative steps, reflections or arcs) that is no finite float; the path
  // is then unchanged.
  void setData(std::string_view text);

  bool operator==(const TPathData&) const = default;

private:
  std::vector<TPathPoint> m_points;
};
