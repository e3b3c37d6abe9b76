// What the SVG export writes, a renderer draws: the shapes' SVG elements are rendered with
// rsvg-convert (Debian's librsvg2-bin, the renderer behind many viewers) and pixels of the PNG
// are read back. A translucent colour must stay visible: renderers read "#80FF0000" as
// RRGGBBAA (alpha 00), so the writer gives "#RRGGBB" and the alpha as "stroke-opacity". A
// drawing that holds arcs of infinite radius or NaN sweep, or shapes whose extent does not fit
// single values, still renders, its other shapes in place.
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "io/NonFiniteArcs.h"
#include "io/ShapeOutput.h"
#include "io/SvgDxfExport.h"
#include "io/SvgImport.h"
#include "platform/TextOutlineProvider.h"
#include "support/TestEnvironment.h"
#include "tools/ToolTestSupport.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <numbers>
#include <pugixml.hpp>
#include <sstream>
#include <string>

namespace {

// Decodes an 8-bit RGBA PNG (what rsvg-convert writes) into `rows` of w × h pixels.
constexpr const char* kDecodePng = R"PY(
import sys, zlib, struct
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
pos, idat = 8, b''
while pos < len(data):
    n, = struct.unpack('>I', data[pos:pos + 4])
    kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
    pos += 12 + n
    if kind == b'IHDR':
        w, h, depth, ctype = struct.unpack('>IIBB', body[:10])
    elif kind == b'IDAT':
        idat += body
assert depth == 8 and ctype == 6, 'not 8-bit RGBA'
raw, bpp = zlib.decompress(idat), 4
stride, rows, prev, i = w * bpp, [], bytearray(w * bpp), 0
for y in range(h):
    f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
    i += 1 + stride
    for x in range(stride):
        a = line[x - bpp] if x >= bpp else 0
        b = prev[x]
        c = prev[x - bpp] if x >= bpp else 0
        if f == 1: line[x] = (line[x] + a) & 255
        elif f == 2: line[x] = (line[x] + b) & 255
        elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
)PY";

// Prints the pixel at (x, y).
const std::string kPixelOf = std::string(kDecodePng) + R"PY(
x, y = int(sys.argv[2]), int(sys.argv[3])
print(*rows[y][x * 4:x * 4 + 4])
)PY";

// Compares a drawing with points on the shapes meant to be it (a file of "x y" lines, in
// pixels): prints the share of the points that lie on a drawn pixel, and the share of the drawn
// pixels that lie near a point.
const std::string kCompareWithPoints = std::string(kDecodePng) + R"PY(
near = float(sys.argv[3])
drawn = [(x, y) for y in range(h) for x in range(w) if rows[y][x * 4 + 3] >= 100]
drawnSet = set(drawn)
points = [tuple(map(float, l.split())) for l in open(sys.argv[2]) if l.strip()]
reach = int(near) + 1
def onDrawing(px, py):
    cx, cy = int(px), int(py)
    return any((cx + dx, cy + dy) in drawnSet for dx in range(-2, 3) for dy in range(-2, 3))
cells = {}
for px, py in points:
    cells.setdefault((int(px), int(py)), []).append((px, py))
def nearPoint(x, y):
    for dx in range(-reach, reach + 1):
        for dy in range(-reach, reach + 1):
            for px, py in cells.get((x + dx, y + dy), ()):
                if (px - x - 0.5) ** 2 + (py - y - 0.5) ** 2 <= near * near:
                    return True
    return False
on = sum(1 for p in points if onDrawing(*p)) / max(len(points), 1)
covered = sum(1 for x, y in drawn if nearPoint(x, y)) / max(len(drawn), 1)
print("%.4f %.4f %d %d" % (on, covered, len(points), len(drawn)))
)PY";

