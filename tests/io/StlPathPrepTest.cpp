// The outline preparation of the STL export:
//  - chains of lines join end to end in any drawing direction and list order into one closed
//    outline ("M", "L"s, "z"); the forward step ignores the stroke, the backward walk does not;
//  - circles (ellipses within 0.01) become four cubics, other ellipses keep their own outline;
//  - stitching holes become circles of radius StitchDiameter / 4 or rhombi by blade type;
//  - dimension lines drop out, text inside an outline is collected only while engraving.
#include "io/StlPathPrep.h"

#include "geometry/SKPath.h"
#include "stitching/PrickingIron.h"
#include "support/ShapeFactory.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace skivora;
using namespace skivora::test;

size_t countOf(const std::string& text, char c)
{
  return size_t(std::count(text.begin(), text.end(), c));
}

std::vector<TSK_Path*> pointersTo(const std::vector<std::unique_ptr<TSK_Path>>& shapes)
{
  std::vector<TSK_Path*> out;
  for (const auto& s : shapes) out.push_back(s.get());
  return out;
}

std::string outlineText(const TSTLOutlineResult& r)
{
  return r.Outlines ? r.Outlines->Data() : std::string();
}

TEST(StlPathPrep, EmptySelectionGivesNothing)
{
  std::vector<TSK_Path*> none;
  const TSTLOutlineResult r = BuildSTLOutlines(none, {}, TSTLPathPrepSettings::Init());
  EXPECT_FALSE(r.Outlines);
  EXPECT_FALSE(r.TextPaths);
}

// The corners of a 20 × 10 square, and each side drawn forwards or backwards.
struct SquareCase {
  unsigned reversedMask; // bit i: side i drawn backwards
  std::vector<int> order;
};

TEST(StlPathPrep, SquareOfFourLinesInAnyDirectionAndOrderIsOneClosedOutline)
{
  const TPointF c[4] = {{0, 0}, {20, 0}, {20, 10}, {0, 10}};
  const std::vector<SquareCase> cases = {
      {0b0000, {0, 1, 2, 3}}, {0b1111, {3, 2, 1, 0}}, {0b0101, {2, 0, 3, 1}}, {0b0110, {1, 3, 0, 2}}};
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE("case " + std::to_string(k));
    std::vector<std::unique_ptr<TSK_Path>> lines;
    for (int side : cases[k].order) {
      const bool back = cases[k].reversedMask >> side & 1u;
      const TPointF a = c[side], b = c[(side + 1) % 4];
      lines.push_back(back ? makeLine(b, a, side + 1) : makeLine(a, b, side + 1));
    }
    std::vector<TSK_Path*> selection = pointersTo(lines);
    const TSTLOutlineResult r = BuildSTLOutlines(selection, {}, TSTLPathPrepSettings::Init());
    const std::string text = outlineText(r);
    ASSERT_TRUE(r.Outlines);
    EXPECT_EQ(r.Outlines->Count(), 6); // one move, four lines, the close
    EXPECT_EQ(r.Outlines->Points(0).Kind, TPathPointKind::MoveTo);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(r.Outlines->Points(i).Kind, TPathPointKind::LineTo);
    EXPECT_EQ(r.Outlines->Points(5).Kind, TPathPointKind::Close);
    EXPECT_EQ(selection.size(), 4u);
  }
}

TEST(StlPathPrep, PathTextUsesTheFixedFormats)
{
  std::vector<std::unique_ptr<TSK_Path>> lines;
  lines.push_back(makeLine({0, 0}, {10, 0}, 1));
  lines.push_back(makeLine({10, 0}, {10, 5.5f}, 2));
  lines.push_back(makeLine({10, 5.5f}, {0, 0}, 3));
  std::vector<TSK_Path*> selection = pointersTo(lines);
  const TSTLOutlineResult r = BuildSTLOutlines(selection, {}, TSTLPathPrepSettings::Init());
  ASSERT_TRUE(r.Outlines);
  // The backward walk starts the chain at the second line; the path data reads back exactly what
  // the fixed formats wrote.
  EXPECT_EQ(r.Outlines->Points(0).Point, (TPointF{10.0f, 0.0f}));
  EXPECT_EQ(r.Outlines->Points(1).Point, (TPointF{10.0f, 5.5f}));
  EXPECT_EQ(ShapeToPathText(*lines[0], false), "M0.0000,0.0000 L10.0000,0.0000 ");
  EXPECT_EQ(ShapeToPathText(*lines[0], true), "L10.0000,0.0000 ");
}

