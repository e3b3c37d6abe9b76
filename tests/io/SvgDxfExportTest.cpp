// The SVG and DXF export of a document: which shapes go out, chains of touching lines joined
// into one SVG path (backward walk through equal strokes, forward step by palette entry, ends
// strictly closer than 0.2 mm), the SVG root and its attributes in order, the exact R12 frame,
// R14 always y up, holes in the hole colour, shapes with infinite or undefined numbers left out
// (also of the drawing's size), and the document left exactly as it was.
#include "io/SvgDxfExport.h"

#include "canvas/LinePalette.h"
#include "document/FileReplace.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "io/DxfTestText.h"
#include "io/NonFiniteArcs.h"
#include "platform/NumberText.h"
#include "support/TestEnvironment.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace skivora;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr TAlphaColor kBlack = 0xFF000000;

class SvgDxfExport : public ::testing::Test {
protected:
  TSK_Path& add(std::unique_ptr<TSK_Path> shape)
  {
    TSK_Path* kept = shape.get();
    m_document.add(std::move(shape), 0);
    return *kept;
  }

  TSK_Path& line(TPointF a, TPointF b, int palette = 1, TAlphaColor color = kBlack)
  {
    auto s = std::make_unique<TSK_Path>(palette, color, 5.0f, TStrokeDash::Solid, m_document.getNextID());
    s->drawLinePath(a, b);
    return add(std::move(s));
  }

  TSK_Path& outlined(TShapeKind kind, const char* path)
  {
    auto s = std::make_unique<TSK_Path>(1, kBlack, 5.0f, TStrokeDash::Solid, m_document.getNextID());
    s->FShapeType = kind;
    s->Data().setData(path);
    return add(std::move(s));
  }

  ExportedDrawing exportAs(ExportFormat format)
  {
    m_options.format = format;
    return BuildSvgOrDxf(m_document, nullptr, m_options);
  }

  // The SVG export's "g" element.
  pugi::xml_node svgGroup()
  {
    const ExportedDrawing drawing = exportAs(ExportFormat::Svg);
    m_svgText = drawing.bytes;
    EXPECT_TRUE(m_svg.load_string(m_svgText.c_str())) << m_svgText;
    return m_svg.child("svg").child("g");
  }

  static std::vector<std::string> elementNames(pugi::xml_node group)
  {
    std::vector<std::string> names;
    for (pugi::xml_node child : group.children()) names.push_back(child.name());
    return names;
  }

  TShapeList m_document;
  SvgDxfExportOptions m_options;
  pugi::xml_document m_svg;
  std::string m_svgText;
};

TEST_F(SvgDxfExport, ChainWithOneMemberBackwardsIsOnePathFromTheFirstStartAndTheDocumentIsUntouched)
{
  line({0, 0}, {10, 0});
  TSK_Path& b = line({10, 10}, {10, 0}); // drawn against the chain
  line({10, 10}, {20, 10});
  m_document.FIsChanged = false;

  pugi::xml_node g = svgGroup();
  ASSERT_EQ(elementNames(g), std::vector<std::string>{"path"});
  EXPECT_STREQ(g.child("path").attribute("d").value(), "M0.000,0.000 L10.000,0.000 L10.000,10.000 L20.000,10.000 ");

  // The document keeps B's direction and knows of no change.
  EXPECT_EQ(b.FStartPt, (TPointF{10, 10}));
  EXPECT_EQ(b.FEndPt, (TPointF{10, 0}));
  EXPECT_FALSE(m_document.FIsChanged);
  EXPECT_FALSE(b.FExportStrokeDashToSVG);
}

TEST_F(SvgDxfExport, EndsJoinOnlyWhenStrictlyCloserThanTwoTenths)
{
  struct Case {
    float gap;
    size_t elements;
  };
  for (const Case c : {Case{0.19f, 1}, Case{0.2f, 2}, Case{0.0f, 1}, Case{0.25f, 2}}) {
    SCOPED_TRACE(c.gap);
    m_document.clear();
    line({-10, 0}, {0, 0});
    line({c.gap, 0}, {10, 0});
    EXPECT_EQ(elementNames(svgGroup()).size(), c.elements);
  }
}

