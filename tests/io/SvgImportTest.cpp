// SVG import: the transform forms (and what warns), the element rules (paths, lines, rectangles,
// polygons, polylines, circles, ellipses, texts), the export's ellipses imported again, group ids
// of nested groups, the root's width over its view box, the width question asked until it is a positive number,
// duplicates dropped, split shapes with their intersections, one undo step, and files that must not harm the program
// (deep nesting, nothing importable, malformed path data, entity tricks, uses that copy themselves).
#include "io/SvgImport.h"

#include "document/EditorState.h"
#include "document/FileReplace.h"
#include "document/LayerState.h"
#include "document/SettingsState.h"
#include "document/UndoState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "geometry/ShapeTransforms.h"
#include "io/SvgDxfExport.h"
#include "platform/TextOutlineProvider.h"
#include "support/TestEnvironment.h"
#include "tools/ToolTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace skivora;
using ::testing::HasSubstr;

// Every glyph a 1 × 1 box at the layout origin.
class BoxFonts : public ITextOutlineProvider {
public:
  TTextExtent measureText(std::string_view, float size, std::string_view text) const override
  {
    return {size * 0.5f * float(text.size()), size};
  }
  TPathData textOutline(std::string_view, float, std::string_view) const override
  {
    return TPathData("M0,0 L1,0 L1,1 L0,1 Z");
  }
};

class ScriptedPrompts : public SvgImportPrompts {
public:
  std::vector<std::string> answers; // nullopt once they run out
  std::vector<std::string> asked;   // the values shown
  std::vector<std::string> warnings;
  int fits = 0;

  std::optional<std::string> askText(const std::string& caption, const std::string& prompt,
                                     const std::string& value) override
  {
    EXPECT_EQ(caption, "Import Size");
    EXPECT_EQ(prompt, "Specify the width of the SVG import in mm");
    asked.push_back(value);
    if (asked.size() > answers.size()) return std::nullopt;
    return answers[asked.size() - 1];
  }
  void warn(const std::string& text) override { warnings.push_back(text); }
  void fitView() override { ++fits; }
};

// Answers the width question with the width it suggests: the drawing keeps its size.
class SuggestedWidthPrompts : public ScriptedPrompts {
public:
  std::optional<std::string> askText(const std::string& caption, const std::string& prompt,
                                     const std::string& value) override
  {
    ScriptedPrompts::askText(caption, prompt, value);
    return value;
  }
};

SvgDrawing read(const std::string& body, const std::string& root = "<svg>")
{
  int32_t id = 100;
  return ReadSvgDrawing(root + body + "</svg>", [&id] { return ++id; });
}

TPointF firstPoint(const SvgDrawing& d)
{
  return d.outlines.at(0).data.Points(0).Point;
}

// The width the outline draws (its curves flattened finely), not its control points' box.
double drawnWidth(const TSK_Path& shape)
{
  TPathData flat = shape.Data();
  flat.Flatten(0.0005f);
  return flat.GetBounds().width();
}

void expectNear(TPointF actual, TPointF expected)
{
  EXPECT_NEAR(actual.x, expected.x, 1e-4) << "x";
  EXPECT_NEAR(actual.y, expected.y, 1e-4) << "y";
}

