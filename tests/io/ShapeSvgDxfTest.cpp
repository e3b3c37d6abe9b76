// Each shape's SVG element (attributes in their fixed order), its SVG path text, its dash array
// and its DXF entities as R12 text lines or through the R14 writer. Arcs of up to 180 degrees
// go out as cubic pieces of at most 90 degrees, never as one cubic over a half circle. A shape
// with an infinite or undefined number in its geometry writes nothing in any format.
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "io/DXFR14Writer.h"
#include "io/DxfR12Writer.h"
#include "io/DxfTestText.h"
#include "io/NonFiniteArcs.h"
#include "io/ShapeOutput.h"
#include "platform/NumberText.h"
#include "support/TestEnvironment.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <numbers>
#include <pugixml.hpp>
#include <regex>

namespace {

using namespace skivora::test::dxf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The alpha byte is FF, so shapes in this colour get no "stroke-opacity" attribute. That is why
// the attribute lists below leave it out unless a test sets its own colour.
constexpr TAlphaColor kColor = 0xFF123456; // written "#123456"

// Sets the stroke values but no kind or geometry; each builder below adds those. The SVG writes a
// tenth of the thickness, so 5.0 here is expected as "0.500". The palette index names the layer in
// R14 output.
std::unique_ptr<TSK_Path> makeShape(TStrokeDash dash = TStrokeDash::Solid, int palette = 3)
{
  return std::make_unique<TSK_Path>(palette, kColor, 5.0f, dash, 1);
}

std::unique_ptr<TSK_Path> line(TPointF a, TPointF b)
{
  auto s = makeShape();
  s->drawLinePath(a, b);
  return s;
}

std::unique_ptr<TSK_Path> bezier()
{
  auto s = makeShape();
  s->drawBezierPath({1, 2}, {3, 4}, {5, 6}, {7, 8});
  return s;
}

// Width and height are full extents, not radii: a width of 10 is expected back as a radius of 5.
// The centre is fixed at (20, 30).
std::unique_ptr<TSK_Path> ellipse(float w, float h, float rotation = 0)
{
  auto s = makeShape();
  s->drawEllipsePath({20, 30}, w, h);
  s->FRotation = rotation;
  return s;
}

// Arc about (0, 0) with radius 10 from angle 0 over `sweep` degrees (clockwise on screen).
std::unique_ptr<TSK_Path> arc(float sweep)
{
  auto s = makeShape();
  // The end point is derived from the sweep so that the two agree: 90 degrees ends at (0, 10),
  // which is below the start on a canvas whose y grows downwards. At 360 degrees the end falls
  // back onto the start, and only the sweep tells a full turn from no turn.
  const double end = sweep * std::numbers::pi / 180.0;
  s->drawArcPath({0, 0}, {10, 10}, {10, 0}, {float(10 * std::cos(end)), float(10 * std::sin(end))}, sweep);
  return s;
}

// The radius belongs to the shape alone. Exports are expected to use the dot size passed to them
// instead, so tests can give any radius here.
std::unique_ptr<TSK_Path> dot(float radius)
{
  auto s = makeShape();
  s->drawDotPath({4, 6}, radius);
  return s;
}

// Builds a shape from kind and path text without a drawing call. The centre (1, 1) differs from
// the middle of the diamond outlines used for holes, which is (0, 0), so a hole written as a dot
// shows that its position comes from FCenter and not from the outline.
std::unique_ptr<TSK_Path> outlineShape(const char* kind, const char* path)
{
  auto s = makeShape();
  s->FShapeType = ShapeKindOf(kind);
  s->FCenter = {1, 1};
  s->Data().setData(path);
  return s;
}

// The document owns the nodes and the node member is only a handle into it, so it must not outlive
// this struct. The index operator gives an empty string for a missing attribute; a check for
// absence has to ask the node itself.
struct SvgElement {
  std::string name;
  std::vector<std::string> attributeNames;
  pugi::xml_document doc;
  pugi::xml_node node;
  std::string operator[](const char* attr) const { return node.attribute(attr).value(); }
};

// The one element addToSVG adds under a "g" node; name empty when it adds none.
std::unique_ptr<SvgElement> svgOf(const TSK_Path& s, bool holesToDots = false, float dotSize = 0.5f)
{
  // A pugixml document cannot be copied, and the node handle points into it, so the result lives
  // on the heap and is passed on by pointer.
  auto out = std::make_unique<SvgElement>();
  pugi::xml_node g = out->doc.append_child("g");
  addToSVG(s, g, holesToDots, dotSize);
  EXPECT_LE(std::distance(g.children().begin(), g.children().end()), 1);
  out->node = g.first_child();
  // When the export adds nothing, the first child is a null node and the name stays empty, which
  // is what the tests for unknown kinds and non-finite shapes compare with.
  if (out->node) {
    out->name = out->node.name();
    for (pugi::xml_attribute a : out->node.attributes()) out->attributeNames.push_back(a.name());
  }
  return out;
}

// A list together with a null writer selects R12. The result alternates group code and value, one
// string each, without any file header.
std::vector<std::string> r12Of(const TSK_Path& s, bool holesToDots = false, float dotSize = 0.5f, bool flip = false)
{
  std::vector<std::string> lines;
  addToDXF(s, &lines, nullptr, holesToDots, dotSize, "Layer1", flip);
  return lines;
}

// A null list together with a writer selects R14. Only the entity groups are returned, as code and
// value pairs, so an empty result means that no entity was written.
Groups r14Of(const TSK_Path& s, bool holesToDots = false, float dotSize = 0.5f, bool flip = false)
{
  TDXFR14Writer w;
  addToDXF(s, nullptr, &w, holesToDots, dotSize, "Layer1", flip);
  return entityGroups(w);
}

int r12Count(const std::vector<std::string>& lines, const std::string& entity)
{
  int n = 0;
  // Steps by two to look at group codes only. Stepping by one could take a value of "0" for the
  // code that starts an entity.
  for (size_t i = 0; i + 1 < lines.size(); i += 2)
    if (lines[i] == "0" && lines[i + 1] == entity) ++n;
  return n;
}

// Points of every "C" group of a path text ("M x,y C x,y x,y x,y ...").
struct Cubic {
  TPointF p0, p1, p2, p3;
};
// Reads the points in order and remembers the command letter in front of each, or a blank where
// there is none. Text with fewer than four points gives an empty list, so callers must check the
// number of cubics before trusting a measurement made on them.
std::vector<Cubic> cubicsOf(const std::string& d)
{
  std::vector<TPointF> pts;
  std::vector<char> cmds;
  const std::regex item(R"(([MC])?\s*(-?[0-9.]+),(-?[0-9.]+))");
  for (auto it = std::sregex_iterator(d.begin(), d.end(), item); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    cmds.push_back(m[1].matched ? m[1].str()[0] : ' ');
    pts.push_back({float(*skivora::parseNumber(m[2].str())), float(*skivora::parseNumber(m[3].str()))});
  }
  std::vector<Cubic> cubics;
  // Each cubic starts at the end point of the one before, so groups advance by three points: with
  // seven points, i is 1 and then 4, and the second cubic runs from point 3 to point 6.
  for (size_t i = 1; i + 2 < pts.size(); i += 3) {
    EXPECT_EQ(cmds[i], 'C');
    cubics.push_back({pts[i - 1], pts[i], pts[i + 1], pts[i + 2]});
  }
  return cubics;
}

// Largest relative distance of the curve from a circle of radius r about the origin.
double maxRadialError(const std::vector<Cubic>& cubics, double r)
{
  // Stays 0 when there are no cubics, which would pass any upper limit; the callers therefore also
  // check the piece count.
  double worst = 0;
  for (const Cubic& c : cubics) {
    // Samples 65 points per cubic, both ends included, with the Bernstein form of the curve. The
    // error is taken relative to the radius, so 0.0005 means 0.05 %.
    for (int i = 0; i <= 64; ++i) {
      const double t = i / 64.0, u = 1 - t;
      const double x = u * u * u * c.p0.x + 3 * u * u * t * c.p1.x + 3 * u * t * t * c.p2.x + t * t * t * c.p3.x;
      const double y = u * u * u * c.p0.y + 3 * u * u * t * c.p1.y + 3 * u * t * t * c.p2.y + t * t * t * c.p3.y;
      worst = std::max(worst, std::fabs(std::hypot(x, y) - r) / r);
    }
  }
  return worst;
}

// ---- SVG elements ----

TEST(ShapeSvg, LineHasEndPointsStrokeAndNoFill)
{
  const auto el = svgOf(*line({0, 0}, {10, 5}));
  EXPECT_EQ(el->name, "line");
  // ElementsAre compares the order as well as the names. A line is the one element here without a
  // "fill" attribute.
  EXPECT_THAT(el->attributeNames, ElementsAre("x1", "y1", "x2", "y2", "stroke", "stroke-width"));
  EXPECT_EQ((*el)["x1"], "0.000");
  EXPECT_EQ((*el)["y1"], "0.000");
  EXPECT_EQ((*el)["x2"], "10.000");
  EXPECT_EQ((*el)["y2"], "5.000");
  EXPECT_EQ((*el)["stroke"], "#123456");
  EXPECT_EQ((*el)["stroke-width"], "0.500");
}

TEST(ShapeSvg, BezierPathText)
{
  const auto el = svgOf(*bezier());
  EXPECT_EQ(el->name, "path");
  EXPECT_THAT(el->attributeNames, ElementsAre("d", "fill", "stroke", "stroke-width"));
  // The element's text has no trailing space, unlike the result of ToSVG_path for the same shape,
  // which ends in one.
  EXPECT_EQ((*el)["d"], "M1.000,2.000 C3.000,4.000 5.000,6.000 7.000,8.000");
  EXPECT_EQ((*el)["fill"], "none");
}

TEST(ShapeSvg, EllipseIsACircleOnlyWhenExactlyRound)
{
  const auto circle = svgOf(*ellipse(10, 10, 30));
  EXPECT_EQ(circle->name, "circle");
  EXPECT_THAT(circle->attributeNames, ElementsAre("cx", "cy", "r", "fill", "stroke", "stroke-width"));
  EXPECT_EQ((*circle)["cx"], "20.000");
  EXPECT_EQ((*circle)["cy"], "30.000");
  EXPECT_EQ((*circle)["r"], "5.000");

  // Half of 10.0001 still prints as "5.000", so both radii look equal in the output. The choice of
  // element must rest on the exact sizes and not on the rounded text.
  const auto oval = svgOf(*ellipse(10, 10.0001f, 30));
  EXPECT_EQ(oval->name, "ellipse");
  EXPECT_THAT(oval->attributeNames, ElementsAre("cx", "cy", "rx", "ry", "fill", "stroke", "stroke-width"));
  EXPECT_EQ((*oval)["rx"], "5.000");
  EXPECT_EQ((*oval)["ry"], "5.000");
}

TEST(ShapeSvg, QuarterArcIsOneCubic)
{
  const auto el = svgOf(*arc(90));
  EXPECT_EQ(el->name, "path");
  EXPECT_THAT(el->attributeNames, ElementsAre("d", "fill", "stroke", "stroke-width"));
  // The control points lie 4/3 · tan(90° / 4) ≈ 0.5523 radii along the tangents, the usual cubic
  // for a quarter circle: 10 · 0.5523 gives 5.523.
  EXPECT_EQ((*el)["d"], "M10.000,0.000 C10.000,5.523 5.523,10.000 0.000,10.000");
}

// A half circle as one cubic strays about 1.8 % from the circle; pieces of at most 90 degrees
// keep it within 0.03 %.
TEST(ShapeSvg, HalfCircleArcIsNotOneCubic)
{
  // Covers both directions and a sweep that is no multiple of 90. Each needs two pieces, since 135
  // degrees is still more than one piece may span.
  for (float sweep : {180.0f, -180.0f, 135.0f}) {
    SCOPED_TRACE(sweep);
    const auto el = svgOf(*arc(sweep));
    EXPECT_EQ(el->name, "path");
    const std::string d = (*el)["d"];
    EXPECT_EQ(d.rfind("M10.000,0.000 C", 0), 0u) << d;
    const auto cubics = cubicsOf(d);
    EXPECT_EQ(cubics.size(), 2u) << d;
    // The limit of 0.05 % lies between the error of two pieces and that of a single cubic, so
    // falling back to one cubic fails here.
    EXPECT_LT(maxRadialError(cubics, 10), 0.0005) << d;
    // Calling back() on an empty vector is undefined, so the test must stop here instead of
    // carrying on as an EXPECT would.
    ASSERT_FALSE(cubics.empty());
    EXPECT_NEAR(cubics.back().p3.x, 10 * std::cos(sweep * std::numbers::pi / 180), 0.001);
    EXPECT_NEAR(cubics.back().p3.y, 10 * std::sin(sweep * std::numbers::pi / 180), 0.001);
  }
}

TEST(ShapeSvg, LargeArcIsItsOutline)
{
  // Half a degree over the limit is enough to switch the element from cubic pieces to the shape's
  // stored path text, which goes out unchanged. ToSVG_path and R14 do not share this limit: they
  // still write a 200 degree arc as cubics and a 270 degree arc as an ARC.
  const auto a = arc(180.5f);
  const auto el = svgOf(*a);
  EXPECT_EQ(el->name, "path");
  EXPECT_THAT(el->attributeNames, ElementsAre("d", "fill", "stroke", "stroke-width"));
  EXPECT_EQ((*el)["d"], a->Data().Data());
}

TEST(ShapeSvg, DotsUseTheDotSizeWithTwoDecimals)
{
  // One radius below and one above the dot size both give "0.50", so the shape's own radius has no
  // influence. The dash is switched on as well, yet the attribute list has no "stroke-dasharray":
  // dots are never dashed.
  for (float radius : {0.1f, 3.0f}) {
    const auto d = dot(radius);
    d->FDash = TStrokeDash::Dash;
    d->FExportStrokeDashToSVG = true;
    const auto el = svgOf(*d, false, 0.5f);
    EXPECT_EQ(el->name, "circle");
    EXPECT_THAT(el->attributeNames, ElementsAre("cx", "cy", "r", "fill", "stroke", "stroke-width"));
    EXPECT_EQ((*el)["cx"], "4.000");
    EXPECT_EQ((*el)["cy"], "6.000");
    EXPECT_EQ((*el)["r"], "0.50");
  }
}

TEST(ShapeSvg, StitchHoleIsItsOutlineOrADot)
{
  const auto hole = outlineShape("S_HOLE", "M0,-1 L0.4,0 L0,1 L-0.4,0 L0,-1");
  const auto asPath = svgOf(*hole, false);
  EXPECT_EQ(asPath->name, "path");
  EXPECT_EQ((*asPath)["d"], hole->Data().Data());
  // The same shape changes from path to circle by the flag alone. Radius and centre come from the
  // dot size and FCenter, and the outline is ignored.
  const auto asDot = svgOf(*hole, true, 0.75f);
  EXPECT_EQ(asDot->name, "circle");
  EXPECT_EQ((*asDot)["r"], "0.75");
  EXPECT_EQ((*asDot)["cx"], "1.000");
}

TEST(ShapeSvg, OutlineKindsAndUnknownKinds)
{
  for (const char* kind : {"OTHER", "TEXT"}) {
    SCOPED_TRACE(kind);
    const auto s = outlineShape(kind, "M0,0 L1,1 Z");
    const auto el = svgOf(*s);
    EXPECT_EQ(el->name, "path");
    EXPECT_THAT(el->attributeNames, ElementsAre("d", "fill", "stroke", "stroke-width"));
    EXPECT_EQ((*el)["d"], s->Data().Data());
  }
  EXPECT_EQ(svgOf(*outlineShape("CURVE", "M0,0 L1,1"))->name, "");
}

// The attribute needs both the export flag and a style that has a pattern. Solid and Custom have
// none and stay without it even when the flag is set. Where it is written, it stands before
// "stroke".
TEST(ShapeSvg, DashArrayFollowsTheExportFlag)
{
  struct Case {
    TStrokeDash dash;
    const char* pattern; // nullptr: no attribute
  };
  const Case cases[] = {
      {TStrokeDash::Solid, nullptr},
      {TStrokeDash::Dash, "3 1"},
      {TStrokeDash::Dot, "1"},
      {TStrokeDash::DashDot, "3 1 1 1"},
      {TStrokeDash::DashDotDot, "3 1 1 1 1 1"},
      {TStrokeDash::Custom, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.dash));
    for (bool exportDash : {false, true}) {
      auto s = line({0, 0}, {1, 0});
      s->FDash = c.dash;
      s->FExportStrokeDashToSVG = exportDash;
      const auto el = svgOf(*s);
      if (exportDash && c.pattern) {
        EXPECT_THAT(el->attributeNames,
                    ElementsAre("x1", "y1", "x2", "y2", "stroke-dasharray", "stroke", "stroke-width"));
        EXPECT_EQ((*el)["stroke-dasharray"], c.pattern);
      } else {
        EXPECT_FALSE(el->node.attribute("stroke-dasharray"));
      }
      // An arc takes the same rule.
      auto a = arc(90);
      a->FDash = c.dash;
      a->FExportStrokeDashToSVG = exportDash;
      // The pattern pointer doubles as a truth value here: null means that no attribute is
      // expected whatever the flag says.
      EXPECT_EQ(bool(svgOf(*a)->node.attribute("stroke-dasharray")), exportDash && c.pattern);
    }
  }
}