// Where two shapes touch a chain's end, the earlier of them in the document continues it, also
// when their ends lie on either side of a cell of the end search (cells of 0.5 mm).
TEST_F(SvgDxfExport, AtABranchTheEarlierShapeContinuesTheChain)
{
  for (const bool acrossFirst : {true, false}) {
    SCOPED_TRACE(acrossFirst);
    m_document.clear();
    line({-10, 0.5f}, {0.45f, 0.5f});
    if (acrossFirst) line({0.55f, 0.5f}, {10, 0.5f}); // 0.1 mm away, in the next cell
    line({0.5f, 10}, {0.5f, 0.5f});                   // 0.05 mm away, drawn towards the end
    if (!acrossFirst) line({0.55f, 0.5f}, {10, 0.5f});
    pugi::xml_node g = svgGroup();
    ASSERT_EQ(elementNames(g), (std::vector<std::string>{"path", "line"}));
    EXPECT_STREQ(g.child("path").attribute("d").value(), acrossFirst ? "M-10.000,0.500 L0.450,0.500 L10.000,0.500 "
                                                                     : "M-10.000,0.500 L0.450,0.500 L0.500,10.000 ");
  }
}

TEST_F(SvgDxfExport, TwoPaletteEntriesGiveTwoElements)
{
  line({0, 0}, {10, 0}, 1);
  line({10, 0}, {20, 0}, 2);
  EXPECT_EQ(elementNames(svgGroup()), (std::vector<std::string>{"line", "line"}));
}

TEST_F(SvgDxfExport, ForwardStepFollowsThePaletteEvenWhereTheColourDiffers)
{
  line({0, 0}, {10, 0}, 1, kBlack);
  line({10, 0}, {20, 0}, 1, 0xFFFF0000);
  pugi::xml_node g = svgGroup();
  ASSERT_EQ(elementNames(g), std::vector<std::string>{"path"});
  // Styled after the last member.
  EXPECT_STREQ(g.child("path").attribute("stroke").value(), "#FF0000");
}

TEST_F(SvgDxfExport, LoopIsOnePathWithoutCloseStartingWhereTheBackwardWalkEnds)
{
  line({0, 0}, {10, 0});   // A
  line({10, 0}, {10, 10}); // B
  line({10, 10}, {0, 0});  // C
  pugi::xml_node g = svgGroup();
  ASSERT_EQ(elementNames(g), std::vector<std::string>{"path"});
  const std::string d = g.child("path").attribute("d").value();
  // From A backwards: C ends at A's start, B ends at C's start; A is in the chain already.
  EXPECT_EQ(d, "M10.000,0.000 L10.000,10.000 L0.000,0.000 L10.000,0.000 ");
  EXPECT_THAT(d, Not(HasSubstr("Z")));
  EXPECT_THAT(d, Not(HasSubstr("z")));
}

TEST_F(SvgDxfExport, ChainPathAttributesInOrderAndBlackIsHex)
{
  line({0, 0}, {10, 0});
  line({10, 0}, {10, 10});
  pugi::xml_node path = svgGroup().child("path");
  std::vector<std::string> names;
  for (pugi::xml_attribute a : path.attributes()) names.push_back(a.name());
  EXPECT_EQ(names, (std::vector<std::string>{"d", "fill", "stroke", "stroke-width"}));
  EXPECT_STREQ(path.attribute("stroke").value(), "#000000");
  EXPECT_STREQ(path.attribute("stroke-width").value(), "0.500");
}

TEST_F(SvgDxfExport, DashOfTheChainIsWrittenOnlyWhenTheDialogAllowsIt)
{
  for (bool noDash : {true, false}) {
    SCOPED_TRACE(noDash);
    m_document.clear();
    line({0, 0}, {10, 0}).FDash = TStrokeDash::Dash;
    line({10, 0}, {10, 10}).FDash = TStrokeDash::Dash;
    m_options.doNotOutputStrokeDash = noDash;
    pugi::xml_node path = svgGroup().child("path");
    EXPECT_EQ(bool(path.attribute("stroke-dasharray")), !noDash);
  }
}

