#pragma once
// Drawing coordinates: millimetres as 32-bit floats, x to the right, y growing downwards.
// Angles grow from +x towards +y, which is clockwise on the screen.
#include <algorithm>
#include <cmath>
#include <vector>

struct TPointF {
  float x = 0.0f;
  float y = 0.0f;

  constexpr TPointF() = default;
  constexpr TPointF(float ax, float ay) : x(ax), y(ay) {}

  constexpr TPointF operator+(const TPointF& o) const { return {x + o.x, y + o.y}; }
  constexpr TPointF operator-(const TPointF& o) const { return {x - o.x, y - o.y}; }
  constexpr TPointF operator*(float f) const { return {x * f, y * f}; }
  constexpr TPointF operator/(float f) const { return {x / f, y / f}; }
  constexpr TPointF operator-() const { return {-x, -y}; }
  TPointF& operator+=(const TPointF& o)
  {
    x += o.x;
    y += o.y;
    return *this;
  }
  TPointF& operator-=(const TPointF& o)
  {
    x -= o.x;
    y -= o.y;
    return *this;
  }

  // Exact comparison; see samePointF() for the tolerant equality the drawing code relies on.
  constexpr bool operator==(const TPointF&) const = default;

  double length() const { return std::sqrt(double(x) * x + double(y) * y); }
  bool isZero() const { return x == 0.0f && y == 0.0f; }
};

using TPointFArray = std::vector<TPointF>;

// Tolerant point equality used wherever two points are said to be "equal" without a stated
// tolerance: each coordinate pair may differ by 1.25e-6 times the larger magnitude.
inline bool sameValueF(float a, float b)
{
  const float eps = 1.25e-6f * std::max(std::fabs(a), std::fabs(b));
  return std::fabs(a - b) <= eps;
}
inline bool samePointF(const TPointF& p, const TPointF& q)
{
  return sameValueF(p.x, q.x) && sameValueF(p.y, q.y);
}

// Axis-parallel rectangle in drawing coordinates; Left/Top are the minimum when normalised.
struct TRectF {
  float Left = 0.0f;
  float Top = 0.0f;
  float Right = 0.0f;
  float Bottom = 0.0f;

  constexpr TRectF() = default;
  constexpr TRectF(float l, float t, float r, float b) : Left(l), Top(t), Right(r), Bottom(b) {}
  constexpr TRectF(const TPointF& tl, const TPointF& br) : Left(tl.x), Top(tl.y), Right(br.x), Bottom(br.y) {}

  constexpr float width() const { return Right - Left; }
  constexpr float height() const { return Bottom - Top; }
  constexpr TPointF topLeft() const { return {Left, Top}; }
  constexpr TPointF bottomRight() const { return {Right, Bottom}; }
  constexpr TPointF center() const { return {(Left + Right) / 2.0f, (Top + Bottom) / 2.0f}; }
  constexpr bool isEmpty() const { return Right <= Left || Bottom <= Top; }
  TRectF normalized() const
  {
    return {std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right), std::max(Top, Bottom)};
  }
  constexpr bool contains(const TPointF& p) const { return p.x >= Left && p.x <= Right && p.y >= Top && p.y <= Bottom; }
  constexpr bool intersects(const TRectF& o) const
  {
    return Left <= o.Right && o.Left <= Right && Top <= o.Bottom && o.Top <= Bottom;
  }
  constexpr bool operator==(const TRectF&) const = default;
};