TEST(ShapeSvg, TranslucentColourKeepsItsAlphaAndNumbersIgnoreTheLocale)
{
  // The object needs a name: an unnamed temporary would be destroyed at the end of this statement,
  // before any number is written. All coordinates used here are exact in binary, so a wrong digit
  // cannot come from rounding.
  skivora::test::ScopedCommaLocale comma;
  auto s = line({0.25f, 1.5f}, {10.125f, 5});
  s->FColor = 0x80FF0000;
  s->FThickness = 2.5f;
  const auto el = svgOf(*s);
  // Renderers read eight digits as RRGGBBAA, so the alpha goes apart, after the colour.
  EXPECT_EQ((*el)["stroke"], "#FF0000");
  // The alpha is the top byte of the colour: 0x80 is 128, and 128 / 255 is 0.50196, written as
  // 0.502.
  EXPECT_EQ((*el)["stroke-opacity"], "0.502");
  EXPECT_THAT(el->attributeNames, ElementsAre("x1", "y1", "x2", "y2", "stroke", "stroke-opacity", "stroke-width"));
  EXPECT_EQ((*el)["stroke-width"], "0.250");
  EXPECT_EQ((*el)["x1"], "0.250");
  EXPECT_EQ((*el)["x2"], "10.125");
  EXPECT_EQ(ToSVG_path(*s, false), "M0.250,1.500 L10.125,5.000 ");
}