std::string python()
{
  return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

std::string run(const std::string& command)
{
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return "cannot run: " + command;
  std::array<char, 256> buffer{};
  while (fgets(buffer.data(), int(buffer.size()), pipe)) output += buffer.data();
  if (pclose(pipe) != 0) output = "FAILED: " + command + "\n" + output;
  return output;
}

struct Rgba {
  int r = -1, g = -1, b = -1, a = -1;
};

class SvgRender : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_EQ(std::system("rsvg-convert --version >/dev/null 2>&1"), 0)
        << "these tests need Debian's librsvg2-bin (scripts/packages.txt)";
    m_folder = skivora::test::makeScratchFolder("svg-render");
    skivora::test::writeFileBytes(m_folder / "pixel_of.py", kPixelOf);
    skivora::test::writeFileBytes(m_folder / "compare.py", kCompareWithPoints);
  }

  // The shapes' elements in a 20 × 20 mm drawing, rendered at one pixel per millimetre on a
  // transparent background.
  void render(std::initializer_list<const TSK_Path*> shapes)
  {
    pugi::xml_document doc;
    pugi::xml_node svg = doc.append_child("svg");
    svg.append_attribute("xmlns") = "http://www.w3.org/2000/svg";
    svg.append_attribute("width") = "20";
    svg.append_attribute("height") = "20";
    svg.append_attribute("viewBox") = "0 0 20 20";
    pugi::xml_node g = svg.append_child("g");
    for (const TSK_Path* s : shapes) addToSVG(*s, g, false, 0.5f);
    std::ostringstream text;
    doc.save(text);
    renderText(text.str(), "");
  }

  // Renders an SVG text; options go to rsvg-convert.
  void renderText(const std::string& svg, const std::string& options)
  {
    skivora::test::writeFileBytes(m_folder / "drawing.svg", svg);
    const std::string out = run("rsvg-convert " + options + " '" + (m_folder / "drawing.svg").string() + "' -o '" +
                                (m_folder / "drawing.png").string() + "'");
    ASSERT_EQ(out, "");
  }

  Rgba pixel(int x, int y)
  {
    const std::string out =
        run(python() + " '" + (m_folder / "pixel_of.py").string() + "' '" + (m_folder / "drawing.png").string() + "' " +
            std::to_string(x) + " " + std::to_string(y));
    Rgba p;
    std::istringstream in(out);
    if (!(in >> p.r >> p.g >> p.b >> p.a)) ADD_FAILURE() << out;
    return p;
  }

  // How the last rendering and the points (in pixels) agree: the share of the points on drawn
  // pixels, and the share of drawn pixels within `near` pixels of a point.
  std::pair<double, double> agreement(const std::vector<TPointF>& points, double near)
  {
    std::string text;
    for (const TPointF& p : points) text += std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    skivora::test::writeFileBytes(m_folder / "points.txt", text);
    const std::string out =
        run(python() + " '" + (m_folder / "compare.py").string() + "' '" + (m_folder / "drawing.png").string() + "' '" +
            (m_folder / "points.txt").string() + "' " + std::to_string(near));
    std::pair<double, double> shares{-1, -1};
    std::istringstream in(out);
    if (!(in >> shares.first >> shares.second)) ADD_FAILURE() << out;
    return shares;
  }

  std::filesystem::path m_folder;
};

std::unique_ptr<TSK_Path> line(TPointF a, TPointF b, TAlphaColor color)
{
  auto s = std::make_unique<TSK_Path>(0, color, 40.0f, TStrokeDash::Solid, 1); // 4 mm wide
  s->drawLinePath(a, b);
  return s;
}

TEST_F(SvgRender, TranslucentLineIsDrawnWithItsAlpha)
{
  const auto translucent = line({0, 5}, {20, 5}, 0x80FF0000);
  const auto opaque = line({0, 15}, {20, 15}, 0xFF0000FF); // a named colour ("Blue")
  render({translucent.get(), opaque.get()});

  const Rgba t = pixel(10, 5);
  EXPECT_GE(t.r, 250);
  EXPECT_LE(t.g, 5);
  EXPECT_LE(t.b, 5);
  EXPECT_NEAR(t.a, 128, 2);

  const Rgba o = pixel(10, 15);
  EXPECT_LE(o.r, 5);
  EXPECT_GE(o.b, 250);
  EXPECT_EQ(o.a, 255);

  const Rgba empty = pixel(10, 10);
  EXPECT_EQ(empty.a, 0);
}

// An exported drawing (a square of four lines joined into one path, 4 mm wide strokes) renders
// with its lines where the document has them: one pixel per millimetre from the drawing's
// top-left corner at (2, 2).
TEST_F(SvgRender, ExportedChainIsDrawnInPlace)
{
  TShapeList document;
  const TPointF corners[] = {{2, 2}, {18, 2}, {18, 18}, {2, 18}};
  for (int i = 0; i < 4; ++i) {
    auto s = line(corners[i], corners[(i + 1) % 4], 0xFF0000FF);
    s->FPalletIndex = 1;
    document.add(std::move(s), 0);
  }
  skivora::SvgDxfExportOptions options;
  const skivora::ExportedDrawing drawing = skivora::BuildSvgOrDxf(document, nullptr, options);
  ASSERT_EQ(drawing.count, 4);
  ASSERT_THAT(drawing.bytes, ::testing::HasSubstr("<path"));
  renderText(drawing.bytes, "--dpi-x 25.4 --dpi-y 25.4");

  for (auto [x, y] : {std::pair{8, 1}, {1, 8}, {15, 8}, {8, 15}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    const Rgba p = pixel(x, y);
    EXPECT_GE(p.b, 250);
    EXPECT_EQ(p.a, 255);
  }
  EXPECT_EQ(pixel(8, 8).a, 0);
}

// Regression: an arc of infinite radius or NaN sweep gave the exported SVG "nan" numbers and a
// size rsvg-convert refused. The arcs are left out; the drawing is the line's, from (2, 2) to
// (18, 18), and renders at one pixel per millimetre with the line across its middle.
TEST_F(SvgRender, ExportWithNonFiniteArcsRendersTheRest)
{
  TShapeList document;
  document.add(line({2, 2}, {18, 18}, 0xFF0000FF), 0);
  for (auto& arc : skivora::test::nonFiniteArcs({18, 18}, 0, 0xFF0000FF, 40.0f)) document.add(std::move(arc), 0);
  const skivora::ExportedDrawing drawing = skivora::BuildSvgOrDxf(document, nullptr, skivora::SvgDxfExportOptions{});
  ASSERT_EQ(drawing.count, 1);
  const std::string text = skivora::test::lowerCase(drawing.bytes);
  EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("inf")));
  EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("nan")));
  renderText(drawing.bytes, "--dpi-x 25.4 --dpi-y 25.4");
  const Rgba middle = pixel(8, 8);
  EXPECT_GE(middle.b, 250);
  EXPECT_EQ(middle.a, 255);
  EXPECT_EQ(pixel(14, 2).a, 0);
}

