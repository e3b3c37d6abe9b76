// Stitching-hole outlines: default blade sizes by letter, the diamond, French, flat and round
// outlines turned by the hole's rotation and the iron's slant, the ruler cross, single cuts of
// bladeless irons, and the thread entry and exit points.
#include "geometry/SKPath.h"
#include "geometry/StitchHoles.h"
#include "platform/AlphaColor.h"
#include "stitching/PrickingIron.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// Starts with thickness 0.3 and a dashed stroke, so a hole that ends up with 1.0 and Solid shows
// that createStichPath set them.
TSK_Path makeShape()
{
  return TSK_Path(0, TAlphaColors::Black, 0.3f, TStrokeDash::Dash, 1);
}

// Shared ownership lets a test keep the iron, compare its address with the hole's, and edit it
// between two calls.
std::shared_ptr<TPrickingIron> makeIron(const char* blade, float w, float h, float angle)
{
  auto iron = std::make_shared<TPrickingIron>();
  iron->FBladeType = blade;
  iron->FWidth = w;
  iron->FHeight = h;
  iron->FAngle = angle;
  return iron;
}

// Turns p about the origin, then moves it by the hole's centre. A positive angle takes +x towards
// +y: {1, 0} at 90 degrees about {10, 10} lands on {10, 11}. The sums run in double and are
// narrowed to float only at the end.
TPointF turned(TPointF p, float degrees, TPointF by)
{
  const double a = degrees * std::numbers::pi / 180;
  return {float(by.x + p.x * std::cos(a) - p.y * std::sin(a)), float(by.y + p.x * std::sin(a) + p.y * std::cos(a))};
}

void expectNear(const TPointF& a, const TPointF& b, const std::string& what)
{
  EXPECT_NEAR(a.x, b.x, 1e-5) << what;
  EXPECT_NEAR(a.y, b.y, 1e-5) << what;
}

// Kinds and points of an outline, compared with a list of local points turned and moved.
void expectOutline(const TPathData& data, const std::vector<std::pair<TPathPointKind, TPointF>>& local, float degrees,
                   TPointF by)
{
  // A wrong count leaves this helper before the loop can index past local. ASSERT returns from the
  // helper only, so the calling test still runs its remaining checks.
  ASSERT_EQ(data.Count(), int(local.size()));
  for (int i = 0; i < data.Count(); ++i) {
    EXPECT_EQ(data.Points(i).Kind, local[size_t(i)].first) << "point " << i;
    expectNear(data.Points(i).Point, turned(local[size_t(i)].second, degrees, by), "point " + std::to_string(i));
  }
}

constexpr auto M = TPathPointKind::MoveTo;
constexpr auto L = TPathPointKind::LineTo;

} // namespace

TEST(HoleSizes, DefaultsByBladeLetter)
{
  const struct {
    const char* letter;
    float w, h, a;
  } cases[] = {{"D", 0.8f, 2.2f, 32}, {"F", 0.25f, 2.0f, 45}, {"L", 0.3f, 2.0f, 0},
               {"R", 1.2f, 1.2f, 0},  {"d", 1.0f, 1.0f, 0},   {"", 1.0f, 1.0f, 0}};
  for (const auto& c : cases) {
    // No expected value is negative, so an output the function failed to write would show up as
    // -1.
    float w = -1, h = -1, a = -1;
    GetDefaultHoleSize(c.letter, w, h, a);
    EXPECT_EQ(w, c.w) << c.letter;
    EXPECT_EQ(h, c.h) << c.letter;
    EXPECT_EQ(a, c.a) << c.letter;
  }
}

// A hole that isn't inverted turns by rotation minus slant, here 0 - 32 = -32 degrees.
TEST(Holes, DiamondTurnedAgainstTheSlant)
{
  auto iron = makeIron("D", 0.8f, 2.2f, 32);
  TSK_Path hole = makeShape();
  hole.createStichPath({10, 10}, false, iron, 0, 0);

  EXPECT_EQ(hole.FShapeType, TShapeKind::StitchHole);
  EXPECT_EQ(hole.FStitchType, "D");
  EXPECT_EQ(hole.PrickingIron(), iron.get());
  EXPECT_EQ(hole.FCenter, TPointF(10, 10));
  EXPECT_EQ(hole.FStartPt, TPointF(10, 10));
  EXPECT_EQ(hole.FWidth, 0.8f);
  EXPECT_EQ(hole.FHeight, 2.2f);
  EXPECT_EQ(hole.FThickness, 1.0f);
  EXPECT_EQ(hole.FDash, TStrokeDash::Solid);
  EXPECT_FALSE(hole.FStitchInversed);
  // Corners lie at half the width and half the height, 0.4 and 1.1, from the centre. The first
  // point is repeated to close the outline, which makes five points for four corners.
  expectOutline(hole.Data(), {{M, {0, -1.1f}}, {L, {0.4f, 0}}, {L, {0, 1.1f}}, {L, {-0.4f, 0}}, {L, {0, -1.1f}}}, -32,
                {10, 10});
  // In the blade's own axes the entry is 0.15 of the width and 0.325 of the height from the
  // centre: 0.15 * 0.8 = 0.12 and 0.325 * 2.2 = 0.715. The exit is the same point mirrored through
  // the centre.
  expectNear(hole.FStitchIn, turned({0.12f, -0.715f}, -32, {10, 10}), "entry");
  expectNear(hole.FStitchOut, turned({-0.12f, 0.715f}, -32, {10, 10}), "exit");
  EXPECT_FALSE(hole.fillPath());
}