// ---- SVG path text ----

TEST(ShapeSvgPath, LineAndBezier)
{
  EXPECT_EQ(ToSVG_path(*line({0, 0}, {10, 0}), false), "M0.000,0.000 L10.000,0.000 ");
  // With the second argument true the leading move is left out, so the text can be appended to a
  // path that already stands at the shape's start. The trailing space keeps the joined commands
  // apart.
  EXPECT_EQ(ToSVG_path(*line({0, 0}, {10, 0}), true), "L10.000,0.000 ");
  EXPECT_EQ(ToSVG_path(*bezier(), false), "M1.000,2.000 C3.000,4.000 5.000,6.000 7.000,8.000 ");
  EXPECT_EQ(ToSVG_path(*bezier(), true), "C3.000,4.000 5.000,6.000 7.000,8.000 ");
  // Other kinds give the move alone.
  EXPECT_EQ(ToSVG_path(*dot(1), false), "M4.000,6.000 ");
  EXPECT_EQ(ToSVG_path(*dot(1), true), "");
}

TEST(ShapeSvgPath, ArcPiecesHaveFourDecimals)
{
  EXPECT_EQ(ToSVG_path(*arc(90), false), "M10.0000,0.0000 C10.0000,5.5228 5.5228,10.0000 0.0000,10.0000 ");
  EXPECT_EQ(ToSVG_path(*arc(90), true), "C10.0000,5.5228 5.5228,10.0000 0.0000,10.0000 ");

  // 200 degrees need three pieces of at most 90. One M and three C commands show that the pieces
  // form a single connected path instead of starting anew each time.
  const auto a = arc(200);
  const std::string full = ToSVG_path(*a, false);
  EXPECT_EQ(std::count(full.begin(), full.end(), 'M'), 1);
  EXPECT_EQ(std::count(full.begin(), full.end(), 'C'), 3);
  EXPECT_EQ(full.rfind("M10.0000,0.0000 C", 0), 0u);
  EXPECT_LT(maxRadialError(cubicsOf(full), 10), 0.0005);
  const std::string cont = ToSVG_path(*a, true);
  EXPECT_EQ(std::count(cont.begin(), cont.end(), 'M'), 0);
  EXPECT_EQ(std::count(cont.begin(), cont.end(), 'C'), 3);
  // The shape itself is not changed.
  EXPECT_EQ(a->FShapeType, TShapeKind::Arc);
  // Writing an arc splits it into pieces, and that must not work on the shape's own fields. Kind,
  // sweep and start point are therefore compared after both calls.
  EXPECT_FLOAT_EQ(a->FSweepAngle, 200);
  EXPECT_EQ(a->FStartPt, TPointF(10, 0));
}