// Regression: lines at x = ±3e38 made the exported SVG's width "6000…0.000mm", and
// rsvg-convert refused the file ("has no dimensions"). A shape whose extent does not fit single
// values is left out like a non-finite one; the drawing is the line's, from (2, 2) to (18, 18).
TEST_F(SvgRender, ExportWithShapesBeyondSingleValuesRendersTheRest)
{
  constexpr float far = 3e38f;
  TShapeList document;
  document.add(line({2, 2}, {18, 18}, 0xFF0000FF), 0);
  document.add(line({-far, 10}, {far, 10}, 0xFF0000FF), 0); // across the whole range
  document.add(line({far, 0}, {far, 20}, 0xFF0000FF), 0);   // short lines far apart
  document.add(line({-far, 0}, {-far, 20}, 0xFF0000FF), 0);
  auto curve = std::make_unique<TSK_Path>(0, 0xFF0000FF, 40.0f, TStrokeDash::Solid, 1);
  curve->drawBezierPath({2, 18}, {far, 18}, {far, 2}, {18, 2});
  document.add(std::move(curve), 0);
  const skivora::ExportedDrawing drawing = skivora::BuildSvgOrDxf(document, nullptr, skivora::SvgDxfExportOptions{});
  EXPECT_EQ(drawing.count, 1);
  EXPECT_THAT(drawing.bytes, ::testing::HasSubstr(" width=\"16.000mm\" height=\"16.000mm\""));
  renderText(drawing.bytes, "--dpi-x 25.4 --dpi-y 25.4");
  const Rgba middle = pixel(8, 8);
  EXPECT_GE(middle.b, 250);
  EXPECT_EQ(middle.a, 255);
  EXPECT_EQ(pixel(14, 2).a, 0);
}

// Points every half pixel along what the import made of a drawing (its outlines flattened, its
// ellipses traced), in the file's user units.
std::vector<TPointF> pointsOfImport(const skivora::SvgDrawing& drawing)
{
  std::vector<TPointF> points;
  const auto along = [&points](TPointF a, TPointF b) {
    const int steps = std::max(1, int(std::ceil(std::hypot(b.x - a.x, b.y - a.y) * 2.0f)));
    for (int i = 0; i <= steps; ++i) points.push_back(a + (b - a) * (float(i) / float(steps)));
  };
  for (const skivora::SvgDrawing::Outline& o : drawing.outlines) {
    TPathData flat = o.data;
    flat.Flatten(0.05f);
    for (int i = 1; i < flat.Count(); ++i)
      if (flat.Points(i).Kind != TPathPointKind::MoveTo) along(flat.Points(i - 1).Point, flat.Points(i).Point);
  }
  for (const skivora::SvgDrawing::Circle& c : drawing.circles) {
    constexpr int kSteps = 2000;
    for (int i = 0; i < kSteps; ++i) {
      const double a = 2.0 * std::numbers::pi * i / kSteps;
      points.push_back(
          {float(c.center.x + c.width / 2.0 * std::cos(a)), float(c.center.y + c.height / 2.0 * std::sin(a))});
    }
  }
  return points;
}