TEST(SvgTransform, FormsThatReadAndFormsThatDoNot)
{
  struct Case {
    const char* text;
    std::optional<std::array<double, 6>> abcdef;
  };
  const double t45 = std::tan(std::numbers::pi / 4);
  const double c30 = std::cos(std::numbers::pi / 6), s30 = std::sin(std::numbers::pi / 6);
  const Case cases[] = {
      {"matrix(1, 2, 3, 4, 5, 6)", {{1, 2, 3, 4, 5, 6}}},
      {"matrix(1,2,3,4,5,6)", {{1, 2, 3, 4, 5, 6}}},
      {"matrix(1 2 3 4 5 6)", {{1, 2, 3, 4, 5, 6}}},
      {"matrix(1.5e1 0 0 -1 0 0)", {{15, 0, 0, -1, 0, 0}}},
      {"translate(10,20)", {{1, 0, 0, 1, 10, 20}}},
      {"translate(10, 20)", {{1, 0, 0, 1, 10, 20}}},
      {"scale(2,3)", {{2, 0, 0, 3, 0, 0}}},
      {"skewX(45)", {{1, 0, t45, 1, 0, 0}}},
      {"skewY(45)", {{1, t45, 0, 1, 0, 0}}},
      {"translate(10)", {{1, 0, 0, 1, 10, 0}}},
      {"scale(2)", {{2, 0, 0, 2, 0, 0}}},
      {"rotate(30)", {{c30, s30, -s30, c30, 0, 0}}},
      // About (10, 20): the centre stays where it is.
      {"rotate(90 10 20)", {{0, 1, -1, 0, 30, 10}}},
      {"translate(10 ,20)", {{1, 0, 0, 1, 10, 20}}},
      {"translate(140 , 10)", {{1, 0, 0, 1, 140, 10}}},
      {"translate(+10,20)", {{1, 0, 0, 1, 10, 20}}},
      {"translate(.5,20)", {{1, 0, 0, 1, 0.5, 20}}},
      {"translate(.5e2+150)", {{1, 0, 0, 1, 50, 150}}},
      {" translate(1,2)", {{1, 0, 0, 1, 1, 2}}},
      {"translate ( 1 2 ) ", {{1, 0, 0, 1, 1, 2}}},
      // The first acts last: (x, y) is scaled, then moved.
      {"translate(100 50) scale(2)", {{2, 0, 0, 2, 100, 50}}},
      {"translate(1,2),scale(2,2)", {{2, 0, 0, 2, 1, 2}}},
      {"scale(2)translate(1,2)", {{2, 0, 0, 2, 2, 4}}},
      {"", {{1, 0, 0, 1, 0, 0}}},
      {"rotate(30", std::nullopt},
      {"translate(1,2,3)", std::nullopt},
      {"translate(1,)", std::nullopt},
      {"translate(,1)", std::nullopt},
      {"matrix(1 2 3)", std::nullopt},
      {"turn(1)", std::nullopt},
      {"skew(30)", std::nullopt},
      {"translate(1 2) x", std::nullopt},
      {"translate(1mm)", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<TMatrix> m = ParseSvgTransform(c.text);
    ASSERT_EQ(m.has_value(), c.abcdef.has_value());
    if (!m) {
      EXPECT_EQ(SvgTransformToMatrix(c.text).m31, 0.0);
      continue;
    }
    const auto& v = *c.abcdef;
    EXPECT_NEAR(m->m11, v[0], 1e-12);
    EXPECT_NEAR(m->m12, v[1], 1e-12);
    EXPECT_NEAR(m->m21, v[2], 1e-12);
    EXPECT_NEAR(m->m22, v[3], 1e-12);
    EXPECT_NEAR(m->m31, v[4], 1e-12);
    EXPECT_NEAR(m->m32, v[5], 1e-12);
    // Each form also acts on a path as written.
    TPathData p("M3,4");
    ApplyTransformStack(p, {*m});
    expectNear(p.Points(0).Point, {float(3 * v[0] + 4 * v[2] + v[4]), float(3 * v[1] + 4 * v[3] + v[5])});
  }
}

TEST(SvgTransform, InnerTransformsActFirst)
{
  // scale then translate (outer) versus translate then scale: (1, 1) → (2, 2) → (12, 22).
  TPathData p("M1,1");
  ApplyTransformStack(p, {*ParseSvgTransform("translate(10,20)"), *ParseSvgTransform("scale(2,2)")});
  expectNear(p.Points(0).Point, {12, 22});
}

TEST(SvgRead, TransformsOfGroupsMoveTheirPaths)
{
  struct Case {
    const char* transform;
    TPointF expected; // where (0, 10) lands
    int invalid;
  };
  for (const Case c : {Case{"translate(10,20)", {10, 30}, 0}, Case{"skewX(45)", {10, 10}, 0},
                       Case{"translate(10)", {10, 10}, 0}, Case{"rotate(30)", {-5, 8.660254f}, 0},
                       Case{"translate(5) rotate(90)", {-5, 0}, 0}, Case{"turn(30)", {0, 10}, 1}}) {
    SCOPED_TRACE(c.transform);
    const SvgDrawing d = read(std::string("<g transform=\"") + c.transform + "\"><path d=\"M0,10 L5,10\"/></g>");
    expectNear(firstPoint(d), c.expected);
    EXPECT_EQ(d.invalidTransforms, c.invalid);
  }
}

TEST(SvgRead, ManyInvalidTransformsGiveOneWarningWithTheCountAndTheFirstText)
{
  std::string body;
  for (int i = 0; i < 300; ++i) body += "<path transform=\"turn(" + std::to_string(i) + ")\" d=\"M0,0 L1,1\"/>";
  body += "<path d=\"M0,0 Lx\"/><path d=\"M1,1 L2,2\"/>";
  const SvgDrawing d = read(body);
  EXPECT_EQ(d.invalidTransforms, 300);
  EXPECT_EQ(d.malformedPaths, 1);
  EXPECT_EQ(d.outlines.size(), 301u);
  const EditorState english;
  const std::string warning = SvgImportWarning(d, english.settings);
  EXPECT_THAT(warning, HasSubstr("Warning: Invalid transform string format: turn(0)"));
  EXPECT_THAT(warning, HasSubstr("300"));
  EXPECT_THAT(warning, HasSubstr("1 path(s)"));
  EXPECT_EQ(SvgImportWarning(read("<path d=\"M0,0 L1,1\"/>"), english.settings), "");
}

TEST(SvgRead, TransformsBeyondFloatRangeLeaveTheirElementsOut)
{
  const SvgDrawing d = read("<g transform=\"scale(1e300,1e300)\"><path d=\"M1,1 L2,2\"/><circle r=\"2\"/>"
                            "<text x=\"1\">a</text></g><path d=\"M0,0 L1,1\"/>");
  EXPECT_EQ(d.outlines.size(), 1u);
  EXPECT_TRUE(d.circles.empty());
  EXPECT_TRUE(d.texts.empty());
  EXPECT_EQ(d.malformedPaths, 1);
}

// Points are an SVG number list: commas or blanks between any two numbers; an odd number left
// over, or anything after what reads, adds no point.
TEST(SvgRead, PolygonPolylineAndBlankSeparatedPoints)
{
  const SvgDrawing d = read("<polygon points=\"0,0 10,0 10,10\"/><polyline points=\"0,0 10,0 10,10\"/>"
                            "<polygon points=\"0 0 10 0 10 10\"/><polyline/>"
                            "<polyline points=\" 400 100 450 150 500 100 \"/><polyline points=\"1,2,3 , 4 5\"/>"
                            "<polyline points=\"1 2 3 4 x 5 6\"/><polygon points=\"1\"/>");
  ASSERT_EQ(d.outlines.size(), 6u);
  EXPECT_EQ(d.outlines[0].data.Data(), "M0,0 L10,0 L10,10 L0,0 ");
  EXPECT_EQ(d.outlines[1].data.Data(), "M0,0 L10,0 L10,10 ");
  EXPECT_EQ(d.outlines[2].data.Data(), "M0,0 L10,0 L10,10 L0,0 ");
  EXPECT_EQ(d.outlines[3].data.Data(), "M400,100 L450,150 L500,100 ");
  EXPECT_EQ(d.outlines[4].data.Data(), "M1,2 L3,4 ");
  EXPECT_EQ(d.outlines[5].data.Data(), "M1,2 L3,4 ");
}

TEST(SvgRead, LineRectCircleAndUnits)
{
  const SvgDrawing d =
      read("<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/><rect x=\"1\" y=\"2\" width=\"10\" height=\"5\" "
           "rx=\"0\"/><rect x=\"0.5in\" width=\"4\" height=\"4\"/><circle cx=\"5\" cy=\"6\"/>");
  ASSERT_EQ(d.outlines.size(), 3u);
  EXPECT_EQ(d.outlines[0].data.Data(), "M1,2 L3,4 ");
  EXPECT_EQ(d.outlines[1].data.Data(), "M1,2 L11,2 L11,7 L1,7 L1,2 ");
  EXPECT_EQ(d.outlines[2].data.Data(), "M48,0 L52,0 L52,4 L48,4 L48,0 "); // half an inch: 48 CSS pixels
  ASSERT_EQ(d.circles.size(), 1u);
  EXPECT_TRUE(read("<circle r=\"-3\"/><circle r=\"0\"/>").circles.empty());
  expectNear(d.circles[0].center, {5, 6});
  EXPECT_FLOAT_EQ(d.circles[0].width, 2.0f); // r defaults to 1
}

// Positions and sizes are lengths as a renderer reads them: units at 96 CSS pixels to the inch,
// percentages of the viewport's width (x, width, cx, x1, x2) or height (y, height, cy, y1, y2).
TEST(SvgRead, PositionsAndSizesWithUnitsOrPercentages)
{
  const double mm = 96 / 25.4;
  const SvgDrawing d = read(R"svg(<rect x="10mm" y="1in" width="20mm" height="50%"/>)svg"
                            R"svg(<line x1="10%" y1="25%" x2="2cm" y2="12pt"/>)svg"
                            R"svg(<circle cx="80%" cy="5mm" r="2"/><rect x="1em" width="3" height="3"/>)svg",
                            R"svg(<svg width="400" height="200">)svg");
  ASSERT_EQ(d.outlines.size(), 3u);
  const TRectF rect = d.outlines[0].data.GetBounds();
  EXPECT_NEAR(rect.Left, 10 * mm, 1e-3);
  EXPECT_NEAR(rect.Top, 96, 1e-3);
  EXPECT_NEAR(rect.width(), 20 * mm, 1e-3);
  EXPECT_NEAR(rect.height(), 100, 1e-3);
  expectNear(d.outlines[1].data.Points(0).Point, {40, 50});
  expectNear(d.outlines[1].data.Points(1).Point, {float(20 * mm), 16});
  EXPECT_NEAR(d.outlines[2].data.GetBounds().Left, 0, 1e-6); // a font's unit reads as nothing
  ASSERT_EQ(d.circles.size(), 1u);
  expectNear(d.circles[0].center, {320, float(5 * mm)});
}

// Rounded corners as SVG draws them: a radius missing takes the other, none is more than half
// its side, each corner a quarter of an ellipse; without radii the rectangle keeps its four plain corners.
TEST(SvgRead, RoundedRectanglesAreDrawnWithTheirCorners)
{
  struct Case {
    const char* rect;
    float rx, ry; // 0: square corners
  };
  const Case cases[] = {
      {R"svg(<rect x="10" y="20" width="40" height="30" rx="5"/>)svg", 5, 5},
      {R"svg(<rect x="10" y="20" width="40" height="30" ry="4"/>)svg", 4, 4},
      {R"svg(<rect x="10" y="20" width="40" height="30" rx="6" ry="3"/>)svg", 6, 3},
      {R"svg(<rect x="10" y="20" width="40" height="30" rx="100"/>)svg", 20, 15},
      {R"svg(<rect x="10" y="20" width="40" height="30" rx="2mm"/>)svg", float(2 * 96 / 25.4), float(2 * 96 / 25.4)},
      {R"svg(<rect x="10" y="20" width="40" height="30" rx="0" ry="5"/>)svg", 0, 0},
      {R"svg(<rect x="10" y="20" width="40" height="30" rx="-2"/>)svg", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rect);
    const SvgDrawing d = read(c.rect);
    ASSERT_EQ(d.outlines.size(), 1u);
    const TPathData& path = d.outlines[0].data;
    const TRectF box = path.GetBounds();
    EXPECT_NEAR(box.Left, 10, 1e-4);
    EXPECT_NEAR(box.Top, 20, 1e-4);
    EXPECT_NEAR(box.Right, 50, 1e-4);
    EXPECT_NEAR(box.Bottom, 50, 1e-4);
    if (c.rx == 0) {
      EXPECT_EQ(path.Data(), "M10,20 L50,20 L50,50 L10,50 L10,20 ");
      continue;
    }
    ASSERT_EQ(path.Count(), 17); // a move, four sides and four corners of three points
    expectNear(path.Points(0).Point, {10 + c.rx, 20});
    expectNear(path.Points(1).Point, {50 - c.rx, 20});
    expectNear(path.Points(4).Point, {50, 20 + c.ry}); // the end of the first corner
    // The middle of the corner's curve lies on the quarter ellipse.
    TPathData flat = path;
    flat.Flatten(0.01f);
    const TPointF centre{50 - c.rx, 20 + c.ry};
    const double a = std::numbers::pi / 4;
    const TPointF onArc{centre.x + c.rx * float(std::cos(a)), centre.y - c.ry * float(std::sin(a))};
    double nearest = 1e9;
    for (const TPathPoint& p : flat.points())
      nearest = std::min(nearest, double(std::hypot(p.Point.x - onArc.x, p.Point.y - onArc.y)));
    EXPECT_LT(nearest, 0.05);
  }
}

// What a renderer does not draw stays out: display none by attribute, by style, or by a style
// sheet's class, id or element rule (an Illustrator sheet in CDATA, an Inkscape hidden layer);
// visibility hidden, which children take unless they are visible again; and every child of a
// switch but the first whose conditions hold.
TEST(SvgRead, ElementsARendererDoesNotDrawStayOut)
{
  struct Case {
    const char* name;
    const char* body;
    std::vector<float> drawn; // the x of each outline's first point, in order
  };
  const Case cases[] = {
      {"display attribute",
       R"svg(<path display="none" d="M1,0 L1,1"/><g display="none"><path d="M2,0 L2,1"/></g>
          <path display="inline" d="M3,0 L3,1"/>)svg",
       {3}},
      {"display style",
       R"svg(<g style="fill:none; display : none ;"><path d="M1,0 L1,1"/></g>
          <path style="display:inline" display="none" d="M2,0 L2,1"/>)svg",
       {2}},
      {"Illustrator class rule",
       R"svg(<style type="text/css"><![CDATA[
            .st0{display:none;}
            .st1{fill:none;stroke:#000000;stroke-miterlimit:10;}
          ]]></style><g class="st0"><path class="st1" d="M1,0 L1,1"/></g><path class="st1" d="M2,0 L2,1"/>
          <rect class="st1 st0" x="3" width="1" height="1"/>)svg",
       {2}},
      {"id, element and listed rules",
       R"svg(<style>/* hidden */ #gone, line { display: none } .back{display:inline}
          @media print { .st1 { display: none } }</style><path id="gone" d="M1,0 L1,1"/><line x1="2" x2="3"/>
          <path class="st1" d="M4,0 L4,1"/>)svg",
       {4}},
      {"Inkscape hidden layer",
       R"svg(<g inkscape:groupmode="layer" id="layer1" inkscape:label="Cut"
          style="display:inline"><path d="M1,0 L1,1"/></g><g inkscape:groupmode="layer" id="layer2"
          inkscape:label="Notes" style="display:none"><path d="M2,0 L2,1"/><circle r="3"/></g>)svg",
       {1}},
      {"visibility",
       R"svg(<g visibility="hidden"><path d="M1,0 L1,1"/><path visibility="visible" d="M2,0 L2,1"/>
          <g><path d="M3,0 L3,1"/></g><g style="visibility:visible"><path d="M4,0 L4,1"/></g></g>
          <path visibility="collapse" d="M5,0 L5,1"/><path visibility="inherit" d="M6,0 L6,1"/>)svg",
       {2, 4, 6}},
      {"switch",
       R"svg(<switch><foreignObject requiredExtensions="http://ns.adobe.com/AdobeIllustrator/10.0/"
          x="0" y="0" width="1" height="1"/><g><path d="M1,0 L1,1"/></g><path d="M2,0 L2,1"/></switch>
          <switch><path systemLanguage="xx" d="M3,0 L3,1"/><path systemLanguage="de, en-GB" d="M4,0 L4,1"/>
          <path d="M5,0 L5,1"/></switch><switch><path requiredExtensions="" d="M6,0 L6,1"/></switch>)svg",
       {1, 4, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SvgDrawing d = read(c.body, R"svg(<svg xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape">)svg");
    std::vector<float> drawn;
    for (const SvgDrawing::Outline& o : d.outlines) drawn.push_back(o.data.Points(0).Point.x);
    EXPECT_EQ(drawn, c.drawn);
    EXPECT_TRUE(d.circles.empty());
  }
  // A hidden text, or a hidden line of one, is left out too.
  const SvgDrawing texts = read(R"svg(<text display="none">a</text><text visibility="hidden">b</text>
      <text><tspan style="display:none">c</tspan><tspan>d</tspan></text>)svg");
  ASSERT_EQ(texts.texts.size(), 1u);
  EXPECT_EQ(texts.texts[0].text, "d");
}