// ---- DXF R12 ----

TEST(ShapeDxfR12, LineAndFlippedLine)
{
  const auto s = line({0, 0}, {10, 5});
  // Group 8 is the layer, 10 and 20 the start point, 11 and 21 the end point. One LINE thus takes
  // twelve strings, a number the tests below count with.
  EXPECT_THAT(r12Of(*s),
              ElementsAre("0", "LINE", "8", "Layer1", "10", "0.000", "20", "0.000", "11", "10.000", "21", "5.000"));
  // Flipping negates y only. A y of zero must still read "0.000" and not "-0.000".
  EXPECT_THAT(r12Of(*s, false, 0.5f, true),
              ElementsAre("0", "LINE", "8", "Layer1", "10", "0.000", "20", "0.000", "11", "10.000", "21", "-5.000"));
}

TEST(ShapeDxfR12, DotsAndCirclesAreCircles)
{
  EXPECT_THAT(r12Of(*dot(3), false, 0.5f),
              ElementsAre("0", "CIRCLE", "8", "Layer1", "10", "4.000", "20", "6.000", "40", "0.500"));
  EXPECT_THAT(r12Of(*dot(3), false, 0.5f, true),
              ElementsAre("0", "CIRCLE", "8", "Layer1", "10", "4.000", "20", "-6.000", "40", "0.500"));
  EXPECT_THAT(r12Of(*ellipse(10, 10)),
              ElementsAre("0", "CIRCLE", "8", "Layer1", "10", "20.000", "20", "30.000", "40", "5.000"));
  const auto hole = outlineShape("S_HOLE", "M0,-1 L0.4,0 L0,1 L-0.4,0 L0,-1");
  EXPECT_THAT(r12Of(*hole, true, 0.25f),
              ElementsAre("0", "CIRCLE", "8", "Layer1", "10", "1.000", "20", "1.000", "40", "0.250"));
}

