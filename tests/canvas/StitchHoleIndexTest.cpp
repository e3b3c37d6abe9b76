// The hole index answers as the plain hole test does: over a grid of points, at three zooms and
// three radii, in a drawing of lines, arcs, a bezier, dots, holes on two layers, a text, an OTHER
// shape and a line too long to file, the same hole comes back and the same FClickedPathIndex is
// left on every shape; holes added to the document later are found, and a shape taken away is
// forgotten.
#include "CanvasDrawing.h"
#include "canvas/HitTest.h"

#include <gtest/gtest.h>

using namespace skivora;
using skivora::test::CanvasDrawing;

namespace {

// Every shape's FClickedPathIndex, after setting them all to a mark before the question.
struct Probe {
  TSK_Path* hole;
  std::vector<int32_t> clicked;
  bool operator==(const Probe&) const = default;
};

template <class Ask> Probe Asked(TShapeList& doc, Ask ask)
{
  for (TSK_Path* shape : doc) shape->FClickedPathIndex = -7;
  Probe probe{ask(), {}};
  for (TSK_Path* shape : doc) probe.clicked.push_back(shape->FClickedPathIndex);
  return probe;
}

void Drawing(CanvasDrawing& d)
{
  d.doc.addLayer(1, "other", true);
  d.line({0, 0}, {20, 0});
  d.line({0, 0.3f}, {20, 0.35f});
  d.line({20, 0}, {20, 15});
  d.circle({10, 8}, 4);
  d.arc({5, 12}, 3, 0, 180);
  d.bezier({0, 15}, {5, 20}, {15, 10}, {20, 15});
  d.dot({12, 3});
  for (int i = 0; i < 30; ++i) d.hole({1.0f + i * 0.6f, 0.1f}, i % 7 == 3 ? 1 : 0);
  d.hole({10, 8});
  d.box(TShapeKind::Text, {14, 4, 18, 7});
  d.box(TShapeKind::Other, {2, 4, 6, 7});
  d.line({-5000, -5000}, {5000, 5010});
}

} // namespace

TEST(StitchHoleIndex, AnswersAsThePlainTestDoes)
{
  for (const float scale : {10.0f, 1.0f, 0.2f}) {
    CanvasDrawing d;
    Drawing(d);
    d.setScale(scale);
    const CanvasQueryContext ctx = d.ctx();
    StitchHoleIndex index(ctx);
    int holes = 0;
    for (float y = -1; y <= 16; y += 0.37f) {
      for (float x = -1; x <= 21; x += 0.41f) {
        for (const float radius : {0.2f, 1.0f, 3.0f}) {
          const Probe plain = Asked(d.doc, [&] { return StitchHoleAt(ctx, {x, y}, radius); });
          const Probe fast = Asked(d.doc, [&] { return index.holeAt({x, y}, radius); });
          ASSERT_EQ(fast, plain) << "at " << x << " " << y << " radius " << radius << " scale " << scale;
          holes += plain.hole != nullptr;
        }
      }
    }
    EXPECT_GT(holes, 100) << "the grid must find holes";
  }
}

TEST(StitchHoleIndex, FollowsTheDocumentAsItGrowsOrShrinks)
{
  CanvasDrawing d;
  Drawing(d);
  const CanvasQueryContext ctx = d.ctx();
  StitchHoleIndex index(ctx);
  EXPECT_EQ(index.holeAt({30, 30}, 1), nullptr);
  TSK_Path* added = d.hole({30, 30});
  EXPECT_EQ(index.holeAt({30.2f, 30}, 1), added);
  d.doc.removeShapes({added});
  EXPECT_EQ(index.holeAt({30.2f, 30}, 1), nullptr);
  TSK_Path* first = d.doc[7];
  ASSERT_TRUE(isKind(*first, TShapeKind::StitchHole));
  const TPointF centre = first->GetCenter();
  EXPECT_EQ(index.holeAt(centre, 0.2f), first);
  d.doc.removeShapes({first});
  EXPECT_EQ(index.holeAt(centre, 0.2f), nullptr) << "a shape taken away files everything anew";
  TSK_Path* again = d.hole(centre);
  EXPECT_EQ(index.holeAt(centre, 0.2f), again);
}