// A renderer shows nothing of an element of opacity 0 (by attribute, style or rule, on it or a
// group around it), nor of a shape with neither fill nor stroke it can see: fill "none" (which
// children take) and no stroke, as Affinity writes its page rectangle into every file.
TEST(SvgRead, ElementsWithoutPaintOrOpacityStayOut)
{
  struct Case {
    const char* name;
    const char* body;
    std::vector<float> drawn; // the x of each outline's first point, in order
  };
  const Case cases[] = {
      {"fill none",
       R"svg(<rect fill="none" x="1" width="1" height="1"/>
          <rect fill="none" stroke="black" x="2" width="1" height="1"/>
          <rect style="fill:none" x="3" width="1" height="1"/>)svg",
       {2}},
      {"inherited fill none",
       R"svg(<g fill="none"><path d="M4,0 L4,1"/><path stroke="red" d="M5,0 L5,1"/>
          <g fill="black"><path d="M6,0 L6,1"/></g></g>)svg",
       {5, 6}},
      {"stroke width 0",
       R"svg(<g fill="none" stroke="black"><path stroke-width="0" d="M7,0 L7,1"/>
          <path d="M8,0 L8,1"/><path stroke="inherit" d="M9,0 L9,1"/></g>)svg",
       {8, 9}},
      {"opacity",
       R"svg(<path opacity="0" d="M10,0 L10,1"/><g opacity="0"><path d="M11,0 L11,1"/></g>
          <path opacity="0.5" d="M12,0 L12,1"/><g style="opacity:0.0"><path opacity="1" d="M13,0 L13,1"/></g>
          <path style="opacity:0%" d="M14,0 L14,1"/>)svg",
       {12}},
      {"style sheet rules",
       R"svg(<style>.hid{opacity:0} .nf{fill:none} .st{stroke:#000}</style>
          <g class="hid"><path d="M15,0 L15,1"/></g><path class="nf" d="M16,0 L16,1"/>
          <path class="nf st" d="M17,0 L17,1"/>)svg",
       {17}},
      {"transparent paint",
       R"svg(<path fill="transparent" d="M18,0 L18,1"/>
          <path fill-opacity="0" stroke="black" stroke-opacity="0%" d="M19,0 L19,1"/>
          <path fill="none" stroke="black" stroke-opacity="0.2" d="M20,0 L20,1"/>)svg",
       {20}},
      {"Affinity page rectangle",
       R"svg(<g transform="matrix(1,0,0,1,-100,-50)">
          <rect id="Artboard1" x="100" y="50" width="400" height="200" style="fill:none;"/>
          <path d="M121,50L121,60" style="fill:none;stroke:black;stroke-width:1px;"/></g>)svg",
       {21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SvgDrawing d = read(c.body);
    std::vector<float> drawn;
    for (const SvgDrawing::Outline& o : d.outlines) drawn.push_back(o.data.Points(0).Point.x);
    EXPECT_EQ(drawn, c.drawn);
  }
  const SvgDrawing others = read(R"svg(<circle r="3" fill="none"/><ellipse rx="1" ry="2" opacity="0"/>
      <text fill="none">a</text><g opacity="0"><text>b</text></g><text>c<tspan fill="none">d</tspan></text>
      <circle r="4" fill="none" stroke="black"/>)svg");
  ASSERT_EQ(others.circles.size(), 1u);
  EXPECT_FLOAT_EQ(others.circles[0].width, 8.0f);
  ASSERT_EQ(others.texts.size(), 1u);
  EXPECT_EQ(others.texts[0].text, "c");
}

