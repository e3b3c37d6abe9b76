// Whole-outline pricking with the hole index lays the same holes as with the plain scan of the
// document: a rounded rectangle in each corner mode with an earlier row lying across it, a
// circle, a triangle walked at a fixed pitch and a rectangle seen from far off (a wide hit
// tolerance). Both runs leave the same holes (place, turn, id, links) and the same
// FClickedPathIndex on every shape.
#include "PlacementTestSupport.h"
#include "support/ShapeFactory.h"
#include "tools/ChainPricking.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

namespace {

enum class Outline { RoundedRectangle, Circle, Triangle };

struct IndexCase {
  Outline outline;
  int cornerMode;
  PitchMode mode;
  float pitch;
  float scale; // px per mm of the view
};

std::vector<TSK_Path*> Draw(HoleDrawing& d, Outline outline)
{
  switch (outline) {
  case Outline::Circle:
    return {d.add(makeCircle({50, 50}, 15, 1))};
  case Outline::Triangle:
    return {d.add(makeLine({0, 0}, {60, 0}, 1)), d.add(makeLine({60, 0}, {30, 40}, 2)),
            d.add(makeLine({30, 40}, {0, 0}, 3))};
  case Outline::RoundedRectangle:
    break;
  }
  std::vector<TSK_Path*> chain{d.add(makeLine({5, 0}, {195, 0}, 1)),     d.add(makeArc({195, 5}, 5, -90, 90, 2)),
                               d.add(makeLine({200, 5}, {200, 95}, 3)),  d.add(makeArc({195, 95}, 5, 0, 90, 4)),
                               d.add(makeLine({195, 100}, {5, 100}, 5)), d.add(makeArc({5, 95}, 5, 90, 90, 6)),
                               d.add(makeLine({0, 95}, {0, 5}, 7)),      d.add(makeArc({5, 5}, 5, 180, 90, 8))};
  // An earlier row lying along the bottom edge and across the left one.
  for (int i = 0; i < 20; ++i) d.add(makeHole({20 + i * 3.0f, 0.2f}, 100 + i));
  for (int i = 0; i < 10; ++i) d.add(makeHole({-10 + i * 2.5f, 50}, 200 + i));
  d.add(makeLine({10, 2}, {190, 2}, 300));
  return chain;
}

struct Pricked {
  ChainPrickResult result;
  std::vector<std::string> shapes; // one line per shape of the document after the run
  int clicked = 0;                 // shapes whose FClickedPathIndex the hole tests set
};

Pricked Prick(const IndexCase& c, bool indexHoles)
{
  HoleDrawing d;
  const std::vector<TSK_Path*> chain = Draw(d, c.outline);
  Placement w(d);
  w.query.view.scale = {c.scale, c.scale};
  w.ctx.indexHoles = indexHoles;
  for (TSK_Path* shape : d.doc()) shape->FClickedPathIndex = -7;
  ChainPrickOptions options;
  options.cornerMode = c.cornerMode;
  options.mode = c.mode;
  options.pitch = c.pitch;
  Pricked out;
  out.result = AutoPrickChain(w.ctx, chain, chain.front()->FStartPt, options);
  for (TSK_Path* shape : d.doc()) {
    out.clicked += shape->FClickedPathIndex != -7;
    std::string line = std::string(shape->TypeText()) + " " + std::to_string(shape->ID()) + " " +
                       std::to_string(shape->FPrevStitchID) + " " + std::to_string(shape->FNextStitchID) + " " +
                       std::to_string(shape->FClickedPathIndex);
    for (const auto& point : shape->Data().points())
      line += " " + std::to_string(point.Point.x) + "," + std::to_string(point.Point.y);
    out.shapes.push_back(line);
  }
  return out;
}

} // namespace

TEST(ChainPrickingIndex, SameHolesAsThePlainScan)
{
  const IndexCase cases[] = {
      {Outline::RoundedRectangle, 0, PitchMode::Auto, 4, 10},
      {Outline::RoundedRectangle, 1, PitchMode::Auto, 3, 10},
      {Outline::RoundedRectangle, 2, PitchMode::Auto, 2.5f, 10},
      {Outline::RoundedRectangle, 0, PitchMode::Fixed, 4, 0.3f},
      {Outline::Circle, 0, PitchMode::Auto, 4, 10},
      {Outline::Triangle, 2, PitchMode::Fixed, 2, 2},
  };
  int clicked = 0;
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "outline " << int(c.outline) << " corner mode " << c.cornerMode << " pitch "
                                    << c.pitch << " scale " << c.scale);
    const Pricked plain = Prick(c, false);
    const Pricked fast = Prick(c, true);
    EXPECT_GT(plain.result.count, 10);
    EXPECT_EQ(fast.result.count, plain.result.count);
    EXPECT_EQ(fast.result.pitch, plain.result.pitch);
    EXPECT_EQ(fast.shapes, plain.shapes);
    EXPECT_EQ(fast.clicked, plain.clicked);
    clicked += plain.clicked;
  }
  EXPECT_GT(clicked, 0) << "the hole tests must leave their mark somewhere";
}