TEST_F(SvgDxfExport, RootHasNamespacesThenFiveAttributesInOrderDescAndOneGroup)
{
  line({-5, 2}, {15, 12});
  svgGroup();
  pugi::xml_node svg = m_svg.child("svg");
  std::vector<std::pair<std::string, std::string>> attrs;
  for (pugi::xml_attribute a : svg.attributes()) attrs.emplace_back(a.name(), a.value());
  const std::vector<std::pair<std::string, std::string>> expected = {{"xmlns", "http://www.w3.org/2000/svg"},
                                                                     {"xmlns:svg", "http://www.w3.org/2000/svg"},
                                                                     {"width", "20.000mm"},
                                                                     {"height", "10.000mm"},
                                                                     {"version", "1.1"},
                                                                     {"viewBox", "-5.000 2.000 20.000 10.000"},
                                                                     {"preserveAspectRatio", "none"}};
  EXPECT_EQ(attrs, expected);
  EXPECT_EQ(elementNames(svg), (std::vector<std::string>{"desc", "g"}));
  EXPECT_STREQ(svg.child("desc").text().get(), "Created with Skivora v3.7.5 by Quillory.");
  EXPECT_THAT(m_svgText, StartsWith("<?xml version=\"1.0\""));
}

TEST_F(SvgDxfExport, LeftOutTextStillCountsInTheViewBox)
{
  line({0, 0}, {10, 0});
  outlined(TShapeKind::Text, "M20,5 L30,15");
  pugi::xml_node g = svgGroup();
  EXPECT_EQ(elementNames(g), std::vector<std::string>{"line"});
  EXPECT_STREQ(m_svg.child("svg").attribute("viewBox").value(), "0.000 0.000 30.000 15.000");

  m_options.includeText = true;
  EXPECT_EQ(elementNames(svgGroup()), (std::vector<std::string>{"line", "path"}));
}

TEST_F(SvgDxfExport, TemplatesAreNeverChainedAndLeftOutUnlessIncluded)
{
  line({0, 0}, {10, 0});
  outlined(TShapeKind::Other, "M10,0 L20,0");
  line({20, 0}, {30, 0});
  EXPECT_EQ(exportAs(ExportFormat::Svg).count, 2);
  m_options.includeTemplates = true;
  EXPECT_EQ(elementNames(svgGroup()), (std::vector<std::string>{"line", "path", "line"}));
}

TEST_F(SvgDxfExport, DimensionLineLeftOutWithTextNeverJoinsAChain)
{
  line({0, 0}, {10, 0});
  line({10, 0}, {20, 0}).FIsDimensionLine = true;
  EXPECT_EQ(elementNames(svgGroup()), std::vector<std::string>{"line"});
}

TEST_F(SvgDxfExport, GroupsAreWalkedApartInOrderOfFirstAppearance)
{
  TSK_Path& a = line({0, 0}, {10, 0});
  TSK_Path& b = line({10, 0}, {20, 0});
  TSK_Path& c = line({20, 0}, {30, 0});
  a.FGroupID = 7;
  c.FGroupID = 7;
  (void)b;
  // Group 7 (a, c: not touching) first, then b alone: nothing joins.
  pugi::xml_node g = svgGroup();
  EXPECT_EQ(elementNames(g), (std::vector<std::string>{"line", "line", "line"}));
  EXPECT_STREQ(g.first_child().next_sibling().attribute("x1").value(), "20.000");
}

TEST_F(SvgDxfExport, HoleIsWrittenInTheHoleColourAndKeepsItsOwn)
{
  TSK_Path& hole = outlined(TShapeKind::StitchHole, "M0,0 L1,1 L0,2 Z");
  hole.FColor = 0xFF00FF00;
  hole.FCenter = {0, 1};
  m_options.stitchingHoleColor = 0xFF123456;
  for (bool dots : {true, false}) {
    m_options.holesAsDots = dots;
    pugi::xml_node element = svgGroup().first_child();
    EXPECT_STREQ(element.name(), dots ? "circle" : "path");
    EXPECT_STREQ(element.attribute("stroke").value(), "#123456");
  }
  EXPECT_EQ(hole.FColor, 0xFF00FF00u);
}