TEST(StlPathPrep, TheDocumentsLinesKeepTheirDirectionWhenCopiesAreJoined)
{
  // The export works on copies: the shapes it was given copies of are never turned round.
  std::vector<std::unique_ptr<TSK_Path>> document;
  document.push_back(makeLine({0, 0}, {20, 0}, 1));
  document.push_back(makeLine({20, 10}, {20, 0}, 2)); // drawn against the chain
  document.push_back(makeLine({20, 10}, {0, 10}, 3));
  document.push_back(makeLine({0, 0}, {0, 10}, 4)); // drawn against the chain
  std::vector<std::unique_ptr<TSK_Path>> copies;
  for (const auto& s : document) copies.push_back(s->createCopy());
  std::vector<TSK_Path*> selection = pointersTo(copies);
  ASSERT_TRUE(BuildSTLOutlines(selection, {}, TSTLPathPrepSettings::Init()).Outlines);
  EXPECT_EQ(document[1]->FStartPt, (TPointF{20, 10}));
  EXPECT_EQ(document[3]->FStartPt, (TPointF{0, 0}));
  // ...while the copies were joined head to tail.
  int reversed = 0;
  for (size_t i = 0; i < 4; ++i)
    if (copies[i]->FStartPt != document[i]->FStartPt) ++reversed;
  EXPECT_EQ(reversed, 2);
}

TEST(StlPathPrep, AnotherColourJoinsForwardOnly)
{
  auto red = [](std::unique_ptr<TSK_Path> s) {
    s->FColor = 0xFFFF0000;
    return s;
  };
  {
    // B starts at A's end: one chain of two lines, closed into a triangle by the flattening.
    std::vector<std::unique_ptr<TSK_Path>> shapes;
    shapes.push_back(makeLine({0, 0}, {10, 0}, 1));
    shapes.push_back(red(makeLine({10, 0}, {10, 10}, 2)));
    std::vector<TSK_Path*> selection = pointersTo(shapes);
    const TSTLOutlineResult r = BuildSTLOutlines(selection, {}, TSTLPathPrepSettings::Init());
    const std::string text = outlineText(r);
    EXPECT_EQ(countOf(text, 'M'), 1u) << text;
    EXPECT_EQ(countOf(text, 'L'), 2u) << text;
  }
  {
    // B only touches A's start: the backward walk compares the stroke, so two lone lines, and
    // lone lines make no outline.
    std::vector<std::unique_ptr<TSK_Path>> shapes;
    shapes.push_back(makeLine({0, 0}, {10, 0}, 1));
    shapes.push_back(red(makeLine({0, 10}, {0, 0}, 2)));
    std::vector<TSK_Path*> selection = pointersTo(shapes);
    EXPECT_FALSE(BuildSTLOutlines(selection, {}, TSTLPathPrepSettings::Init()).Outlines);
  }
}

TEST(StlPathPrep, ClosedBezierIsOneOutlineWithoutClose)
{
  std::vector<std::unique_ptr<TSK_Path>> shapes;
  shapes.push_back(makeBezier({0, 0}, {30, -20}, {30, 20}, {0, 0}));
  std::vector<TSK_Path*> selection = pointersTo(shapes);
  const std::string text = outlineText(BuildSTLOutlines(selection, {}, TSTLPathPrepSettings::Init()));
  EXPECT_EQ(countOf(text, 'M'), 1u);
  EXPECT_EQ(countOf(text, 'C'), 1u);
  EXPECT_EQ(countOf(text, 'Z') + countOf(text, 'z'), 0u);
}

