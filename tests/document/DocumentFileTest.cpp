// The document file: the writer's exact bytes (byte-order mark, one ASCII line, CR LF, escapes,
// member order, float text), and the reader with its repairs: duplicate ids renumbered from the
// largest shape or group id, zero-length lines dropped, oval ellipses turned into Béziers, damaged
// holes reset, pricking irons looked up or made, palette entries found, layers and print pages
// defaulted, backdrops kept as stored, unreadable shapes, layer entries that are no objects and
// print pages without a readable position left out and counted. A write → read → write gives
// the same bytes.
#include "document/DocumentFile.h"

#include "document/BuiltInArchives.h"
#include "document/FileReplace.h"
#include "document/PrickingIronLookup.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

using namespace skivora;
using skivora::test::makeCircle;
using skivora::test::makeLine;

namespace {

// A document as the reader receives it: emptied and without layers.
struct EmptyDocument {
  TShapeList doc;
  // A new list already holds layer 0. It is removed so that the layers seen after a read come from
  // the file or from the reader's own default.
  EmptyDocument()
  {
    doc.clearAll();
    doc.deleteLayer(0);
  }
  ~EmptyDocument() { doc.clearAll(); }
};

// The context points at the two members here, so a Reader must outlive the reads made through it
// and the use of irons taken from its groups. Several reads through one Reader share the same
// irons.
struct Reader {
  PrickingIronGroupList groups;
  UnknownPrickingIrons unknown;
  DocumentReadContext context()
  {
    DocumentReadContext c;
    c.prickingIronGroups = &groups;
    c.unknownIrons = &unknown;
    return c;
  }
  DocumentReadResult read(const JsonValue& root, TShapeList& doc) { return readDocumentJson(root, doc, context()); }
};

JsonValue shapeJson(TSK_Path& s)
{
  return s.toJson();
}

// Wraps the shapes in a root with one visible layer, 0, the layer most tests want their shapes on.
// In layer entries "-1" stands for true and "0" for false, both as strings.
JsonValue documentWith(std::vector<JsonValue> shapes)
{
  JsonValue root = JsonValue::object();
  root["layers"] = JsonValue::array({JsonValue{{"id", 0}, {"chk", "-1"}, {"nam", "Layer 1"}, {"indp", "0"}}});
  root["shapes"] = JsonValue(std::move(shapes));
  return root;
}

// The group id matters to the renumbering tests, because group ids count as taken when a new shape
// id is sought.
JsonValue lineJson(TPointF a, TPointF b, int id, int groupId = 0)
{
  auto s = makeLine(a, b, id);
  s->FGroupID = groupId;
  return shapeJson(*s);
}

// A stitching hole's JSON, with its iron in "pr".
JsonValue holeJson(TPointF centre, int id, const std::string& bladeType, float pitch)
{
  // The iron lives until this function returns. What the JSON keeps of it is enough for a look-up
  // by blade type and pitch, so a read has to find or make an iron of its own.
  const auto ironOwner = std::make_shared<TPrickingIron>();
  TPrickingIron& iron = *ironOwner; // holes share their iron
  iron.FBladeType = bladeType;
  iron.FPitch = pitch;
  // Palette index 36 is looked for again after a damaged hole has been reset, so a change here
  // must be made there too.
  TSK_Path s(36, 0xFFFFFFFF, 0.5f, TStrokeDash::Solid, id);
  s.createStichPath(centre, false, ironOwner, 0.0f, 0.0f);
  return s.toJson();
}

} // namespace

// ---- writing -------------------------------------------------------------------------------

TEST(DocumentFileWrite, MemoIsEscapedInOneAsciiLineWithBomAndCrLf)
{
  TShapeList doc;
  doc.FMemo = "\xC3\xA9\n"; // é and a line feed
  const std::string bytes = documentFileBytes(doc, {});
  ASSERT_GE(bytes.size(), 5u);
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  // Five bytes are cut off in all: three of the byte-order mark at the front and the CR LF at the
  // end.
  const std::string line = bytes.substr(3, bytes.size() - 5);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(line.find('\r'), std::string::npos);
  // The loop variable is unsigned on purpose. As a signed char, a byte such as 0xC3 would be
  // negative and pass the comparison with 128.
  for (unsigned char c : line) EXPECT_LT(c, 128u);
  // The two UTF-8 bytes of the letter become one escape with upper-case hex digits, and the line
  // feed becomes a backslash and an n, which is why no raw line feed was found above.
  EXPECT_NE(line.find(R"("memo":"\u00E9\n")"), std::string::npos) << line;
  doc.clearAll();
}

TEST(DocumentFileWrite, RootAndLayerAndPageMembersInOrder)
{
  TShapeList doc;
  doc.addLayer(3, "Cut / stitch", false);
  doc.SetIsIndependentLayer(3, true);
  // One default page remains after this call, so index 0 exists in the three parallel lists
  // written next.
  doc.clearPrintPagesInfo();
  // 0.1f has no exact binary form. Widened to double it is 0.10000000149011612, and that is what
  // the expected text shows.
  doc.PrintOffset()[0] = TPointF(0.1f, 0.0f);
  doc.PrintScalePos()[0] = 2;
  doc.PrintTarget()[0] = false;
  const std::string text = writeJsonText(documentToJson(doc, {}));
  // Besides the member order this pins the forms of the values: layer flags are the strings "-1"
  // and "0" while "target" is a JSON boolean, a slash is written as \/, and a whole float keeps
  // its ".0".
  EXPECT_EQ(text, R"({"meta":{"file_type":"Skivora","version":"3.7.5","memo":""},)"
                  R"("layers":[{"id":0,"chk":"-1","nam":"Layer 1","indp":"0"},)"
                  R"({"id":3,"chk":"0","nam":"Cut \/ stitch","indp":"-1"}],)"
                  R"("shapes":[],"backdrops":[],)"
                  R"("printareas":[{"offset":[0.10000000149011612,0.0],"target":false,"scalepos":2}]})");
  doc.clearAll();
}

TEST(DocumentFileWrite, BackdropObjectsAreWrittenAsGiven)
{
  TShapeList doc;
  const JsonValue picture = {{"fullpath", "C:\\pics\\wallet.png"}, {"zipbmp", "UEsDBA=="}, {"x", "1.5"}};
  const JsonValue root = documentToJson(doc, {picture});
  ASSERT_EQ(root["backdrops"].size(), 1u);
  EXPECT_EQ(root["backdrops"][0], picture);
  doc.clearAll();
}

TEST(DocumentFileWrite, WriteReadWriteGivesTheSameBytes)
{
  const auto folder = skivora::test::makeScratchFolder("doc-roundtrip");
  TShapeList doc;
  doc.FMemo = "Wallet \xE2\x80\x94 v2\r\nback panel";
  doc.addLayer(1, "Stitching", true);
  doc.add(makeLine({0, 0}, {10, 0}, 1), 0);
  // The second argument of add() is the layer, so the circle and the Bézier go to the
  // hidden-or-shown state of layer 1 while the line stays on layer 0.
  doc.add(makeCircle({5, 5}, 3, 2), 1);
  auto bez = skivora::test::makeBezier({0, 0}, {3, 4}, {6, 4}, {9, 0}, 3);
  bez->FGroupID = 7;
  doc.add(std::move(bez), 1);
  doc.clearPrintPagesInfo();
  // A page is spread over three lists that must stay equally long. The default page is changed at
  // index 0, then one value is pushed to each list for the second page.
  doc.PrintOffset()[0] = TPointF(12.25f, -3.5f);
  doc.PrintOffset().push_back({200.0f, 0.0f});
  doc.PrintTarget().push_back(false);
  doc.PrintScalePos().push_back(1);
  const JsonValue picture = {{"fullpath", "trace.png"}, {"ang", "12.5"}};
  // The reader rounds line ends to four decimals. Rounding them before the first write keeps the
  // second write from differing in digits the reader took away.
  for (TSK_Path* s : doc) RoundLineEnds(*s); // as every undo step does
  const auto file = folder / "wallet.skc";
  writeDocumentFile(file, doc, {picture});
  const std::string first = readFileBytes(file);

  EmptyDocument again;
  Reader reader;
  const auto parsed = parseProgramFile(first);
  ASSERT_TRUE(parsed);
  const DocumentReadResult r = reader.read(*parsed, again.doc);
  EXPECT_TRUE(r.isDocument);
  EXPECT_EQ(r.unreadableShapes, 0);
  EXPECT_EQ(again.doc.count(), 3);
  EXPECT_EQ(again.doc.FMemo, doc.FMemo);
  // Compared inside EXPECT_TRUE, so a mismatch does not print two whole files.
  EXPECT_TRUE(documentFileBytes(again.doc, r.backdrops) == first);
  doc.clearAll();
}