TEST(ShapeDxfR12, OtherKindsAreRunsOfLines)
{
  // The same barely oval ellipse as in the SVG test: no longer exactly round, it may not become a
  // CIRCLE and is flattened into short lines.
  const auto oval = r12Of(*ellipse(10, 10.0001f));
  EXPECT_EQ(r12Count(oval, "CIRCLE"), 0);
  EXPECT_GT(r12Count(oval, "LINE"), 20);
  // Twelve strings per LINE account for the whole list, so no other entity has slipped in.
  EXPECT_EQ(oval.size(), size_t(r12Count(oval, "LINE")) * 12);

  const auto hole = r12Of(*outlineShape("S_HOLE", "M0,-1 L0.4,0 L0,1 L-0.4,0 L0,-1"));
  EXPECT_EQ(r12Count(hole, "LINE"), 4);
  EXPECT_THAT(std::vector<std::string>(hole.begin(), hole.begin() + 12),
              ElementsAre("0", "LINE", "8", "Layer1", "10", "0.000", "20", "-1.000", "11", "0.400", "21", "0.000"));

  const auto curve = r12Of(*bezier());
  EXPECT_GT(r12Count(curve, "LINE"), 3);
  // Positions 5 and 7 hold the start x and y of the first line; counted from the end, 3 and 1 hold
  // the end x and y of the last. However finely the curve is flattened, its end points must be met
  // exactly.
  EXPECT_EQ(curve[5], "1.000");
  EXPECT_EQ(curve[7], "2.000");
  EXPECT_EQ(curve[curve.size() - 3], "7.000");
  EXPECT_EQ(curve[curve.size() - 1], "8.000");

  EXPECT_GT(r12Count(r12Of(*arc(120)), "LINE"), 10);
  EXPECT_EQ(r12Count(r12Of(*outlineShape("TEXT", "M0,0 L1,0 L1,1")), "LINE"), 2);
  EXPECT_TRUE(r12Of(*outlineShape("CURVE", "M0,0 L1,0")).empty());
}

