// The shape object: construction defaults, deep copies (shared iron, own outline, same id and
// GUID), the outline builders with their sweep folding and flattening steps, cleanPathData,
// fillPath, the line parameters and which operations invalidate the caches.
#include "geometry/SKPath.h"

#include "platform/Guid.h"
#include "platform/Json.h"
#include "stitching/PrickingIron.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

// Gives the tests a way to fill and inspect the two caches. cachesValid and cachesEmpty are not
// opposites: with just one cache filled both are false, so a half-cleared shape fails either
// check.
struct TSK_PathTestAccess {
  static void fillCaches(TSK_Path& s)
  {
    // The values are made up and match no shape. They serve only to show whether a later operation
    // clears them.
    s.FIsBoundaryCalculated = true;
    s.FBoundaryCache = TRectF(0, 0, 1, 1);
    s.FControlPointsCache = {TPointF(1, 1)};
  }
  static bool cachesValid(const TSK_Path& s) { return s.FIsBoundaryCalculated && !s.FControlPointsCache.empty(); }
  static bool cachesEmpty(const TSK_Path& s) { return !s.FIsBoundaryCalculated && s.FControlPointsCache.empty(); }
};

namespace {

// The palette test relies on the default id 7, and the rebuild test on the blue colour.
TSK_Path makeShape(int32_t id = 7)
{
  return TSK_Path(2, TAlphaColors::Blue, 0.5f, TStrokeDash::Dash, id);
}

// Used to tell a flattened outline, which has no CurveTo left, from one that keeps its curves.
bool hasKind(const TPathData& path, TPathPointKind kind)
{
  for (const TPathPoint& p : path.points())
    if (p.Kind == kind) return true;
  return false;
}

} // namespace

TEST(ShapeCreate, DefaultsOfANewShape)
{
  TSK_Path s(4, TAlphaColors::Red, 1.5f, TStrokeDash::DashDot, 9);
  EXPECT_EQ(s.FShapeType, TShapeKind::Other);
  EXPECT_EQ(s.FPalletIndex, 4);
  EXPECT_EQ(s.FColor, TAlphaColors::Red);
  EXPECT_EQ(s.FThickness, 1.5f);
  EXPECT_EQ(s.FDash, TStrokeDash::DashDot);
  EXPECT_EQ(s.ID(), 9);
  EXPECT_TRUE(s.Data().IsEmpty());
  EXPECT_EQ(s.FFontFamily, "Meiryo UI");
  EXPECT_EQ(s.FFontSize, 10.0f);
  EXPECT_EQ(s.FOpacity, 0.5f);
  EXPECT_EQ(s.FTextStretch, 1.0f);
  EXPECT_TRUE(s.FTextFill);
  EXPECT_FALSE(s.FThreadColor.has_value());
  EXPECT_EQ(s.FPrevStitchID, -1);
  EXPECT_EQ(s.FNextStitchID, -1);
  EXPECT_EQ(s.FCatalogScale, TPointF(1, 1));
  EXPECT_EQ(s.FCatalogGUID, EmptyGuidString);
  EXPECT_EQ(s.FArrowLen, 1.0f);
  EXPECT_EQ(s.PrickingIron(), nullptr);
  EXPECT_EQ(s.FLayerID, 0);
  EXPECT_EQ(s.FGroupID, 0);
  EXPECT_TRUE(IsBracedGuid(s.FGUID));
  EXPECT_NE(s.FGUID, EmptyGuidString);

  TSK_Path next(4, TAlphaColors::Red, 1.5f, TStrokeDash::DashDot, 10);
  // The GUID is made anew for each constructed shape. A copy, by contrast, keeps the GUID of its
  // source.
  EXPECT_NE(s.FGUID, next.FGUID);
}