// Files as other editors write them come in as a renderer draws them: each file is drawn by
// rsvg-convert (one pixel per user unit, 1 px strokes) and the imported shapes must lie on the
// drawn pixels, and every drawn pixel near them. Definitions are drawn only where a "use" copies
// them, at its x, y and transform ("href" and "xlink:href"); a nested "svg" places its content
// by its x, y, size and view box; a circle slanted or stretched along a turned axis is that
// slanted ellipse; radii in units and percentages have the size they are drawn with; a clip in
// fractions of the clipped group's box cuts at its turned ellipse.
TEST_F(SvgRender, ImportedShapesLieWhereTheFileIsDrawn)
{
  struct Case {
    const char* name;
    const char* body;
    size_t shapes; // outlines and ellipses imported
  };
  const Case cases[] = {
      {"slanted circle", R"svg(<circle r="25" transform="matrix(1,0,0.57735,1,100,100)"/>)svg", 1},
      {"turned stretched circle", R"svg(<circle r="20" transform="matrix(1.7320508,1,-0.5,0.8660254,100,100)"/>)svg",
       1},
      {"definitions", R"svg(<defs><ellipse id="e" cx="50" cy="50" rx="30" ry="15"/><rect id="r" width="9" height="9"/>
          </defs><rect x="120" y="120" width="40" height="30"/>)svg",
       1},
      {"copies", R"svg(<defs><ellipse id="e" cx="20" cy="20" rx="15" ry="10"/>
          <g id="pair"><use href="#e"/><rect x="40" y="5" width="20" height="30"/></g></defs>
          <use href="#e" x="60" y="80"/><use xlink:href="#e" transform="translate(100,10)"/>
          <use href="#pair" x="20" y="130" transform="matrix(1.2,0,0,1,10,0)"/>)svg",
       4},
      {"nested svg", R"svg(<rect x="10" y="10" width="20" height="20"/>
          <svg x="50" y="20" width="100" height="50" viewBox="0 0 50 25"><rect x="5" y="5" width="40" height="15"/>
          <circle cx="25" cy="12" r="10%"/></svg>
          <svg x="20" y="100" width="160" height="80" viewBox="0 0 40 40"><ellipse cx="20" cy="20" rx="15" ry="8"/></svg>)svg",
       4},
      {"radii with units", R"svg(<ellipse cx="100" cy="100" rx="10%" ry="20mm"/><circle cx="50" cy="150" r="18pt"/>
          <ellipse cx="150" cy="100" rx="0.2in" ry="1.5cm"/><circle cx="40" cy="40" r="2pc"/>)svg",
       4},
      {"clips in fractions of the clipped element's box",
       R"svg(<clipPath id="b" clipPathUnits="objectBoundingBox" transform="rotate(10 0.5 0.5)">
          <circle cx="0.5" cy="0.5" r="0.4"/></clipPath>
          <g clip-path="url(#b)" transform="translate(20,20)"><path d="M0,30 L150,30 M0,50 L150,50 M0,0 L0,80"/>
          <rect x="20" y="15" width="110" height="50"/></g>)svg",
       2},
      {"a clip whose slanted edge reaches 1e30",
       R"svg(<clipPath id="t"><path d="M0,0 L1e30,0 L1e30,1e30 Z"/></clipPath>
          <line clip-path="url(#t)" x1="0" y1="40" x2="200" y2="40"/>)svg",
       1},
      {"a clip whose slanted edge reaches 1e38",
       R"svg(<clipPath id="t"><path d="M0,0 L1e38,0 L1e38,1e38 Z"/></clipPath>
          <line clip-path="url(#t)" x1="0" y1="40" x2="200" y2="40"/>)svg",
       1},
      {"clips far past the polygon grid, which cover everything",
       R"svg(<clipPath id="f"><rect x="-1e20" y="-1e20" width="2e20" height="2e20"/></clipPath>
          <g clip-path="url(#f)"><rect x="20" y="20" width="100" height="60"/></g>
          <clipPath id="s"><rect x="-1" y="-1" width="2" height="2" transform="scale(1e20)"/></clipPath>
          <circle clip-path="url(#s)" cx="100" cy="140" r="30"/>)svg",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = std::string(R"svg(<svg xmlns="http://www.w3.org/2000/svg" )svg") +
                             R"svg(xmlns:xlink="http://www.w3.org/1999/xlink" width="200" height="200" )svg" +
                             R"svg(viewBox="0 0 200 200" fill="none" stroke="black" stroke-width="1">)svg" + c.body +
                             "</svg>";
    int32_t id = 0;
    const skivora::SvgDrawing drawing = skivora::ReadSvgDrawing(file, [&id] { return ++id; });
    EXPECT_EQ(drawing.outlines.size() + drawing.circles.size(), c.shapes);
    renderText(file, "");
    const auto [onDrawing, covered] = agreement(pointsOfImport(drawing), 2.5);
    EXPECT_GE(onDrawing, 0.99) << "imported shapes where the file draws nothing";
    EXPECT_GE(covered, 0.99) << "the file draws what the import does not have";
  }
}