// Inverting flips the sign of the slant only, so the angle is 15 + 32 = 47 degrees; the local
// corners and thread points stay as they are for the plain diamond.
TEST(Holes, InvertedDiamondTurnsWithTheSlantPlusRotation)
{
  auto iron = makeIron("D", 0.8f, 2.2f, 32);
  TSK_Path hole = makeShape();
  hole.createStichPath({10, 10}, true, iron, 15, 0);
  EXPECT_TRUE(hole.FStitchInversed);
  EXPECT_EQ(hole.FRotation, 15.0f);
  expectOutline(hole.Data(), {{M, {0, -1.1f}}, {L, {0.4f, 0}}, {L, {0, 1.1f}}, {L, {-0.4f, 0}}, {L, {0, -1.1f}}}, 47,
                {10, 10});
  expectNear(hole.FStitchIn, turned({0.12f, -0.715f}, 47, {10, 10}), "entry");
}

TEST(Holes, FrenchSlotAndItsBladelessCut)
{
  auto iron = makeIron("F", 0.25f, 2.0f, 45);
  TSK_Path hole = makeShape();
  hole.createStichPath({3, 4}, false, iron, 0, 0);
  EXPECT_EQ(hole.FStitchType, "F");
  expectOutline(hole.Data(),
                {{M, {-0.125f, -1}}, {L, {0.125f, -1}}, {L, {0.125f, 1}}, {L, {-0.125f, 1}}, {L, {-0.125f, -1}}}, -45,
                {3, 4});
  // The slot's entry lies 0.375 of the height from the centre, 0.375 * 2 = 0.75, farther out in
  // proportion than the diamond's 0.325; the sideways share is again 0.15 of the width.
  expectNear(hole.FStitchIn, turned({0.0375f, -0.75f}, -45, {3, 4}), "entry");
  expectNear(hole.FStitchOut, turned({-0.0375f, 0.75f}, -45, {3, 4}), "exit");

  // With zero width the slot shrinks to one stroke along its height. The same hole is built again,
  // and its two points show that a new call replaces the old outline instead of adding to it.
  iron->FWidth = 0;
  hole.createStichPath({3, 4}, false, iron, 0, 0);
  expectOutline(hole.Data(), {{M, {0, -1}}, {L, {0, 1}}}, -45, {3, 4});
}

// The two parts use different angles: the outline turns by the rotation alone, 30 degrees, the
// thread points by 30 + 45 = 75.
TEST(Holes, FlatSlotIgnoresTheSlantButItsThreadPointsDoNot)
{
  auto iron = makeIron("L", 0.3f, 2.0f, 45);
  TSK_Path hole = makeShape();
  hole.FStitchInversed = true; // a flat hole leaves it as it is
  hole.createStichPath({0, 0}, false, iron, 30, 0);
  EXPECT_EQ(hole.FStitchType, "L");
  EXPECT_TRUE(hole.FStitchInversed);
  expectOutline(hole.Data(),
                {{M, {-0.15f, -1}}, {L, {0.15f, -1}}, {L, {0.15f, 1}}, {L, {-0.15f, 1}}, {L, {-0.15f, -1}}}, 30,
                {0, 0});
  // Inversed: the slant is added.
  expectNear(hole.FStitchIn, turned({0.015f, -0.75f}, 75, {0, 0}), "entry");
  expectNear(hole.FStitchOut, turned({-0.015f, 0.75f}, 75, {0, 0}), "exit");
}

// The last argument is the cross's half length: two strokes from -3 to 3 add four points ahead of
// the diamond's five. All nine turn by -32, so the cross lines up with the blade and not with the
// page.
TEST(Holes, RulerCrossComesFirstAndTurnsWithTheBlade)
{
  auto iron = makeIron("D", 0.8f, 2.2f, 32);
  TSK_Path hole = makeShape();
  hole.createStichPath({10, 10}, false, iron, 0, 3);
  expectOutline(hole.Data(),
                {{M, {-3, 0}},
                 {L, {3, 0}},
                 {M, {0, -3}},
                 {L, {0, 3}},
                 {M, {0, -1.1f}},
                 {L, {0.4f, 0}},
                 {L, {0, 1.1f}},
                 {L, {-0.4f, 0}},
                 {L, {0, -1.1f}}},
                -32, {10, 10});
}