TEST(ShapeCopy, SharesIronKeepsIdAndGuidAndOwnsItsOutline)
{
  const auto ironOwner = std::make_shared<TPrickingIron>();
  TPrickingIron& iron = *ironOwner; // holes share their iron
  TSK_Path src = makeShape(42);
  src.drawLinePath({1, 2}, {3, 4});
  src.loadJson(src.toJson(), ironOwner); // the only way in for an iron here
  // These fields are set after loadJson so that loading cannot overwrite them. Each differs from
  // its default, so a field the copy forgets shows up.
  src.FShapeType = TShapeKind::StitchHole;
  src.FThreadColor = TAlphaColors::White;
  src.FThreadCode = "V-12";
  src.FCatalogScale = {2, 3};
  src.FText = "abc";
  src.FMandalaID = 5;
  src.FLayerID = 3;
  src.FSelected = true;
  src.FClickedPathIndex = 4;
  src.FIsManuallyClicked = true;
  src.FExportStrokeDashToSVG = true;
  src.FArrowLen = 3.0f;
  // The caches are filled last because drawing a line clears them. Otherwise the check for empty
  // caches in the copy would prove nothing.
  TSK_PathTestAccess::fillCaches(src);

  auto copy = src.createCopy();
  // The addresses are compared, so the copy must point to the very same iron and not to an equal
  // one.
  EXPECT_EQ(copy->PrickingIron(), &iron);
  EXPECT_EQ(copy->ID(), 42);
  EXPECT_EQ(copy->FGUID, src.FGUID);
  EXPECT_EQ(copy->FShapeType, TShapeKind::StitchHole);
  EXPECT_EQ(copy->FThreadColor, TAlphaColors::White);
  EXPECT_EQ(copy->FThreadCode, "V-12");
  EXPECT_EQ(copy->FCatalogScale, TPointF(2, 3));
  EXPECT_EQ(copy->FText, "abc");
  EXPECT_EQ(copy->FMandalaID, 5);
  EXPECT_EQ(copy->FLayerID, 3);
  EXPECT_TRUE(copy->FSelected);
  EXPECT_TRUE(copy->IsHorizontalLine() == src.IsHorizontalLine());
  EXPECT_EQ(copy->Line_param_a(), src.Line_param_a());
  EXPECT_EQ(copy->Data(), src.Data());
  // Not carried over.
  EXPECT_EQ(copy->FClickedPathIndex, 0);
  EXPECT_FALSE(copy->FIsManuallyClicked);
  EXPECT_FALSE(copy->FExportStrokeDashToSVG);
  EXPECT_EQ(copy->FArrowLen, 1.0f);
  EXPECT_TRUE(TSK_PathTestAccess::cachesEmpty(*copy));

  // Redrawing the copy must leave the source as it was, which fails if the two share one outline.
  copy->drawLinePath({10, 10}, {20, 20});
  EXPECT_EQ(src.Data().Data(), "M1,2 L3,4 ");
}

TEST(ShapeCopy, PaletteValuesOnly)
{
  TSK_Path a = makeShape();
  a.drawLinePath({0, 0}, {1, 1});
  TSK_Path b(9, TAlphaColors::Lime, 3.0f, TStrokeDash::Dot, 1);
  // Takes over the palette index, colour, thickness and dash only. The id stays 7 although b has
  // 1, and the kind stays Line.
  a.copyPalletValuesFrom(b);
  EXPECT_EQ(a.FPalletIndex, 9);
  EXPECT_EQ(a.FColor, TAlphaColors::Lime);
  EXPECT_EQ(a.FThickness, 3.0f);
  EXPECT_EQ(a.FDash, TStrokeDash::Dot);
  EXPECT_EQ(a.ID(), 7);
  EXPECT_EQ(a.FShapeType, TShapeKind::Line);
}