TEST_F(SvgDxfExport, ShapesOnHiddenLayersHiddenEntriesUnselectedOrHiddenDimensionsStayOut)
{
  LinePalette palette;
  line({0, 0}, {1, 0}, 1);
  line({0, 2}, {1, 2}, 2).FSelected = true;
  TSK_Path& onHidden = line({0, 4}, {1, 4}, 1);
  onHidden.FLayerID = m_document.addLayer(-1, "", true);
  m_document.SetlayerVisible(onHidden.FLayerID, false);
  TSK_Path& dimension = line({0, 6}, {1, 6}, 1);
  dimension.FIsDimensionLine = true;
  m_options.includeText = true;
  m_options.format = ExportFormat::Svg;
  EXPECT_EQ(BuildSvgOrDxf(m_document, &palette, m_options).count, 3);

  palette[2].FIsVisible = false;
  EXPECT_EQ(BuildSvgOrDxf(m_document, &palette, m_options).count, 2);
  m_options.doNotExportHiddenLineType = false;
  m_options.showDimensionShapes = false;
  EXPECT_EQ(BuildSvgOrDxf(m_document, &palette, m_options).count, 2);
  m_options.exportOnlySelected = true;
  EXPECT_EQ(BuildSvgOrDxf(m_document, &palette, m_options).count, 1);
}

TEST_F(SvgDxfExport, R12IsTheExactFrameWithCrLf)
{
  line({1, 2}, {3, 4});
  m_options.useDxfR14 = false;
  m_options.dxfInvertY = false;
  const ExportedDrawing drawing = exportAs(ExportFormat::Dxf);
  EXPECT_EQ(drawing.count, 1);
  EXPECT_EQ(drawing.bytes, test::dxf::crlf("999\nDXF R12 generated by Skivora v3.7.5.\n0\nSECTION\n2\nHEADER\n9\n"
                                           "$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\n"
                                           "LAYER\n70\n1\n0\nLAYER\n2\nLayer1\n70\n0\n62\n5\n6\nCONTINUOUS\n0\n"
                                           "ENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                                           "0\nLINE\n8\nLayer1\n10\n1.000\n20\n2.000\n11\n3.000\n21\n4.000\n"
                                           "0\nENDSEC\n0\nEOF\n"));
  m_options.dxfInvertY = true;
  EXPECT_THAT(exportAs(ExportFormat::Dxf).bytes, HasSubstr("20\r\n-2.000\r\n11\r\n3.000\r\n21\r\n-4.000\r\n"));
}

TEST_F(SvgDxfExport, R14NegatesYWhateverTheFlipChoiceAndWritesChainMembersInOrder)
{
  line({0, 0}, {10, 0});
  line({10, 5}, {10, 0}); // turned round in the chain
  m_options.useDxfR14 = true;
  m_options.dxfInvertY = false;
  const ExportedDrawing drawing = exportAs(ExportFormat::Dxf);
  EXPECT_EQ(drawing.count, 2);
  EXPECT_THAT(drawing.bytes, HasSubstr("AC1014"));
  // The second line runs from (10, 0) to (10, 5), written as (10, -5).
  EXPECT_THAT(drawing.bytes, HasSubstr("11\r\n10\r\n21\r\n-5\r\n"));
}

// Regression: an arc of infinite radius or NaN sweep went out as "inf" and "nan" text, joined the
// chain of a line it touched and made the SVG's size infinite. Now only the line goes out, and
// the drawing's size is the line's.
TEST_F(SvgDxfExport, ShapesWithNonFiniteGeometryAreLeftOut)
{
  line({2, 2}, {12, 10});
  for (auto& arc : test::nonFiniteArcs({12, 10}, 1, kBlack, 5.0f, m_document.getNextID())) add(std::move(arc));
  ASSERT_EQ(m_document.count(), 3);
  struct Case {
    const char* name;
    ExportFormat format;
    bool r14;
    const char* entity; // what the line is written as
  };
  for (const Case c : {Case{"SVG", ExportFormat::Svg, false, "<line "}, Case{"R14", ExportFormat::Dxf, true, "LINE"},
                       Case{"R12", ExportFormat::Dxf, false, "LINE"}}) {
    SCOPED_TRACE(c.name);
    m_options.useDxfR14 = c.r14;
    const ExportedDrawing drawing = exportAs(c.format);
    EXPECT_EQ(drawing.count, 1);
    const std::string text = test::lowerCase(drawing.bytes);
    EXPECT_THAT(text, Not(HasSubstr("inf")));
    EXPECT_THAT(text, Not(HasSubstr("nan")));
    EXPECT_THAT(drawing.bytes, HasSubstr(c.entity));
    EXPECT_THAT(drawing.bytes, Not(HasSubstr("ARC")));
  }
  svgGroup();
  const pugi::xml_node svg = m_svg.child("svg");
  EXPECT_STREQ(svg.attribute("width").value(), "10.000mm");
  EXPECT_STREQ(svg.attribute("height").value(), "8.000mm");
  EXPECT_STREQ(svg.attribute("viewBox").value(), "2.000 2.000 10.000 8.000");
  EXPECT_EQ(elementNames(svg.child("g")), std::vector<std::string>{"line"});
}

