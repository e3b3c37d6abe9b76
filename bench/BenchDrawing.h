#pragma once
// The benchmark drawing: shape i of a grid of 10 mm cells, its kind cycling through a line, an
// arc, a Bézier and a circle; neighbouring shapes overlap so every cell has a few crossings.
#include "geometry/SKPath.h"

#include <memory>
#include <random>

namespace skivora::bench {

class GridDrawing {
public:
  explicit GridDrawing(int side) : m_side(side) {}

  std::unique_ptr<TSK_Path> shape(int i, int id)
  {
    const float x = float(i % m_side) * 10.0f;
    const float y = float(i / m_side) * 10.0f;
    auto s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, id);
    switch (i % 4) {
    case 0:
      s->drawLinePath({x, y}, {x + 10.0f, y + m_jitter(m_rng)});
      break;
    case 1: {
      const TPointF c{x + 5, y + 5};
      s->drawArcPath(c, {6, 6}, {c.x + 6, c.y}, {c.x, c.y + 6}, 270);
      break;
    }
    case 2:
      s->drawBezierPath({x, y + 2}, {x + 4, y + 12}, {x + 8, y - 4}, {x + 12, y + 6});
      break;
    default:
      s->drawEllipsePath({x + 5 + m_jitter(m_rng), y + 5}, 9, 9);
      break;
    }
    s->getBoundary(false); // warm the box cache as a painted document has it
    return s;
  }

private:
  int m_side;
  std::mt19937 m_rng{7};
  std::uniform_real_distribution<float> m_jitter{-1.0f, 1.0f};
};

// Shape i of the small mixed drawing: lines, quarter arcs, Béziers, ellipses and dots on a
// 3.1 × 2.7 mm grid of 100 columns.
inline std::unique_ptr<TSK_Path> mixedShape(int i, int palletIndex, int id)
{
  auto s = std::make_unique<TSK_Path>(palletIndex, 0xFF000000, 0.3f, TStrokeDash::Solid, id);
  const float x = float(i % 100) * 3.1f;
  const float y = float(i / 100) * 2.7f;
  switch (i % 5) {
  case 0:
    s->drawLinePath({x, y}, {x + 2.5f, y + 1.25f});
    break;
  case 1:
    s->drawArcPath({x, y}, {4.5f, 4.5f}, {x + 4.5f, y}, {x, y + 4.5f}, 90);
    break;
  case 2:
    s->drawBezierPath({x, y}, {x + 1, y - 2}, {x + 3, y + 2}, {x + 4, y});
    break;
  case 3:
    s->drawEllipsePath({x, y}, 6, 3.5f);
    break;
  default:
    s->drawDotPath({x, y}, 0.4f);
    break;
  }
  return s;
}

} // namespace skivora::bench
