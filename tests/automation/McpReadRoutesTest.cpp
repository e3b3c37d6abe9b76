// The reading routes: key orders, the object model's numbers (10 as 10.0, a float 12.7 with all
// its digits), the shape detail, the document summary, the drawing check, the stitch hosts and
// the thread catalogue as text (hexadecimal colours, two-decimal sizes, Japanese as UTF-8).
#include "McpTestSupport.h"
#include "document/LayerState.h"
#include "stitching/ThreadCatalog.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace skivora {
namespace {

using test::makeBezier;
using test::makeLine;

// Whole replies are compared as text, so the key order, the spacing and the empty forms are
// pinned: lists stay present as [] and the box is null instead of a box of zeros.
TEST(McpReadRoutes, AnEmptyDocument)
{
  test::McpEditor editor;
  EXPECT_EQ(editor.request("GET", "/paths").body, R"({"paths":[],"count":0})");
  EXPECT_EQ(editor.request("GET", "/intersections").body, R"({"intersections":[],"count":0})");
  EXPECT_EQ(editor.request("GET", "/stitch_hosts").body, R"({"ok":true,"holes":[]})");
  EXPECT_EQ(editor.request("GET", "/lint").body, R"({"ok":true,"count":0,"warnings":[]})");
  const std::string doc = editor.request("GET", "/doc").body;
  // The layer count and the active layer come from the editor itself, so the check holds whatever
  // layers a new document starts with; the palette numbers are fixed.
  EXPECT_EQ(doc, R"({"shapeCount":0,"layerCount":)" + std::to_string(editor.doc().Layers().size()) +
                     R"(,"paletteCount":40,"activePaletteIdx":1,"activeLayerId":)" +
                     std::to_string(editor.state.layers.FActiveLayer) + R"(,"bbox":null})");
}

TEST(McpReadRoutes, PathsWriteEachShapeInItsKeyOrder)
{
  test::McpEditor editor;
  editor.add(makeLine({0, 0}, {12.7f, 10}));
  const std::string paths = editor.request("GET", "/paths").body;
  // Compared as raw text because parsing would hide the key order and the difference between 10
  // and 10.0. The float 12.7f widened to double is 12.699999809265137, and the centre is half of
  // that, 6.3499999046325684.
  EXPECT_EQ(paths, R"({"paths":[{"id":1,"shapeType":"LINE","paletteIdx":1,"layerId":0,)"
                   R"("startPt":{"x":0.0,"y":0.0},"endPt":{"x":12.699999809265137,"y":10.0},)"
                   R"("center":{"x":6.3499999046325684,"y":5.0},"width":0.0,"height":0.0,"rotation":0.0,)"
                   R"("data":[{"kind":"M","x":0.0,"y":0.0},{"kind":"L","x":12.699999809265137,"y":10.0}]}],)"
                   R"("count":1})");
}

// The link runs from the plain hole to the threaded one, so the first has a next and no previous,
// written as -1. A missing thread code leaves its key out altogether.
TEST(McpReadRoutes, HolesCarryTheirLinksAndOnlyAThreadCodeTheyHave)
{
  test::McpEditor editor;
  TSK_Path* plain = editor.addHole({5, 5});
  TSK_Path* threaded = editor.addHole({9, 5});
  test::link(*plain, *threaded);
  threaded->FThreadCode = "MEISI_SF:MS101";
  const JsonValue paths = editor.json("GET", "/paths");
  ASSERT_EQ(paths["count"], 2);
  const JsonValue& first = paths["paths"][0];
  EXPECT_EQ(first["nextStitchID"], threaded->ID());
  EXPECT_EQ(first["prevStitchID"], -1);
  EXPECT_FALSE(first.contains("threadCode"));
  EXPECT_EQ(paths["paths"][1]["threadCode"], "MEISI_SF:MS101");
  // The hole keys come after the rotation, before the outline.
  std::vector<std::string> keys;
  // The keys are collected in the order the parsed object yields them, so this check needs a
  // JsonValue that keeps the order of the text and does not sort its keys.
  for (const auto& [key, value] : first.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "shapeType", "paletteIdx", "layerId", "startPt", "endPt", "center",
                                            "width", "height", "rotation", "prevStitchID", "nextStitchID", "data"}));
}

TEST(McpReadRoutes, OneShapeInDetail)
{
  test::McpEditor editor;
  TSK_Path* line = editor.add(makeLine({0, 0}, {12.7f, 10}), true);
  TSK_Path* curve = editor.add(makeBezier({0, 0}, {1, 2}, {3, 2}, {4, 0}));
  const std::string detail = editor.request("GET", "/shapes/" + std::to_string(line->ID())).body;
  EXPECT_NE(detail.find(R"("endPt":{"x":12.699999809265137,"y":10.0})"), std::string::npos) << detail;
  EXPECT_NE(detail.find(R"("bezierCp1":null,"bezierCp2":null)"), std::string::npos) << detail;
  const JsonValue json = parseJsonText(detail);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  // Unlike the list from /paths, the detail has the selection, the box and the length, and it
  // writes the stitch links for a plain line too.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "shapeType", "paletteIdx", "layerId", "selected", "startPt", "endPt",
                                            "center", "bbox", "rotation", "length", "prevStitchID", "nextStitchID",
                                            "bezierCp1", "bezierCp2", "data"}));
  EXPECT_EQ(json["selected"], true);
  EXPECT_EQ(json["prevStitchID"], -1); // every kind has the links here
  // The length is that of the straight line, the root of 12.7² + 10², about 16.164; the tolerance
  // absorbs the float coordinates.
  EXPECT_NEAR(json["length"].get<double>(), std::hypot(12.7, 10.0), 1e-4);
  EXPECT_NEAR(json["bbox"]["width"].get<double>(), 12.7, 1e-5);

  // Hexadecimal ids name the same shape.
  const JsonValue bezier = editor.json("GET", "/shapes/$" + std::to_string(curve->ID()));
  // The path puts decimal digits after the $, which read the same in hexadecimal only for ids
  // below 10. The curve is the second shape of a new document, so its id stays in that range.
  EXPECT_EQ(bezier["bezierCp1"], (JsonValue{{"x", 1.0}, {"y", 2.0}}));
  EXPECT_EQ(bezier["bezierCp2"], (JsonValue{{"x", 3.0}, {"y", 2.0}}));
  // Reading changes nothing.
  EXPECT_EQ(line->FStartPt, TPointF(0, 0));
  EXPECT_EQ(line->FEndPt, TPointF(12.7f, 10));
}