TEST(StlPathPrep, NearlyRoundEllipseIsFourCubicsOtherEllipsesKeepTheirOutline)
{
  struct Case {
    float height;
    bool circle;
  };
  for (const Case& c : {Case{10.005f, true}, Case{10.02f, false}}) {
    SCOPED_TRACE(c.height);
    TSK_Path e(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
    e.drawEllipsePath({50, 50}, 10.0f, c.height);
    const std::string text = ShapeToPathText(e, false);
    if (c.circle) {
      EXPECT_EQ(text.rfind("M45.0000,50.0000 ", 0), 0u) << text;
      EXPECT_EQ(countOf(text, 'C'), 4u) << text;
      const TPathData p(text);
      EXPECT_EQ(p.Points(p.Count() - 1).Point, (TPointF{45.0f, 50.0f}));
    } else {
      EXPECT_EQ(text, e.Data().Data());
    }
  }
}

std::unique_ptr<TSK_Path> makeHole(const std::string& blade, TPointF centre, float rotation, bool inverted)
{
  auto iron = std::make_shared<TPrickingIron>();
  iron->FBladeType = blade;
  auto h = std::make_unique<TSK_Path>(36, 0xFF000000, 1.0f, TStrokeDash::Solid, 7);
  h->createStichPath(centre, inverted, iron, rotation, 0.0f);
  return h;
}

TEST(StlPathPrep, RoundHoleHasAQuarterOfTheDiameterAsRadius)
{
  auto hole = makeHole("D", {20, 30}, 0.0f, false);
  TSTLPathPrepSettings s = TSTLPathPrepSettings::Init();
  s.StitchDiameter = 1.6f;
  const std::string text = HoleOrShapeOutline(*hole, false, s);
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "z ");
  const TPathData p(text);
  const TRectF b = p.GetBounds(); // the cubics' control points lie on the circle's box
  EXPECT_NEAR(b.width(), 0.8, 1e-4);
  EXPECT_NEAR(b.height(), 0.8, 1e-4);
  EXPECT_NEAR(b.center().x, 20.0, 1e-4);
  EXPECT_NEAR(b.center().y, 30.0, 1e-4);
}

TEST(StlPathPrep, DiamondHoleIsARhombusTurnedMinus32Degrees)
{
  auto hole = makeHole("D", {0, 0}, 0.0f, false);
  TSTLPathPrepSettings s = TSTLPathPrepSettings::Init();
  s.RoundHoles = false;
  const std::string text = HoleOrShapeOutline(*hole, false, s);
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "Z ");
  const TPathData p(text);
  ASSERT_EQ(p.Count(), 5);
  const TPointF centre = hole->getBoundary(true).center();
  // The first corner (0, −L/2) turned by −32°: x' = −(−1.1)·sin(−32°), y' = −1.1·cos(−32°).
  const double t = -32.0 * M_PI / 180.0;
  EXPECT_NEAR(p.Points(0).Point.x - centre.x, 1.1 * std::sin(t), 1e-4);
  EXPECT_NEAR(p.Points(0).Point.y - centre.y, -1.1 * std::cos(t), 1e-4);
  EXPECT_NEAR(p.Points(1).Point.x - centre.x, 0.3 * std::cos(t), 1e-4);
  EXPECT_NEAR(p.Points(1).Point.y - centre.y, 0.3 * std::sin(t), 1e-4);
}

TEST(StlPathPrep, FlatHoleWithATinyWidthKeepsItsOwnOutline)
{
  auto hole = makeHole("L", {5, 5}, 0.0f, false);
  TSTLPathPrepSettings s = TSTLPathPrepSettings::Init();
  s.RoundHoles = false;
  s.FlatW = 0.005f;
  EXPECT_EQ(HoleOrShapeOutline(*hole, false, s), hole->Data().Data());
}

TEST(StlPathPrep, DimensionLinesDropOutOfOutlinesAndSelection)
{
  std::vector<std::unique_ptr<TSK_Path>> shapes;
  shapes.push_back(makeLine({100, 100}, {150, 100}, 9));
  shapes.back()->FIsDimensionLine = true;
  shapes.push_back(makeCircle({10, 10}, 5, 1));
  std::vector<TSK_Path*> selection = pointersTo(shapes);
  const TSTLOutlineResult r = BuildSTLOutlines(selection, {}, TSTLPathPrepSettings::Init());
  ASSERT_TRUE(r.Outlines);
  EXPECT_LT(r.Outlines->GetBounds().Right, 20.0f);
  ASSERT_EQ(selection.size(), 1u);
  EXPECT_EQ(selection[0], shapes[1].get());
}