TEST(DocumentFileWrite, ReplacingAFileLeavesNoTemporaryFileAndKeepsItsPermissions)
{
  const auto folder = skivora::test::makeScratchFolder("doc-replace");
  const auto file = folder / "a.skc";
  {
    // The inner block closes the stream, so the old contents are on disk before the file is
    // replaced.
    std::ofstream(file) << "old";
  }
  // Mode 0640 differs from the 0644 a new file gets under the common umask of 022. A replacement
  // that did not copy the permissions would be noticed.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  TShapeList doc;
  writeDocumentFile(file, doc, {});
  EXPECT_EQ(readFileBytes(file), documentFileBytes(doc, {}));
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  int entries = 0;
  // Counts whatever the folder holds, under any name, so a leftover temporary file shows without
  // its name being known here.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1);
  doc.clearAll();
}

TEST(DocumentFileWrite, FailedWriteKeepsTheOldFile)
{
  const auto folder = skivora::test::makeScratchFolder("doc-failed");
  // The parent folder does not exist, and the writer is expected to report that with FileIoError
  // rather than to create the folder.
  const auto file = folder / "missing-folder" / "a.skc";
  TShapeList doc;
  EXPECT_THROW(writeDocumentFile(file, doc, {}), FileIoError);
  EXPECT_FALSE(std::filesystem::exists(file));
  doc.clearAll();
}

// ---- reading: the repairs --------------------------------------------------------------------

TEST(DocumentFileRead, SecondShapeOfARepeatedIdGetsLargestShapeOrGroupIdPlusOne)
{
  EmptyDocument e;
  Reader reader;
  // The largest number in use is the group id 9, not the shape id 5. The first 5 keeps its id, the
  // second becomes 9 + 1 = 10, and the unique 3 is untouched.
  reader.read(
      documentWith({lineJson({0, 0}, {10, 0}, 5), lineJson({0, 5}, {10, 5}, 5), lineJson({0, 9}, {10, 9}, 3, 9)}),
      e.doc);
  ASSERT_EQ(e.doc.count(), 3);
  EXPECT_EQ(e.doc[0]->ID(), 5);
  EXPECT_EQ(e.doc[1]->ID(), 10);
  EXPECT_EQ(e.doc[2]->ID(), 3);
  // The counter has moved past the id just given out, so the next shape drawn does not collide
  // with it.
  EXPECT_EQ(e.doc.getNextID(), 11);
}

TEST(DocumentFileRead, NegativeIdsAreRenumberedInFileOrder)
{
  EmptyDocument e;
  Reader reader;
  // The largest id is 4, so -1 becomes 5 and -7 becomes 6. The ids follow the order in the file,
  // not the size of the negative numbers.
  reader.read(
      documentWith({lineJson({0, 0}, {10, 0}, -1), lineJson({0, 5}, {10, 5}, 4), lineJson({0, 9}, {10, 9}, -7)}),
      e.doc);
  ASSERT_EQ(e.doc.count(), 3);
  EXPECT_EQ(e.doc[0]->ID(), 5);
  EXPECT_EQ(e.doc[1]->ID(), 4);
  EXPECT_EQ(e.doc[2]->ID(), 6);
}

TEST(DocumentFileRead, DuplicateIdsBesideTheLargestIdRenumberIntoFreeIds)
{
  // Ids 1, 1, 2147483647: the second 1 needed an id past the largest and the whole load failed
  // with "No shape id is left".
  EmptyDocument e;
  Reader reader;
  // One more than INT32_MAX does not fit an id, so the search goes to the free ids from below: 1
  // is a shape's and 2 a group's, which gives 3 to the second line and 4 to the one with -4.
  const DocumentReadResult result =
      reader.read(documentWith({lineJson({0, 0}, {10, 0}, 1), lineJson({0, 5}, {10, 5}, 1),
                                lineJson({0, 9}, {10, 9}, INT32_MAX, 2), lineJson({0, 12}, {10, 12}, -4)}),
                  e.doc);
  EXPECT_EQ(result.unreadableShapes, 0);
  ASSERT_EQ(e.doc.count(), 4);
  EXPECT_EQ(e.doc[0]->ID(), 1);
  EXPECT_EQ(e.doc[1]->ID(), 3); // 2 is a group's
  EXPECT_EQ(e.doc[2]->ID(), INT32_MAX);
  EXPECT_EQ(e.doc[3]->ID(), 4);
  EXPECT_EQ(e.doc.getNextID(), 5);
}