// Regression: numbers a document may hold (up to the largest single value) made the drawing's
// size overflow, and the SVG said width="INFmm" and viewBox="-INF ..."; a line width that is not
// a number went out as "nan". Each drawing below goes out through the three writers without an
// infinite or undefined number; what cannot be written at all is left out. The SVG also leaves
// out a shape whose extent does not fit single values (its size said "6000…0.000mm", which
// readers refuse), so its size stays a single value.
TEST_F(SvgDxfExport, ExtremeNumbersAndAnUndefinedWidthNeverWriteInfOrNan)
{
  constexpr float far = 3e38f;
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void()> draw;
    int count;         // shapes written
    double width = -1; // the SVG's width and the viewBox's, when checked
    int svgCount = -1; // shapes the SVG holds, when it leaves out more
  };
  const auto arc = [this](TPointF centre, float radius, TPointF from, TPointF to, float sweep) {
    auto s = std::make_unique<TSK_Path>(1, kBlack, 5.0f, TStrokeDash::Solid, m_document.getNextID());
    s->drawArcPath(centre, {radius, radius}, from, to, sweep);
    add(std::move(s));
  };
  const Case cases[] = {
      {"lines far apart",
       [&] {
         line({-far, 0}, {-far, 10});
         line({far, 0}, {far, 10});
         line({0, 0}, {10, 0}, 2);
       },
       3, 10.0, 1},
      {"line across the range",
       [&] {
         line({-far, 5}, {far, 5});
         line({0, 0}, {10, 0}, 2);
       },
       2, 10.0, 1},
      {"half circle of radius 3e38",
       [&] {
         line({0, 0}, {10, 0}, 2);
         arc({0, 0}, far, {far, 0}, {-far, 0}, 180);
       },
       1, 10.0},
      {"quarter circle of radius 3e38",
       [&] {
         line({0, 0}, {10, 0}, 2);
         arc({0, 0}, far, {far, 0}, {0, far}, 90);
       },
       1, 10.0},
      {"ellipse as wide as the range",
       [&] {
         auto s = std::make_unique<TSK_Path>(1, kBlack, 5.0f, TStrokeDash::Solid, m_document.getNextID());
         s->drawEllipsePath({0, 0}, std::numeric_limits<float>::max(), 10);
         add(std::move(s));
       },
       1, double(std::numeric_limits<float>::max())},
      {"curve to the far corners",
       [&] {
         auto s = std::make_unique<TSK_Path>(1, kBlack, 5.0f, TStrokeDash::Solid, m_document.getNextID());
         s->drawBezierPath({-far, 0}, {-far, far}, {far, -far}, {far, 0});
         add(std::move(s));
         line({0, 0}, {10, 0}, 2);
       },
       2, 10.0, 1},
      {"undefined widths",
       [&] {
         line({0, 0}, {10, 0}).FThickness = nan;
         line({10, 0}, {10, 10}).FThickness = nan; // a chain: one path element
         line({20, 0}, {30, 0}, 2).FThickness = nan;
       },
       3, 30.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_document.clear();
    c.draw();
    for (const bool r14 : {false, true})
      for (const ExportFormat format : {ExportFormat::Svg, ExportFormat::Dxf}) {
        if (r14 && format == ExportFormat::Svg) continue;
        SCOPED_TRACE(format == ExportFormat::Svg ? "SVG" : r14 ? "R14" : "R12");
        m_options.useDxfR14 = r14;
        const ExportedDrawing drawing = exportAs(format);
        EXPECT_EQ(drawing.count, format == ExportFormat::Svg && c.svgCount >= 0 ? c.svgCount : c.count);
        const std::string text = test::lowerCase(drawing.bytes);
        EXPECT_THAT(text, Not(HasSubstr("inf")));
        EXPECT_THAT(text, Not(HasSubstr("nan")));
      }
    svgGroup();
    const pugi::xml_node svg = m_svg.child("svg");
    const std::string width = svg.attribute("width").value();
    ASSERT_THAT(width, EndsWith("mm"));
    EXPECT_EQ(parseNumber(width.substr(0, width.size() - 2)), c.width) << width;
    std::vector<std::optional<double>> viewBox;
    for (std::string_view rest = svg.attribute("viewBox").value(); !rest.empty();) {
      const size_t blank = std::min(rest.find(' '), rest.size());
      viewBox.push_back(parseNumber(rest.substr(0, blank)));
      rest.remove_prefix(std::min(blank + 1, rest.size()));
    }
    ASSERT_EQ(viewBox.size(), 4u);
    EXPECT_EQ(viewBox[2], c.width);
  }
}