// A clip leaves out what it hides whole and cuts at its edge what it hides in part, each piece
// still a line or a curve; what it shows whole comes in as it was, closes included. The clip acts
// in the clipped element's user space (its own transform included); a clip path may use a shape;
// a nested svg clips its content to its box unless its overflow shows; clips inside clips meet.
TEST(SvgRead, ClipsLeaveOutWhatTheyHideAndCutWhatTheyHideInPart)
{
  struct Case {
    const char* name;
    const char* body;
    std::vector<std::string> outlines; // the data of each outline kept
    size_t circles = 0;
  };
  const std::string clip = R"svg(<defs><clipPath id="c"><rect width="10" height="10"/></clipPath></defs>)svg";
  const Case cases[] = {
      {"lines",
       R"svg(<g clip-path="url(#c)"><path d="M-5,5 L15,5"/><path d="M20,20 L30,30"/>
          <path d="M2,2 L8,2 L8,8 Z"/><path d="M5,-5 L5,5 L-5,5 L5,8"/></g>)svg",
       {"M0,5 L10,5 ", "M2,2 L8,2 L8,8 Z ", "M5,0 L5,5 L0,5 M0,6.5 L5,8 "}},
      {"style, quotes and a rule",
       R"svg(<style>.k{clip-path:url('#c')}</style><path class="k" d="M-5,1 L5,1"/>
          <path style="clip-path: url(&quot;#c&quot;)" d="M1,-5 L1,5"/>)svg",
       {"M0,1 L5,1 ", "M1,0 L1,5 "}},
      {"the element's own transform",
       R"svg(<path clip-path="url(#c)" transform="translate(100,0)"
          d="M-5,5 L15,5"/>)svg",
       {"M100,5 L110,5 "}},
      {"a use in the clip path",
       R"svg(<defs><rect id="r" x="2" y="2" width="4" height="4"/></defs>
          <clipPath id="u"><use href="#r" x="1" style="overflow:visible"/></clipPath>
          <path clip-path="url(#u)" d="M0,4 L10,4"/>)svg",
       {"M3,4 L7,4 "}},
      {"circles",
       R"svg(<g clip-path="url(#c)"><circle cx="5" cy="5" r="2"/><circle cx="30" cy="5" r="2"/>
          </g>)svg",
       {},
       1},
      {"nested svg",
       R"svg(<svg x="0" y="0" width="10" height="10"><path d="M-5,5 L15,5"/></svg>
          <svg x="0" y="20" width="10" height="10" overflow="visible"><path d="M-5,5 L15,5"/></svg>)svg",
       {"M0,5 L10,5 ", "M-5,25 L15,25 "}},
      {"clips inside clips",
       R"svg(<clipPath id="d"><rect x="5" width="10" height="10"/></clipPath>
          <g clip-path="url(#c)"><path clip-path="url(#d)" d="M-5,5 L20,5"/></g>)svg",
       {"M5,5 L10,5 "}},
      {"in fractions of the element's box",
       R"svg(<clipPath id="b" clipPathUnits="objectBoundingBox"><rect width="0.5" height="1"/></clipPath>
          <path clip-path="url(#b)" d="M20,0 L40,10"/>
          <g clip-path="url(#b)" transform="translate(0,50)"><path d="M0,2 L20,2"/><path d="M5,0 L5,10"/>
          <path transform="translate(10,0)" d="M0,8 L30,8"/></g>
          <path clip-path="url(#b)" d="M0,80 L40,80"/>)svg",
       {"M20,0 L30,5 ", "M0,52 L20,52 ", "M5,50 L5,60 ", "M10,58 L20,58 ", "M0,80 L40,80 "}},
      {"edges along the clip's own",
       R"svg(<clipPath id="w" clipPathUnits="objectBoundingBox"><rect width="1" height="1"/></clipPath>
          <clipPath id="h" clipPathUnits="objectBoundingBox"><rect width="0.5" height="1"/></clipPath>
          <rect clip-path="url(#w)" x="0" y="100" width="20" height="10"/>
          <rect clip-path="url(#h)" x="0" y="200" width="80" height="40"/>)svg",
       {"M0,100 L20,100 L20,110 L0,110 L0,100 ", "M0,200 L40,200 M40,240 L0,240 L0,200 "}},
      {"an empty clip and a missing one",
       R"svg(<clipPath id="e"/><path clip-path="url(#e)" d="M1,1 L2,2"/>
          <path clip-path="url(#missing)" d="M3,3 L4,4"/>)svg",
       {"M3,3 L4,4 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SvgDrawing d = read(clip + c.body);
    std::vector<std::string> outlines;
    for (const SvgDrawing::Outline& o : d.outlines) outlines.push_back(o.data.Data());
    EXPECT_EQ(outlines, c.outlines);
    EXPECT_EQ(d.circles.size(), c.circles);
  }

  // A circle cut by the clip is the pieces of its outline inside: curves ending on the edge.
  const SvgDrawing cut = read(clip + R"svg(<circle clip-path="url(#c)" cx="10" cy="5" r="3"/>)svg");
  EXPECT_TRUE(cut.circles.empty());
  ASSERT_EQ(cut.outlines.size(), 1u);
  const TPathData& pieces = cut.outlines[0].data;
  int curves = 0;
  for (const TPathPoint& p : pieces.points()) {
    EXPECT_NE(p.Kind, TPathPointKind::LineTo);
    curves += p.Kind == TPathPointKind::CurveTo;
  }
  EXPECT_EQ(curves % 3, 0);
  TPathData flat = pieces;
  flat.Flatten(0.05f);
  for (const TPathPoint& p : flat.points()) EXPECT_LE(p.Point.x, 10.0f + 1e-3f);
  const TRectF box = pieces.GetBounds();
  EXPECT_NEAR(box.Left, 7.0, 1e-3);
  EXPECT_NEAR(box.Right, 10.0, 1e-3);
  EXPECT_NEAR(box.Top, 2.0, 0.01);
  EXPECT_NEAR(box.Bottom, 8.0, 0.01);
}

// A clip far past the polygon grid lets through what it covers: a rectangle of ±1e30, a small
// one scaled by 1e30, and such a rectangle's half-plane, which still cuts at its one near edge;
// inside another clip it leaves that clip's cut.
TEST(SvgRead, ClipsFarPastThePolygonGridLetThroughWhatTheyCover)
{
  struct Case {
    const char* name;
    const char* body;
    std::vector<std::string> outlines;
    size_t circles = 0;
  };
  const std::string clips = R"svg(<clipPath id="c"><rect width="10" height="10"/></clipPath>
      <clipPath id="far"><rect x="-1e30" y="-1e30" width="2e30" height="2e30"/></clipPath>
      <clipPath id="scaled"><rect x="-1" y="-1" width="2" height="2" transform="scale(1e30)"/></clipPath>
      <clipPath id="half"><rect x="5" y="-1e30" width="1e30" height="2e30"/></clipPath>)svg";
  const Case cases[] = {
      {"a rectangle of 1e30",
       R"svg(<g clip-path="url(#far)"><path d="M-5,5 L15,5"/><circle cx="5" cy="5" r="2"/></g>)svg",
       {"M-5,5 L15,5 "},
       1},
      {"a small one scaled by 1e30",
       R"svg(<g clip-path="url(#scaled)"><path d="M-5,5 L15,5"/><circle cx="5" cy="5" r="2"/></g>)svg",
       {"M-5,5 L15,5 "},
       1},
      {"a half-plane", R"svg(<path clip-path="url(#half)" d="M-5,5 L15,5"/>)svg", {"M5,5 L15,5 "}},
      {"inside another clip",
       R"svg(<g clip-path="url(#c)"><path clip-path="url(#far)" d="M-5,5 L15,5"/></g>)svg",
       {"M0,5 L10,5 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SvgDrawing d = read(clips + c.body);
    std::vector<std::string> outlines;
    for (const SvgDrawing::Outline& o : d.outlines) outlines.push_back(o.data.Data());
    EXPECT_EQ(outlines, c.outlines);
    EXPECT_EQ(d.circles.size(), c.circles);
    EXPECT_EQ(d.clipsNotApplied, 0u);
  }
}

// A clip the import cannot work out leaves its element whole and is counted for the warning: a
// clip of a text (its glyphs are the renderer's fonts), directly or through a use, and a clip
// path past the bound on its work, its points times one more than its turns from falling to
// rising (lowered here: 200 points, one turn). At the bound the same clip cuts.
TEST(SvgRead, ClipsTheImportCannotWorkOutLeaveTheirElementsWhole)
{
  std::string polygon; // a square of 200 points, 0 to 10
  for (int i = 0; i < 50; ++i) polygon += std::to_string(i * 0.2) + ",0 ";
  for (int i = 0; i < 50; ++i) polygon += "10," + std::to_string(i * 0.2) + " ";
  for (int i = 0; i < 50; ++i) polygon += std::to_string(10 - i * 0.2) + ",10 ";
  for (int i = 0; i < 50; ++i) polygon += "0," + std::to_string(10 - i * 0.2) + " ";
  const std::string body = R"svg(<defs><text id="w" y="10">W</text></defs>
      <clipPath id="t"><text x="0" y="40" font-size="40">Skivora</text></clipPath>
      <clipPath id="u"><use href="#w"/><rect width="1" height="1"/></clipPath>
      <clipPath id="p"><polygon points=")svg" +
                           polygon + R"svg("/></clipPath>
      <g clip-path="url(#t)"><path d="M0,10 L200,10"/><path d="M0,30 L200,30"/></g>
      <path clip-path="url(#u)" d="M-5,5 L15,5"/>
      <path clip-path="url(#p)" d="M-5,6 L15,6"/>)svg";
  int32_t id = 0;
  const auto next = [&id] { return ++id; };
  const SvgDrawing bounded = ReadSvgDrawing("<svg>" + body + "</svg>", next, {}, SvgReadLimits{399});
  std::vector<std::string> outlines;
  for (const SvgDrawing::Outline& o : bounded.outlines) outlines.push_back(o.data.Data());
  EXPECT_EQ(outlines, (std::vector<std::string>{"M0,10 L200,10 ", "M0,30 L200,30 ", "M-5,5 L15,5 ", "M-5,6 L15,6 "}));
  EXPECT_EQ(bounded.clipsNotApplied, 3u);

  const SvgDrawing cut = ReadSvgDrawing("<svg>" + body + "</svg>", next, {}, SvgReadLimits{400});
  ASSERT_EQ(cut.outlines.size(), 4u);
  EXPECT_EQ(cut.outlines[3].data.Data(), "M0,6 L10,6 ");
  EXPECT_EQ(cut.clipsNotApplied, 2u);
}

// Regression: a clip path holding a coordinate beyond single precision (1e39, 3.5e38) read as
// its part before that number, no area, and dropped the element it clips without a word. A
// renderer reads such numbers: the import cannot work the clip out, so its element comes in
// whole and that is told with that reason.
TEST(SvgRead, ClipBeyondSinglePrecisionLeavesItsElementWholeAndIsTold)
{
  for (const std::string far : {"1e39", "3.5e38", "-1e39"}) {
    SCOPED_TRACE(far);
    const SvgDrawing d = read(R"svg(<clipPath id="c"><path d="M0,0 L)svg" + far +
                              R"svg(,0 L50,100 L0,100 Z"/></clipPath>
        <path clip-path="url(#c)" d="M10,10 L160,10 L160,160"/>)svg");
    ASSERT_EQ(d.outlines.size(), 1u);
    EXPECT_EQ(d.outlines[0].data.Data(), "M10,10 L160,10 L160,160 ");
    EXPECT_EQ(d.clipsNotApplied, 1u);
    EXPECT_EQ(d.clipsNotAppliedFor[size_t(SvgDrawing::ClipFault::OutOfRange)], 1u);
    EXPECT_EQ(d.malformedPaths, 0);
    const EditorState english;
    EXPECT_EQ(SvgImportWarning(d, english.settings),
              "Warning: 1 element(s) came in without their clip, whose outline reaches beyond the coordinates the "
              "import works with (at most 3.4e38 in magnitude).");
  }
  // Within single precision the clip cuts as before.
  const SvgDrawing near = read(R"svg(<clipPath id="c"><path d="M0,0 L1e30,0 L50,100 L0,100 Z"/></clipPath>
      <path clip-path="url(#c)" d="M10,150 L10,10 L160,10"/>)svg");
  ASSERT_EQ(near.outlines.size(), 1u);
  EXPECT_EQ(near.outlines[0].data.Data(), "M10,100 L10,10 L160,10 ");
  EXPECT_EQ(near.clipsNotApplied, 0u);
}

// Each clip the import cannot work out is told with the reason that holds for it, one line per
// reason: a text; a coordinate beyond single precision in the file or thrown there by a
// transform (scale(1e300)); an outline past the bound on the work. A clip that encloses nothing
// (a rectangle of 0 x 0, a width no float holds, which reads as none, an outline scaled to a
// point by scale(1e-300)) is worked out: it hides its element, as rsvg draws nothing of it.
TEST(SvgRead, ClipsNotWorkedOutAreToldWithTheirReason)
{
  using Fault = SvgDrawing::ClipFault;
  struct Case {
    const char* name;
    const char* clip;
    std::optional<Fault> fault; // none: the clip is worked out
    size_t outlines;            // of the 20 mm line it clips
  };
  const Case cases[] = {
      {"a text", R"svg(<text y="40" font-size="40">Skivora</text>)svg", Fault::Text, 1},
      {"a path beyond single precision", R"svg(<path d="M0,0 L1e39,0 L50,100 L0,100 Z"/>)svg", Fault::OutOfRange, 1},
      {"scale(1e300)", R"svg(<rect width="50" height="100" transform="scale(1e300)"/>)svg", Fault::OutOfRange, 1},
      {"a polygon past the work bound", R"svg(<polygon points="0,0 1,0 1,1 0,1 0,2 1,2 1,3 0,3"/>)svg",
       Fault::TooIntricate, 1},
      {"a rectangle of 0 x 0", R"svg(<rect width="0" height="0"/>)svg", std::nullopt, 0},
      {"a width no float holds", R"svg(<rect width="1e39" height="100"/>)svg", std::nullopt, 0},
      {"scale(1e-300)", R"svg(<rect width="50" height="100" transform="scale(1e-300)"/>)svg", std::nullopt, 0},
      {"a rectangle", R"svg(<rect width="10" height="10"/>)svg", std::nullopt, 1},
  };
  const std::map<Fault, std::string> told = {
      {Fault::Text, "Warning: 1 element(s) came in without their clip, which is a text: the import does not work out "
                    "the outlines of its letters."},
      {Fault::OutOfRange, "Warning: 1 element(s) came in without their clip, whose outline reaches beyond the "
                          "coordinates the import works with (at most 3.4e38 in magnitude)."},
      {Fault::TooIntricate,
       "Warning: 1 element(s) came in without their clip, whose outline is too intricate for the import to work out."},
  };
  const EditorState english;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t id = 0;
    const SvgDrawing d = ReadSvgDrawing(
        std::string("<svg><clipPath id=\"c\">") + c.clip +
            "</clipPath><path clip-path=\"url(#c)\" d=\"M-5,5 L15,5\"/></svg>",
        [&id] { return ++id; }, {}, SvgReadLimits{10});
    ASSERT_EQ(d.outlines.size(), c.outlines);
    if (c.outlines == 1) {
      EXPECT_EQ(d.outlines[0].data.Data(), c.fault ? "M-5,5 L15,5 " : "M0,5 L10,5 ");
    }
    EXPECT_EQ(d.clipsNotApplied, c.fault ? 1u : 0u);
    for (size_t f = 0; f < SvgDrawing::kClipFaults; ++f)
      EXPECT_EQ(d.clipsNotAppliedFor[f], c.fault && size_t(*c.fault) == f ? 1u : 0u) << f;
    EXPECT_EQ(SvgImportWarning(d, english.settings), c.fault ? told.at(*c.fault) : "");
  }

  // Clips failing for different reasons are told on lines of their own.
  int32_t id = 0;
  const SvgDrawing both = ReadSvgDrawing(R"svg(<svg><clipPath id="t"><text>W</text></clipPath>
      <clipPath id="f"><path d="M0,0 L3.5e38,0 L0,1 Z"/></clipPath>
      <path clip-path="url(#t)" d="M0,0 L1,0"/><path clip-path="url(#f)" d="M0,1 L1,1"/>
      <path clip-path="url(#t)" d="M0,2 L1,2"/></svg>)svg",
                                         [&id] { return ++id; });
  EXPECT_EQ(both.outlines.size(), 3u);
  EXPECT_EQ(both.clipsNotApplied, 3u);

  // A clip on a page so large that its area passes the polygon grid is refused by the polygon
  // operations: its element comes in whole, told so.
  const SvgDrawing refused = ReadSvgDrawing(R"svg(<svg width="1e30" height="1e30">
      <clipPath id="c"><polygon points="0,0 1e30,0 0,1e30"/></clipPath>
      <path clip-path="url(#c)" d="M-5,5 L15,5"/></svg>)svg",
                                            [&id] { return ++id; });
  ASSERT_EQ(refused.outlines.size(), 1u);
  EXPECT_EQ(refused.outlines[0].data.Data(), "M-5,5 L15,5 ");
  EXPECT_EQ(refused.clipsNotAppliedFor[size_t(Fault::Refused)], 1u);
  EXPECT_EQ(
      SvgImportWarning(refused, english.settings),
      "Warning: 1 element(s) came in without their clip, whose outline the import could not work out as an area.");
  EXPECT_EQ(SvgImportWarning(both, english.settings),
            "Warning: 2 element(s) came in without their clip, which is a text: the import does not work out the "
            "outlines of its letters.\nWarning: 1 element(s) came in without their clip, whose outline reaches beyond "
            "the coordinates the import works with (at most 3.4e38 in magnitude).");
}

// Regression: a clip whose slanted edge reaches 1e30 or 1e38 was cut to the working box with the
// edge's crossings measured from its far corner, where the step to the box is lost in that
// corner's digits: the clip enclosed nothing and hid the line without a word. It keeps its
// shape: the triangle below y = x lets the line y = 40 through from x = 40 on, as rsvg-convert
// draws it.
TEST(SvgRead, ClipWithASlantedEdgeFarOutKeepsItsShape)
{
  for (const std::string far : {"1e30", "1e38"}) {
    SCOPED_TRACE(far);
    const SvgDrawing d = read(R"svg(<clipPath id="c"><path d="M0,0 L)svg" + far + ",0 L" + far + "," + far +
                                  R"svg( Z"/></clipPath>
        <line clip-path="url(#c)" x1="0" y1="40" x2="200" y2="40"/>)svg",
                              R"svg(<svg width="200" height="100">)svg");
    ASSERT_EQ(d.outlines.size(), 1u);
    const TRectF box = d.outlines[0].data.GetBounds();
    EXPECT_NEAR(box.Left, 40.0, 1e-3);
    EXPECT_NEAR(box.Right, 200.0, 1e-3);
    EXPECT_NEAR(box.Top, 40.0, 1e-3);
    EXPECT_NEAR(box.Bottom, 40.0, 1e-3);
    EXPECT_EQ(d.clipsNotApplied, 0u);
  }
}

// Regression: a rectangle whose width no float holds (3.5e38, 1e39, 1e99999) came in as a
// vertical line, a circle whose radius does not read (1e39, 1e99999, "abc") as a circle of
// radius 1, a line whose end is 1e39 ran back to x = 0. rsvg-convert draws none of them: they
// are left out and told how many. A width or radius of 0 draws nothing by the SVG rules and is
// left out without a word.
TEST(SvgRead, SizesThatDoNotReadLeaveTheirElementOutAndAreTold)
{
  struct Case {
    const char* element;
    int told;
  };
  const Case cases[] = {
      {R"svg(<rect x="10" y="10" width="3.5e38" height="10"/>)svg", 1},
      {R"svg(<rect x="10" y="10" width="1e39" height="10"/>)svg", 1},
      {R"svg(<rect x="10" y="10" width="1e99999" height="10"/>)svg", 1},
      {R"svg(<rect x="10" y="10" width="0" height="10"/>)svg", 0},
      {R"svg(<circle cx="50" cy="50" r="1e39"/>)svg", 1},
      {R"svg(<circle cx="50" cy="50" r="1e99999"/>)svg", 1},
      {R"svg(<circle cx="50" cy="50" r="abc"/>)svg", 1},
      {R"svg(<circle cx="50" cy="50" r="0"/>)svg", 0},
      {R"svg(<line x1="10" y1="20" x2="1e39" y2="20"/>)svg", 1},
  };
  const EditorState english;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    const SvgDrawing d = read(std::string(c.element) + R"svg(<path d="M0,0 L5,5"/>)svg");
    ASSERT_EQ(d.outlines.size(), 1u);
    EXPECT_EQ(d.outlines[0].data.Data(), "M0,0 L5,5 ");
    EXPECT_TRUE(d.circles.empty());
    EXPECT_EQ(d.unreadableSizes, c.told);
    EXPECT_EQ(SvgImportWarning(d, english.settings),
              c.told ? "Warning: 1 element(s) were left out: a width, height, radius or line end of theirs is not a "
                       "number the import works with (at most 3.4e38 in magnitude)."
                     : "");
  }
}