TEST(StlPathPrep, GroupsAreJoinedAmongThemselves)
{
  // Two triangles sharing a corner point: by groups they stay apart.
  std::vector<std::unique_ptr<TSK_Path>> shapes;
  const TPointF a{0, 0}, b{10, 0}, c{10, 10}, d{20, 0}, e{20, 10};
  shapes.push_back(makeLine(a, b, 1));
  shapes.push_back(makeLine(b, d, 2));
  shapes.push_back(makeLine(b, c, 3));
  shapes.push_back(makeLine(d, e, 4));
  shapes.push_back(makeLine(c, a, 5));
  shapes.push_back(makeLine(e, b, 6));
  for (int i : {0, 2, 4}) shapes[size_t(i)]->FGroupID = 100;
  for (int i : {1, 3, 5}) shapes[size_t(i)]->FGroupID = 200;
  std::vector<TSK_Path*> selection = pointersTo(shapes);
  const std::string text = outlineText(BuildSTLOutlines(selection, {200, 100}, TSTLPathPrepSettings::Init()));
  EXPECT_EQ(countOf(text, 'M'), 2u) << text;
  EXPECT_EQ(countOf(text, 'Z'), 2u) << text;
  // Processed group by group in the order of the id list.
  EXPECT_EQ(selection.front()->FGroupID, 200);
  EXPECT_EQ(selection.back()->FGroupID, 100);
}

TEST(StlPathPrep, ArcPiecesBecomeCubicsOfAtMostAQuarterTurn)
{
  auto arc = makeArc({0, 0}, 10, 0, 180);
  const std::string text = ShapeToPathText(*arc, false);
  EXPECT_EQ(countOf(text, 'C'), 2u) << text;
  EXPECT_EQ(text.rfind("M10.0000,0.0000 ", 0), 0u) << text;
}

// A text shape whose box centre is at a point, with an outline of a small square there.
std::unique_ptr<TSK_Path> makeTextAt(TPointF p)
{
  auto t = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 20);
  t->FShapeType = TShapeKind::Text;
  t->Data().setData("M" + std::to_string(p.x - 1) + "," + std::to_string(p.y - 1) + " h2 v2 h-2 Z");
  return t;
}

TEST(StlPathPrep, TextInsideAnOutlineIsCollectedOnlyWhileEngraving)
{
  for (float depth : {0.5f, 0.0f}) {
    SCOPED_TRACE(depth);
    std::vector<std::unique_ptr<TSK_Path>> shapes;
    shapes.push_back(makeTextAt({10, 10}));
    shapes.push_back(makeTextAt({80, 80})); // outside every outline
    shapes.push_back(makeCircle({10, 10}, 8, 1));
    std::vector<TSK_Path*> selection = pointersTo(shapes);
    TSTLPathPrepSettings s = TSTLPathPrepSettings::Init();
    s.EngraveDepth = depth;
    const TSTLOutlineResult r = BuildSTLOutlines(selection, {}, s);
    ASSERT_TRUE(r.Outlines);
    if (depth > 0.0f) {
      ASSERT_TRUE(r.TextPaths);
      EXPECT_EQ(r.TextPaths->GetBounds(), shapes[0]->Data().GetBounds());
    } else {
      EXPECT_FALSE(r.TextPaths);
    }
    EXPECT_EQ(selection.size(), 3u);
  }
}

TEST(StlPathPrep, TextInAHoleOfAnOutlineRingIsStillCollected)
{
  std::vector<std::unique_ptr<TSK_Path>> shapes;
  shapes.push_back(makeTextAt({10, 10}));
  shapes.push_back(makeCircle({10, 10}, 8, 1));
  shapes.push_back(makeCircle({10, 10}, 3, 2));
  std::vector<TSK_Path*> selection = pointersTo(shapes);
  EXPECT_TRUE(BuildSTLOutlines(selection, {}, TSTLPathPrepSettings::Init()).TextPaths);
}

} // namespace
