#pragma once
// The benchmark drawing: shape i of a grid of 10 mm cells, its kind cycling through a line, an
// arc, a Bézier and a circle; neighbouring shapes overlap so every cell has a few crossings.
#include "document/PrickingIronLookup.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

#include <memory>
#include <random>
#include <string>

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

// The 10,000-shape document of the file and window benchmarks: 1,000 pattern pieces as users
// draw them, each a closed outline of touching lines, a rounded corner, a curve across the piece,
// a circle inside, a diagonal and two stitching holes; `columns` pieces to a row.
inline void patternPieces(TShapeList& doc, const std::shared_ptr<const TPrickingIron>& iron, int pieces = 1000,
                          int columns = 40)
{
  auto add = [&](std::unique_ptr<TSK_Path> s) { doc.add(std::move(s), 0); };
  auto shape = [&] {
    return std::make_unique<TSK_Path>(doc.count() % 36, 0xFF00FFFF, 0.3f, TStrokeDash::Solid, doc.getNextID());
  };
  for (int c = 0; c < pieces; ++c) {
    const float x = float(c % columns) * 14.0f;
    const float y = float(c / columns) * 14.0f;
    const TPointF a(x, y), b(x + 10, y), d(x + 10, y + 10), e(x, y + 10);
    for (auto [p, q] : {std::pair{a, b}, std::pair{b, d}, std::pair{d, e}}) {
      auto s = shape();
      s->drawLinePath(p, q);
      add(std::move(s));
    }
    auto arc = shape();
    arc->drawArcPath({x + 2, y + 8}, {2, 2}, e - TPointF(0, 0), {x, y + 8}, 90);
    add(std::move(arc));
    auto left = shape();
    left->drawLinePath({x, y + 8}, a);
    add(std::move(left));
    auto curve = shape();
    curve->drawBezierPath({x - 1, y + 5}, {x + 3, y + 1}, {x + 7, y + 9}, {x + 11, y + 5});
    add(std::move(curve));
    auto circle = shape();
    circle->drawEllipsePath({x + 5, y + 5}, 4, 4);
    add(std::move(circle));
    auto diagonal = shape();
    diagonal->drawLinePath(a, d);
    add(std::move(diagonal));
    for (int h = 0; h < 2; ++h) {
      auto hole = shape();
      hole->createStichPath({x + 3.0f + 4.0f * float(h), y + 11.5f}, false, iron, 0.0f, 0.0f);
      add(std::move(hole));
    }
  }
}

// The pricking iron the pattern's holes are punched with: a diamond blade at a 4 mm pitch.
inline PrickingIronGroupList patternIrons()
{
  PrickingIronGroupList groups;
  groups.push_back(std::make_unique<TPrickingIronGroup>(true));
  TPrickingIron& iron = groups[0]->PrickingIron();
  // Built, not assigned from the literal: GCC 12 warns falsely (-Wrestrict) on that in Release.
  iron.FBladeType = std::string(1, 'D');
  iron.FPitch = 4.0f;
  return groups;
}

// The pattern document with the pricking iron its holes were punched with.
struct PatternDocument {
  PrickingIronGroupList groups = patternIrons();
  TShapeList doc;
  PatternDocument()
  {
    doc.clearPrintPagesInfo();
    patternPieces(doc, groups[0]->sharedPrickingIron());
  }
  ~PatternDocument() { doc.clearAll(); }
  PatternDocument(const PatternDocument&) = delete;
  PatternDocument& operator=(const PatternDocument&) = delete;
};

} // namespace skivora::bench