TEST_F(SvgDxfExport, NothingToExportWritesNoFileAndLeavesAnOldOneAlone)
{
  outlined(TShapeKind::Text, "M0,0 L1,1");
  const auto folder = test::makeScratchFolder("export-empty");
  EXPECT_EQ(ExportSvgOrDxf(m_document, nullptr, folder / "new.svg", m_options), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "new.svg"));
  test::writeFileBytes(folder / "old.svg", "old");
  EXPECT_EQ(ExportSvgOrDxf(m_document, nullptr, folder / "old.svg", m_options), 0);
  EXPECT_EQ(test::readFileBytes(folder / "old.svg"), "old");
}

TEST_F(SvgDxfExport, UnwritableFileThrowsAndNamesIt)
{
  line({0, 0}, {1, 1});
  const auto folder = test::makeScratchFolder("export-unwritable");
  const auto target = folder / "missing-folder" / "out.svg";
  try {
    ExportSvgOrDxf(m_document, nullptr, target, m_options);
    FAIL() << "no error";
  } catch (const FileIoError& e) {
    EXPECT_THAT(e.what(), HasSubstr("out.svg"));
  }
}

TEST_F(SvgDxfExport, LongChainDoesNotRecurse)
{
  // Drawn from its far end, so the backward walk crosses the whole chain at once.
  constexpr int kCount = 3000;
  for (int i = kCount; i > 0; --i) line({float(i), 0}, {float(i + 1), 0});
  pugi::xml_node g = svgGroup();
  EXPECT_EQ(elementNames(g), std::vector<std::string>{"path"});
  EXPECT_THAT(std::string(g.child("path").attribute("d").value()), StartsWith("M1.000,0.000 L2.000,0.000 "));
}

// A drawing of several megabytes reaches the file in pieces as it is written; joined they are
// exactly the text built whole, and the file holds that text, in each format.
TEST_F(SvgDxfExport, LargeExportComesInPiecesThatJoinToTheWholeText)
{
  for (int i = 0; i < 3000; ++i) {
    auto s = std::make_unique<TSK_Path>(i % 7, kBlack, 5.0f, TStrokeDash::Solid, m_document.getNextID());
    const float x = float(i % 60) * 5.0f, y = float(i / 60) * 5.0f;
    s->drawBezierPath({x, y}, {x + 1, y - 2}, {x + 3, y + 2}, {x + 4, y});
    add(std::move(s));
  }
  const auto folder = test::makeScratchFolder("export-pieces");
  for (const bool r14 : {false, true})
    for (const ExportFormat format : {ExportFormat::Svg, ExportFormat::Dxf}) {
      SCOPED_TRACE(std::string(format == ExportFormat::Svg ? "SVG" : r14 ? "R14" : "R12"));
      m_options.useDxfR14 = r14;
      const ExportedDrawing whole = exportAs(format);
      std::string joined;
      int pieces = 0;
      EXPECT_EQ(WriteSvgOrDxf(m_document, nullptr, m_options,
                              [&](std::string_view piece) {
                                joined += piece;
                                ++pieces;
                              }),
                3000);
      EXPECT_EQ(joined, whole.bytes);
      if (whole.bytes.size() > (size_t(2) << 20)) {
        EXPECT_GT(pieces, 1);
      }
      EXPECT_EQ(ExportSvgOrDxf(m_document, nullptr, folder / "out", m_options), 3000);
      EXPECT_EQ(test::readFileBytes(folder / "out"), whole.bytes);
    }
}

// Nothing goes to the writer when nothing is exported.
TEST_F(SvgDxfExport, NothingToExportHandsNothingOn)
{
  outlined(TShapeKind::Text, "M0,0 L1,1");
  int pieces = 0;
  EXPECT_EQ(WriteSvgOrDxf(m_document, nullptr, m_options, [&](std::string_view) { ++pieces; }), 0);
  EXPECT_EQ(pieces, 0);
}