TEST(ShapeBuilders, LineOutlineAndParameters)
{
  // For a sloped line, a and b are those of y = a·x + b: from (0, 1) to (2, 5) the slope is 4 / 2
  // = 2 and the intercept 1. A vertical line has no finite slope, so it holds VerticalLineSlope
  // with b = 0.
  const struct {
    TPointF st, ep;
    bool vertical, horizontal;
    float a, b;
  } cases[] = {
      {{1, 2}, {1, 8}, true, false, VerticalLineSlope, 0},
      {{1, 2}, {1.004f, 8}, true, false, VerticalLineSlope, 0}, // x differs by less than 0.005
      {{1, 2}, {9, 2}, false, true, 0, 2},
      {{0, 1}, {2, 5}, false, false, 2, 1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    TSK_Path s = makeShape();
    s.drawLinePath(c.st, c.ep);
    EXPECT_EQ(s.FShapeType, TShapeKind::Line) << i;
    EXPECT_EQ(s.FStartPt, c.st) << i;
    EXPECT_EQ(s.FEndPt, c.ep) << i;
    EXPECT_EQ(s.IsVerticalLine(), c.vertical) << i;
    EXPECT_EQ(s.IsHorizontalLine(), c.horizontal) << i;
    EXPECT_FLOAT_EQ(s.Line_param_a(), c.a) << i;
    EXPECT_FLOAT_EQ(s.Line_param_b(), c.b) << i;
    // The count is asserted first because the next two checks index points 0 and 1.
    ASSERT_EQ(s.Data().Count(), 2) << i;
    EXPECT_EQ(s.Data().Points(0).Kind, TPathPointKind::MoveTo);
    EXPECT_EQ(s.Data().Points(1).Kind, TPathPointKind::LineTo);
  }
}

TEST(ShapeBuilders, OwnFieldsMayBePassedAsArguments)
{
  TSK_Path s = makeShape();
  s.drawLinePath({1, 2}, {3, 4});
  // The arguments are the fields that the builder overwrites. If it took them by reference and
  // stored the start before reading the end, both ends would become (3, 4).
  s.drawLinePath(s.FEndPt, s.FStartPt);
  EXPECT_EQ(s.FStartPt, TPointF(3, 4));
  EXPECT_EQ(s.FEndPt, TPointF(1, 2));
}

TEST(ShapeBuilders, ARebuildChangesKindButKeepsStyleAndIds)
{
  TSK_Path s = makeShape(11);
  s.FLayerID = 2;
  s.FGroupID = 5;
  s.FNextStitchID = 8;
  s.drawLinePath({0, 0}, {1, 0});
  s.drawBezierPath({0, 0}, {1, 1}, {2, 1}, {3, 0});
  EXPECT_EQ(s.FShapeType, TShapeKind::Bezier);
  EXPECT_EQ(s.FBezierCp1, TPointF(1, 1));
  EXPECT_EQ(s.FBezierCp2, TPointF(2, 1));
  EXPECT_EQ(s.FLayerID, 2);
  EXPECT_EQ(s.FGroupID, 5);
  EXPECT_EQ(s.FNextStitchID, 8);
  EXPECT_EQ(s.FColor, TAlphaColors::Blue);
  // The Bézier is stored as straight pieces. Its control points survive only in FBezierCp1 and
  // FBezierCp2.
  EXPECT_FALSE(hasKind(s.Data(), TPathPointKind::CurveTo));
  EXPECT_GT(s.Data().Count(), 3);
}

TEST(ShapeBuilders, ArcSweepIsFoldedOnce)
{
  // Just one turn is taken off, and only beyond a full turn: 360 stays a full circle instead of
  // becoming 0, 720 becomes 360, and 725 becomes 365, still more than one turn. Negative sweeps
  // mirror this.
  const struct {
    float in, stored;
  } cases[] = {{400, 40}, {-400, -40}, {360, 360}, {-360, -360}, {720, 360}, {-720, -360}, {725, 365}, {90, 90}};
  for (const auto& c : cases) {
    TSK_Path s = makeShape();
    s.drawArcPath({0, 0}, {10, 10}, {10, 0}, {0, 10}, c.in);
    EXPECT_EQ(s.FSweepAngle, c.stored) << c.in;
  }
}

TEST(ShapeBuilders, ArcSweepOfThousandsOfTurnsKeepsOneTurnAtMost)
{
  // Far larger sweeps are reduced by the remainder instead. Taking one turn off 1085 would leave
  // 725, but 5 is stored; 1e7 is 27777 turns plus 280 degrees. The sign of the sweep is kept.
  const struct {
    float in, stored;
  } cases[] = {{1085, 5}, {1e7f, 280}, {-1e7f, -280}, {1e30f, float(std::fmod(double(1e30f), 360.0))}};
  for (const auto& c : cases) {
    TSK_Path s = makeShape();
    s.drawArcPath({0, 0}, {10, 10}, {10, 0}, {0, 10}, c.in);
    EXPECT_FLOAT_EQ(s.FSweepAngle, c.stored) << c.in;
    // The limit depends only on the piece count allowed per curve, not on the sweep, so a huge
    // angle must not add points for every turn.
    EXPECT_LE(s.Data().Count(), 1 + 4 * 3 * int(kMaxFlattenPiecesPerCurve)) << c.in;
  }
}

TEST(ShapeBuilders, ArcFlatnessByRadius)
{
  // The step is r / 20 below 0.5, r / 30 below 1, r / 40 below 2 and r / 50 below 5, then a fixed
  // 0.3. Each limit belongs to the band above it, so 4.9 gives 0.098 and 5 jumps to 0.3. The
  // expected values use the same float division because the comparison is exact.
  const struct {
    float r, flatness;
  } cases[] = {{0.4f, 0.4f / 20}, {0.5f, 0.5f / 30}, {0.9f, 0.9f / 30}, {1, 1.0f / 40}, {1.5f, 1.5f / 40},
               {2, 2.0f / 50},    {4.9f, 4.9f / 50}, {5, 0.3f},         {50, 0.3f}};
  for (const auto& c : cases) EXPECT_EQ(ArcFlatness(c.r), c.flatness) << c.r;

  // The outline is the platform's arc flattened with that step.
  TSK_Path s = makeShape();
  s.drawArcPath({1, 2}, {5, 5}, {6, 2}, {1, 7}, 90);
  TPathData expected;
  // The start (6, 2) lies straight to the right of the centre (1, 2), which makes the start angle
  // 0. Radius 5 selects the step 0.3.
  expected.AddArc({1, 2}, {5, 5}, 0, 90);
  expected.Flatten(0.3f);
  EXPECT_EQ(s.Data(), expected);
  EXPECT_EQ(s.FStartAngle, 0.0f);
  // For an arc, width and height hold the radii as passed in. A dot or an ellipse stores its full
  // width there, so the fields cannot be read without regard to the kind.
  EXPECT_EQ(s.FWidth, 5.0f);
  EXPECT_EQ(s.FHeight, 5.0f);
}

TEST(ShapeBuilders, ArcStartAngleFromStartPoint)
{
  TSK_Path s = makeShape();
  s.drawArcPath({0, 0}, {10, 10}, {0, -10}, {10, 0}, 90);
  // A start point on the negative y side gives -90 and not 270. From there a sweep of 90 leads to
  // (10, 0), so angles grow towards positive y.
  EXPECT_FLOAT_EQ(s.FStartAngle, -90.0f);
  ASSERT_FALSE(s.Data().IsEmpty());
  EXPECT_NEAR(s.Data().Points(0).Point.x, 0.0f, 1e-4);
  EXPECT_NEAR(s.Data().Points(0).Point.y, -10.0f, 1e-4);
}

TEST(ShapeBuilders, ZeroSweepArcHasNoOutlineButKeepsItsFields)
{
  TSK_Path s = makeShape();
  s.drawArcPath({1, 2}, {3, 4}, {4, 2}, {1, 6}, 0);
  // A sweep of 0 leaves nothing to draw, yet the shape still becomes an arc with its centre, radii
  // and end points recorded.
  EXPECT_TRUE(s.Data().IsEmpty());
  EXPECT_EQ(s.FShapeType, TShapeKind::Arc);
  EXPECT_EQ(s.FCenter, TPointF(1, 2));
  EXPECT_EQ(s.FWidth, 3.0f);
  EXPECT_EQ(s.FHeight, 4.0f);
  EXPECT_EQ(s.FStartPt, TPointF(4, 2));
  EXPECT_EQ(s.FEndPt, TPointF(1, 6));
  EXPECT_EQ(s.FStartAngle, 0.0f);
  EXPECT_EQ(s.FSweepAngle, 0.0f);
}

TEST(ShapeBuilders, DotKeepsCurvesEllipseIsFlattened)
{
  TSK_Path dot = makeShape();
  // A marker value: the dot builder sets the start to the centre but must not touch the end.
  dot.FEndPt = {9, 9};
  dot.drawDotPath({3, 4}, 0.5f);
  EXPECT_EQ(dot.FShapeType, TShapeKind::Dot);
  // The argument 0.5 is a radius, and the stored width is the diameter.
  EXPECT_EQ(dot.FWidth, 1.0f);
  EXPECT_EQ(dot.FHeight, 1.0f);
  EXPECT_EQ(dot.FStartPt, TPointF(3, 4));
  EXPECT_EQ(dot.FEndPt, TPointF(9, 9)); // left as it was
  EXPECT_TRUE(hasKind(dot.Data(), TPathPointKind::CurveTo));
  // Guards the indexing of points 0 and 1. The first is a move to the centre, the second a move to
  // the leftmost point, 3 - 0.5 = 2.5.
  ASSERT_GE(dot.Data().Count(), 2);
  EXPECT_EQ(dot.Data().Points(0).Point, TPointF(3, 4));
  EXPECT_EQ(dot.Data().Points(1).Kind, TPathPointKind::MoveTo);
  EXPECT_EQ(dot.Data().Points(1).Point, TPointF(2.5f, 4));
  EXPECT_FALSE(dot.fillPath());

  TSK_Path ellipse = makeShape();
  ellipse.drawEllipsePath({10, 20}, 8, 4);
  EXPECT_EQ(ellipse.FShapeType, TShapeKind::Ellipse);
  EXPECT_FALSE(hasKind(ellipse.Data(), TPathPointKind::CurveTo));
  // Start and end coincide at the leftmost point, 10 - 8 / 2 = 6.
  EXPECT_EQ(ellipse.FStartPt, TPointF(6, 20));
  EXPECT_EQ(ellipse.FEndPt, TPointF(6, 20));
  EXPECT_FALSE(ellipse.fillPath());
  // A move to the centre, then the ellipse from its leftmost point.
  EXPECT_EQ(ellipse.Data().Points(0).Point, TPointF(10, 20));
  EXPECT_EQ(ellipse.Data().Points(1).Kind, TPathPointKind::MoveTo);
  EXPECT_EQ(ellipse.Data().Points(1).Point, TPointF(6, 20));
}

TEST(ShapeBuilders, EllipseAtTheOriginLosesItsMoveToTheCentre)
{
  TSK_Path s = makeShape();
  // The move to the centre is here a move to (0, 0) followed by another move, the pattern that
  // cleanPathData strips in its own test. The outline then begins at -8 / 2 = -4.
  s.drawEllipsePath({0, 0}, 8, 4);
  ASSERT_FALSE(s.Data().IsEmpty());
  EXPECT_EQ(s.Data().Points(0).Kind, TPathPointKind::MoveTo);
  EXPECT_EQ(s.Data().Points(0).Point, TPointF(-4, 0));
  EXPECT_EQ(s.Data().Points(1).Kind, TPathPointKind::LineTo);
}

TEST(ShapeOutline, CleanPathData)
{
  // Leading moves to the origin go as long as another move follows them. A move elsewhere stays
  // even if nothing is drawn from it, and an origin move followed by a line stays because the
  // figure starts there.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"M0,0 M0,0 M5,5 L6,6 ", "M5,5 L6,6 "},
      {"M1,1 M5,5 L6,6 ", "M1,1 M5,5 L6,6 "},
      {"M0,0 L6,6 ", "M0,0 L6,6 "},
      {"M0,0 M2,3 C1,1 2,2 3,3 Z ", "M2,3 C1,1 2,2 3,3 Z "},
      {"", ""},
  };
  for (const auto& c : cases) {
    TSK_Path s = makeShape();
    s.Data().setData(c.in);
    s.cleanPathData();
    EXPECT_EQ(s.Data().Data(), c.out) << c.in;
  }
}