// Whole files as Inkscape, Illustrator, Affinity Designer and CorelDRAW write them (and the
// transform and style forms they use) come in as rsvg-convert draws them: at one pixel per user
// unit of the view box, the imported shapes lie on the drawn pixels and every drawn pixel near
// them. Hidden layers, hidden classes, the switch's other children, texts and rounded corners
// included; a path is drawn up to its error.
TEST_F(SvgRender, FilesAsEditorsWriteThemComeInAsDrawn)
{
  struct Case {
    const char* name;
    const char* file;
    const char* options; // for rsvg-convert: the size that gives one pixel per user unit
    size_t shapes;       // outlines and ellipses imported
  };
  const Case cases[] = {
      {"Inkscape", R"svg(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<svg width="200mm" height="200mm" viewBox="0 0 200 200" version="1.1" id="svg1"
   xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
   xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
   xmlns="http://www.w3.org/2000/svg" xmlns:svg="http://www.w3.org/2000/svg">
  <sodipodi:namedview id="namedview1" pagecolor="#ffffff" inkscape:document-units="mm"/>
  <defs id="defs1"/>
  <g inkscape:label="Cut" inkscape:groupmode="layer" id="layer1" transform="translate(-12.5,-20)">
    <rect style="fill:none;stroke:#000000;stroke-width:1" id="rect1" width="60" height="40" x="32.5" y="40" ry="8"/>
    <g id="g2" transform="rotate(30,130,70)">
      <path style="fill:none;stroke:#000000;stroke-width:1" d="m 110,50 h 40 v 30 h -40 z" id="path1"/>
    </g>
    <path style="fill:none;stroke:#000000;stroke-width:1" d="M 40,150 C 60,120 90,180 110,150 S 150,120 170,150"
       id="path2" transform="matrix(0.96592583,0.25881905,-0.25881905,0.96592583,30.5,-15.5)"/>
  </g>
  <g inkscape:groupmode="layer" id="layer2" inkscape:label="Notes" style="display:none">
    <circle style="fill:none;stroke:#000000" cx="150" cy="150" r="30" id="circle1"/>
    <text xml:space="preserve" x="20" y="190" id="text1"><tspan sodipodi:role="line" x="20" y="190">Note</tspan></text>
  </g>
</svg>)svg",
       "-w 200 -h 200", 3},
      {"Illustrator", R"svg(<?xml version="1.0" encoding="utf-8"?>
<!-- Generator: Adobe Illustrator 27.0.0, SVG Export Plug-In . SVG Version: 6.00 Build 0)  -->
<svg version="1.1" id="Layer_1" xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
   x="0px" y="0px" viewBox="0 0 200 200" style="enable-background:new 0 0 200 200;" xml:space="preserve">
<style type="text/css">
	.st0{display:none;}
	.st1{fill:none;stroke:#000000;stroke-miterlimit:10;}
</style>
<switch>
	<foreignObject requiredExtensions="http://ns.adobe.com/AdobeIllustrator/10.0/" x="0" y="0" width="1" height="1">
	</foreignObject>
	<g>
		<g id="Hidden" class="st0">
			<rect x="10" y="10" class="st1" width="50" height="50"/>
		</g>
		<polygon class="st1" points="40 100 90 150 140 100 "/>
		<rect x="120" y="20" transform="matrix(0.8660 -0.5 0.5 0.8660 -5.5 80.2)" class="st1" width="50" height="30"/>
		<rect x="20" y="160" class="st1" width="60" height="25" rx="6" ry="6"/>
		<path class="st1" d="M150,190c10-20,20-30,40-30"/>
		<line class="st1" x1="100" y1="180" x2="130" y2="150" transform="rotate(-45 115 165)"/>
	</g>
</switch>
</svg>)svg",
       "", 5},
      {"Affinity Designer", R"svg(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">
<svg width="100%" height="100%" viewBox="0 0 200 200" version="1.1" xmlns="http://www.w3.org/2000/svg"
   xmlns:xlink="http://www.w3.org/1999/xlink" xml:space="preserve" xmlns:serif="http://www.serif.com/"
   style="fill-rule:evenodd;clip-rule:evenodd;stroke-linecap:round;stroke-linejoin:round;stroke-miterlimit:1.5;">
    <g transform="matrix(1,0,0,1,-50,-20)">
        <path d="M100,50L150,50L150,90L100,90L100,50Z" style="fill:none;stroke:black;stroke-width:1px;"/>
    </g>
    <g transform="matrix(0.707107,0.707107,-0.707107,0.707107,100,20)">
        <rect x="10" y="10" width="40" height="20" style="fill:none;stroke:black;stroke-width:1px;"/>
    </g>
    <g id="Layer2" serif:id="Layer 2" style="visibility:hidden">
        <ellipse cx="150" cy="150" rx="30" ry="20" style="fill:none;stroke:black;stroke-width:1px;"/>
        <circle cx="60" cy="150" r="25" style="fill:none;stroke:black;stroke-width:1px;visibility:visible"/>
    </g>
</svg>)svg",
       "", 3},
      {"CorelDRAW", R"svg(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">
<!-- Creator: CorelDRAW -->
<svg xmlns="http://www.w3.org/2000/svg" xml:space="preserve" width="200mm" height="200mm" version="1.1"
   style="shape-rendering:geometricPrecision; text-rendering:geometricPrecision; fill-rule:evenodd; clip-rule:evenodd"
   viewBox="0 0 20000 20000" xmlns:xlink="http://www.w3.org/1999/xlink">
 <defs>
  <style type="text/css">
   <![CDATA[
    .str0 {stroke:#2B2A29;stroke-width:100;stroke-miterlimit:22.9256}
    .fil0 {fill:none}
    .hid {visibility:hidden}
   ]]>
  </style>
 </defs>
 <g id="Layer_x0020_1">
  <metadata id="CorelCorpID_0Corel-Layer"/>
  <rect class="fil0 str0" x="1000" y="1000" width="5000" height="3000" rx="800" ry="500"/>
  <polygon class="fil0 str0" points="10000,10000 15000,12000 12000,18000 "/>
  <polyline class="fil0 str0" points="2000 15000 4000 17000 6000 15000 8000 17000 "/>
  <ellipse class="fil0 str0" cx="15000" cy="5000" rx="3000" ry="2000"/>
  <line class="fil0 str0 hid" x1="1000" y1="19000" x2="19000" y2="19000"/>
 </g>
</svg>)svg",
       "-w 200 -h 200", 4},
      {"transform lists and numbers", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200"
   viewBox="0 0 200 200" fill="none" stroke="black">
  <rect width="20" height="10" transform="translate(100 50) scale(2)"/>
  <rect width="20" height="10" transform="translate(140 , 10)"/>
  <rect width="20" height="10" transform="translate(.5e2,+150)rotate(30)"/>
  <rect width="20" height="10" transform="translate(10) skewY(20)"/>
  <path d="M0,0 L30,0 L30,20" transform=" scale( 2 ) translate(10 40)rotate(-30 15 10) "/>
  <path d="M120,120 L180,120 L180,180 L" />
</svg>)svg",
       "", 6},
      {"units and percentages", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200"
   viewBox="0 0 200 200" fill="none" stroke="black">
  <rect x="5mm" y="10mm" width="20mm" height="0.5in"/>
  <line x1="10%" y1="80%" x2="90%" y2="95%"/>
  <circle cx="75%" cy="25%" r="20"/>
  <ellipse cx="40mm" cy="120" rx="10" ry="5mm"/>
</svg>)svg",
       "", 4},
      {"root transform and view box origin", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200"
   viewBox="-50 30 200 200" transform="rotate(10 100 100)" fill="none" stroke="black">
  <rect x="-20" y="60" width="60" height="40"/>
  <polyline points="0 150 50 200 100 150"/>
</svg>)svg",
       "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t id = 0;
    const skivora::SvgDrawing drawing = skivora::ReadSvgDrawing(c.file, [&id] { return ++id; });
    EXPECT_EQ(drawing.outlines.size() + drawing.circles.size(), c.shapes);
    EXPECT_EQ(drawing.invalidTransforms, 0);
    renderText(c.file, c.options);
    // The CorelDRAW file's user unit is a hundredth of a millimetre.
    std::vector<TPointF> points = pointsOfImport(drawing);
    if (std::string_view(c.name) == "CorelDRAW")
      for (TPointF& p : points) p = p * 0.01f;
    const auto [onDrawing, covered] = agreement(points, 2.5);
    EXPECT_GE(onDrawing, 0.99) << "imported shapes where the file draws nothing";
    EXPECT_GE(covered, 0.99) << "the file draws what the import does not have";
  }
}