// Regression: a path cut at the point limit (a 50 MB path of 3,282,187 steps keeps 1,000,000
// points) was told as "an error in their path data", which it does not have. It is told as cut at
// the limit, also where its whole text is past the length limit; a path with an error after the
// limit's worth of text is still told as an error.
TEST(SvgRead, PathPastThePointLimitIsToldAsCutThere)
{
  std::string steps = "M0,0";
  steps.reserve(2 * kMaxPathPoints + 100);
  for (size_t i = 0; i < kMaxPathPoints + 10; ++i) steps += "h1";
  struct Case {
    const char* name;
    std::string d;
  };
  const Case cases[] = {
      {"more points than a path holds", steps},
      {"and a text past the length limit", steps + std::string(kMaxPathTextLength, ' ')},
  };
  const EditorState english;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SvgDrawing d = read("<path d=\"" + c.d + "\"/>");
    ASSERT_EQ(d.outlines.size(), 1u);
    const TPathData& kept = d.outlines[0].data;
    EXPECT_EQ(size_t(kept.Count()), kMaxPathPoints);
    EXPECT_EQ(kept.points().back().Point, TPointF(float(kMaxPathPoints - 1), 0.0f));
    EXPECT_EQ(d.malformedPaths, 0);
    EXPECT_EQ(d.pathsCutAtLimit, 1);
    EXPECT_EQ(SvgImportWarning(d, english.settings),
              "Warning: 1 path(s) hold more than the 1000000 points a path can have; each is drawn up to that limit. "
              "The first: " +
                  steps.substr(0, 80));
  }

  const SvgDrawing error = read("<path d=\"M0,0 h1 h1 x" + std::string(kMaxPathTextLength, ' ') + "\"/>");
  ASSERT_EQ(error.outlines.size(), 1u);
  EXPECT_EQ(error.outlines[0].data.Data(), "M0,0 L1,0 L2,0 ");
  EXPECT_EQ(error.pathsCutAtLimit, 0);
  EXPECT_EQ(error.malformedPaths, 1);
}

// The issue's tspans: one placed by dx and dy, one with no position after the text before it.
TEST(SvgRead, TspansArePlacedByDxAndDyAndAfterTheTextBeforeThem)
{
  const SvgDrawing d = read(R"svg(<text x="10" y="30">A<tspan x="10" dy="30">B</tspan><tspan>CD</tspan>
      <tspan dx="4" dy="-2" style="font-size:20px">E</tspan><tspan dx="16">F</tspan></text>)svg");
  ASSERT_EQ(d.texts.size(), 5u);
  expectNear(d.texts[0].start, {10, 30});
  expectNear(d.texts[1].start, {10, 60});
  expectNear(d.texts[2].start, {16, 60});           // after "B" at the default 12 pixels: 6 wide
  expectNear(d.texts[3].start, {16 + 12 + 4, 58});  // after "CD"
  expectNear(d.texts[4].start, {32 + 10 + 16, 58}); // after "E" at 20 pixels, moved by dx
}

// A shift in ems is a number of the element's font size; an ex is half of one.
TEST(SvgRead, TspansMovedByEmsMoveByTheirFontSize)
{
  const SvgDrawing d = read(R"svg(<text x="10" y="30" style="font-size:20px">A<tspan x="10" dy="1.5em">B</tspan>
      <tspan x="10" dy="1ex">C</tspan><tspan x="10" dy="2em" style="font-size:10px">D</tspan></text>)svg");
  ASSERT_EQ(d.texts.size(), 4u);
  expectNear(d.texts[1].start, {10, 60});
  expectNear(d.texts[2].start, {10, 70});
  expectNear(d.texts[3].start, {10, 90});
}

// A renderer draws a path up to its first error: so does the import, with one warning for all
// such paths. A path of which nothing but a move reads is left out.
TEST(SvgRead, PathWithAnErrorKeepsWhatPrecedesIt)
{
  struct Case {
    const char* d;
    const char* kept; // "": nothing
  };
  const Case cases[] = {
      {"M0,0 L10,0 L10,10 x", "M0,0 L10,0 L10,10 "},
      {"M0,0 L10,0 20", "M0,0 L10,0 "},
      {"M0,0 L10,0 20,5 30", "M0,0 L10,0 L20,5 "},
      {"M0,0 h10 v10 z m 5,5 l 1,1 L", "M0,0 L10,0 L10,10 Z M5,5 L6,6 "},
      {"M0,0 A5,5 0 1 1 10,0 A5 5 0 2 1 20 0", nullptr}, // the first arc kept, not the flag "2"
      {"M0,0 L1e39,0", ""},
      {"M0,0 x", ""},
  };
  std::string body;
  for (const Case& c : cases) body += std::string("<path d=\"") + c.d + "\"/>";
  const SvgDrawing d = read(body);
  EXPECT_EQ(d.malformedPaths, int(std::size(cases)));
  EXPECT_EQ(d.firstMalformedPath, cases[0].d);
  size_t next = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    if (c.kept && std::string(c.kept).empty()) continue;
    ASSERT_LT(next, d.outlines.size());
    const TPathData& kept = d.outlines[next++].data;
    if (c.kept) {
      EXPECT_EQ(kept.Data(), c.kept);
    } else {
      EXPECT_EQ(kept, TPathData("M0,0 A5,5 0 1 1 10,0"));
    }
  }
  EXPECT_EQ(next, d.outlines.size());
  const EditorState english;
  const std::string warning = SvgImportWarning(d, english.settings);
  EXPECT_THAT(warning, HasSubstr("7 path(s) have an error in their path data; each is drawn up to the error"));
  EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 0);

  // A long path cut near its end costs a few readings, not one per segment.
  std::string longPath = "M0,0";
  for (int i = 1; i <= 100'000; ++i) longPath += " L" + std::to_string(i) + ",0";
  const SvgDrawing cut = read("<path d=\"" + longPath + " L\"/>");
  ASSERT_EQ(cut.outlines.size(), 1u);
  EXPECT_EQ(cut.outlines[0].data.Count(), 100'001);
}

// Inkscape writes every text as a text holding one tspan per line: each line comes in as a text
// of its own, at its own x and y, or where the text before it ends (half the font size per
// character without a font), moved by its dx and dy; blanks are laid out as a renderer does.
TEST(SvgRead, EachLineOfATextComesInAtItsPosition)
{
  const SvgDrawing d = read(R"svg(<g transform="translate(5,5)">
      <text xml:space="preserve" x="10" y="20" style="font-size:10.5833px"><tspan sodipodi:role="line"
        id="tspan1" x="10" y="20">First  line</tspan><tspan sodipodi:role="line" x="10" y="33.2">Second
        <tspan style="font-weight:bold">bold</tspan></tspan><tspan dy="5">  no  place </tspan></text>
      <text x="1 2 3" y="4mm">a<tspan>b</tspan></text></g>)svg",
                            R"svg(<svg xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd">)svg");
  ASSERT_EQ(d.texts.size(), 5u);
  const auto expectText = [&](size_t i, const char* text, TPointF start) {
    SCOPED_TRACE(text);
    EXPECT_EQ(d.texts[i].text, text);
    expectNear(d.texts[i].start, start);
  };
  expectText(0, "First line", {15, 25});
  expectText(1, "Second bold", {15, 38.2f});
  expectText(2, "no place", {float(5 + 10 + 0.5 * 10.5833 * 11), 38.2f + 5});
  expectText(3, "a", {6, float(5 + 4 * 96 / 25.4)});
  expectText(4, "b", {6 + 6, float(5 + 4 * 96 / 25.4)}); // after "a" at the default 12 pixels
  EXPECT_EQ(d.texts[0].groupId, d.texts[1].groupId);     // the lines of one text are one group
}