TEST(ShapeOutline, FillPathIsTrueOnlyForAClosedOutline)
{
  // One closed figure is not enough: in the last case an open figure follows it, and the outline
  // does not count as filled.
  const struct {
    const char* path;
    bool filled;
  } cases[] = {{"", false}, {"M0,0 L1,1 ", false}, {"M0,0 L1,1 L1,0 Z ", true}, {"M0,0 L1,1 Z M2,2 L3,3 ", false}};
  for (const auto& c : cases) {
    TSK_Path s = makeShape();
    s.Data().setData(c.path);
    EXPECT_EQ(s.fillPath(), c.filled) << c.path;
  }
  TSK_Path line = makeShape();
  line.drawLinePath({0, 0}, {1, 1});
  EXPECT_FALSE(line.fillPath());
}

TEST(ShapeCaches, BuildersInvalidateSelectionAndRotationDoNot)
{
  TSK_Path s = makeShape();
  TSK_PathTestAccess::fillCaches(s);
  // These two setters change no point of the outline, so both caches must survive them.
  s.SetSelected(true);
  s.SetRotation(30);
  EXPECT_TRUE(s.FSelected);
  EXPECT_EQ(s.FRotation, 30.0f);
  EXPECT_TRUE(TSK_PathTestAccess::cachesValid(s));

  const std::function<void(TSK_Path&)> builders[] = {
      [](TSK_Path& p) {
        p.drawLinePath({0, 0}, {1, 1});
      },
      [](TSK_Path& p) {
        p.drawBezierPath({0, 0}, {1, 1}, {2, 1}, {3, 0});
      },
      [](TSK_Path& p) {
        p.drawArcPath({0, 0}, {1, 1}, {1, 0}, {0, 1}, 90);
      },
      [](TSK_Path& p) {
        p.drawDotPath({0, 0}, 1);
      },
      [](TSK_Path& p) {
        p.drawEllipsePath({0, 0}, 2, 1);
      },
  };
  for (size_t i = 0; i < std::size(builders); ++i) {
    // Refilled before each builder, since the one before has cleared the caches and a builder that
    // forgets to do so would otherwise pass.
    TSK_PathTestAccess::fillCaches(s);
    builders[i](s);
    EXPECT_TRUE(TSK_PathTestAccess::cachesEmpty(s)) << i;
  }
}