// A shape of a kind no format draws still counts; the group then has no element and closes
// itself, as an XML writer gives an empty element.
TEST_F(SvgDxfExport, GroupWithoutElementsClosesItself)
{
  outlined(TShapeKind::Unknown, "M0,0 L1,1");
  const ExportedDrawing drawing = exportAs(ExportFormat::Svg);
  EXPECT_EQ(drawing.count, 1);
  EXPECT_THAT(drawing.bytes, testing::EndsWith("</desc>\n  <g />\n</svg>\n"));
}

} // namespace

namespace {

// The names a DXF text lists in one table, and those its entities use with one group code.
std::set<std::string> tableNames(const std::string& dxf, const std::string& table)
{
  std::set<std::string> names;
  const size_t start = dxf.find("0\r\nTABLE\r\n2\r\n" + table + "\r\n");
  const size_t end = dxf.find("0\r\nENDTAB\r\n", start);
  const std::string record = "0\r\n" + table + "\r\n";
  for (size_t at = dxf.find(record, start); at < end; at = dxf.find(record, at + 1)) {
    // The record's groups in turn, up to its name (group 2); a handle's value may read "2" too.
    for (size_t code = at + record.size(); code < end;) {
      const size_t value = dxf.find("\r\n", code) + 2;
      const size_t next = dxf.find("\r\n", value) + 2;
      if (dxf.compare(code, value - 2 - code, "2") == 0) {
        names.insert(dxf.substr(value, next - 2 - value));
        break;
      }
      code = next;
    }
  }
  return names;
}

std::set<std::string> entityValues(const std::string& dxf, const std::string& code)
{
  std::set<std::string> values;
  size_t at = dxf.find("2\r\nENTITIES\r\n") + 13;
  // Group code and value lines in turn.
  while (at < dxf.size()) {
    const size_t codeEnd = dxf.find("\r\n", at);
    const size_t valueEnd = dxf.find("\r\n", codeEnd + 2);
    if (codeEnd == std::string::npos || valueEnd == std::string::npos) break;
    if (dxf.compare(at, codeEnd - at, code) == 0) values.insert(dxf.substr(codeEnd + 2, valueEnd - codeEnd - 2));
    at = valueEnd + 2;
  }
  return values;
}

} // namespace

// R14 streams its entities once it knows its tables: a large drawing comes in pieces, and the
// tables list exactly the layers and line types its entities use (chains turned round included).
TEST_F(SvgDxfExport, R14TablesListWhatTheStreamedEntitiesUse)
{
  for (int i = 0; i < 6000; ++i) {
    auto s = std::make_unique<TSK_Path>(3 + i % 30, kBlack, 5.0f, TStrokeDash(i % 5), m_document.getNextID());
    const float x = float(i % 60) * 5.0f, y = float(i / 60) * 5.0f;
    if (i % 3 == 0)
      s->drawBezierPath({x, y}, {x + 1, y - 2}, {x + 3, y + 2}, {x + 4, y});
    else if (i % 3 == 1)
      s->drawLinePath({x + 5, y}, {x + 4, y}); // meets the curve's end backwards
    else
      s->drawEllipsePath({x, y}, 2, 1);
    s->FGroupID = i % 7 == 0 ? 90000 + i / 70 : 0;
    add(std::move(s));
  }
  m_options.useDxfR14 = true;
  m_options.format = ExportFormat::Dxf;
  std::string text;
  int pieces = 0;
  WriteSvgOrDxf(m_document, nullptr, m_options, [&](std::string_view piece) {
    text += piece;
    ++pieces;
  });
  EXPECT_GT(pieces, 2);
  std::set<std::string> layers = entityValues(text, "8");
  layers.insert("0");
  EXPECT_EQ(tableNames(text, "LAYER"), layers);
  std::set<std::string> lineTypes = entityValues(text, "6");
  lineTypes.insert("CONTINUOUS");
  EXPECT_EQ(tableNames(text, "LTYPE"), lineTypes);
  EXPECT_EQ(lineTypes.size(), 5u);
  EXPECT_THAT(text, ::testing::EndsWith("0\r\nENDSEC\r\n0\r\nEOF\r\n"));
}