TEST(DocumentFileRead, LinesWhoseEndsRoundToTheSamePointAreDropped)
{
  struct Case {
    TPointF a, b;
    bool kept;
  };
  // The ends are compared after rounding to two decimals. 1.005f is stored slightly below 1.005,
  // so it goes down to 1.00 and meets 1.001 there, while 1.02 stays apart from 1.00.
  const Case cases[] = {
      {{3, 3}, {3, 3}, false},           // equal ends
      {{1.001f, 2}, {1.005f, 2}, false}, // 0.004 mm, both round to 1.00
      {{1.0f, 2}, {1.02f, 2}, true},     // 0.02 mm
      {{0, 0}, {10, 0}, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // A new document for each case keeps the count at 0 or 1, whatever the case before left
    // behind.
    EmptyDocument e;
    Reader reader;
    reader.read(documentWith({lineJson(cases[i].a, cases[i].b, 1)}), e.doc);
    EXPECT_EQ(e.doc.count(), cases[i].kept ? 1 : 0) << "case " << i;
  }
}

TEST(DocumentFileRead, OvalEllipseBecomesFourBeziersOfTheSameSizeAndStyle)
{
  struct Case {
    float w, h;
    bool staysEllipse;
  };
  // Width and height count as equal within a small tolerance: a difference of 0.005 still passes
  // as a circle, one of 0.02 does not.
  const Case cases[] = {{20.0f, 20.005f, true}, {20.0f, 20.02f, false}, {30.0f, 10.0f, false}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto oval = std::make_unique<TSK_Path>(4, 0xFFFF0000, 0.8f, TStrokeDash::Dash, 8);
    oval->drawEllipsePath({50, 40}, cases[i].w, cases[i].h);
    oval->FLayerID = 0;
    oval->FGroupID = 2;
    EmptyDocument e;
    Reader reader;
    // The line has the file's largest id, 9, and stands after the oval. New ids must start past it
    // although it has not been reached when the oval is read in order.
    reader.read(documentWith({shapeJson(*oval), lineJson({0, 0}, {1, 0}, 9)}), e.doc);
    if (cases[i].staysEllipse) {
      ASSERT_EQ(e.doc.count(), 2) << "case " << i;
      EXPECT_EQ(e.doc[0]->FShapeType, TShapeKind::Ellipse);
      EXPECT_EQ(e.doc[0]->ID(), 8);
      continue;
    }
    // Four pieces and the line. The pieces take the oval's place in the drawing order, at indexes
    // 0 to 3, and the line moves to index 4.
    ASSERT_EQ(e.doc.count(), 5) << "case " << i;
    // Starts from the first piece and grows to the box around the four, which is then compared
    // with the oval's own width and height.
    TRectF box = e.doc[0]->getBoundary(false);
    for (int k = 0; k < 4; ++k) {
      TSK_Path* piece = e.doc[k];
      EXPECT_EQ(piece->FShapeType, TShapeKind::Bezier);
      EXPECT_EQ(piece->FColor, 0xFFFF0000u);
      EXPECT_FLOAT_EQ(piece->FThickness, 0.8f);
      EXPECT_EQ(piece->FDash, TStrokeDash::Dash);
      EXPECT_EQ(piece->FPalletIndex, 4);
      EXPECT_EQ(piece->FGroupID, 2);
      const TRectF b = piece->getBoundary(false);
      box = TRectF(std::min(box.Left, b.Left), std::min(box.Top, b.Top), std::max(box.Right, b.Right),
                   std::max(box.Bottom, b.Bottom));
    }
    // The pieces trace the ellipse itself, not one of twice its size.
    EXPECT_NEAR(box.Right - box.Left, cases[i].w, 0.05f) << "case " << i;
    EXPECT_NEAR(box.Bottom - box.Top, cases[i].h, 0.05f) << "case " << i;
    EXPECT_NEAR((box.Left + box.Right) / 2, 50.0f, 0.01f);
    // The pieces get ids of their own, after the largest id of the file.
    std::set<int> ids;
    // Runs over the line too. Five different ids show that no piece shares one, and the oval's own
    // id 8 is not used again.
    for (int k = 0; k < 5; ++k) ids.insert(e.doc[k]->ID());
    EXPECT_EQ(ids, (std::set<int>{9, 10, 11, 12, 13})) << "case " << i;
  }
}

TEST(DocumentFileRead, HoleFarAlongXGoesToTheOriginFarAlongYStays)
{
  // Two holes equally far out, one along each axis. The distance along x leads to a reset; the
  // same distance along y leaves the hole as it was stored.
  const JsonValue farX = holeJson({2000000.0f, 5.0f}, 1, "D", 4.0f);
  const JsonValue farY = holeJson({0.0f, 2000000.0f}, 2, "D", 4.0f);
  EmptyDocument e;
  Reader reader;
  reader.read(documentWith({farX, farY}), e.doc);
  ASSERT_EQ(e.doc.count(), 2);
  TSK_Path* x = e.doc[0];
  EXPECT_EQ(x->FCenter, TPointF(0, 0));
  EXPECT_EQ(x->FStartPt, TPointF(0, 0));
  EXPECT_EQ(x->FEndPt, TPointF(0, 0));
  const TRectF box = x->getBoundary(false);
  EXPECT_EQ(box.Left, 0.0f);
  EXPECT_EQ(box.Top, 0.0f);
  EXPECT_EQ(box.Right, 10.0f);
  EXPECT_EQ(box.Bottom, 10.0f);
  EXPECT_TRUE(x->fillPath());
  TSK_Path* y = e.doc[1];
  EXPECT_FLOAT_EQ(y->FStartPt.y, 2000000.0f);
  // The path text itself is compared, so even a harmless reformatting of an undamaged hole would
  // show.
  EXPECT_EQ(y->Data().Data(), farY["path"].get<std::string>());
  // The reset touches position and outline; the palette index from the file survives it.
  EXPECT_EQ(x->FPalletIndex, 36);
  EXPECT_EQ(y->FPalletIndex, 36);
}

TEST(DocumentFileRead, HoleAtHugeCoordinatesIsResetLikeOneAtTwoMillion)
{
  // A hole beyond 1e9 had path text the reader refused, so the hole was dropped, not repaired.
  for (float x : {5e9f, 1e30f, -1e30f}) {
    // The negative value shows that distance counts in both directions along x, not just a large
    // positive coordinate.
    SCOPED_TRACE(x);
    EmptyDocument e;
    Reader reader;
    const DocumentReadResult result = reader.read(documentWith({holeJson({x, 5.0f}, 1, "D", 4.0f)}), e.doc);
    EXPECT_EQ(result.unreadableShapes, 0);
    ASSERT_EQ(e.doc.count(), 1);
    TSK_Path* hole = e.doc[0];
    EXPECT_EQ(hole->FCenter, TPointF(0, 0));
    EXPECT_EQ(hole->FStartPt, TPointF(0, 0));
    const TRectF box = hole->getBoundary(false);
    EXPECT_EQ(box, TRectF(0, 0, 10, 10));
  }
}

TEST(DocumentFileRead, OvalWhoseBeziersLeaveTheFloatRangeIsUnreadable)
{
  auto oval = makeCircle({3e38f, 0}, 10);
  // Sizes are stored as strings. Changing "w" alone makes the circle an oval 3e38 wide about x =
  // 3e38, so its right edge lies near 4.5e38, past the largest float of about 3.4e38.
  JsonValue jo = oval->toJson();
  jo["w"] = "3e38";
  EmptyDocument e;
  Reader reader;
  const DocumentReadResult result = reader.read(documentWith({jo, lineJson({0, 0}, {1, 0}, 2)}), e.doc);
  // The oval counts as one unreadable shape, and no part of it stays in the document; the line
  // after it is still read.
  EXPECT_EQ(result.unreadableShapes, 1);
  ASSERT_EQ(e.doc.count(), 1);
  EXPECT_EQ(e.doc[0]->FShapeType, TShapeKind::Line);
}

TEST(DocumentFileRead, HoleIronByTypeAndPitchElseByTypeElseAnUnknownIron)
{
  Reader reader;
  // The order of this list matters: the 4 mm iron comes before the 3.85 mm one of the same type
  // "D", so the checks below can tell an exact match from a first match.
  for (auto [bt, pitch] : {std::pair{"F", 3.0f}, std::pair{"D", 4.0f}, std::pair{"D", 3.85f}}) {
    auto g = std::make_unique<TPrickingIronGroup>(true);
    g->PrickingIron().FBladeType = bt;
    g->PrickingIron().FPitch = pitch;
    reader.groups.push_back(std::move(g));
  }
  EmptyDocument e;
  reader.read(documentWith({holeJson({1, 1}, 1, "D", 3.85f), holeJson({2, 1}, 2, "D", 5.0f),
                            holeJson({3, 1}, 3, "R", 2.5f), holeJson({4, 1}, 4, "R", 2.5f)}),
              e.doc);
  ASSERT_EQ(e.doc.count(), 4);
  // Type and pitch together win: the hole of 3.85 takes group 2 although group 1 has the right
  // type too. The hole of 5.0 finds no such pitch and takes the first "D", group 1.
  EXPECT_EQ(e.doc[0]->PrickingIron(), &reader.groups[2]->PrickingIron());
  EXPECT_EQ(e.doc[1]->PrickingIron(), &reader.groups[1]->PrickingIron());
  ASSERT_NE(e.doc[2]->PrickingIron(), nullptr);
  EXPECT_EQ(e.doc[2]->PrickingIron()->FName, "Unknown 2.5mm");
  EXPECT_EQ(e.doc[2]->PrickingIron()->FBladeType, "R");
  // The second "R" hole gets the iron made for the first, by pointer, so the count of unknown
  // irons stays at 1.
  EXPECT_EQ(e.doc[3]->PrickingIron(), e.doc[2]->PrickingIron());
  EXPECT_EQ(reader.groups.size(), 3u); // unknown irons are not added to the list
  EXPECT_EQ(reader.unknown.count(), 1);
}

TEST(DocumentFileRead, AnUnknownIronIsNamedByItsPitchInShortForm)
{
  // The pitch is a float shown with up to 15 significant digits. 3.85f is really a little less
  // than 3.85, which becomes visible at that length, while 4 and 2.5 are exact and stay short.
  const std::pair<float, const char*> cases[] = {
      {4.0f, "Unknown 4mm"}, {2.5f, "Unknown 2.5mm"}, {3.85f, "Unknown 3.84999990463257mm"}, {0.0f, "Unknown 0mm"}};
  for (const auto& [pitch, name] : cases) EXPECT_EQ(unknownPrickingIronName(pitch), name);
}

TEST(DocumentFileRead, ShapeWithoutPaletteIndexTakesTheMatchingEntryElseEntryZero)
{
  auto a = makeLine({0, 0}, {10, 0}, 1);
  auto b = makeLine({0, 2}, {10, 2}, 2);
  auto c = makeLine({0, 4}, {10, 4}, 3);
  a->FColor = 0xFF112233;
  b->FColor = 0xFF445566;
  // This shape keeps its "plidx", and the stored 7 must come through whatever the look-up would
  // say.
  c->FPalletIndex = 7;
  JsonValue ja = shapeJson(*a), jb = shapeJson(*b), jc = shapeJson(*c);
  ja.erase("plidx");
  jb.erase("plidx");
  EmptyDocument e;
  Reader reader;
  DocumentReadContext ctx = reader.context();
  // A result of -1 means that no entry matches. The reader turns it into entry 0 rather than
  // storing a negative index.
  ctx.paletteIndexOf = [](const TSK_Path& s) { return s.FColor == 0xFF112233 ? 12 : -1; };
  readDocumentJson(documentWith({ja, jb, jc}), e.doc, ctx);
  ASSERT_EQ(e.doc.count(), 3);
  EXPECT_EQ(e.doc[0]->FPalletIndex, 12);
  EXPECT_EQ(e.doc[1]->FPalletIndex, 0);
  EXPECT_EQ(e.doc[2]->FPalletIndex, 7);
}

TEST(DocumentFileRead, LineEndsAreRoundedToFourDecimals)
{
  EmptyDocument e;
  Reader reader;
  // 1.234567 becomes 1.2346 and 10.00004 falls back to 10. 2.00005f is stored as about 2.00005007,
  // just over the half step, and so goes up to 2.0001.
  reader.read(documentWith({lineJson({1.234567f, 0}, {10.00004f, 2.00005f}, 1)}), e.doc);
  ASSERT_EQ(e.doc.count(), 1);
  EXPECT_FLOAT_EQ(e.doc[0]->FStartPt.x, 1.2346f);
  EXPECT_FLOAT_EQ(e.doc[0]->FEndPt.x, 10.0f);
  EXPECT_FLOAT_EQ(e.doc[0]->FEndPt.y, 2.0001f);
}

// ---- reading: layers, memo, pages, backdrops, odd files ---------------------------------------

TEST(DocumentFileRead, LayersFromTheFileElseOneDefaultLayer)
{
  {
    EmptyDocument e;
    Reader reader;
    JsonValue root = JsonValue::object();
    // The root has shapes but no "layers" member, so the reader has to supply the visible layer 0
    // by itself.
    root["shapes"] = JsonValue::array();
    reader.read(root, e.doc);
    ASSERT_EQ(e.doc.Layers().size(), 1u);
    EXPECT_EQ(e.doc.Layers()[0], 0);
    EXPECT_TRUE(e.doc.GetlayerVisible(0));
    EXPECT_EQ(e.doc.GetLayerName(0), "Layer 1");
  }
  {
    EmptyDocument e;
    Reader reader;
    JsonValue root = JsonValue::object();
    // Ids are accepted as number or string, a missing "indp" means not independent, and the first
    // entry of a repeated id wins, so layer 4 stays "Back". The list keeps the file's order, 4
    // before 2.
    root["layers"] = JsonValue::array({JsonValue{{"id", 4}, {"chk", "0"}, {"nam", "Back"}, {"indp", "-1"}},
                                       JsonValue{{"id", "2"}, {"chk", "-1"}, {"nam", "Front"}},
                                       JsonValue{{"id", 4}, {"chk", "-1"}, {"nam", "Again"}}});
    reader.read(root, e.doc);
    EXPECT_EQ(e.doc.Layers(), (std::vector<int32_t>{4, 2}));
    EXPECT_FALSE(e.doc.GetlayerVisible(4));
    EXPECT_TRUE(e.doc.GetIsIndependentLayer(4));
    EXPECT_EQ(e.doc.GetLayerName(4), "Back");
    EXPECT_TRUE(e.doc.GetlayerVisible(2));
    EXPECT_FALSE(e.doc.GetIsIndependentLayer(2));
  }
}

TEST(DocumentFileRead, AnUnlistedLayerIsRestoredAndOnlyANegativeOneGoesToTheActiveLayer)
{
  // "layer":"-1" with no such layer in the list brought layer -1 back on every open, and one
  // more layer on every save: a negative id goes to the active layer. Any other layer a shape
  // names comes back under its own id, the largest too, each once.
  auto onLayer = [](int id, int layer) {
    // The id doubles as the y coordinate, which keeps the lines apart. The layer is set as a
    // string, the way a file stores it.
    JsonValue jo = lineJson({0, float(id)}, {10, float(id)}, id);
    jo["layer"] = std::to_string(layer);
    return jo;
  };
  // An active layer that exists, 1 or 0, receives the shapes with negative layers. Layer 7 is not
  // in the file, so they go to layer 0 instead.
  const struct {
    int32_t active, home;
  } cases[] = {{1, 1}, {0, 0}, {7, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.active);
    EmptyDocument e;
    Reader reader;
    JsonValue root = documentWith(
        {onLayer(1, -1), onLayer(2, 1), onLayer(3, 9), onLayer(4, INT32_MIN), onLayer(5, INT32_MAX), onLayer(6, 9)});
    // documentWith() lists layer 0 alone; layer 1 is added so that it can be the active one.
    root["layers"].push_back(JsonValue{{"id", 1}, {"chk", "-1"}, {"nam", "Top"}, {"indp", "0"}});
    DocumentReadContext context = reader.context();
    context.activeLayer = c.active;
    readDocumentJson(root, e.doc, context);
    ASSERT_EQ(e.doc.count(), 6);
    EXPECT_EQ(e.doc[0]->FLayerID, c.home);
    EXPECT_EQ(e.doc[1]->FLayerID, 1);
    EXPECT_EQ(e.doc[2]->FLayerID, 9);
    EXPECT_EQ(e.doc[3]->FLayerID, c.home);
    EXPECT_EQ(e.doc[4]->FLayerID, INT32_MAX);
    EXPECT_EQ(e.doc[5]->FLayerID, 9);
    e.doc.restoreLayers();
    // Two shapes name layer 9 and it appears once. Neither -1 nor INT32_MIN has left a layer
    // behind.
    EXPECT_EQ(e.doc.Layers(), (std::vector<int32_t>{0, 1, 9, INT32_MAX}));
    // A restored layer is named by its id plus one. For INT32_MAX that is 2147483648, a number
    // that no longer fits 32 signed bits, so the sum has to be made in a wider type.
    EXPECT_EQ(e.doc.GetLayerName(9), "Layer 10");
    EXPECT_EQ(e.doc.GetLayerName(INT32_MAX), "Layer 2147483648");
  }
}

TEST(DocumentFileRead, LayerListedWithANegativeIdGetsANewIdOfItsOwn)
{
  EmptyDocument e;
  Reader reader;
  JsonValue root = documentWith({});
  // Unlike a shape with a negative layer, a listed layer is not folded into another one. With 0
  // taken, the two entries get 1 and 2 in file order.
  root["layers"].push_back(JsonValue{{"id", -1}, {"chk", "-1"}, {"nam", "Lost"}, {"indp", "0"}});
  root["layers"].push_back(JsonValue{{"id", -7}, {"chk", "-1"}, {"nam", "Lost too"}, {"indp", "0"}});
  reader.read(root, e.doc);
  EXPECT_EQ(e.doc.Layers(), (std::vector<int32_t>{0, 1, 2}));
}

TEST(DocumentFileRead, PrintPagesFromTheFileElseTheDefaultPageStays)
{
  {
    EmptyDocument e;
    Reader reader;
    reader.read(JsonValue::object(), e.doc);
    // Without "printareas" the document keeps its default page at offset 0, 0, marked for
    // printing.
    ASSERT_EQ(e.doc.PrintOffset().size(), 1u);
    EXPECT_EQ(e.doc.PrintOffset()[0], TPointF(0, 0));
    EXPECT_TRUE(e.doc.PrintTarget()[0]);
  }
  {
    EmptyDocument e;
    Reader reader;
    JsonValue root = JsonValue::object();
    // Offsets may be written as fractions or as whole numbers. The file's pages replace the
    // default page, so two remain and not three.
    root["printareas"] = JsonValue::array({JsonValue{{"offset", {10.5, 20}}, {"target", false}, {"scalepos", 3}},
                                           JsonValue{{"offset", {0, 300}}, {"target", true}, {"scalepos", 0}}});
    reader.read(root, e.doc);
    ASSERT_EQ(e.doc.PrintOffset().size(), 2u);
    EXPECT_EQ(e.doc.PrintOffset()[0], TPointF(10.5f, 20.0f));
    EXPECT_FALSE(e.doc.PrintTarget()[0]);
    EXPECT_EQ(e.doc.PrintScalePos()[0], 3);
    EXPECT_EQ(e.doc.PrintOffset()[1], TPointF(0.0f, 300.0f));
  }
  {
    EmptyDocument e;
    Reader reader;
    JsonValue root = JsonValue::object();
    // An empty list counts like a missing one, so the document is not left without a page.
    root["printareas"] = JsonValue::array();
    reader.read(root, e.doc);
    EXPECT_EQ(e.doc.PrintOffset().size(), 1u);
  }
}

TEST(DocumentFileRead, MembersOfTheWrongTypeAreSkipped)
{
  EmptyDocument e;
  Reader reader;
  // Four members have a type the reader cannot use, and "meta" is sound. Each is judged by itself,
  // so the memo is still taken and the rest falls back to defaults.
  const auto root = parseJsonText(R"({"meta":{"memo":"hello"},"layers":{"id":3},"shapes":{"id":"1"},)"
                                  R"("backdrops":"none","printareas":5})");
  const DocumentReadResult r = reader.read(root, e.doc);
  EXPECT_TRUE(r.isDocument);
  EXPECT_TRUE(r.hasMemo);
  EXPECT_EQ(e.doc.FMemo, "hello");
  EXPECT_EQ(e.doc.count(), 0);
  EXPECT_EQ(e.doc.Layers().size(), 1u);
  EXPECT_TRUE(r.backdrops.empty());
}

TEST(DocumentFileRead, NotAnObjectReadsNothing)
{
  // These are valid JSON texts whose root is not an object, so they parse but are no document.
  for (const char* text : {"[1,2]", "\"Skivora\"", "42"}) {
    EmptyDocument e;
    Reader reader;
    const DocumentReadResult r = reader.read(parseJsonText(text), e.doc);
    EXPECT_FALSE(r.isDocument) << text;
    // The document was emptied beforehand and stays so: even the default layer is left out when
    // the root is refused.
    EXPECT_TRUE(e.doc.Layers().empty()) << text;
  }
  // Text that does not parse is reported one step earlier, by an empty optional instead of a
  // result with isDocument false.
  EXPECT_FALSE(parseProgramFile("{\"meta\": "));
  EXPECT_FALSE(parseProgramFile(""));
}

TEST(DocumentFileRead, UnreadableShapeIsLeftOutAndCounted)
{
  // A line cannot be read without its "sp". With the plain string in the same array that makes two
  // unreadable shapes, and the lines before and after them stay.
  JsonValue broken = lineJson({0, 0}, {5, 5}, 2);
  broken.erase("sp");
  EmptyDocument e;
  Reader reader;
  const DocumentReadResult r = reader.read(
      documentWith({lineJson({0, 0}, {10, 0}, 1), broken, JsonValue("text"), lineJson({0, 1}, {9, 1}, 3)}), e.doc);
  EXPECT_EQ(r.unreadableShapes, 2);
  EXPECT_EQ(e.doc.count(), 2);
}

TEST(DocumentFileRead, LayersThatAreNoObjectsAndPagesWithoutAPositionAreCounted)
{
  // The expected five are two layer entries, 7 and "Stitch", and three pages: one without an
  // offset, one whose offset is a string, and the number 3.
  const std::string text =
      R"({"layers":[{"id":0,"chk":"-1","nam":"Cut"},7,"Stitch",{"id":1,"chk":"-1","nam":"Mark"}],"shapes":[],)"
      R"("printareas":[{"offset":[10,20],"target":true,"scalepos":0},{"target":true},{"offset":"here"},3]})";
  // The whole parse and the streamed read must count alike, so both go through the same checks.
  for (const bool streamed : {false, true}) {
    EmptyDocument e;
    Reader reader;
    const DocumentReadResult r = streamed ? readDocumentFile(std::string(text), e.doc, reader.context())
                                          : reader.read(parseJsonText(text), e.doc);
    EXPECT_EQ(r.unreadableEntries, 5) << streamed;
    EXPECT_EQ(r.unreadableShapes, 0) << streamed;
    EXPECT_EQ(e.doc.Layers().size(), 2u) << streamed;
    EXPECT_EQ(e.doc.PrintOffset().size(), 1u) << streamed;
  }
  // The counterpart: a file with nothing wrong reports no entry left out.
  EmptyDocument whole;
  Reader reader;
  EXPECT_EQ(reader.read(documentWith({lineJson({0, 0}, {10, 0}, 1)}), whole.doc).unreadableEntries, 0);
}

TEST(DocumentFileRead, BackdropsAreKeptAsStored)
{
  EmptyDocument e;
  Reader reader;
  // The last object has no member a backdrop is known by and is still handed back, so a later save
  // can write it out again.
  const auto root =
      parseJsonText(R"({"backdrops":[{"fullpath":"a.png","zipbmp":"QUJD","x":"1.5"},{"fullpath":"b.jpg"},{"odd":1}]})");
  const DocumentReadResult r = reader.read(root, e.doc);
  ASSERT_EQ(r.backdrops.size(), 3u);
  EXPECT_EQ(r.backdrops[0], root["backdrops"][0]);
  EXPECT_EQ(r.backdrops[2], root["backdrops"][2]);
}

TEST(DocumentFileText, ByteOrderMarkSelectsTheEncoding)
{
  const std::string utf8 = "\xEF\xBB\xBF{\"m\":\"\xC3\xA9\"}";
  const char le[] = "\xFF\xFE{\0\"\0m\0\"\0:\0\"\0\xE9\0\"\0}\0";
  const char be[] = "\xFE\xFF\0{\0\"\0m\0\"\0:\0\"\0\xE9\0\"\0}";
  // The length is given explicitly because the text is full of zero bytes, at which a string built
  // from a bare pointer would stop. The 1 taken off is the terminator the literal adds.
  const std::string utf16le(le, sizeof le - 1);
  const std::string utf16be(be, sizeof be - 1);
  for (const std::string& bytes : {utf8, utf16le, utf16be}) {
    const auto v = parseProgramFile(bytes);
    ASSERT_TRUE(v);
    // Whatever the encoding of the file, the parsed string is UTF-8.
    EXPECT_EQ((*v)["m"], "\xC3\xA9");
  }
}

namespace {

// A whole file's text with one LINE, the memo written in as given (raw bytes allowed).
std::string fileWithMemo(const std::string& memoJson)
{
  TShapeList doc;
  doc.add(makeLine({0, 0}, {10, 0}), 0);
  // The memo is put into a finished file because the writer would escape it. If the empty memo
  // were ever written in another form, find() would fail and replace() would throw
  // std::out_of_range.
  std::string text = documentFileBytes(doc, {});
  doc.clearAll();
  const std::string written = "\"memo\":\"\"";
  const size_t at = text.find(written);
  return text.replace(at, written.size(), "\"memo\":" + memoJson);
}

DocumentReadResult readBytes(const std::string& bytes, EmptyDocument& e)
{
  // The Reader and its irons end with this call, which suits the callers, whose files hold a line
  // and no stitching holes. The backdrops in the result are used after the parsed text is gone.
  Reader reader;
  const std::optional<JsonDocument> parsed = parseProgramDocument(bytes);
  if (!parsed) return {};
  return readDocumentJson(parsed->root(), e.doc, reader.context());
}

} // namespace

TEST(DocumentFileText, DeeplyNestedShapeMakesTheFileNotJsonInsteadOfACrash)
{
  // A shape holding 100,000 nested arrays once overflowed the stack while the file was read.
  std::string bytes = fileWithMemo("\"\"");
  // 10 is the length of the searched text, so the position lies just inside the array. The nested
  // arrays become its first element, ahead of the line.
  const size_t shapes = bytes.find("\"shapes\":[") + 10;
  bytes.insert(shapes, std::string(100000, '[') + std::string(100000, ']') + ",");
  // Nesting past the limit makes the whole text unreadable; it is not counted as one bad shape
  // among good ones.
  EXPECT_FALSE(parseProgramDocument(bytes));
  EXPECT_FALSE(parseProgramFile(bytes));
}

TEST(DocumentFileText, BadBytesInTheMemoReadAsReplacementCharactersAndTheRestIsRead)
{
  // The first memo holds a lone byte 0xE9, which is no valid UTF-8, and the second an escape for
  // half of a surrogate pair. Either fault becomes one U+FFFD, the bytes EF BF BD.
  for (const std::string& memo : {std::string("\"Caf\xE9 au lait\""), std::string(R"("Caf\ud800 au lait")")}) {
    SCOPED_TRACE(memo);
    EmptyDocument e;
    const DocumentReadResult r = readBytes(fileWithMemo(memo), e);
    EXPECT_TRUE(r.isDocument);
    EXPECT_EQ(e.doc.FMemo, "Caf\xEF\xBF\xBD au lait");
    EXPECT_EQ(e.doc.count(), 1);
  }
}

TEST(DocumentFileWrite, NestedBackdropsComeBackByteForByte)
{
  // Backdrops are kept as stored, however deeply their values nest within the reader's limit.
  const std::string nested = std::string(kMaxJsonNesting - 3, '[') + "1" + std::string(kMaxJsonNesting - 3, ']');
  std::string bytes = fileWithMemo("\"\"");
  const size_t backdrops = bytes.find("\"backdrops\":[") + 13;
  // The root object, the backdrop array and this object are three levels, so the brackets inside
  // reach kMaxJsonNesting exactly. The slash is given as \/ because the writer puts it out that
  // way, and the comparison is by bytes.
  const std::string backdrop = "{\"fullpath\":\"a\\/b.png\",\"deep\":" + nested + "}";
  bytes.insert(backdrops, backdrop);
  EmptyDocument e;
  const DocumentReadResult r = readBytes(bytes, e);
  ASSERT_EQ(r.backdrops.size(), 1u);
  EXPECT_NE(documentFileBytes(e.doc, r.backdrops).find("\"backdrops\":[" + backdrop + "]"), std::string::npos);
}

namespace {

// A file's bytes handed over whole are read as the same document as a view of them: UTF-8 with
// or without its byte-order marks, UTF-16 in either order, and text that is not JSON.
TEST(DocumentFileRead, BytesHandedOverReadAsTheSameDocumentAsTheirView)
{
  const std::string json = R"({"meta":{"memo":"a\u00e9b"},"shapes":[1,2.5,"x"]})";
  auto utf16 = [&](bool little) {
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : json) out += little ? std::string{c, '\0'} : std::string{'\0', c};
    return out;
  };
  const std::string bom = "\xEF\xBB\xBF";
  const std::vector<std::string> cases = {json, bom + json, bom + bom + json, utf16(true), utf16(false), "not json",
                                          bom,  ""};
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const std::optional<skivora::JsonDocument> viewed = skivora::parseProgramDocument(std::string_view(cases[i]));
    const std::optional<skivora::JsonDocument> given = skivora::parseProgramDocument(std::string(cases[i]));
    // What counts is that the two calls agree, on a refusal as well as on a value, so has_value()
    // is compared before either is opened.
    ASSERT_EQ(given.has_value(), viewed.has_value());
    if (given) {
      EXPECT_EQ(skivora::writeJsonText(skivora::toJsonValue(given->root())),
                skivora::writeJsonText(skivora::toJsonValue(viewed->root())));
    }
  }
  // Ensures that plain JSON is accepted at all; two calls that both refused everything would pass
  // the loop above.
  EXPECT_TRUE(skivora::parseProgramDocument(std::string(json)).has_value());
}

} // namespace