// ---- DXF R14 ----

TEST(ShapeDxfR14, EntitiesGoToThePaletteLayerWithTheShapeDash)
{
  // R14 takes the layer from the palette index and ignores the layer name passed in. No group 62
  // is written, so the entity has no colour of its own. The y of 10 comes out as -10 although the
  // flip argument is false.
  auto s = line({0, 10}, {5, 10});
  s->FDash = TStrokeDash::DashDot;
  s->FPalletIndex = 12;
  TDXFR14Writer w;
  addToDXF(*s, nullptr, &w, false, 0.5f, "Layer1", false);
  const Groups g = entityGroups(w);
  EXPECT_EQ(valuesOf(g, "8"), Lines{"12"});
  EXPECT_TRUE(valuesOf(g, "62").empty());
  EXPECT_EQ(valuesOf(g, "6"), Lines{"FMX_DASHDOT"});
  EXPECT_EQ(valuesOf(g, "20"), Lines{"-10"});
  EXPECT_THAT(w.layers(), ElementsAre("0", "12"));
}

TEST(ShapeDxfR14, EachKindGivesItsEntity)
{
  struct Case {
    const char* name;
    std::unique_ptr<TSK_Path> shape;
    bool holesToDots;
    Lines entities;
  };
  // A full turn becomes a CIRCLE because the start and end angles of an ARC would coincide. In the
  // closed hole the fourth LINE comes from the Z, and the "other" outline gives one entity per
  // path segment, in path order.
  Case cases[] = {
      {"line", line({0, 0}, {1, 1}), false, {"LINE"}},
      {"bezier", bezier(), false, {"SPLINE"}},
      {"circle", ellipse(10, 10), false, {"CIRCLE"}},
      {"ellipse", ellipse(10, 4), false, {"ELLIPSE"}},
      {"arc", arc(90), false, {"ARC"}},
      {"full-turn arc", arc(360), false, {"CIRCLE"}},
      {"dot", dot(2), false, {"CIRCLE"}},
      {"hole outline", outlineShape("S_HOLE", "M0,-1 L0.4,0 L0,1 L-0.4,0 Z"), false, {"LINE", "LINE", "LINE", "LINE"}},
      {"hole as dot", outlineShape("S_HOLE", "M0,-1 L0.4,0 L0,1 Z"), true, {"CIRCLE"}},
      {"other", outlineShape("OTHER", "M0,0 C1,1 2,1 3,0 L3,3"), false, {"SPLINE", "LINE"}},
      {"text", outlineShape("TEXT", "M0,0 L1,0"), false, {"LINE"}},
      {"unknown", outlineShape("CURVE", "M0,0 L1,0"), false, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines names;
    for (const auto& [code, value] : r14Of(*c.shape, c.holesToDots))
      if (code == "0") names.push_back(value);
    EXPECT_EQ(names, c.entities);
  }
}

TEST(ShapeDxfR14, GeometryOfArcsEllipsesSplinesAndDots)
{
  const Groups a = r14Of(*arc(90));
  // Group 40 is the radius for arcs and circles but the ratio of minor to major axis for an
  // ELLIPSE, hence 4 / 10 = 0.4 below. Groups 11 and 21 there are the end of the major axis
  // relative to the centre.
  EXPECT_EQ(valuesOf(a, "40"), Lines{"10"});
  EXPECT_EQ(valuesOf(a, "50"), Lines{"270"});
  EXPECT_EQ(valuesOf(a, "51"), Lines{"0"});

  const Groups e = r14Of(*ellipse(10, 4));
  EXPECT_EQ(valuesOf(e, "11"), Lines{"5"});
  EXPECT_EQ(valuesOf(e, "21"), Lines{"0"});
  EXPECT_EQ(valuesOf(e, "40"), Lines{"0.4"});
  EXPECT_EQ(valuesOf(e, "20"), Lines{"-30"});

  const Groups c = r14Of(*ellipse(10, 10));
  EXPECT_EQ(valuesOf(c, "40"), Lines{"5"});

  const Groups sp = r14Of(*bezier());
  EXPECT_EQ(valuesOf(sp, "10"), (Lines{"1", "3", "5", "7"}));
  EXPECT_EQ(valuesOf(sp, "20"), (Lines{"-2", "-4", "-6", "-8"}));

  const Groups d = r14Of(*dot(3), false, 0.5f);
  EXPECT_EQ(valuesOf(d, "40"), Lines{"0.5"});
  EXPECT_EQ(valuesOf(d, "20"), Lines{"-6"});
}

// A DXF arc runs counter-clockwise from its start angle. A half circle fits both point orders;
// it must still come out on the side its sweep turns to (a positive sweep turns through +y on
// the canvas, which is -y in the file).
TEST(ShapeDxfR14, HalfCircleArcKeepsItsSide)
{
  struct Case {
    float sweep;
    const char* start;
    const char* end;
  };
  // For a sweep of 180 the canvas arc goes from (10, 0) through (0, 10) to (-10, 0). With y
  // negated it passes (0, -10), which counter-clockwise is 180 through 270 to 0. Positive sweeps
  // therefore swap their end points, and negative ones keep them.
  for (const Case& c : {Case{180, "180", "0"}, Case{-180, "0", "180"}, Case{90, "270", "0"}, Case{-90, "0", "90"},
                        Case{270, "90", "0"}, Case{-270, "0", "270"}}) {
    SCOPED_TRACE(c.sweep);
    const Groups g = r14Of(*arc(c.sweep));
    EXPECT_EQ(valuesOf(g, "50"), Lines{c.start});
    EXPECT_EQ(valuesOf(g, "51"), Lines{c.end});
  }
}

TEST(ShapeDxfR14, FlipAndLayerNameActOnR12Only)
{
  std::vector<std::unique_ptr<TSK_Path>> shapes;
  shapes.push_back(line({1, 2}, {3, 4}));
  shapes.push_back(ellipse(10, 4));
  shapes.push_back(arc(120));
  shapes.push_back(dot(1));
  for (const auto& s : shapes) {
    // Two writers get the same shape with a different layer name and flip, and their complete
    // texts must match. R14 negates y in any case, so a flip that also acted here would turn the
    // drawing back over.
    TDXFR14Writer plain, flipped;
    addToDXF(*s, nullptr, &plain, false, 0.5f, "Layer1", false);
    addToDXF(*s, nullptr, &flipped, false, 0.5f, "Other", true);
    EXPECT_EQ(plain.text(), flipped.text());
  }
}

TEST(ShapeDxfR14, R12ListLeavesTheWriterAlone)
{
  TDXFR14Writer w;
  // Taken before the export, as the text of a writer without entities need not be an empty string.
  // When both targets are given the R12 list wins; when neither is given the call throws.
  const std::string empty = w.text();
  std::vector<std::string> lines;
  addToDXF(*line({0, 0}, {1, 1}), &lines, &w, false, 0.5f, "Layer1", false);
  EXPECT_EQ(r12Count(lines, "LINE"), 1);
  EXPECT_EQ(w.text(), empty);

  EXPECT_THROW(addToDXF(*line({0, 0}, {1, 1}), nullptr, nullptr, false, 0.5f, "Layer1", false), std::invalid_argument);
}

TEST(ShapeDxfR14, FlatEllipseIsReported)
{
  TDXFR14Writer w;
  // A height of 0 would give an axis ratio of 0. The entity is dropped and one warning is left,
  // which names the centre in canvas coordinates: y is 30 there, not the -30 of the file.
  addToDXF(*ellipse(10, 0), nullptr, &w, false, 0.5f, "Layer1", false);
  EXPECT_TRUE(entityGroups(w).empty());
  ASSERT_EQ(w.warnings().size(), 1u);
  EXPECT_THAT(w.warnings()[0], HasSubstr("ELLIPSE at (20, 30)"));
}

TEST(ShapeDxfR12, FileFrameAroundTheEntities)
{
  std::vector<std::string> lines;
  addToDXF(*line({0, 0}, {1, 2}), &lines, nullptr, false, 0.5f, "Layer1", false);
  const std::string text = skivora::DxfR12FileText(lines);
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // check. The entity lines follow the header and the layer table unchanged.
  EXPECT_EQ(
      text.rfind(crlf("999\nDXF R12 generated by Skivora v3.7.5.\n0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n"
                      "0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nLayer1\n70\n0\n"
                      "62\n5\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nLayer1\n"),
                 0),
      0u)
      << text;
  EXPECT_TRUE(text.ends_with(crlf("21\n2.000\n0\nENDSEC\n0\nEOF\n"))) << text;
}

TEST(ShapeSvg, TranslucentColoursGiveTheirAlphaApart)
{
  struct Case {
    TAlphaColor color;
    const char* stroke;
    const char* opacity; // nullptr: no "stroke-opacity"
  };
  // Opaque red is written by its colour name, but translucent red falls back to digits. An alpha
  // of 1 gives 1 / 255 = 0.004, and 254 gives 0.996. A fully transparent line is still written,
  // with opacity 0.000.
  const Case cases[] = {
      {0xFF123456, "#123456", nullptr}, {0xFFFF0000, "Red", nullptr},     {0x80FF0000, "#FF0000", "0.502"},
      {0x01123456, "#123456", "0.004"}, {0x00000000, "#000000", "0.000"}, {0xFE0A0B0C, "#0A0B0C", "0.996"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stroke);
    auto s = line({0, 0}, {1, 0});
    s->FColor = c.color;
    const auto el = svgOf(*s);
    EXPECT_EQ((*el)["stroke"], c.stroke);
    EXPECT_EQ(bool(el->node.attribute("stroke-opacity")), c.opacity != nullptr);
    if (c.opacity) {
      EXPECT_EQ((*el)["stroke-opacity"], c.opacity);
    }
  }
  // The colour's own text form keeps its eight digits where it is stored.
  EXPECT_EQ(ColorToSVGHex(0x80FF0000), "#80FF0000");
}

// ---- shapes no format can hold ----

// Regression: an arc of infinite radius or NaN sweep went out with "inf" and "nan" in its numbers.
TEST(ShapeOutput, ShapeWithNonFiniteGeometryWritesNothingInAnyFormat)
{
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<std::pair<const char*, std::unique_ptr<TSK_Path>>> cases;
  for (auto& a : skivora::test::nonFiniteArcs({0, 0}, 3, kColor, 5.0f)) cases.emplace_back("arc", std::move(a));
  cases.emplace_back("line", line({0, 0}, {inf, 1}));
  auto curve = bezier();
  // Set after the drawing call so that one coordinate alone is bad. A single NaN must be enough to
  // suppress the whole shape, including the leading move in ToSVG_path.
  curve->FBezierCp1 = {nan, 4};
  cases.emplace_back("bezier", std::move(curve));
  cases.emplace_back("ellipse", ellipse(inf, 4));
  auto d = dot(1);
  d->FCenter = {4, nan};
  cases.emplace_back("dot", std::move(d));
  for (const auto& [name, shape] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(svgOf(*shape)->name, "");
    EXPECT_EQ(ToSVG_path(*shape, false), "");
    EXPECT_TRUE(r12Of(*shape).empty());
    EXPECT_TRUE(r14Of(*shape).empty());
  }
}

} // namespace