TEST(McpReadRoutes, DocumentSummaryLeavesShapesWithoutExtentOutOfTheBox)
{
  test::McpEditor editor;
  // A dot of size 0 is a shape without extent: it counts in shapeCount, yet alone it leaves the
  // box null.
  auto dot = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 0);
  dot->drawDotPath({3, 3}, 0);
  editor.add(std::move(dot));
  JsonValue doc = editor.json("GET", "/doc");
  EXPECT_EQ(doc["shapeCount"], 1);
  EXPECT_TRUE(doc["bbox"].is_null());

  editor.add(makeLine({-2, 1}, {8, 4}));
  editor.palette.SelectPalette(editor.palette[6]);
  doc = editor.json("GET", "/doc");
  EXPECT_EQ(doc["shapeCount"], 2);
  // The summary numbers palettes from 1, so the entry at index 6 is reported as 7.
  EXPECT_EQ(doc["activePaletteIdx"], 7);
  // The dot at (3, 3) lies inside the line's box, so it is the null box above that shows the dot
  // is left out.
  EXPECT_EQ(doc["bbox"], (JsonValue{{"xMin", -2.0}, {"yMin", 1.0}, {"xMax", 8.0}, {"yMax", 4.0}}));
}

TEST(McpReadRoutes, IntersectionsNameBothShapes)
{
  test::McpEditor editor;
  TSK_Path* a = editor.add(makeLine({0, 0}, {10, 10}));
  TSK_Path* b = editor.add(makeLine({0, 10}, {10, 0}));
  const JsonValue json = editor.json("GET", "/intersections");
  ASSERT_GE(json["count"].get<int>(), 1);
  const JsonValue& first = json["intersections"][0];
  EXPECT_NEAR(first["point"]["x"].get<double>(), 5.0, 1e-4);
  // Compared as sets, since either shape may be named first.
  EXPECT_EQ((std::set<int>{first["path1Id"].get<int>(), first["path2Id"].get<int>()}),
            (std::set<int>{a->ID(), b->ID()}));
}

TEST(McpReadRoutes, LintListsTheDrawingCheckWarnings)
{
  test::McpEditor editor;
  editor.add(makeLine({0, 0}, {10, 0.05f})); // nearly on the axis
  // The body is deliberately no JSON: this route must answer without reading it.
  const JsonValue lint = editor.json("GET", "/lint", "not even JSON");
  EXPECT_EQ(lint["ok"], true);
  ASSERT_GE(lint["count"].get<int>(), 1);
  EXPECT_EQ(lint["warnings"][0]["kind"], "axis");
  EXPECT_FALSE(lint["warnings"][0]["info"].get<std::string>().empty());
}

TEST(McpReadRoutes, StitchHostsGiveTheHostAndTheParameterAlongIt)
{
  test::McpEditor editor;
  TSK_Path* line = editor.add(makeLine({0, 0}, {20, 0}));
  TSK_Path* on = editor.addHole({5, 0});
  TSK_Path* off = editor.addHole({5, 9});
  // The parameter is a distance along the host, not a fraction: the hole at (5, 0) on the 20-long
  // line gives 5.0000, not 0.25. A hole on no shape has host -1 and no param key.
  EXPECT_EQ(editor.request("GET", "/stitch_hosts").body,
            R"({"ok":true,"holes":[{"id":)" + std::to_string(on->ID()) + R"(,"host":)" + std::to_string(line->ID()) +
                R"(,"param":5.0000},{"id":)" + std::to_string(off->ID()) + R"(,"host":-1}]})");
}

TEST(McpReadRoutes, ThreadsAreTheCatalogueAsText)
{
  test::McpEditor editor;
  const std::string threads = editor.request("GET", "/threads").body;
  const JsonValue json = parseJsonText(threads); // the text is valid JSON
  EXPECT_EQ(json["ok"], true);
  ASSERT_EQ(json["series"].size(), size_t(ThreadSeriesCount()));
  EXPECT_NE(threads.find(R"({"code":"MS101","name":"Natural","hex":"#E0D4B4","kind":"solid"})"), std::string::npos);
  EXPECT_NE(threads.find(R"({"mm":0.35,"name":"M30"})"), std::string::npos);
  // Japanese names arrive as UTF-8, not escaped.
  TThreadSeriesInfo meisi;
  GetThreadSeries(FindThreadSeries("MEISI_SF"), meisi);
  // An empty name would let the search below match any series with an empty seriesJa, so it is
  // ruled out first.
  ASSERT_FALSE(meisi.SeriesJa.empty());
  EXPECT_NE(threads.find("\"seriesJa\":\"" + meisi.SeriesJa + "\""), std::string::npos);
  EXPECT_EQ(threads.find("\\u"), std::string::npos);
  // The closing quote is left off on purpose: any twist value that starts with "tw" matches.
  EXPECT_NE(threads.find(R"("twist":"tw)"), std::string::npos);
}

} // namespace
} // namespace skivora