// No texts in these files: a font that never draws.
class NoFonts : public ITextOutlineProvider {
public:
  TTextExtent measureText(std::string_view, float size, std::string_view) const override { return {0, size}; }
  TPathData textOutline(std::string_view, float, std::string_view) const override { return {}; }
};

// Takes the width the import offers: the drawing keeps the size the file gives it.
class OfferedWidth : public skivora::SvgImportPrompts {
public:
  std::optional<std::string> askText(const std::string&, const std::string&, const std::string& value) override
  {
    return value;
  }
  void warn(const std::string& text) override { ADD_FAILURE() << text; }
  void fitView() override {}
};

// Points every quarter millimetre along the shapes of a document (their outlines flattened,
// each close's edge included), in millimetres.
std::vector<TPointF> pointsOfShapes(const TShapeList& document)
{
  std::vector<TPointF> points;
  const auto along = [&points](TPointF a, TPointF b) {
    const int steps = std::max(1, int(std::ceil(std::hypot(b.x - a.x, b.y - a.y) * 4.0f)));
    for (int i = 0; i <= steps; ++i) points.push_back(a + (b - a) * (float(i) / float(steps)));
  };
  for (const TSK_Path* shape : document) {
    TPathData flat = shape->Data();
    flat.Flatten(0.05f);
    TPointF start, current;
    for (const TPathPoint& p : flat.points()) {
      if (p.Kind == TPathPointKind::MoveTo) {
        start = current = p.Point;
      } else if (p.Kind == TPathPointKind::Close) {
        along(current, start);
        current = start;
      } else {
        along(current, p.Point);
        current = p.Point;
      }
    }
  }
  return points;
}