// ---- reading a file as it streams ---------------------------------------------------------------

namespace {

// What one read gives: the result, the document as written back, and the irons made.
struct ReadOutcome {
  bool isDocument = false;
  int unreadable = 0;
  bool hasMemo = false;
  // Holding the document as file bytes lets one comparison cover shapes, layers, memo, pages and
  // backdrops together.
  std::string written;
  int unknownIrons = 0;
};

ReadOutcome outcome(const DocumentReadResult& r, TShapeList& doc, const UnknownPrickingIrons& unknown)
{
  // A shape the file gives no GUID (an oval's pieces) gets a new one on each read.
  for (TSK_Path* s : doc) s->FGUID.clear();
  return {r.isDocument, r.unreadableShapes, r.hasMemo, documentFileBytes(doc, r.backdrops), unknown.count()};
}

// The file's bytes parsed whole and then read, and read as they stream.
std::pair<ReadOutcome, ReadOutcome> readBothWays(const std::string& bytes)
{
  // The known iron is shared by both reads, while the document and the unknown irons are made anew
  // inside the lambda, so neither read can profit from what the other left.
  PrickingIronGroupList groups;
  groups.push_back(std::make_unique<TPrickingIronGroup>(true));
  groups[0]->PrickingIron().FBladeType = "D";
  groups[0]->PrickingIron().FPitch = 4.0f;
  auto read = [&](bool streamed) {
    EmptyDocument e;
    UnknownPrickingIrons unknown;
    DocumentReadContext c;
    c.prickingIronGroups = &groups;
    c.unknownIrons = &unknown;
    c.activeLayer = 2;
    c.paletteIndexOf = [](const TSK_Path& s) { return s.FColor == 0xFF0000FF ? 5 : -1; };
    DocumentReadResult r;
    if (streamed) {
      r = readDocumentFile(std::string(bytes), e.doc, c);
    } else if (const std::optional<JsonDocument> parsed = parseProgramDocument(bytes)) {
      // When the text does not parse, r keeps its defaults, and the outcome is that of no
      // document.
      r = readDocumentJson(parsed->root(), e.doc, c);
    }
    // The outcome copies what it needs into strings and numbers before the document and its irons
    // are destroyed at the end of the lambda.
    return outcome(r, e.doc, unknown);
  };
  return {read(false), read(true)};
}

void expectSame(const ReadOutcome& whole, const ReadOutcome& streamed)
{
  EXPECT_EQ(streamed.isDocument, whole.isDocument);
  EXPECT_EQ(streamed.unreadable, whole.unreadable);
  EXPECT_EQ(streamed.hasMemo, whole.hasMemo);
  EXPECT_EQ(streamed.unknownIrons, whole.unknownIrons);
  // The texts can be many megabytes long, so a difference is reported without printing them.
  EXPECT_TRUE(streamed.written == whole.written);
}

// Shapes of every kind with the repairs a read makes: repeated and negative ids, groups, a
// zero-length line, an oval, holes of a known and an unknown iron, a shape on a layer the file
// does not list, one without a palette entry, an unreadable one and members the reader does not
// know.
std::vector<JsonValue> everyKindOfShape()
{
  std::vector<JsonValue> shapes;
  // The groups 40 and 41 lie above the shape ids 1 to 13, so new ids must start past 41. A read
  // that looked at shape ids alone would give different bytes.
  shapes.push_back(lineJson({0, 0}, {10, 0}, 1, 40));
  shapes.push_back(lineJson({10, 0}, {10, 10}, 1, 40)); // a repeated id
  shapes.push_back(lineJson({3, 3}, {3, 3}, 2));        // zero length
  auto arc = skivora::test::makeArc({5, 5}, 4, 0, 90, 3);
  arc->FGroupID = 41;
  shapes.push_back(arc->toJson());
  auto bezier = skivora::test::makeBezier({0, 0}, {3, 4}, {6, 4}, {9, 0}, -4);
  bezier->FGroupID = 41;
  bezier->FDash = TStrokeDash::DashDot;
  shapes.push_back(bezier->toJson());
  shapes.push_back(makeCircle({20, 20}, 3, 5)->toJson());
  TSK_Path oval(2, 0xFF000000, 1.0f, TStrokeDash::Dot, 6);
  oval.drawEllipsePath({30, 30}, 8, 4);
  shapes.push_back(oval.toJson());
  TSK_Path dot(3, 0xFF0000FF, 1.0f, TStrokeDash::Solid, 7);
  dot.drawDotPath({1, 2}, 0.4f);
  JsonValue dotJson = dot.toJson();
  dotJson.erase("plidx"); // found by colour
  // A member the reader does not know, with nested values, must be passed over without harm to the
  // shape that holds it.
  dotJson["future"] = JsonValue::array({1, JsonValue::object({{"x", "y"}})});
  shapes.push_back(dotJson);
  shapes.push_back(holeJson({40, 40}, 8, "D", 4.0f));
  // No "D" iron has a pitch of 3, so this hole takes the 4 mm one by type. The "Z" hole below has
  // no match of either sort and makes the one unknown iron.
  shapes.push_back(holeJson({44, 40}, 9, "D", 3.0f));
  shapes.push_back(holeJson({48, 40}, 10, "Z", 2.5f));
  shapes.push_back(skivora::test::makeTemplate(TRectF(0, 0, 20, 10), 11)->toJson());
  JsonValue elsewhere = lineJson({0, 5}, {9, 5}, 12);
  // Neither the file's layer list nor the active layer has this id.
  elsewhere["layer"] = "77";
  shapes.push_back(elsewhere);
  JsonValue broken = lineJson({0, 6}, {9, 6}, 13);
  broken.erase("sp");
  shapes.push_back(broken);
  shapes.push_back("not a shape");
  return shapes;
}

std::string fileOf(const JsonValue& root)
{
  return jsonFileBytes(root);
}

} // namespace