// The root's own transform acts in the viewport, outside its view box; a view box whose origin
// is not 0 0 puts that origin at the drawing's top-left corner, as a renderer draws it.
TEST(SvgRead, RootTransformAndViewBoxOriginArePlaced)
{
  struct Case {
    const char* root;
    TPointF at; // where (10, 10) lands
  };
  const Case cases[] = {
      {R"svg(<svg viewBox="-50 20 200 100">)svg", {60, -10}},
      {R"svg(<svg width="400" viewBox="-50 20 200 100">)svg", {60, -10}},
      {R"svg(<svg transform="translate(5,6)">)svg", {15, 16}},
      // 20 pixels of the viewport are 10 units of the view box.
      {R"svg(<svg width="400" height="200" viewBox="0 0 200 100" transform="translate(20)">)svg", {20, 10}},
      {R"svg(<svg width="200" height="100" viewBox="0 0 200 100" transform="rotate(90)">)svg", {-10, 10}},
      {R"svg(<svg width="200" height="100" viewBox="10 10 200 100" transform="scale(2)">)svg", {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    const SvgDrawing d = read(R"svg(<path d="M10,10 L11,11"/>)svg", c.root);
    expectNear(firstPoint(d), c.at);
  }
}

// The copies of copies stop at the limit, and what they leave out is counted and told.
TEST(SvgRead, CopiesBeyondTheLimitAreCountedAndTold)
{
  // Five levels of ten copies of a group of a path and a circle: 2 × 10^5 shapes.
  std::string file = R"svg(<defs><g id="l0"><path d="M0,0 L1,0"/><circle r="1"/></g>)svg";
  for (int level = 1; level <= 5; ++level) {
    file += "<g id=\"l" + std::to_string(level) + "\">";
    for (int i = 0; i < 10; ++i) file += "<use href=\"#l" + std::to_string(level - 1) + "\"/>";
    file += "</g>";
  }
  file += R"svg(</defs><use href="#l5"/>)svg";
  const SvgDrawing d = read(file);
  const uint64_t made = d.outlines.size() + d.circles.size();
  EXPECT_GT(made, 10'000u);
  EXPECT_EQ(made + d.copiesLeftOut, 200'000u);
  const EditorState english;
  EXPECT_THAT(SvgImportWarning(d, english.settings),
              HasSubstr("Warning: " + std::to_string(d.copiesLeftOut) + " outline(s) were left out"));
  EXPECT_EQ(read(R"svg(<defs><path id="p" d="M0,0 L1,0"/></defs><use href="#p"/>)svg").copiesLeftOut, 0u);
}

TEST(SvgRead, CirclesTakeTheTransformsAndUnequalScalingMakesAnEllipse)
{
  const SvgDrawing d = read("<g transform=\"translate(10,20)\"><circle cx=\"1\" cy=\"2\" r=\"3\" "
                            "transform=\"scale(2,1)\"/></g>");
  ASSERT_EQ(d.circles.size(), 1u);
  expectNear(d.circles[0].center, {12, 22});
  EXPECT_FLOAT_EQ(d.circles[0].width, 12.0f);
  EXPECT_FLOAT_EQ(d.circles[0].height, 6.0f);
}

// Ellipse elements become ellipses where their transforms keep the axes along x and y (moves,
// scalings, quarter turns); a turned one becomes its outline of four curves, as SVG draws it.
TEST(SvgRead, EllipsesTakeTheTransformsAndATurnedOneIsItsOutline)
{
  struct Case {
    const char* svg;
    TPointF center;
    float width, height; // 0: no ellipse
    size_t outlines = 0;
  };
  const Case cases[] = {
      {"<ellipse cx=\"5\" cy=\"6\" rx=\"3\" ry=\"2\"/>", {5, 6}, 6, 4},
      {"<g transform=\"translate(10,20)\"><ellipse cx=\"5\" cy=\"6\" rx=\"3\" ry=\"2\" "
       "transform=\"scale(2,3)\"/></g>",
       {20, 38},
       12,
       12},
      {"<g transform=\"matrix(0,1,-1,0,0,0)\"><ellipse cx=\"5\" cy=\"6\" rx=\"3\" ry=\"2\"/></g>", {-6, 5}, 4, 6},
      {"<ellipse cx=\"1\" cy=\"1\" rx=\"3\"/>", {1, 1}, 6, 6},
      // A radius in millimetres is drawn at 96 CSS pixels (user units) to the inch.
      {"<ellipse cx=\"1\" cy=\"1\" rx=\"3mm\" ry=\"2\"/>", {1, 1}, float(2 * 3 * 96 / 25.4), 4},
      {"<ellipse cx=\"1\" cy=\"1\" rx=\"3em\" ry=\"2\"/>", {1, 1}, 4, 4},
      {"<ellipse rx=\"0\" ry=\"2\"/><ellipse/><ellipse rx=\"-1\" ry=\"-1\"/>", {}, 0, 0},
      {"<ellipse cx=\"5\" cy=\"6\" rx=\"3\" ry=\"2\" transform=\"matrix(0.866025,0.5,-0.5,0.866025,0,0)\"/>",
       {},
       0,
       0,
       1},
      {"<ellipse rx=\"3\" ry=\"2\" transform=\"skewX(30)\"/>", {}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.svg);
    const SvgDrawing d = read(c.svg);
    EXPECT_EQ(d.outlines.size(), c.outlines);
    if (c.width == 0) {
      EXPECT_TRUE(d.circles.empty());
      continue;
    }
    ASSERT_EQ(d.circles.size(), 1u);
    expectNear(d.circles[0].center, c.center);
    EXPECT_FLOAT_EQ(d.circles[0].width, c.width);
    EXPECT_FLOAT_EQ(d.circles[0].height, c.height);
  }
  // The turned outline starts where the untransformed one does, at the left end of the
  // ellipse, (2, 6), turned 30° about the origin.
  const SvgDrawing turned = read(cases[7].svg);
  ASSERT_EQ(turned.outlines.size(), 1u);
  const TPathData& outline = turned.outlines[0].data;
  EXPECT_EQ(outline.Count(), 13); // a move and four curves of three points
  expectNear(outline.Points(0).Point, {0.866025f * 2 - 0.5f * 6, 0.5f * 2 + 0.866025f * 6});
}

TEST(SvgRead, TextStartsWhereTheTransformsPutIt)
{
  const SvgDrawing d = read("<g transform=\"translate(5,5)\"><text x=\"2\" y=\"3\">Hello</text></g>");
  ASSERT_EQ(d.texts.size(), 1u);
  EXPECT_EQ(d.texts[0].text, "Hello");
  expectNear(d.texts[0].start, {7, 8});
}

TEST(SvgRead, NestedGroupsShareOneIdPerParent)
{
  const SvgDrawing d = read("<g><path d=\"M0,0 L1,0\"/><g><path d=\"M0,1 L1,1\"/><path d=\"M0,2 L1,2\"/></g>"
                            "<path d=\"M0,3 L1,3\"/></g><path d=\"M0,4 L1,4\"/><defs><path d=\"M0,5 L1,5\"/></defs>");
  ASSERT_EQ(d.outlines.size(), 5u) << "definitions are drawn only where a use copies them";
  const auto g = [&](int i) { return d.outlines[size_t(i)].groupId; };
  EXPECT_EQ(g(0), g(3)); // the outer group's own children
  EXPECT_EQ(g(1), g(2)); // the inner group's
  EXPECT_NE(g(0), g(1));
  EXPECT_NE(g(4), g(0)); // a top-level path has a group of its own
  EXPECT_NE(g(4), g(1));
}

// A use copies the element it names at its x and y inside its transform; a use that would copy
// itself (directly or through other uses) copies nothing further, and copies of copies stop at a
// limit: a file of a few lines cannot ask for billions of shapes or recurse without end.
TEST(SvgRead, UseCopiesAreBoundedAndNeverContainThemselves)
{
  const SvgDrawing copy = read(R"svg(<defs><path id="p" d="M0,0 L1,0"/></defs>)svg"
                               R"svg(<use href="#p" x="5" y="6" transform="scale(2, 2)"/><use xlink:href="#p"/>)svg"
                               R"svg(<use href="#missing"/><use href="p"/>)svg");
  ASSERT_EQ(copy.outlines.size(), 2u);
  expectNear(copy.outlines[0].data.Points(0).Point, {10, 12});
  expectNear(copy.outlines[1].data.Points(0).Point, {0, 0});

  const SvgDrawing cycles = read(R"svg(<g id="a"><path d="M0,0 L1,0"/><use href="#a"/></g>)svg"
                                 R"svg(<defs><g id="b"><use href="#c"/></g><g id="c"><use href="#b"/></g></defs>)svg"
                                 R"svg(<use href="#b"/>)svg");
  EXPECT_EQ(cycles.outlines.size(), 1u);

  // Ten levels of ten copies each would be 10^10 paths.
  std::string laughs = R"svg(<defs><path id="l0" d="M0,0 L1,0"/>)svg";
  for (int level = 1; level <= 10; ++level) {
    laughs += "<g id=\"l" + std::to_string(level) + "\">";
    for (int i = 0; i < 10; ++i) laughs += "<use href=\"#l" + std::to_string(level - 1) + "\"/>";
    laughs += "</g>";
  }
  laughs += R"svg(</defs><use href="#l10"/>)svg";
  const SvgDrawing bounded = read(laughs);
  EXPECT_GT(bounded.outlines.size(), 1000u);
  EXPECT_LE(bounded.outlines.size(), 200'000u);
}

TEST(SvgRead, DeepNestingDoesNotExhaustTheStack)
{
  std::string body;
  constexpr int kDepth = 200000;
  for (int i = 0; i < kDepth; ++i) body += "<g transform=\"translate(1,0)\">";
  body += "<path d=\"M0,0 L1,0\"/>";
  for (int i = 0; i < kDepth; ++i) body += "</g>";
  const SvgDrawing d = read(body);
  ASSERT_EQ(d.outlines.size(), 1u);
  expectNear(firstPoint(d), {float(kDepth), 0});
}

// The path ratio is the page's true size in millimetres per user unit: the root's width and
// height with their units (CSS pixels at 96 to the inch), the view box fitted into them as
// "preserveAspectRatio" says; without a width, the view box's units are pixels; a percentage
// of nothing is the view box's size.
TEST(SvgRead, PathRatioIsTheViewBoxFittedIntoTheTruePageSize)
{
  constexpr double px = 25.4 / 96;
  struct Case {
    const char* root;
    double x, y; // millimetres per user unit
  };
  const Case cases[] = {
      {R"(<svg width="210mm" viewBox="0 0 793.7 1122.5">)", 210 / 793.7, 210 / 793.7},
      {R"(<svg width="100" viewBox="0,0,50,50">)", 2 * px, 2 * px},
      {R"(<svg viewBox="0 0 50 50">)", px, px},
      {R"(<svg width="100">)", px, px},
      {R"(<svg width="100" viewBox="0 0 0 5">)", px, px},
      {R"(<svg width="793.70081" height="1122.5197" viewBox="0 0 793.70081 1122.5197">)", px, px},
      {R"(<svg width="283.5px" height="141.7px" viewBox="0 0 283.5 141.7">)", px, px},
      {R"(<svg width="10cm" height="5cm" viewBox="0 0 100 50">)", 1, 1},
      {R"(<svg width="4in" height="4in" viewBox="0 0 4 4">)", 25.4, 25.4},
      {R"(<svg width="72pt" viewBox="0 0 96 96">)", px, px},
      {R"(<svg width="6pc" viewBox="0 0 96 96">)", px, px},
      {R"(<svg width="100%" height="100%" viewBox="0 0 400 200">)", px, px},
      {R"(<svg height="50mm" viewBox="0 0 100 100">)", 0.5, 0.5},
      {R"(<svg width="100mm" height="50mm" viewBox="0 0 100 100">)", 0.5, 0.5},
      {R"(<svg width="100mm" height="50mm" viewBox="0 0 100 100" preserveAspectRatio="xMinYMin slice">)", 1, 1},
      {R"(<svg width="100mm" height="50mm" viewBox="0 0 100 100" preserveAspectRatio="none">)", 1, 0.5},
      // In em of the root's font size: 12 px where it sets none, as rsvg-convert reads it.
      {R"(<svg width="36em" height="36em" viewBox="0 0 360 360">)", 114.3 / 360, 114.3 / 360},
      {R"(<svg width="1em" height="1em" viewBox="0 0 24 24">)", px / 2, px / 2},
      {R"(<svg width="1em" height="1em" style="font-size:48px" viewBox="0 0 24 24">)", 2 * px, 2 * px},
      {R"(<svg width="2em" font-size="2em" viewBox="0 0 48 48">)", px, px},
      {R"(<svg width="4ex" height="4ex" viewBox="0 0 24 24">)", px, px},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    const SvgDrawing d = read("", c.root);
    EXPECT_NEAR(d.pathRatio.x, c.x, 1e-9);
    EXPECT_NEAR(d.pathRatio.y, c.y, 1e-9);
  }
  EXPECT_THROW(read("", "<svg width=\"1\" viewBox=\"0 0\">"), SvgImportError);
}

TEST(SvgRead, NotWellFormedOrEntityTricksAreRefused)
{
  int32_t id = 0;
  const auto next = [&id] { return ++id; };
  EXPECT_THROW(ReadSvgDrawing("<svg><path d=\"M0,0 L1,1\"></svg>", next), SvgImportError);
  // A DTD's entities are never expanded: the reference stays unread and the text is passed over.
  const SvgDrawing d = ReadSvgDrawing("<!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                                      "<svg><text>&b;</text><path d=\"M0,0 L1,1\"/></svg>",
                                      next);
  EXPECT_EQ(d.outlines.size(), 1u);
  for (const auto& t : d.texts) EXPECT_THAT(t.text, ::testing::Not(HasSubstr("aaaa")));
}

class SvgImport : public ::testing::Test {
protected:
  std::filesystem::path file(const std::string& svg)
  {
    const auto path = m_folder / "drawing.svg";
    test::writeFileBytes(path, svg);
    return path;
  }

  SvgImportResult import(const std::string& svg, bool disassemble)
  {
    return ImportSVGFile(m_editor.ctx, file(svg), disassemble, m_prompts, m_fonts, "Sans");
  }

  size_t undoSteps() const { return m_editor.state.undo.FUndoList.size(); }

  test::TestEditor m_editor;
  ScriptedPrompts m_prompts;
  BoxFonts m_fonts;
  std::filesystem::path m_folder = test::makeScratchFolder("svg-import");
};

constexpr const char* kA4 = "<svg width=\"210mm\" viewBox=\"0 0 793.7 1122.5\"><path d=\"M100,100 L400,100 "
                            "C400,200 300,300 100,300 z\"/></svg>";

TEST_F(SvgImport, AsIsGivesOneSelectedOtherOfTheTypedWidthOnTheActiveLayer)
{
  m_editor.doc().addLayer(3, "Three", true);
  m_editor.state.layers.FActiveLayer = 3;
  m_prompts.answers = {"100"};
  const size_t before = undoSteps();
  EXPECT_EQ(import(kA4, false), SvgImportResult::Imported);
  ASSERT_EQ(m_editor.doc().count(), 1);
  TSK_Path& s = *m_editor.doc()[0];
  EXPECT_TRUE(isKind(s, TShapeKind::Other));
  EXPECT_TRUE(s.FSelected);
  EXPECT_EQ(s.FLayerID, 3);
  EXPECT_NEAR(drawnWidth(s), 100.0, 1e-3);
  // The question showed the drawing's width in millimetres, 300 user units × 210 / 793.7, as a
  // millimetre box shows it.
  ASSERT_EQ(m_prompts.asked.size(), 1u);
  EXPECT_EQ(m_prompts.asked[0], "79.38");
  EXPECT_EQ(undoSteps(), before + 1);
  EXPECT_EQ(m_prompts.fits, 1);
}

// Taken apart, a close gives the edge it draws: the outline stays closed.
TEST_F(SvgImport, SplitGivesLinesAndBeziersOfOneGroupAndTheClosingLine)
{
  m_prompts.answers = {"100"};
  EXPECT_EQ(import(kA4, true), SvgImportResult::Imported);
  std::vector<TShapeKind> kinds;
  std::set<int32_t> groups;
  for (const TSK_Path* s : m_editor.doc()) {
    kinds.push_back(s->FShapeType);
    groups.insert(s->FGroupID);
    EXPECT_TRUE(s->FSelected);
  }
  ASSERT_EQ(kinds, (std::vector<TShapeKind>{TShapeKind::Line, TShapeKind::Bezier, TShapeKind::Line}));
  EXPECT_EQ(groups.size(), 1u);
  const TRectF box = m_editor.doc()[0]->getBoundary(false);
  EXPECT_NEAR(box.width(), 100.0, 1e-3);
  // The closing line runs from the curve's end back to the start.
  const TSK_Path& closing = *m_editor.doc()[2];
  expectNear(closing.FStartPt, m_editor.doc()[1]->FEndPt);
  expectNear(closing.FEndPt, m_editor.doc()[0]->FStartPt);

  // A close where the subpath already ends at its start adds nothing; what follows a close
  // starts from the closed subpath's start.
  test::TestEditor other;
  ScriptedPrompts prompts;
  prompts.answers = {"40"};
  ASSERT_EQ(
      ImportSVGFile(
          other.ctx,
          file(
              R"(<svg width="40mm" viewBox="0 0 40 10"><path d="M0,0 L10,0 L10,10 L0,0 Z M20,0 L30,0 L30,10 Z L40,10"/></svg>)"),
          true, prompts, m_fonts, "Sans"),
      SvgImportResult::Imported);
  std::vector<std::pair<TPointF, TPointF>> lines;
  for (const TSK_Path* s : other.doc()) lines.emplace_back(s->FStartPt, s->FEndPt);
  ASSERT_EQ(lines.size(), 7u);
  expectNear(lines[5].first, {30, 10}); // the second subpath's closing line
  expectNear(lines[5].second, {20, 0});
  expectNear(lines[6].first, {20, 0});
  expectNear(lines[6].second, {40, 10});
}

TEST_F(SvgImport, WidthIsAskedAgainUntilPositiveAndUnitsAreRead)
{
  m_prompts.answers = {"abc", "0", "1e300", "120mm"};
  EXPECT_EQ(import(kA4, false), SvgImportResult::Imported);
  EXPECT_EQ(m_prompts.asked.size(), 4u);
  EXPECT_EQ(m_prompts.asked[0], m_prompts.asked[2]);
  EXPECT_NEAR(drawnWidth(*m_editor.doc()[0]), 120.0, 1e-3);
}

// The whole import: the elements whose size does not read are told in the one warning, and the
// rest comes in.
TEST_F(SvgImport, ElementsWhoseSizeDoesNotReadAreToldAndTheRestComesIn)
{
  m_prompts.answers = {"100"};
  EXPECT_EQ(import(R"svg(<svg width="100" height="100"><rect width="1e39" height="10"/><circle r="abc"/>
      <rect width="0" height="10"/><path d="M0,0 L100,0"/></svg>)svg",
                   false),
            SvgImportResult::Imported);
  EXPECT_EQ(m_editor.doc().count(), 1);
  EXPECT_EQ(m_prompts.warnings,
            std::vector<std::string>{"Warning: 2 element(s) were left out: a width, height, radius or line end of "
                                     "theirs is not a number the import works with (at most 3.4e38 in magnitude)."});
}

// The width question shows the drawing's width as a millimetre box shows a length, with the
// settings' decimals; answered with that text unchanged, the drawing keeps its exact width.
TEST_F(SvgImport, WidthIsOfferedAsMillimetreBoxesShowIt)
{
  const double exact = 300 * 210 / 793.7;
  m_editor.state.settings.FOptions.LengthFormatSettings.MmDecimalDigits = 3;
  m_prompts.answers = {"79.375"};
  ASSERT_EQ(import(kA4, false), SvgImportResult::Imported);
  EXPECT_EQ(m_prompts.asked, std::vector<std::string>{"79.375"});
  EXPECT_NEAR(drawnWidth(*m_editor.doc()[0]), exact, 1e-4);

  test::TestEditor other;
  ScriptedPrompts prompts;
  prompts.answers = {"79.4"};
  ASSERT_EQ(ImportSVGFile(other.ctx, file(kA4), false, prompts, m_fonts, "Sans"), SvgImportResult::Imported);
  EXPECT_EQ(prompts.asked, std::vector<std::string>{"79.38"});
  EXPECT_NEAR(drawnWidth(*other.doc()[0]), 79.4, 1e-4);
}

TEST_F(SvgImport, CancelAddsNothingAndTakesNoUndoStep)
{
  const size_t before = undoSteps();
  const int32_t lastId = m_editor.doc().FLastID;
  EXPECT_EQ(import(kA4, false), SvgImportResult::Cancelled);
  EXPECT_EQ(m_editor.doc().count(), 0);
  EXPECT_EQ(undoSteps(), before);
  EXPECT_GE(m_editor.doc().FLastID, lastId);
}

TEST_F(SvgImport, TwoIdenticalPathsGiveOneShape)
{
  m_prompts.answers = {"10"};
  EXPECT_EQ(import("<svg><path d=\"M0,0 L10,10\"/><path d=\"M0,0 L10,10\"/></svg>", false), SvgImportResult::Imported);
  EXPECT_EQ(m_editor.doc().count(), 1);
}

// Outlines that repeat an earlier one point for point are dropped with the other copies: the
// first of each stays, in file order, and every shape kept has the id it would have had if each
// copy had been made and dropped. The same drawing with each copy replaced by an outline of its
// own (of as many pieces, inside the same bounds) numbers the shapes both share alike.
TEST_F(SvgImport, RepeatedOutlinesKeepTheFirstInOrderAndTheIdsOfEveryShapeKept)
{
  const std::string a = R"(<path d="M0,0 L10,0 L10,10"/>)"; // two pieces when split
  const std::string b = R"(<line x1="0" y1="5" x2="5" y2="5"/>)";
  const std::string c = R"(<path d="M0,20 L30,20"/>)";
  // Identical to b once made, but not point for point: the search for copies drops it.
  const std::string bReversed = R"(<line x1="5" y1="5" x2="0" y2="5"/>)";
  const std::string ownA = R"(<path d="M1,1 L2,1 L2,2"/>)";
  const std::string ownB = R"(<line x1="3" y1="3" x2="4" y2="3"/>)";
  const std::string ownA2 = R"(<path d="M1,3 L2,3 L2,4"/>)";
  const std::string withCopies = "<svg>" + a + b + a + c + b + bReversed + a + "</svg>";
  const std::string withOwn = "<svg>" + a + b + ownA + c + ownB + bReversed + ownA2 + "</svg>";

  struct Shape {
    int32_t id;
    std::string data;
    bool operator==(const Shape&) const = default;
  };
  const auto shapesOf = [](const TShapeList& doc) {
    std::vector<Shape> shapes;
    for (const TSK_Path* s : doc) shapes.push_back({s->ID(), s->Data().Data()});
    return shapes;
  };
  for (const bool disassemble : {false, true}) {
    SCOPED_TRACE(disassemble ? "taken apart" : "whole");
    test::TestEditor copies, own;
    for (test::TestEditor* editor : {&copies, &own}) {
      ScriptedPrompts prompts;
      prompts.answers = {"60"};
      const std::string& svg = editor == &copies ? withCopies : withOwn;
      ASSERT_EQ(ImportSVGFile(editor->ctx, file(svg), disassemble, prompts, m_fonts, "Sans"),
                SvgImportResult::Imported);
    }
    const std::vector<Shape> kept = shapesOf(copies.doc());
    const std::vector<Shape> all = shapesOf(own.doc());
    // Whole: a, b, c and the reversed b (an outline of other text). Taken apart: a's two
    // pieces, b and c.
    const std::vector<size_t> shared = disassemble ? std::vector<size_t>{0, 1, 2, 5} : std::vector<size_t>{0, 1, 3, 5};
    ASSERT_EQ(kept.size(), shared.size());
    for (size_t i = 0; i < shared.size(); ++i) EXPECT_EQ(kept[i], all.at(shared[i])) << "shape " << i;
    EXPECT_EQ(copies.doc().FLastID, own.doc().FLastID);
  }
}

TEST_F(SvgImport, CirclesAndTextsTakeThePathRatioWithTheSplitPaths)
{
  // 2 mm per user unit: the circle of radius 5 about (10, 0) touches the line's end at (10, 0)
  // in the file, and must still touch it after the import.
  m_prompts.answers = {"30"}; // the drawing is 30 mm wide (0 .. 15 units)
  EXPECT_EQ(import("<svg width=\"100mm\" viewBox=\"0 0 50 50\"><path d=\"M0,0 L5,0\"/>"
                   "<circle cx=\"10\" cy=\"0\" r=\"5\"/><text x=\"5\" y=\"0\">A</text></svg>",
                   true),
            SvgImportResult::Imported);
  const TSK_Path* circle = nullptr;
  const TSK_Path* line = nullptr;
  for (const TSK_Path* s : m_editor.doc()) {
    if (isKind(*s, TShapeKind::Ellipse)) circle = s;
    if (isKind(*s, TShapeKind::Line)) line = s;
  }
  ASSERT_TRUE(circle && line);
  EXPECT_NEAR(circle->FWidth, 20.0, 1e-3);
  EXPECT_NEAR(circle->FCenter.x - circle->FWidth / 2, line->FEndPt.x, 1e-3);
}

// Regression: the export writes every ellipse as <ellipse>, which the import passed over, so an
// exported drawing imported again lost its ellipses without a word. Ellipses of every size, one
// turned a quarter and one of a group, go out and come back as the same ellipses, whole or taken
// apart, at the size the question suggests.
TEST_F(SvgImport, ExportedEllipsesComeBackAsTheSameEllipses)
{
  struct Ellipse {
    TPointF center;
    float width, height;
    bool operator<(const Ellipse& o) const
    {
      return std::tie(center.x, center.y, width, height) < std::tie(o.center.x, o.center.y, o.width, o.height);
    }
  };
  TShapeList drawing;
  const auto add = [&drawing](TPointF center, float width, float height) -> TSK_Path& {
    auto s = std::make_unique<TSK_Path>(1, 0xFF000000, 5.0f, TStrokeDash::Solid, drawing.getNextID());
    s->drawEllipsePath(center, width, height);
    TSK_Path& added = *s;
    drawing.add(std::move(s), 0);
    return added;
  };
  add({20, 30}, 10, 4);
  add({50, 30}, 8, 8);
  RotateShapeGeometry(add({35, 45}, 6, 12), {35, 30}, 90.0f, false);
  add({70.5f, 12.25f}, 3.5f, 7.25f).FGroupID = drawing.getNextID();
  std::vector<Ellipse> exported;
  for (const TSK_Path* s : drawing) exported.push_back({s->FCenter, s->FWidth, s->FHeight});
  std::sort(exported.begin(), exported.end());
  const ExportedDrawing svg = BuildSvgOrDxf(drawing, nullptr, SvgDxfExportOptions{});
  ASSERT_EQ(svg.count, 4);
  ASSERT_THAT(svg.bytes, HasSubstr("<ellipse "));

  for (const bool disassemble : {false, true}) {
    SCOPED_TRACE(disassemble ? "taken apart" : "whole");
    test::TestEditor editor;
    SuggestedWidthPrompts prompts;
    ASSERT_EQ(ImportSVGFile(editor.ctx, file(svg.bytes), disassemble, prompts, m_fonts, "Sans"),
              SvgImportResult::Imported);
    EXPECT_TRUE(prompts.warnings.empty());
    std::vector<Ellipse> imported;
    for (const TSK_Path* s : editor.doc()) {
      EXPECT_TRUE(isKind(*s, TShapeKind::Ellipse)) << s->TypeText();
      imported.push_back({s->FCenter, s->FWidth, s->FHeight});
    }
    std::sort(imported.begin(), imported.end());
    ASSERT_EQ(imported.size(), exported.size());
    // The export's view box starts at the drawing's corner, where the import puts the origin:
    // the ellipses keep their places to each other.
    for (size_t i = 0; i < exported.size(); ++i) {
      SCOPED_TRACE(i);
      expectNear(imported[i].center - imported[0].center, exported[i].center - exported[0].center);
      EXPECT_NEAR(imported[i].width, exported[i].width, 1e-3);
      EXPECT_NEAR(imported[i].height, exported[i].height, 1e-3);
    }
  }
}

TEST_F(SvgImport, NothingImportableSaysSoAndAddsNothing)
{
  const size_t before = undoSteps();
  EXPECT_EQ(import("<svg><desc>none</desc><use href=\"#a\"/></svg>", false), SvgImportResult::NothingToImport);
  EXPECT_EQ(m_editor.doc().count(), 0);
  EXPECT_EQ(undoSteps(), before);
  ASSERT_EQ(m_prompts.warnings.size(), 1u);
  EXPECT_EQ(m_prompts.warnings[0], "The SVG file holds nothing that can be imported.");
}

// Lines under a clip of a text come in whole, and the import says so, where they came in as
// nothing and the import said the file held nothing.
TEST_F(SvgImport, LinesUnderATextClipComeInWholeAndAreTold)
{
  m_prompts.answers = {"50"};
  EXPECT_EQ(import(R"svg(<svg><clipPath id="t"><text x="0" y="40" font-size="40">Skivora</text></clipPath>
      <g clip-path="url(#t)"><path d="M0,10 L200,10"/><path d="M0,30 L200,30"/></g></svg>)svg",
                   false),
            SvgImportResult::Imported);
  EXPECT_EQ(m_editor.doc().count(), 2);
  EXPECT_EQ(m_prompts.warnings, std::vector<std::string>{"Warning: 1 element(s) came in without their clip, which is "
                                                         "a text: the import does not work out the outlines of its "
                                                         "letters."});
}

// The width asked is the width the outlines draw, whether they are kept whole or taken apart:
// the offered width is the same in both, and one answer gives one drawn width. The curve's
// control points reach 100 user units; what it draws, 75.
TEST_F(SvgImport, BothWaysOfferAndGiveTheDrawnWidth)
{
  const std::string svg =
      R"svg(<svg width="100mm" viewBox="0 0 100 100"><path d="M0,0 C100,0 100,100 0,100"/></svg>)svg";
  for (const bool split : {false, true}) {
    SCOPED_TRACE(split);
    test::TestEditor editor;
    ScriptedPrompts prompts;
    prompts.answers = {"100"};
    ASSERT_EQ(ImportSVGFile(editor.ctx, file(svg), split, prompts, m_fonts, "Sans"), SvgImportResult::Imported);
    EXPECT_EQ(prompts.asked, std::vector<std::string>{"75.00"});
    ASSERT_EQ(editor.doc().count(), 1);
    EXPECT_NEAR(drawnWidth(*editor.doc()[0]), 100.0, 2e-3);
  }
}

TEST_F(SvgImport, ZeroWidthDrawingImportsAtThePathRatioWithoutTheQuestion)
{
  EXPECT_EQ(import("<svg width=\"20mm\" viewBox=\"0 0 10 10\"><path d=\"M3,0 L3,4\"/></svg>", false),
            SvgImportResult::Imported);
  EXPECT_TRUE(m_prompts.asked.empty());
  ASSERT_EQ(m_editor.doc().count(), 1);
  const TRectF box = m_editor.doc()[0]->Data().GetBounds();
  EXPECT_NEAR(box.Left, 6.0, 1e-4);
  EXPECT_NEAR(box.height(), 8.0, 1e-4);
}

// The import's own warnings and errors speak the user's language.
TEST_F(SvgImport, WarningsAndErrorsAreInTheUsersLanguage)
{
  m_editor.state.settings.FLangID = "de";
  // A drawing without width: no question is asked.
  EXPECT_EQ(import(R"svg(<svg><path transform="turn(3)" d="M0,0 L0,5 x"/></svg>)svg", false),
            SvgImportResult::Imported);
  ASSERT_EQ(m_prompts.warnings.size(), 1u);
  EXPECT_EQ(m_prompts.warnings[0], "Warnung: Ungültiges Format der Transformation: turn(3)\n"
                                   "Warnung: 1 Pfad(e) enthalten einen Fehler in den Pfaddaten; jeder wird bis "
                                   "zum Fehler gezeichnet. Der erste: M0,0 L0,5 x");
  for (const auto& [svg, message] :
       {std::pair{"<svg><path></svg>", "Die SVG-Datei ist kein wohlgeformtes XML: "},
        std::pair{"<svg width=\"1\" viewBox=\"0 0\"/>", "Die viewBox der SVG-Datei hat weniger als drei Werte."}}) {
    SCOPED_TRACE(svg);
    try {
      import(svg, false);
      ADD_FAILURE() << "no error";
    } catch (const SvgImportError& e) {
      EXPECT_THAT(e.what(), HasSubstr(message));
    }
  }
}

TEST_F(SvgImport, FilesThatCannotBeReadThrowAndChangeNothing)
{
  EXPECT_THROW(ImportSVGFile(m_editor.ctx, m_folder / "missing.svg", false, m_prompts, m_fonts, "Sans"), FileIoError);
  EXPECT_THROW(import("<svg><g></svg>", false), SvgImportError);
  EXPECT_EQ(m_editor.doc().count(), 0);
}

} // namespace