// Pages as editors write them come in at the size and place a renderer draws them, in
// millimetres: each file is imported with the width the import offers, and drawn by
// rsvg-convert at a zoom of `pixelsPerMm` pixels to the millimetre (96 CSS pixels to the inch);
// the imported shapes lie on the drawn pixels and every drawn pixel near them, and the shapes
// span the millimetres the page gives them. Pages in pixels, centimetres and inches, pages
// without a width or of 100 %, view boxes of other proportions than their page fitted as
// "preserveAspectRatio" says; elements a renderer does not show (a page rectangle without paint,
// opacity 0) stay out; clip groups and a nested svg's box cut what they hide.
TEST_F(SvgRender, PagesComeInAtTheirTrueSizeAndPlace)
{
  constexpr float px = 25.4f / 96.0f; // millimetres per CSS pixel
  struct Case {
    const char* name;
    const char* file;
    float pixelsPerMm;
    TRectF mm; // the bounds of the imported shapes
    size_t shapes;
  };
  const Case cases[] = {
      {"Inkscape 0.92, an A4 page in pixels",
       R"svg(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<svg xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:svg="http://www.w3.org/2000/svg"
   xmlns="http://www.w3.org/2000/svg" xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
   xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="793.70081" height="1122.5197"
   viewBox="0 0 793.70081 1122.5197" id="svg2" version="1.1" inkscape:version="0.92.4 (5da689c313, 2019-01-14)"
   sodipodi:docname="piece.svg">
  <sodipodi:namedview id="base" inkscape:document-units="px" inkscape:zoom="0.35" showgrid="false"/>
  <g inkscape:label="Layer 1" inkscape:groupmode="layer" id="layer1" transform="translate(0,70.15748)">
    <rect style="fill:none;stroke:#000000;stroke-width:4" id="rect10" width="377.95276" height="188.97638"
       x="75.590553" y="-32.362206"/>
    <path style="fill:none;stroke:#000000;stroke-width:4" d="m 113.38583,377.95276 h 302.3622 v 113.38582 z"
       id="path12" inkscape:connector-curvature="0"/>
  </g>
</svg>)svg",
       1,
       {20, 10, 120, 130.0f + 18.5625f},
       2},
      {"Inkscape 1.3, a page in millimetres",
       R"svg(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<svg width="105mm" height="148mm" viewBox="0 0 105 148" version="1.1" id="svg1"
   inkscape:version="1.3 (0e150ed6c4, 2023-07-21)" sodipodi:docname="tab.svg"
   xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
   xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
   xmlns="http://www.w3.org/2000/svg" xmlns:svg="http://www.w3.org/2000/svg">
  <sodipodi:namedview id="namedview1" inkscape:document-units="mm"/>
  <defs id="defs1"/>
  <g inkscape:label="Layer 1" inkscape:groupmode="layer" id="layer1">
    <rect style="fill:none;stroke:#000000;stroke-width:1" id="rect1" width="60" height="40" x="10" y="10"/>
    <ellipse style="fill:none;stroke:#000000;stroke-width:1" id="path1" cx="60" cy="100" rx="30" ry="20"/>
  </g>
</svg>)svg",
       2,
       {10, 10, 90, 120},
       2},
      {"Illustrator Export, no width, a clip group",
       R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg id="Layer_1" data-name="Layer 1" xmlns="http://www.w3.org/2000/svg" viewBox="0 0 226.77 113.39">
  <defs>
    <style>
      .cls-1 {
        fill: none;
      }

      .cls-2 {
        clip-path: url(#clippath);
      }

      .cls-3 {
        fill: none;
        stroke: #000;
        stroke-miterlimit: 10;
        stroke-width: 2px;
      }
    </style>
    <clipPath id="clippath">
      <rect class="cls-1" x="28.35" y="28.35" width="113.39" height="56.69"/>
    </clipPath>
  </defs>
  <g class="cls-2">
    <circle class="cls-3" cx="85.04" cy="56.69" r="42.52"/>
    <rect class="cls-3" x="150" y="90" width="10" height="10"/>
  </g>
  <rect class="cls-3" x="170.08" y="14.17" width="42.52" height="85.04"/>
</svg>)svg",
       4,
       {42.52f * px, 14.17f * px, 212.6f * px, 99.21f * px},
       2},
      {"Illustrator Save As, pixels, a clip group through a use",
       R"svg(<?xml version="1.0" encoding="utf-8"?>
<!-- Generator: Adobe Illustrator 24.0.0, SVG Export Plug-In . SVG Version: 6.00 Build 0)  -->
<svg version="1.1" id="Layer_1" xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" x="0px" y="0px"
	 width="283.5px" height="141.7px" viewBox="0 0 283.5 141.7" style="enable-background:new 0 0 283.5 141.7;" xml:space="preserve">