TEST(DocumentFileStreamedRead, ReadsTheSameDocumentAsTheWholeParse)
{
  // Layer 2 is the active layer that readBothWays() sets, so it has to be in the list.
  const JsonValue layers = JsonValue::array({JsonValue{{"id", 0}, {"chk", "-1"}, {"nam", "Cut"}, {"indp", "0"}},
                                             JsonValue{{"id", 2}, {"chk", "0"}, {"nam", "Mark"}, {"indp", "-1"}}});
  const std::vector<JsonValue> shapes = everyKindOfShape();
  JsonValue whole = JsonValue::object();
  whole["meta"] = {{"file_type", "Skivora"}, {"memo", "a \u00e9 memo"}, {"extra", 1}};
  whole["layers"] = layers;
  whole["shapes"] = shapes;
  // A member called "shapes" deep inside a backdrop must not be taken for the root's own; the
  // "unknown" member below sets the same trap with real shapes.
  whole["backdrops"] = JsonValue::array({JsonValue{{"fullpath", "a.png"}, {"deep", {{"shapes", {1, 2}}}}}});
  whole["printareas"] = JsonValue::array({JsonValue{{"offset", {5.0, 6.0}}, {"target", false}, {"scalepos", 1}}});
  whole["unknown"] = {{"shapes", shapes}};

  // The shapes before the layers, and the text repeated so the last "shapes" is the one read.
  const std::string reordered =
      "{\"shapes\":" + writeJsonText(JsonValue(shapes)) + ",\"layers\":" + writeJsonText(layers) + "}";
  const std::string repeated = "{\"shapes\":[" + writeJsonText(shapes[0]) + "],\"layers\":" + writeJsonText(layers) +
                               ",\"shapes\":" + writeJsonText(JsonValue(shapes)) + "}";
  // Here the last "shapes" is no array. A streamed read has met good shapes by then and must still
  // end where the whole parse does.
  const std::string lastNotArray = "{\"shapes\":" + writeJsonText(JsonValue(shapes)) + ",\"shapes\":{\"a\":1}}";
  const std::string inArray = "[{\"shapes\":" + writeJsonText(JsonValue(shapes)) + "}]";
  std::string utf16 = "\xFF\xFE";
  // The writer escapes what is not ASCII, so a zero byte after each character is enough to make
  // UTF-16 in little-endian order.
  for (char ch : writeJsonText(whole)) utf16 += std::string{ch, '\0'};

  const std::vector<std::pair<const char*, std::string>> cases = {
      {"every kind", fileOf(whole)}, {"shapes first", reordered},
      {"shapes twice", repeated},    {"last shapes not an array", lastNotArray},
      {"root an array", inArray},    {"UTF-16", utf16},
      {"empty object", "{}"},        {"no shapes", "\xEF\xBB\xBF{\"shapes\":[]}"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const auto [parsed, streamed] = readBothWays(bytes);
    expectSame(parsed, streamed);
  }
  // The file of every kind reads as such, with its repairs and irons.
  const auto [parsed, streamed] = readBothWays(fileOf(whole));
  // Agreement alone would also hold if both reads failed, so the results are pinned: two
  // unreadable shapes, the line without "sp" and the string, and one iron made for "Z".
  EXPECT_TRUE(streamed.isDocument);
  EXPECT_EQ(streamed.unreadable, 2);
  EXPECT_EQ(streamed.unknownIrons, 1);
  EXPECT_NE(streamed.written.find("\"memo\":\"a \\u00E9 memo\""), std::string::npos);
}

TEST(DocumentFileStreamedRead, BrokenTextReadsAsNoDocumentAndKeepsNoIron)
{
  // An unknown iron's hole before the fault: the read is abandoned, its irons with it.
  const std::string hole = writeJsonText(holeJson({48, 40}, 10, "Z", 2.5f));
  const std::string line = writeJsonText(lineJson({0, 0}, {10, 0}, 1));
  // These brackets alone just reach the limit. Inside the root object and an array they go two
  // levels past it.
  const std::string deep = std::string(kMaxJsonNesting, '[') + std::string(kMaxJsonNesting, ']');
  // In the first five texts the hole comes before the fault. The third goes wrong after the shapes
  // have ended and the fourth after the root has closed, so the shapes may already have been
  // handled when the read has to be given up.
  const std::vector<std::string> texts = {
      "{\"shapes\":[" + hole + "," + line,
      "{\"shapes\":[" + hole + "," + deep + "]}",
      "{\"shapes\":[" + hole + "],\"backdrops\":[" + deep + "]}",
      "{\"shapes\":[" + hole + "]}}",
      "{\"shapes\":[" + hole + "," + line.substr(0, line.size() - 1) + "]}",
      "not json",
      "",
      "\xEF\xBB\xBF",
  };
  for (const std::string& text : texts) {
    // The trace is cut to 80 characters, since some of these texts are long.
    SCOPED_TRACE(text.substr(0, 80));
    const auto [parsed, streamed] = readBothWays(text);
    expectSame(parsed, streamed);
    EXPECT_FALSE(streamed.isDocument);
    EXPECT_EQ(streamed.unknownIrons, 0);
  }
}

TEST(DocumentFileStreamedRead, DemoDocumentsReadTheSameAsTheWholeParse)
{
  const auto folder = skivora::test::makeScratchFolder("demo-streamed");
  int documents = 0;
  for (const std::filesystem::path& file : ExtractBase64Zip(DemoProjectArchive(), folder)) {
    // Unpacking returns a path for folders and other files as well; the documents are picked out
    // by their extension.
    if (file.extension() != ".skc") continue;
    SCOPED_TRACE(file.filename().string());
    const auto [parsed, streamed] = readBothWays(readFileBytes(file));
    expectSame(parsed, streamed);
    EXPECT_TRUE(streamed.isDocument);
    ++documents;
  }
  // Guards against a loop that found nothing to compare and so passed without a check.
  EXPECT_GE(documents, 2);
}

// The text of the shapes handed on goes back to the system as the reading goes on; what lies
// around them (a memo and layers before, backdrops, print pages and a memo of a second "meta"
// after) is read whole, and the shapes read the same as from the whole parse.
TEST(DocumentFileStreamedRead, ALargeFileReadsTheSameAsTheWholeParse)
{
  const std::string memo(3 << 20, 'm'); // pages of text before the shapes
  std::vector<JsonValue> shapes;
  // The 15 kinds are repeated until there are 20,010 shapes. Their ids repeat with them, so the
  // renumbering has to work on nearly the whole file.
  const std::vector<JsonValue> kinds = everyKindOfShape();
  while (shapes.size() < 20000) shapes.insert(shapes.end(), kinds.begin(), kinds.end());
  const JsonValue layers = JsonValue::array({JsonValue{{"id", 0}, {"chk", "-1"}, {"nam", "Cut"}, {"indp", "0"}}});
  const JsonValue backdrops = JsonValue::array({JsonValue{{"fullpath", std::string(1 << 20, 'b') + ".png"}}});
  const std::string text = "\xEF\xBB\xBF{\"meta\":{\"memo\":\"" + memo + "\"},\"layers\":" + writeJsonText(layers) +
                           ",\"shapes\":" + writeJsonText(JsonValue(shapes)) +
                           ",\"backdrops\":" + writeJsonText(backdrops) +
                           ",\"printareas\":[{\"offset\":[5.0,6.0],\"target\":false,\"scalepos\":1}]}\r\n";
  // Keeps the file large enough to be a real trial of reading in parts, should the shapes' JSON
  // ever get shorter.
  ASSERT_GT(text.size(), size_t(10 << 20));
  const auto [parsed, streamed] = readBothWays(text);
  expectSame(parsed, streamed);
  // The memo lies before the shapes and the backdrop after them. Looking for both in full shows
  // that text on either side of the streamed part came through whole.
  EXPECT_NE(streamed.written.find("\"memo\":\"" + memo + "\""), std::string::npos);
  EXPECT_NE(streamed.written.find(writeJsonText(backdrops)), std::string::npos);
}

// A document is written piece by piece, never as one whole text: the pieces join to the file's
// bytes, and none is much larger than a megabyte.
TEST(DocumentFileWrite, ALargeDocumentIsHandedOnInPiecesThatJoinToItsBytes)
{
  TShapeList doc;
  doc.FMemo = "pieces";
  for (int i = 0; i < 30000; ++i) doc.add(makeLine({float(i), 0}, {float(i), 10}, i + 1), 0);
  std::string joined;
  size_t pieces = 0;
  size_t largest = 0;
  writeDocumentFileBytes(doc, {}, [&](std::string_view piece) {
    // The piece is a view that owns nothing, so its text is copied during the call.
    joined += piece;
    ++pieces;
    largest = std::max(largest, piece.size());
  });
  const std::string whole = documentFileBytes(doc, {});
  EXPECT_TRUE(joined == whole);
  // The total must be well above the size of one piece, or the bound on the largest piece would
  // prove nothing.
  EXPECT_GT(whole.size(), size_t(3 << 20));
  EXPECT_GT(pieces, size_t(3));
  // The 4,096 bytes allow a piece to run a little over the megabyte.
  EXPECT_LT(largest, size_t(1 << 20) + 4096);
  doc.clearAll();
}

// Regression: the refusal rounded both sizes up to whole megabytes, so a file a little past a
// limit that is no whole number of megabytes read "it would be 9 MB, more than the 9 MB". Both
// figures are in the limit's unit and rounded alike to the nearest, with a decimal or in a
// smaller unit where whole figures would read the same.
TEST(DocumentFileWrite, TheRefusalNamesASizeThatDiffersFromTheLimit)
{
  constexpr uint64_t MB = 1 << 20;
  // 9 MB and 1,000 bytes more both read 9.0 in megabytes, so kilobytes are used: 9216 and, with
  // 1000 / 1024 rounded up, 9217. 4500 and 4000 differ as 4.4 and 3.9 KB, but 4001 and 4000 are
  // both 3.9 KB and so appear in bytes.
  const struct {
    uint64_t bytes;
    uint64_t limit;
    const char* size;
    const char* most;
  } cases[] = {
      {uint64_t(8.7 * MB), uint64_t(8.6 * MB), "8.7 MB", "8.6 MB"},
      {uint64_t(9.6 * MB), 9 * MB, "10 MB", "9 MB"},
      {9 * MB + 1000, 9 * MB, "9217 KB", "9216 KB"},
      {3072 * MB, MB, "3072 MB", "1 MB"},
      {4500, 4000, "4.4 KB", "3.9 KB"},
      {4001, 4000, "4001 bytes", "4000 bytes"},
      {600, 500, "600 bytes", "500 bytes"},
  };
  for (const auto& c : cases) {
    const DocumentTooLargeError e("big.skc", c.bytes, c.limit);
    EXPECT_EQ(std::string(e.what()), std::string("big.skc was not written: it would be ") + c.size +
                                         ", more than the " + c.most + " this computer can open again.")
        << c.bytes << " of " << c.limit;
    // The message and the helper must give the same pair of figures, since the refusal check
    // further down builds its expected message from the helper.
    EXPECT_EQ(tooLargeFigures(c.bytes, c.limit), std::make_pair(std::string(c.size), std::string(c.most)));
  }
}

// A file that passes the limit as it is written is refused with its whole size, and leaves the
// old file, no temporary copy and no lock file; at the limit it is written.
TEST(DocumentFileWrite, AFilePastTheLimitAsItIsWrittenIsRefusedAndLeavesTheOldFile)
{
  const auto folder = skivora::test::makeScratchFolder("doc-streamed-limit");
  const auto file = folder / "large.skc";
  {
    std::ofstream(file) << "old";
  }
  TShapeList doc;
  // The 5,000 lines must come to more than 1 MiB as JSON. If a shape's text became much shorter,
  // the first call below would succeed and the count would have to grow.
  for (int i = 0; i < 5000; ++i) doc.add(makeLine({float(i), 0}, {float(i), 10}, i + 1), 0);
  const std::string bytes = documentFileBytes(doc, {});
  // The replacing code is given a function that produces the bytes, not their total, so the limit
  // is met while pieces are arriving.
  const auto write = [&](const ByteSink& sink) { writeDocumentFileBytes(doc, {}, sink); };
  try {
    replaceDocumentFile(file, write, 1 << 20);
    ADD_FAILURE() << "written past the limit";
  } catch (const DocumentTooLargeError& e) {
    // The message names the size of the complete file, not the amount reached when the limit was
    // passed, so the expected figure comes from bytes.size().
    const auto [size, limit] = tooLargeFigures(bytes.size(), 1 << 20);
    // The unit is left to tooLargeFigures(): 1 MiB starts with a 1 whether it is shown in whole
    // megabytes, with a decimal or as 1024 KB.
    EXPECT_EQ(limit.substr(0, 1), "1");
    EXPECT_EQ(std::string(e.what()), "large.skc was not written: it would be " + size + ", more than the " + limit +
                                         " this computer can open again.");
  }
  EXPECT_EQ(readFileBytes(file), "old");
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    ++entries;
    // Besides the count, this names a leftover temporary or lock file in the failure output.
    EXPECT_EQ(e.path().filename(), "large.skc");
  }
  EXPECT_EQ(entries, 1);

  // A limit equal to the size is still accepted, so refusal begins one byte further on. The
  // earlier refusal has not hindered this write to the same path.
  replaceDocumentFile(file, write, bytes.size());
  EXPECT_TRUE(readFileBytes(file) == bytes);
  doc.clearAll();
}
