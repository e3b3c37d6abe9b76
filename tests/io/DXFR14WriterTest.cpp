// The DXF R14 writer: the file frame, the LTYPE and LAYER tables (sorted without regard to case,
// "0" and "CONTINUOUS" always present), each entity's group codes, the y flip, 15-digit numbers
// that ignore the locale, negative zero written as 0, CR LF line ends, full-turn arcs written as
// circles and degenerate ellipses reported instead of dropped without a word.
#include "io/DXFR14Writer.h"

#include "io/DxfTestText.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <utility>

namespace {

using namespace skivora::test::dxf;

// Handles (group 5) run through both tables in one sequence: the LTYPE table is 1, CONTINUOUS 2,
// the LAYER table 3 and layer "0" 4.
TEST(DXFR14Writer, EmptyWriterWritesTheBareFrame)
{
  const std::string expected = crlf(R"(0
SECTION
2
HEADER
9
$ACADVER
1
AC1014
0
ENDSEC
0
SECTION
2
TABLES
0
TABLE
2
LTYPE
5
1
100
AcDbSymbolTable
70
1
0
LTYPE
5
2
100
AcDbSymbolTableRecord
100
AcDbLinetypeTableRecord
2
CONTINUOUS
70
0
3
FMX dash
72
65
73
0
40
0
0
ENDTAB
0
TABLE
2
LAYER
5
3
100
AcDbSymbolTable
70
1
0
LAYER
5
4
100
AcDbSymbolTableRecord
100
AcDbLayerTableRecord
2
0
70
0
62
7
6
CONTINUOUS
0
ENDTAB
0
ENDSEC
0
SECTION
2
ENTITIES
0
ENDSEC
0
EOF
)");
  TDXFR14Writer w;
  EXPECT_EQ(w.text(), expected);
  EXPECT_TRUE(w.warnings().empty());

  // Clear goes back to the same frame.
  w.AddLine({1, 2}, {3, 4}, "5", 7, TStrokeDash::Dot);
  // A zero radius makes this ellipse degenerate, so there is a warning for Clear to remove.
  // Without it the last check below would pass even if Clear kept old warnings.
  w.AddEllipse({0, 0}, 0, 1, 0, "6", 256);
  w.Clear();
  EXPECT_EQ(w.text(), expected);
  EXPECT_TRUE(w.warnings().empty());
}

TEST(DXFR14Writer, SmallDrawingGoldenText)
{
  TDXFR14Writer w;
  // Colour 256 means by layer and writes no group 62, while the 7 and the 1 below do appear. The
  // empty layer name of the circle comes out as "0", so three layers are listed.
  w.AddLine({0, 10}, {5, 10}, "3", 256, TStrokeDash::Dash);
  w.AddCircle({2.5f, -4}, 1.25, "", 7, TStrokeDash::Solid);
  w.AddBezierSpline({0, 0}, {1, 2}, {3, 4}, {5, 0}, "Cut", 1);
  // The second line type takes handle 3, which moves the LAYER table to 4 and its layers to 5, 6
  // and 7. In the SPLINE, degree 3 (71) with 4 control points (73) needs 4 + 3 + 1 = 8 knots (72):
  // four 0s and four 1s, so the curve starts and ends on its outer control points.
  const std::string expected = crlf(R"(0
SECTION
2
HEADER
9
$ACADVER
1
AC1014
0
ENDSEC
0
SECTION
2
TABLES
0
TABLE
2
LTYPE
5
1
100
AcDbSymbolTable
70
2
0
LTYPE
5
2
100
AcDbSymbolTableRecord
100
AcDbLinetypeTableRecord
2
CONTINUOUS
70
0
3
FMX dash
72
65
73
0
40
0
0
LTYPE
5
3
100
AcDbSymbolTableRecord
100
AcDbLinetypeTableRecord
2
FMX_DASH
70
0
3
FMX dash
72
65
73
2
40
0.75
49
0.5
49
-0.25
0
ENDTAB
0
TABLE
2
LAYER
5
4
100
AcDbSymbolTable
70
3
0
LAYER
5
5
100
AcDbSymbolTableRecord
100
AcDbLayerTableRecord
2
0
70
0
62
7
6
CONTINUOUS
0
LAYER
5
6
100
AcDbSymbolTableRecord
100
AcDbLayerTableRecord
2
3
70
0
62
7
6
CONTINUOUS
0
LAYER
5
7
100
AcDbSymbolTableRecord
100
AcDbLayerTableRecord
2
Cut
70
0
62
7
6
CONTINUOUS
0
ENDTAB
0
ENDSEC
0
SECTION
2
ENTITIES
0
LINE
100
AcDbEntity
8
3
6
FMX_DASH
100
AcDbLine
10
0
20
-10
30
0
11
5
21
-10
31
0
210
0
220
0
230
1
0
CIRCLE
100
AcDbEntity
8
0
62
7
6
CONTINUOUS
100
AcDbCircle
10
2.5
20
4
30
0
40
1.25
210
0
220
0
230
1
0
SPLINE
100
AcDbEntity
8
Cut
62
1
100
AcDbSpline
70
8
71
3
72
8
73
4
74
0
40
0
40
0
40
0
40
0
40
1
40
1
40
1
40
1
10
0
20
0
30
0
10
1
20
-2
30
0
10
3
20
-4
30
0
10
5
20
0
30
0
210
0
220
0
230
1
0
ENDSEC
0
EOF
)");
  EXPECT_EQ(w.text(), expected);

  // The stream overload has to give the same characters as text(), CR LF included.
  std::ostringstream stream;
  w.writeTo(stream);
  EXPECT_EQ(stream.str(), expected);
}

TEST(DXFR14Writer, LineTypesAreSortedWithTheirPatterns)
{
  TDXFR14Writer w;
  // Dot is added before Dash, so finding FMX_DASH first shows that the table is sorted and not
  // kept in order of use.
  w.AddLine({0, 0}, {1, 0}, "1", 256, TStrokeDash::Dot);
  w.AddLine({0, 0}, {1, 0}, "1", 256, TStrokeDash::Dash);
  EXPECT_THAT(w.linetypes(), ::testing::ElementsAre("CONTINUOUS", "FMX_DASH", "FMX_DOT"));

  const Lines table = sectionLines(w, "LTYPE", "ENDTAB");
  // The list starts after the table's name and stops before the "0" that introduces ENDTAB. Group
  // 70 counts the records, 73 the pattern's elements, and 40 is the sum of their lengths without
  // sign: 0.05 + 0.25 = 0.3 for the dots.
  const Lines expectedStart = {"5",   "1",
                               "100", "AcDbSymbolTable",
                               "70",  "3",
                               "0",   "LTYPE",
                               "5",   "2",
                               "100", "AcDbSymbolTableRecord",
                               "100", "AcDbLinetypeTableRecord",
                               "2",   "CONTINUOUS",
                               "70",  "0",
                               "3",   "FMX dash",
                               "72",  "65",
                               "73",  "0",
                               "40",  "0",
                               "0",   "LTYPE",
                               "5",   "3",
                               "100", "AcDbSymbolTableRecord",
                               "100", "AcDbLinetypeTableRecord",
                               "2",   "FMX_DASH",
                               "70",  "0",
                               "3",   "FMX dash",
                               "72",  "65",
                               "73",  "2",
                               "40",  "0.75",
                               "49",  "0.5",
                               "49",  "-0.25",
                               "0",   "LTYPE",
                               "5",   "4",
                               "100", "AcDbSymbolTableRecord",
                               "100", "AcDbLinetypeTableRecord",
                               "2",   "FMX_DOT",
                               "70",  "0",
                               "3",   "FMX dash",
                               "72",  "65",
                               "73",  "2",
                               "40",  "0.3",
                               "49",  "0.05",
                               "49",  "-0.25"};
  EXPECT_EQ(table, expectedStart);
}

TEST(DXFR14Writer, EveryDashStyleMapsToItsLineType)
{
  struct Case {
    TStrokeDash dash;
    const char* name;
    // The total counts gaps as positive lengths: for FMX_DASHDOT it is 0.5 + 0.2 + 0.05 + 0.2 =
    // 0.95, and one more dot and gap make 1.2 for FMX_DASHDOTDOT.
    Lines pattern; // "73" count, "40" total, then the "49" values
  };
  // Custom shares the name and pattern of Dash, so a drawing that uses both needs only one record.
  const Case cases[] = {
      {TStrokeDash::Solid, "CONTINUOUS", {"0", "0"}},
      {TStrokeDash::Dash, "FMX_DASH", {"2", "0.75", "0.5", "-0.25"}},
      {TStrokeDash::Custom, "FMX_DASH", {"2", "0.75", "0.5", "-0.25"}},
      {TStrokeDash::Dot, "FMX_DOT", {"2", "0.3", "0.05", "-0.25"}},
      {TStrokeDash::DashDot, "FMX_DASHDOT", {"4", "0.95", "0.5", "-0.2", "0.05", "-0.2"}},
      {TStrokeDash::DashDotDot, "FMX_DASHDOTDOT", {"6", "1.2", "0.5", "-0.2", "0.05", "-0.2", "0.05", "-0.2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDXFR14Writer w;
    w.AddCircle({0, 0}, 1, "1", 256, c.dash);
    EXPECT_EQ(valuesOf(entityGroups(w), "6"), Lines{c.name});

    const Lines all = splitLines(w.text());
    // The tables come before the entities in the file, so the first hit is the name in the LTYPE
    // record, not the entity's group 6.
    auto it = std::find(all.begin(), all.end(), c.name);
    ASSERT_NE(it, all.end());
    // From the "73" code on, the offsets are fixed: +1 the count, +2 the code "40", +3 the total,
    // then a "49" and its value for each element, at +4 and +5, +6 and +7 and so on.
    it = std::find(it, all.end(), "73");
    ASSERT_NE(it, all.end());
    // Keeps the fixed offsets up to +4 inside the vector before they are read.
    ASSERT_GT(std::distance(it, all.end()), 4);
    const size_t count = std::stoul(*(it + 1));
    ASSERT_EQ(*(it + 2), "40");
    Lines got{*(it + 1), *(it + 3)};
    for (size_t i = 0; i < count; ++i) {
      EXPECT_EQ(*(it + 4 + 2 * i), "49");
      got.push_back(*(it + 5 + 2 * i));
    }
    EXPECT_EQ(got, c.pattern);
  }
}

TEST(DXFR14Writer, LineTypeNamesAreUpperCasedAndKeepTheFirstPattern)
{
  TDXFR14Writer w;
  // A name outside the dash styles has no known pattern, so its record carries zero elements and a
  // zero total.
  w.AddLine({0, 0}, {1, 0}, "1", 256, "hidden");
  EXPECT_EQ(valuesOf(entityGroups(w), "6"), Lines{"HIDDEN"});
  EXPECT_THAT(w.linetypes(), ::testing::ElementsAre("CONTINUOUS", "HIDDEN"));
  const Lines table = sectionLines(w, "LTYPE", "ENDTAB");
  const auto hidden = std::find(table.begin(), table.end(), "HIDDEN");
  ASSERT_NE(hidden, table.end());
  EXPECT_EQ(Lines(hidden, table.end()),
            (Lines{"HIDDEN", "70", "0", "3", "FMX dash", "72", "65", "73", "0", "40", "0"}));

  // A name given first keeps its empty pattern when the dash style names it later.
  TDXFR14Writer v;
  // Upper-casing turns this into FMX_DASH, the same key the Dash style uses, so the second call
  // finds the record already there.
  v.AddLine({0, 0}, {1, 0}, "1", 256, "fmx_dash");
  v.AddLine({0, 0}, {1, 0}, "1", 256, TStrokeDash::Dash);
  const Lines vt = sectionLines(v, "LTYPE", "ENDTAB");
  const auto dash = std::find(vt.begin(), vt.end(), "FMX_DASH");
  ASSERT_NE(dash, vt.end());
  // Eight entries after the name is the value of group 73: the name is followed by the pairs 70, 3
  // and 72, then the code 73 itself at +7. A count of 0 is the empty pattern.
  EXPECT_EQ(*(dash + 8), "0");

  // No line type: the entity follows its layer, no group 6.
  TDXFR14Writer n;
  n.AddLine({0, 0}, {1, 0}, "1", 256);
  // An empty line type name counts as none given, so both lines are written without group 6 and
  // nothing joins the table.
  n.AddLine({0, 0}, {1, 0}, "1", 256, "");
  EXPECT_TRUE(valuesOf(entityGroups(n), "6").empty());
  EXPECT_THAT(n.linetypes(), ::testing::ElementsAre("CONTINUOUS"));
}

TEST(DXFR14Writer, LayersAreSortedAsTextWithoutRegardToCase)
{
  TDXFR14Writer w;
  // Eight names leave six layers: "ALPHA" folds into "Alpha", which came first and keeps its
  // spelling, and "" is the same layer as "0". Text order puts "10" before "2". "_x" stands before
  // "Alpha" because an underscore sorts below the lower-case letters but above the upper-case
  // ones.
  for (const char* layer : {"2", "10", "beta", "Alpha", "ALPHA", "", "0", "_x"}) w.AddLine({0, 0}, {1, 1}, layer, 256);
  EXPECT_THAT(w.layers(), ::testing::ElementsAre("0", "10", "2", "_x", "Alpha", "beta"));
  const Lines table = sectionLines(w, "LAYER", "ENDTAB");
  // Handles go on from the line types' (table 1, CONTINUOUS 2): the table 3, its layers 4 to 9.
  EXPECT_EQ(Lines(table.begin(), table.begin() + 6), (Lines{"5", "3", "100", "AcDbSymbolTable", "70", "6"}));
  Lines handles;
  // Starts after the six lines of the table's own head. Matching three lines in a row keeps a
  // value that happens to be "0" or "5" from being taken for the start of a record.
  for (size_t i = 6; i + 3 < table.size(); ++i)
    if (table[i] == "0" && table[i + 1] == "LAYER" && table[i + 2] == "5") handles.push_back(table[i + 3]);
  EXPECT_EQ(handles, (Lines{"4", "5", "6", "7", "8", "9"}));
  // The entity keeps the name it was given; an empty name is layer "0".
  EXPECT_EQ(valuesOf(entityGroups(w), "8"), (Lines{"2", "10", "beta", "Alpha", "ALPHA", "0", "0", "_x"}));
}

TEST(DXFR14Writer, ColourIsWrittenRightAfterTheLayerUnlessByLayer)
{
  TDXFR14Writer w;
  w.AddLine({0, 0}, {1, 1}, "1", 256, TStrokeDash::Solid);
  w.AddLine({0, 0}, {1, 1}, "1", 7, TStrokeDash::Solid);
  const Groups g = entityGroups(w);
  ASSERT_GE(g.size(), 4u);
  // With the colour by layer, the line type follows the layer directly: 0 is LINE, 1 the
  // AcDbEntity marker, 2 the layer, 3 the line type. In the second LINE the colour takes that
  // fourth place.
  EXPECT_EQ(g[3], (std::pair<std::string, std::string>{"6", "CONTINUOUS"}));
  EXPECT_EQ(valuesOf(g, "62"), Lines{"7"});
  const size_t second = 5 + 6 + 3; // head with its two markers, two points, extrusion of the first LINE
  // The first LINE fills 14 groups, 0 to 13, so the second starts at 14 and its colour is group
  // 17. The size is asserted first because the indexing below is unchecked.
  ASSERT_GT(g.size(), second + 4);
  EXPECT_EQ(g[second].second, "LINE");
  EXPECT_EQ(g[second + 3], (std::pair<std::string, std::string>{"62", "7"}));
}

TEST(DXFR14Writer, LineFlipsYAndWritesZeroWithoutSign)
{
  TDXFR14Writer w;
  w.AddLine({0, 10}, {5, 10}, "1", 256);
  // Covers both sources of a negative zero: the x is given as -0 and is not flipped, while the
  // first y is 0 and becomes -0 when negated.
  w.AddLine({-0.0f, 0}, {1, -0.0f}, "1", 256);
  const Groups g = entityGroups(w);
  EXPECT_EQ(valuesOf(g, "20"), (Lines{"-10", "0"}));
  EXPECT_EQ(valuesOf(g, "21"), (Lines{"-10", "0"}));
  EXPECT_EQ(valuesOf(g, "10"), (Lines{"0", "0"}));
  // Searches for the sign, the zero and the line end together, so "-10" does not match.
  EXPECT_EQ(w.text().find("-0\r\n"), std::string::npos);
}

TEST(DXFR14Writer, NumbersHaveFifteenDigitsOfTheSingleValue)
{
  struct Case {
    // Points hold single precision. The value is widened to double before printing, so its single
    // rounding shows in the 15 digits: 0.1f gives 0.100000001490116 and not 0.1.
    float x;
    const char* text;
  };
  // The exponent has neither a plus sign nor leading zeros. 1e-6f lies just below one millionth,
  // which is why its text starts with 9.99 and ends in E-7.
  const Case cases[] = {
      {0.1f, "0.100000001490116"},
      {12.5f, "12.5"},
      {-3.75f, "-3.75"},
      {1e-6f, "9.99999997475243E-7"},
      {0.001f, "0.00100000004749745"},
      {123456.0f, "123456"},
      {1e20f, "1.00000002004088E20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TDXFR14Writer w;
    w.AddLine({c.x, 0}, {0, 0}, "1", 256);
    EXPECT_EQ(valuesOf(entityGroups(w), "10").front(), c.text);
  }
  // Double parameters keep their own digits.
  TDXFR14Writer w;
  // The radius is a double parameter, so it never passes through single precision and prints as
  // 0.1.
  w.AddCircle({0, 0}, 0.1, "1", 256);
  EXPECT_EQ(valuesOf(entityGroups(w), "40"), Lines{"0.1"});
}

TEST(DXFR14Writer, OutputIgnoresTheLocale)
{
  // Sends fractions through points, radii, a ratio, a rotation and line type patterns. The
  // seven-digit x would also show a thousands separator, which a locale may insert.
  auto fill = [](TDXFR14Writer& w) {
    w.AddLine({1.5f, 2.25f}, {1234567.5f, -0.125f}, "1", 7, TStrokeDash::DashDot);
    w.AddEllipse({3.5f, 4.5f}, 5.5, 2.2, 30, "2", 256, TStrokeDash::Dot);
    w.AddArcCenterTwoPointsAbsSweep({0, 0}, {10, 0}, {0, 10}, 90, "3", 256, TStrokeDash::Solid, 0.00001, 0.0001);
    w.AddCircle({0.5f, 0.5f}, 1000.75, "4", 256);
  };
  // The reference text has to be taken before the comma locale is set.
  TDXFR14Writer plain;
  fill(plain);
  const std::string expected = plain.text();
  // Makes sure the reference holds a number with a decimal point, without which the comparison
  // below would say little about the locale.
  ASSERT_NE(expected.find("1234567.5"), std::string::npos);

  skivora::test::ScopedCommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma installed";
  TDXFR14Writer w;
  fill(w);
  EXPECT_EQ(w.text(), expected);
  // A stream takes the global locale when it is constructed, so this one would write decimal
  // commas if numbers were formatted through it.
  std::ostringstream stream; // a stream made under the comma locale
  w.writeTo(stream);
  EXPECT_EQ(stream.str(), expected);
  EXPECT_EQ(expected.find(','), std::string::npos);
}

TEST(DXFR14Writer, EllipseAxisAndRatio)
{
  struct Case {
    double rx, ry, rotation;
    // Groups 11 and 21 give the end of the major axis relative to the centre, which is why a
    // centre of (1, 2) leaves (5, 0) unchanged. Group 40 is the minor radius over the major.
    Lines axisAndRatio; // 11, 21, 40
  };
  // The longer radius supplies the axis: 2 x 5 gives (0, 5) with 2 / 5 = 0.4. Equal radii keep the
  // x axis and a ratio of 1.
  const Case cases[] = {
      {5, 2, 0, {"5", "0", "0.4"}},
      {2, 5, 0, {"0", "5", "0.4"}},
      {4, 4, 0, {"4", "0", "1"}},
      // A shape stored with a negative width or height is the same ellipse: the ratio stays in (0, 1].
      {-10, 4, 0, {"10", "0", "0.4"}},
      {-10, -4, 0, {"10", "0", "0.4"}},
      {4, -10, 0, {"0", "10", "0.4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rx << " x " << c.ry << " at " << c.rotation);
    TDXFR14Writer w;
    EXPECT_TRUE(w.AddEllipse({1, 2}, c.rx, c.ry, c.rotation, "1", 256, TStrokeDash::Solid));
    const Groups g = entityGroups(w);
    EXPECT_EQ(countEntities(g, "ELLIPSE"), 1);
    Lines got{valuesOf(g, "11").front(), valuesOf(g, "21").front(), valuesOf(g, "40").front()};
    EXPECT_EQ(got, c.axisAndRatio);
    EXPECT_EQ(valuesOf(g, "10"), Lines{"1"});
    EXPECT_EQ(valuesOf(g, "20"), Lines{"-2"});
    EXPECT_EQ(valuesOf(g, "41"), Lines{"0"});
    // From 0 to 2π in radians is the whole ellipse, here 2π at 15 significant digits.
    EXPECT_EQ(valuesOf(g, "42"), Lines{"6.28318530717959"});
  }

  // The rotation turns clockwise on the canvas, so it turns clockwise in the y-up file too.
  struct Turned {
    double rx, ry, rotation, axisX, axisY;
  };
  // A quarter turn takes the axis (5, 0) to (0, -5). At -45 degrees it turns the other way, to 5 ·
  // cos 45° = 3.5355339 on both axes. For 2 x 5 the turn starts from (0, 5), so 180 degrees gives
  // (0, -5).
  for (const Turned& c : {Turned{5, 2, 90, 0, -5}, Turned{5, 2, 180, -5, 0}, Turned{2, 5, 180, 0, -5},
                          Turned{5, 2, -45, 3.5355339, 3.5355339}}) {
    SCOPED_TRACE(testing::Message() << c.rx << " x " << c.ry << " at " << c.rotation);
    TDXFR14Writer w;
    w.AddEllipse({0, 0}, c.rx, c.ry, c.rotation, "1", 256);
    const Groups g = entityGroups(w);
    // Compared with a tolerance because the sine and cosine of a turned axis need not come out as
    // exact zeros.
    EXPECT_NEAR(std::stod(valuesOf(g, "11").front()), c.axisX, 1e-6);
    EXPECT_NEAR(std::stod(valuesOf(g, "21").front()), c.axisY, 1e-6);
    EXPECT_EQ(valuesOf(g, "40"), Lines{"0.4"});
  }
}

TEST(DXFR14Writer, DegenerateEllipseIsReportedNotLostSilently)
{
  struct Case {
    double rx, ry;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A zero, infinite or NaN radius in either place gives no usable ratio. The call then returns
  // false and leaves one warning in place of an entity.
  for (const Case c : {Case{0, 5}, Case{5, 0}, Case{0, 0}, Case{inf, 5}, Case{5, -inf}, Case{nan, 5}}) {
    SCOPED_TRACE(testing::Message() << c.rx << " x " << c.ry);
    TDXFR14Writer w;
    EXPECT_FALSE(w.AddEllipse({3, 4}, c.rx, c.ry, 0, "7", 256));
    EXPECT_TRUE(entityGroups(w).empty());
    EXPECT_THAT(w.layers(), ::testing::ElementsAre("0")); // not even the layer
    ASSERT_EQ(w.warnings().size(), 1u);
    // The message gives the centre in canvas coordinates, with y as 4 and not as the flipped -4,
    // so it can be matched to the drawing.
    EXPECT_THAT(w.warnings()[0], ::testing::HasSubstr("ELLIPSE at (3, 4) on layer \"7\""));
  }
}

TEST(DXFR14Writer, ArcPicksTheOrderWhoseSweepFits)
{
  struct Case {
    TPointF a, b;
    double sweep;
    const char* start;
    const char* end;
  };
  // A DXF arc runs counter-clockwise from group 50 to group 51. After the flip (10, 0) lies at 0
  // degrees and (0, 10) at 270. From 270 to 0 is a sweep of 90 and from 0 to 270 one of 270, so
  // the requested sweep decides the order. Its sign does not matter, and 450 folds to 450 - 360 =
  // 90.
  const Case cases[] = {
      {{10, 0}, {0, 10}, 90, "270", "0"},   {{10, 0}, {0, 10}, -90, "270", "0"},
      {{10, 0}, {0, 10}, 270, "0", "270"},  {{10, 0}, {-10, 0}, 180, "0", "180"}, // a tie: PtA first
      {{-10, 0}, {10, 0}, 180, "180", "0"},                                       // a tie: PtA first
      {{0, -10}, {10, 0}, 90, "0", "90"},                                         // PtB first after the flip
      {{10, 0}, {0, 10}, 450, "270", "0"},                                        // folds to 90
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sweep << " start " << c.start);
    TDXFR14Writer w;
    w.AddArcCenterTwoPointsAbsSweep({0, 0}, c.a, c.b, c.sweep, "1", 256, TStrokeDash::Solid, 0.00001, 0.0001);
    const Groups g = entityGroups(w);
    EXPECT_EQ(countEntities(g, "ARC"), 1);
    EXPECT_EQ(valuesOf(g, "40"), Lines{"10"});
    EXPECT_EQ(valuesOf(g, "50"), Lines{c.start});
    EXPECT_EQ(valuesOf(g, "51"), Lines{c.end});
  }
}

TEST(DXFR14Writer, ArcRadiusIsTheMeanOfBothDistances)
{
  TDXFR14Writer w;
  // The end points lie 10 and 12 from the centre, so the radius is 11.
  w.AddArcCenterTwoPointsAbsSweep({1, 1}, {11, 1}, {1, 13}, 90, "1", 256, "", 0.00001, 0.0001);
  // A point on the centre has no distance to contribute and is left out of the mean: the radius is
  // 4, not (0 + 4) / 2 = 2.
  w.AddArcCenterTwoPointsAbsSweep({0, 0}, {0, 0}, {0, 4}, 90, "1", 256, "", 0.00001, 0.0001);
  EXPECT_EQ(valuesOf(entityGroups(w), "40"), (Lines{"11", "4"}));
  EXPECT_EQ(valuesOf(entityGroups(w), "20"), (Lines{"-1", "0"}));
}

TEST(DXFR14Writer, DegenerateArcsWriteNothingButTheirLayer)
{
  TDXFR14Writer w;
  // With both points on the centre there is no radius, and in the second call no sweep. Unlike a
  // degenerate ellipse, such an arc still puts its layer in the table.
  w.AddArcCenterTwoPointsAbsSweep({5, 5}, {5, 5}, {5, 5}, 90, "both-on-centre", 256, TStrokeDash::Solid, 0.00001,
                                  0.0001);
  w.AddArcCenterTwoPointsAbsSweep({0, 0}, {10, 0}, {0, 10}, 0, "no-sweep", 256, TStrokeDash::Solid, 0.00001, 0.0001);
  EXPECT_TRUE(entityGroups(w).empty());
  EXPECT_THAT(w.layers(), ::testing::ElementsAre("0", "both-on-centre", "no-sweep"));
}

TEST(DXFR14Writer, FullTurnArcIsWrittenAsCircle)
{
  // Each of these folds to a whole turn, which must be told apart from a sweep of 0, where nothing
  // is drawn. As an ARC its equal start and end angles could not show the difference.
  for (double sweep : {360.0, -360.0, 720.0}) {
    SCOPED_TRACE(sweep);
    TDXFR14Writer w;
    w.AddArcCenterTwoPointsAbsSweep({2, 3}, {12, 3}, {12, 3}, sweep, "1", 7, TStrokeDash::Dash, 0.00001, 0.0001);
    const Groups g = entityGroups(w);
    EXPECT_EQ(countEntities(g, "ARC"), 0);
    ASSERT_EQ(countEntities(g, "CIRCLE"), 1);
    EXPECT_EQ(valuesOf(g, "10"), Lines{"2"});
    EXPECT_EQ(valuesOf(g, "20"), Lines{"-3"});
    EXPECT_EQ(valuesOf(g, "40"), Lines{"10"});
    EXPECT_EQ(valuesOf(g, "62"), Lines{"7"});
    EXPECT_EQ(valuesOf(g, "6"), Lines{"FMX_DASH"});
  }
}

TEST(DXFR14Writer, SaveToFileWritesTheTextAndKeepsTheContent)
{
  TDXFR14Writer w;
  w.AddLine({0, 0}, {10, 5}, "1", 256, TStrokeDash::Dash);
  const auto folder = skivora::test::makeScratchFolder("dxf");
  const auto file = folder / "drawing.dxf";
  w.SaveToFile(file);
  // A second save replaces the file. If it appended, the bytes read below would be the text twice
  // over.
  w.SaveToFile(file); // can be saved again
  // Binary mode keeps the CR LF pairs as they are on platforms that translate line ends in text
  // mode.
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, w.text());
  EXPECT_EQ(countEntities(entityGroups(w), "LINE"), 1);

  // The parent folder does not exist, so the file cannot be opened. The failure is thrown, and the
  // line added before is still in the writer afterwards.
  EXPECT_THROW(w.SaveToFile(folder / "missing" / "drawing.dxf"), DxfWriteError);
  EXPECT_EQ(countEntities(entityGroups(w), "LINE"), 1);
}

// R13 and later readers find an entity's data by subclass markers: the common data after
// "100 AcDbEntity" (just before the layer), the entity's own after its class name; an ARC is a
// circle with angles after "100 AcDbArc".
TEST(DXFR14Writer, EntitiesCarryTheSubclassMarkersOfR14)
{
  struct Case {
    const char* entity;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*add)(TDXFR14Writer&);
    Lines markers;
    const char* ownFirst; // the first group of the entity's own data
  };
  const Case cases[] = {
      {"LINE",
       [](TDXFR14Writer& w) {
         w.AddLine({0, 0}, {1, 1}, "1", 256);
       },
       {"AcDbEntity", "AcDbLine"},
       "10"},
      {"CIRCLE",
       [](TDXFR14Writer& w) {
         w.AddCircle({0, 0}, 2, "1", 3);
       },
       {"AcDbEntity", "AcDbCircle"},
       "10"},
      {"ELLIPSE",
       [](TDXFR14Writer& w) {
         w.AddEllipse({0, 0}, 4, 2, 30, "1", 256, TStrokeDash::Dash);
       },
       {"AcDbEntity", "AcDbEllipse"},
       "10"},
      {"SPLINE",
       [](TDXFR14Writer& w) {
         w.AddBezierSpline({0, 0}, {1, 2}, {3, 4}, {5, 0}, "1", 256);
       },
       {"AcDbEntity", "AcDbSpline"},
       "70"},
      {"ARC",
       [](TDXFR14Writer& w) {
         w.AddArcCenterTwoPointsAbsSweep({0, 0}, {1, 0}, {0, 1}, 90, "1", 256, TStrokeDash::Solid, 1e-5, 1e-4);
       },
       {"AcDbEntity", "AcDbCircle", "AcDbArc"},
       "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entity);
    TDXFR14Writer w;
    c.add(w);
    const Groups g = entityGroups(w);
    ASSERT_GE(g.size(), 6u);
    EXPECT_EQ(g[0], (std::pair<std::string, std::string>{"0", c.entity}));
    EXPECT_EQ(valuesOf(g, "100"), c.markers);
    EXPECT_EQ(g[1], (std::pair<std::string, std::string>{"100", "AcDbEntity"}));
    EXPECT_EQ(g[2].first, "8");
    // The second marker opens the entity's own data, and the group right after it must be the one
    // a reader expects there: 70 for a SPLINE, the centre or start point for the others.
    const auto own = std::find_if(g.begin(), g.end(), [&](const auto& p) { return p.second == c.markers[1]; });
    ASSERT_NE(own, g.end());
    EXPECT_EQ((own + 1)->first, c.ownFirst);
    // Only the ARC has a third marker. Its centre and radius belong to the circle part, and the
    // start angle, group 50, has to come first after AcDbArc.
    if (c.markers.size() == 3) {
      const auto arc = std::find_if(g.begin(), g.end(), [](const auto& p) { return p.second == "AcDbArc"; });
      ASSERT_NE(arc, g.end());
      EXPECT_EQ((arc + 1)->first, "50");
    }
  }
}

} // namespace

namespace {

// A drawing whose entity text is several megabytes: the writer keeps it in pieces, and every way
// out gives the same whole text.
TEST(DXFR14Writer, LargeDrawingComesOutWholeEveryWay)
{
  TDXFR14Writer w;
  // At a little over 100 bytes a LINE, 40000 of them pass the 4 MiB checked below.
  for (int i = 0; i < 40000; ++i)
    w.AddLine({float(i), 0.5f}, {float(i) + 0.25f, 1.5f}, "L" + std::to_string(i % 3), 256, TStrokeDash::Dash);
  const std::string text = w.text();
  EXPECT_GT(text.size(), size_t(4) << 20);
  EXPECT_EQ(splitLines(text).back(), "EOF");

  std::string joined;
  int pieces = 0;
  w.writeTo([&](std::string_view piece) {
    joined += piece;
    ++pieces;
  });
  // More than three calls show that the text is handed over in pieces and not first joined into
  // one string.
  EXPECT_GT(pieces, 3);
  EXPECT_EQ(joined, text);

  std::ostringstream out;
  w.writeTo(out);
  EXPECT_EQ(out.str(), text);
}

} // namespace

namespace {

// One drawing's Add calls: every kind, dash styles, named line types in mixed case, layers
// equal but for case, a degenerate ellipse, a zero arc, paths with curves and closes, and
// `repeats` copies of it all (enough to pass a piece of the streamed text).
void addDrawing(TDXFR14Writer& w, int repeats)
{
  // The path ends its curve at (8, 0), away from its start, so each copy also writes a closing
  // LINE.
  TPathData path;
  path.MoveTo({0, 0});
  path.LineTo({5, 0});
  path.CurveTo({6, 1}, {7, 2}, {8, 0});
  path.ClosePath();
  for (int i = 0; i < repeats; ++i) {
    const float x = float(i) * 0.5f;
    const std::string layer = std::to_string(i % 40);
    const auto dash = TStrokeDash(i % 6);
    w.AddLine({x, 1}, {x + 3, 2}, layer, TDXFR14Writer::kColorByLayer, dash);
    // The two spellings share one layer record, yet each entity keeps its own, so a streamed pass
    // must look layers up without regard to case.
    w.AddLine({x, 1}, {x, 9}, i % 2 ? "Cut" : "cut", 3);
    w.AddCircle({x, 5}, 2.5, layer, 1, "dashedX");
    w.AddEllipse({x, 5}, 4, 2, 30, "Mark", 256, dash);
    // The zero radius leaves one warning per repeat, which gives the streamed and whole drawings a
    // list of warnings to compare.
    w.AddEllipse({x, 5}, 0, 2, 30, "Odd", 256, dash);
    w.AddBezierSpline({x, 0}, {x + 1, 2}, {x + 2, -2}, {x + 3, 0}, "", 7, "Center");
    w.AddArcCenterTwoPointsAbsSweep({x, 0}, {x + 2, 0}, {x, 2}, 90, layer, 256, dash, 0.00001, 0.0001);
    // Writes no entity but does list the layer "Zero", so the learning pass has to record layers
    // even where nothing is drawn.
    w.AddArcCenterTwoPointsAbsSweep({x, 0}, {x, 0}, {x, 0}, 90, "Zero", 256, dash, 0.00001, 0.0001);
    w.AddPathData(path, layer, 256, dash);
    w.AddPathData(path, "Path", 5);
  }
}

// What a streamed drawing delivered: the joined text, the size of each piece in order, and the
// warnings left at the end.
struct StreamedText {
  std::string text;
  std::vector<size_t> pieces;
  std::vector<std::string> warnings;
};

// The same calls made twice: once to learn the tables, once streamed.
StreamedText streamDrawing(int repeats)
{
  TDXFR14Writer w;
  // Has to come before the first pass, which then gathers layers and line types without holding
  // the entity text in memory.
  w.KeepEntityText(false);
  addDrawing(w, repeats);
  StreamedText out;
  // The tables precede the entities in the file, so they must be complete by now. The callback
  // writes into the local result, which stays alive until EndStream has handed over the last
  // piece.
  w.BeginStream([&out](std::string_view piece) {
    out.text += piece;
    out.pieces.push_back(piece.size());
  });
  addDrawing(w, repeats);
  w.EndStream();
  // Both passes meet the same degenerate ellipses, yet the list must match that of a single pass:
  // 7 repeats give 7 warnings, not 14.
  out.warnings = w.warnings();
  return out;
}

} // namespace

TEST(DXFR14Writer, StreamedTextIsTheTextOfTheWholeDrawing)
{
  // No repeats tests the bare frame, 7 runs through all six values of i % 6 and starts again, and
  // 3000 is meant to fill several pieces.
  for (const int repeats : {0, 1, 7, 3000}) {
    SCOPED_TRACE(repeats);
    TDXFR14Writer whole;
    addDrawing(whole, repeats);
    const StreamedText streamed = streamDrawing(repeats);
    // Compared as a bool, so a mismatch does not print two texts of several megabytes.
    EXPECT_TRUE(streamed.text == whole.text());
    EXPECT_EQ(streamed.warnings, whole.warnings());
    // Head, entity pieces of about 1 MB, the rest with the foot.
    for (size_t piece : streamed.pieces) EXPECT_LT(piece, size_t(1) << 21);
    // Small drawings may come out in very few pieces, so the count is only checked once the text
    // is over 3 MiB.
    if (whole.text().size() > (size_t(3) << 20)) {
      EXPECT_GT(streamed.pieces.size(), 3u);
    }
  }
}

TEST(DXFR14Writer, StreamRefusesALayerItsTablesDidNotList)
{
  TDXFR14Writer w;
  w.KeepEntityText(false);
  // The learning pass sees layer "A" alone, so the tables sent by BeginStream list it and "0" but
  // not "B".
  w.AddLine({0, 0}, {1, 1}, "A", 256);
  std::string text;
  w.BeginStream([&text](std::string_view piece) { text += piece; });
  w.AddLine({0, 0}, {1, 1}, "A", 256);
  // The tables have already gone out and can no longer take "B". This call itself does not throw;
  // the error comes from EndStream, so a caller cannot take the stream as complete until that
  // returns.
  w.AddLine({0, 0}, {1, 1}, "B", 256);
  EXPECT_THROW(w.EndStream(), std::logic_error);
}