<style type="text/css">
	.st0{clip-path:url(#SVGID_2_);}
	.st1{fill:none;stroke:#000000;stroke-width:2;stroke-miterlimit:10;}
</style>
<g>
	<defs>
		<rect id="SVGID_1_" x="42.5" y="28.3" width="141.7" height="85"/>
	</defs>
	<clipPath id="SVGID_2_">
		<use xlink:href="#SVGID_1_"  style="overflow:visible;"/>
	</clipPath>
	<g class="st0">
		<line class="st1" x1="28.3" y1="70.9" x2="198.4" y2="70.9"/>
		<circle class="st1" cx="113.4" cy="70.9" r="56.7"/>
		<path class="st1" d="M5,5 L20,20"/>
	</g>
</g>
<rect x="212.6" y="28.3" class="st1" width="42.5" height="85"/>
</svg>)svg",
       4,
       {42.5f * px, 28.3f * px, 255.1f * px, 113.3f * px},
       3},
      {"Affinity Designer, 100 %, its page rectangle, a clip and opacity 0",
       R"svg(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">
<svg width="100%" height="100%" viewBox="0 0 400 200" version="1.1" xmlns="http://www.w3.org/2000/svg"
   xmlns:xlink="http://www.w3.org/1999/xlink" xml:space="preserve" xmlns:serif="http://www.serif.com/"
   style="fill-rule:evenodd;clip-rule:evenodd;stroke-linecap:round;stroke-linejoin:round;stroke-miterlimit:1.5;">
    <g transform="matrix(1,0,0,1,-100,-50)">
        <rect id="Artboard1" x="100" y="50" width="400" height="200" style="fill:none;"/>
        <clipPath id="_clip1">
            <rect id="Artboard11" serif:id="Artboard1" x="100" y="50" width="400" height="200"/>
        </clipPath>
        <g clip-path="url(#_clip1)">
            <g transform="matrix(1,0,0,1,50,0)">
                <circle cx="150" cy="200" r="60" style="fill:none;stroke:black;stroke-width:3px;"/>
            </g>
            <path d="M420,30L540,30L540,150L420,150Z" style="fill:none;stroke:black;stroke-width:3px;"/>
            <g opacity="0">
                <rect x="300" y="100" width="50" height="50" style="fill:none;stroke:black;stroke-width:3px;"/>
            </g>
        </g>
    </g>
</svg>)svg",
       3,
       {40 * px, 0, 400 * px, 200 * px},
       2},
      {"CorelDRAW X8, a clip",
       R"svg(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">
<!-- Creator: CorelDRAW X8 -->
<svg xmlns="http://www.w3.org/2000/svg" xml:space="preserve" width="100mm" height="50mm" version="1.1"
   style="shape-rendering:geometricPrecision; text-rendering:geometricPrecision; image-rendering:optimizeQuality; fill-rule:evenodd; clip-rule:evenodd"
   viewBox="0 0 10000 5000" xmlns:xlink="http://www.w3.org/1999/xlink">
 <defs>
  <style type="text/css">
   <![CDATA[
    .str0 {stroke:#2B2A29;stroke-width:60;stroke-miterlimit:22.9256}
    .fil0 {fill:none}
   ]]>
  </style>
  <clipPath id="id0">
    <path d="M2000 1000l4000 0 0 3000 -4000 0z"/>
  </clipPath>
 </defs>
 <g id="Layer_x0020_1">
  <metadata id="CorelCorpID_0Corel-Layer"/>
  <g style="clip-path:url(#id0)">
   <g>
    <circle class="fil0 str0" cx="4000" cy="2500" r="1800"/>
   </g>
  </g>
  <path class="fil0 str0" d="M7000 1000l2000 0 0 3000z"/>
 </g>
</svg>)svg",
       4,
       {22, 10, 90, 40},
       2},
      {"centimetres",
       R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="10cm" height="5cm" viewBox="0 0 100 50">
  <rect x="10" y="10" width="50" height="25" fill="none" stroke="black" stroke-width="0.5"/></svg>)svg",
       4,
       {10, 10, 60, 35},
       1},
      {"inches over a 4-unit view box",
       R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="4in" height="2in"
   viewBox="0 0 4 2"><rect x="1" y="0.5" width="2" height="1" fill="none" stroke="black" stroke-width="0.03"/></svg>)svg",
       2,
       {25.4f, 12.7f, 76.2f, 38.1f},
       1},
      {"xMaxYMid meet",
       R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="160mm" height="80mm"
   viewBox="0 0 100 100" preserveAspectRatio="xMaxYMid meet">
  <rect x="5" y="5" width="90" height="90" fill="none" stroke="black" stroke-width="1"/></svg>)svg",
       2,
       {84, 4, 156, 76},
       1},
      {"xMidYMid meet by default",
       R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm"
   viewBox="0 0 100 100"><circle cx="50" cy="50" r="40" fill="none" stroke="black" stroke-width="1"/></svg>)svg",
       4,
       {30, 5, 70, 45},
       1},
      {"xMidYMid slice",
       R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm"
   viewBox="0 0 100 100" preserveAspectRatio="xMidYMid slice">
  <rect x="10" y="30" width="80" height="40" fill="none" stroke="black" stroke-width="0.5"/></svg>)svg",
       4,
       {10, 5, 90, 45},
       1},
      {"none: a circle squashed",
       R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm"
   viewBox="0 0 100 100" preserveAspectRatio="none">
  <circle cx="50" cy="50" r="40" fill="none" stroke="black" stroke-width="1"/></svg>)svg",
       4,
       {10, 5, 90, 45},
       1},
      {"a web icon sized in em, 12 px each as the renderer reads them",
       R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="36em" height="36em" viewBox="0 0 360 360">
  <path d="M10,10 L350,10 L350,350 Z" fill="none" stroke="black" stroke-width="3"/></svg>)svg",
       1,
       {10 * 1.2f * px, 10 * 1.2f * px, 350 * 1.2f * px, 350 * 1.2f * px},
       1},
      {"a nested svg's box",
       R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm"
   viewBox="0 0 100 50" fill="none" stroke="black" stroke-width="0.5">
  <svg x="10" y="10" width="30" height="30" viewBox="0 0 10 10">
    <circle cx="10" cy="5" r="4" stroke-width="0.2"/></svg>
  <rect x="60" y="10" width="30" height="30"/></svg>)svg",
       4,
       {28, 10, 90, 40},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    skivora::test::TestEditor editor;
    OfferedWidth prompts;
    const NoFonts fonts;
    skivora::test::writeFileBytes(m_folder / "page.svg", c.file);
    ASSERT_EQ(skivora::ImportSVGFile(editor.ctx, m_folder / "page.svg", false, prompts, fonts, "Sans"),
              skivora::SvgImportResult::Imported);
    EXPECT_EQ(size_t(editor.doc().count()), c.shapes);
    const std::vector<TPointF> points = pointsOfShapes(editor.doc());
    ASSERT_FALSE(points.empty());
    TRectF bounds{points[0], points[0]};
    for (const TPointF& p : points)
      bounds = {std::min(bounds.Left, p.x), std::min(bounds.Top, p.y), std::max(bounds.Right, p.x),
                std::max(bounds.Bottom, p.y)};
    EXPECT_NEAR(bounds.Left, c.mm.Left, 0.02);
    EXPECT_NEAR(bounds.Top, c.mm.Top, 0.02);
    EXPECT_NEAR(bounds.Right, c.mm.Right, 0.02);
    EXPECT_NEAR(bounds.Bottom, c.mm.Bottom, 0.02);

    const std::string zoom = std::to_string(c.pixelsPerMm * px);
    renderText(c.file, "-z " + zoom);
    std::vector<TPointF> pixels;
    for (const TPointF& p : points) pixels.push_back(p * c.pixelsPerMm);
    const auto [onDrawing, covered] = agreement(pixels, 2.5);
    EXPECT_GE(onDrawing, 0.99) << "imported shapes where the page draws nothing";
    EXPECT_GE(covered, 0.99) << "the page draws what the import does not have";
  }
}

} // namespace