TEST(ShapeCaches, SettersOfPointsAndOutlineInvalidate)
{
  // Each case pairs a setter with a check that its value arrived, so one that merely clears the
  // caches fails as well.
  struct Case {
    const char* name;
    std::function<void(TSK_Path&)> set;
    std::function<bool(const TSK_Path&)> stored;
  };
  // The lambdas capture this point by reference, so it must outlive the table of cases.
  const TPointF p{3, 4};
  const Case cases[] = {
      {"start", [&](TSK_Path& s) { s.SetStartPt(p); }, [&](const TSK_Path& s) { return s.FStartPt == p; }},
      {"end", [&](TSK_Path& s) { s.SetEndPt(p); }, [&](const TSK_Path& s) { return s.FEndPt == p; }},
      {"centre", [&](TSK_Path& s) { s.SetCenter(p); }, [&](const TSK_Path& s) { return s.FCenter == p; }},
      {"cp1", [&](TSK_Path& s) { s.SetBezierCp1(p); }, [&](const TSK_Path& s) { return s.FBezierCp1 == p; }},
      {"cp2", [&](TSK_Path& s) { s.SetBezierCp2(p); }, [&](const TSK_Path& s) { return s.FBezierCp2 == p; }},
      {"outline", [](TSK_Path& s) { s.SetData(TPathData("M1,1 L2,2")); },
       [](const TSK_Path& s) { return s.Data() == TPathData("M1,1 L2,2"); }},
      {"moved", [&](TSK_Path& s) { s.TranslateData(p); },
       [](const TSK_Path& s) { return s.getMinMaxRect().topLeft() == TPointF(3, 4); }},
      {"turned", [](TSK_Path& s) { s.TransformData(TMatrix::scaling(2, 2)); },
       [](const TSK_Path& s) { return s.getMinMaxRect().bottomRight() == TPointF(2, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSK_Path s = makeShape();
    // The box from (0, 0) to (1, 1) makes the last two cases easy to follow: moving by (3, 4) puts
    // its top left corner at (3, 4), and doubling puts its bottom right corner at (2, 2).
    s.drawLinePath({0, 0}, {1, 1});
    TSK_PathTestAccess::fillCaches(s);
    c.set(s);
    // This runs before the cache check, and for the moved and turned cases it calls getMinMaxRect.
    // The next line therefore also requires that this call does not fill the caches itself.
    EXPECT_TRUE(c.stored(s));
    EXPECT_TRUE(TSK_PathTestAccess::cachesEmpty(s));
  }
}

TEST(ShapeId, UpdateIdGivesTheNewId)
{
  TSK_Path s = makeShape();
  // The shape starts with id 7 from makeShape, so 99 can come only from this call.
  s.updateId(99);
  EXPECT_EQ(s.ID(), 99);
}