TEST(Holes, RoundHoleWithRulerCross)
{
  // The slant of 20 must leave the cross alone: its ends are compared exactly, at 5 - 3 = 2 and 5
  // + 3 = 8.
  auto iron = makeIron("R", 1.2f, 1.2f, 20);
  TSK_Path hole = makeShape();
  hole.createStichPath({5, 5}, false, iron, 0, 3);
  EXPECT_EQ(hole.FStitchType, "R");
  EXPECT_EQ(hole.FWidth, 1.2f);
  EXPECT_EQ(hole.FHeight, 1.2f);
  const TPathData& d = hole.Data();
  // Four cross points, one move, and three points for each of the four cubic pieces: 17.
  ASSERT_EQ(d.Count(), 4 + 1 + 12);
  EXPECT_EQ(d.Points(0), (TPathPoint{M, {2, 5}}));
  EXPECT_EQ(d.Points(1), (TPathPoint{L, {8, 5}}));
  EXPECT_EQ(d.Points(2), (TPathPoint{M, {5, 2}}));
  EXPECT_EQ(d.Points(3), (TPathPoint{L, {5, 8}}));
  // The circle: a move to its left middle and four cubic pieces, diameter the iron's width.
  EXPECT_EQ(d.Points(4), (TPathPoint{M, {4.4f, 5}}));
  for (int i = 5; i < d.Count(); ++i) EXPECT_EQ(d.Points(i).Kind, TPathPointKind::CurveTo) << i;
  // The cross reaches 3 from the centre and the circle only 0.6, so the cross alone sets this box.
  // The circle's own extent needs the second hole, built without a cross.
  EXPECT_EQ(hole.getBoundary(false), TRectF(2, 2, 8, 8));
  TSK_Path plain = makeShape();
  plain.createStichPath({5, 5}, false, iron, 0, 0);
  const TRectF box = plain.getBoundary(false);
  EXPECT_NEAR(box.Left, 4.4f, 1e-6);
  EXPECT_NEAR(box.Right, 5.6f, 1e-6);
  EXPECT_NEAR(box.Top, 4.4f, 1e-6);
  EXPECT_NEAR(box.Bottom, 5.6f, 1e-6);
  // The thread points follow the iron's slant even for a round hole.
  expectNear(plain.FStitchIn, turned({0, -0.45f}, -20, {5, 5}), "entry");
  // Both points sit on the blade's axis with no sideways offset, 0.375 * 1.2 = 0.45 from the
  // centre.
  expectNear(plain.FStitchOut, turned({0, 0.45f}, -20, {5, 5}), "exit");
}

TEST(Holes, UnknownBladeLetterBuildsNoOutlineButPlacesTheHole)
{
  auto iron = makeIron("X", 1, 1, 0);
  TSK_Path hole = makeShape();
  // Gives the shape a sloping line first, so the checks at the end show that its line data doesn't
  // outlive the call even when no blade matches.
  hole.drawLinePath({1, 1}, {2, 2});
  hole.createStichPath({6, 7}, false, iron, 12, 0);
  EXPECT_EQ(hole.FCenter, TPointF(6, 7));
  EXPECT_EQ(hole.FStartPt, TPointF(6, 7));
  EXPECT_EQ(hole.FRotation, 12.0f);
  EXPECT_EQ(hole.FThickness, 1.0f);
  EXPECT_EQ(hole.PrickingIron(), iron.get());
  EXPECT_FALSE(hole.IsHorizontalLine());
  EXPECT_EQ(hole.Line_param_a(), 0.0f);
}

// Sets by hand what createStichPath would otherwise fill in; type, size, rotation and centre must
// all be in place before calcStitchInOutPos runs. Only the rotation of 90 turns the points, so the
// entry {0.12, -0.715} becomes {0.715, 0.12} and, moved by the centre, {1.715, 1.12}.
TEST(Holes, ThreadPointsWithoutAnIronUseNoSlant)
{
  TSK_Path hole = makeShape();
  hole.FShapeType = TShapeKind::StitchHole;
  hole.FStitchType = "D";
  hole.FWidth = 0.8f;
  hole.FHeight = 2.2f;
  hole.FRotation = 90;
  hole.FCenter = {1, 1};
  hole.calcStitchInOutPos();
  expectNear(hole.FStitchIn, turned({0.12f, -0.715f}, 90, {1, 1}), "entry");
  expectNear(hole.FStitchOut, turned({-0.12f, 0.715f}, 90, {1, 1}), "exit");
}
