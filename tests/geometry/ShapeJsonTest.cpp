// The shape's JSON object: the exact members of a plain LINE, the write conditions of the
// optional members, byte-identical write → read → write for every kind, the required keys, the
// reader's conversions and repairs, and the refusals: non-finite numbers, malformed path text,
// braceless GUIDs. A white thread survives a save and reload.
#include "geometry/SKPath.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "stitching/PrickingIron.h"

#include <cmath>
#include <gtest/gtest.h>

using skivora::JsonValue;
using skivora::parseJsonText;
using skivora::writeJsonText;

namespace {

// The reader's callers read into a shape made like this.
std::unique_ptr<TSK_Path> freshShape()
{
  // The id, thickness and pallet index differ from those in lineObject (-1, 1.0 and -1 against 5,
  // 2.3 and 3), so a test can tell a field that was read from one the reader left alone.
  return std::make_unique<TSK_Path>(-1, TAlphaColors::Black, 1.0f, TStrokeDash::Solid, -1);
}

std::vector<std::string> keysOf(const JsonValue& jo)
{
  // Keys keep the object's own iteration order, which HoleMembers relies on to check where a
  // member is placed.
  std::vector<std::string> keys;
  for (auto it = jo.begin(); it != jo.end(); ++it) keys.push_back(it.key());
  return keys;
}

bool has(const JsonValue& jo, const char* key)
{
  return jo.contains(key);
}

// A valid LINE object to vary in the reader tests.
JsonValue lineObject()
{
  TSK_Path s(3, TAlphaColors::Red, 2.3f, TStrokeDash::Solid, 5);
  s.drawLinePath({0, 0}, {10, 5});
  return s.toJson();
}

// Returns the reader's error text, or "" when the object is accepted. Only ShapeJsonError is
// caught, so any other exception still fails the test. The shape is dropped afterwards; tests that
// look at fields must load one themselves.
std::string readMessage(const JsonValue& jo)
{
  auto s = freshShape();
  try {
    s->loadJson(jo, nullptr);
  } catch (const ShapeJsonError& e) {
    return e.what();
  }
  return "";
}

} // namespace

TEST(ShapeJsonWrite, PlainLineHasExactly36Members)
{
  TSK_Path s(3, TAlphaColors::Red, 2.3f, TStrokeDash::Solid, 5);
  s.drawLinePath({0, 0}, {10, 5});
  // A fixed GUID makes the whole text below comparable.
  s.FGUID = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
  const JsonValue jo = s.toJson();
  EXPECT_EQ(jo.size(), 36u);
  // The comparison covers member order and number format as well as values. Points are arrays of
  // numbers, while single numbers are strings. The thickness 2.3f is written as
  // 2.2999999523162842, the float's value to 17 significant digits.
  EXPECT_EQ(writeJsonText(jo),
            R"({"id":"5","type":"LINE","sp":[0.0,0.0],"ep":[10.0,5.0],"ct":[0.0,0.0],"w":"0.0","h":"0.0",)"
            R"("color":"Red","dash":"Solid","opc":"0.5","path":"M0,0 L10,5 ","rt":"0.0","st":"","inv":"0",)"
            R"("bz1":[0.0,0.0],"bz2":[0.0,0.0],"thk":"2.2999999523162842","la":"0.5","lb":"0.0","iv":"0",)"
            R"("ih":"0","sta":"0.0","swa":"0.0","tx":"","fs":"10.0","ff":"Meiryo UI","txst":"1.0","txrd":"0.0",)"
            R"("guid":"{01234567-89AB-CDEF-0123-456789ABCDEF}","nm":"","gid":"0","dim":"0","arst":"0",)"
            R"("ared":"0","layer":"0","plidx":"3"})");
}

TEST(ShapeJsonWrite, HoleMembers)
{
  const auto ironOwner = std::make_shared<TPrickingIron>();
  TPrickingIron& iron = *ironOwner; // holes share their iron
  iron.FBladeType = "D";
  iron.FPitch = 3.38f;
  TSK_Path hole(0, TAlphaColors::Black, 1.0f, TStrokeDash::Solid, 8);
  // Loading is what attaches the iron here. The object says LINE and the load overwrites the kind,
  // so the kind has to be set after it.
  hole.loadJson(lineObject(), ironOwner);
  hole.FShapeType = TShapeKind::StitchHole;

  JsonValue jo = hole.toJson();
  for (const char* key : {"StcIn", "StcOut", "PrevStId", "NextStId", "asss"}) EXPECT_TRUE(has(jo, key)) << key;
  for (const char* key : {"thcl", "thcd", "thdia"}) EXPECT_FALSE(has(jo, key)) << key;
  EXPECT_EQ(writeJsonText(jo["pr"]), R"({"bt":"D","p":"3.380000114440918"})");
  EXPECT_EQ(jo["PrevStId"], "-1");
  // The 36 members of a plain line plus "pr", "StcIn", "StcOut", "PrevStId", "NextStId" and
  // "asss".
  EXPECT_EQ(jo.size(), 42u);
  const auto keys = keysOf(jo);
  // Index 23 lies directly after "swa" and before "tx", so the iron goes into the middle of the
  // object rather than at its end.
  EXPECT_EQ(keys[23], "pr");
  EXPECT_EQ(keys.back(), "asss");

  hole.FThreadColor = 0xFF123456;
  hole.FThreadCode = "A12";
  hole.FThreadDiameter = 0.6f;
  jo = hole.toJson();
  EXPECT_EQ(jo["thcl"], "#FF123456");
  EXPECT_EQ(jo["thcd"], "A12");
  // This has 15 significant digits where "thk" gets 17. Both exceed the nine a float needs to come
  // back unchanged.
  EXPECT_EQ(jo["thdia"], "0.600000023841858");
  const auto allKeys = keysOf(jo);
  // Thread members are inserted before "asss", which stays last whether or not they are present.
  const std::vector<std::string> tail(allKeys.end() - 4, allKeys.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"thcl", "thcd", "thdia", "asss"}));

  // Thread data belongs to holes only.
  TSK_Path line(0, TAlphaColors::Black, 1.0f, TStrokeDash::Solid, 9);
  line.FThreadColor = 0xFF123456;
  line.FThreadDiameter = 0.6f;
  line.FAlwaysShowStitchSimulator = true;
  for (const char* key : {"thcl", "thdia", "asss", "StcIn", "pr"}) EXPECT_FALSE(has(line.toJson(), key)) << key;
}

TEST(ShapeJsonWrite, ConditionalMembers)
{
  TSK_Path text(0, TAlphaColors::Black, 1.0f, TStrokeDash::Solid, 1);
  text.FShapeType = TShapeKind::Text;
  // Text fill is on by default and then not written. "TxFl" appears only when a TEXT has it off;
  // the line below has it off too and still writes nothing.
  EXPECT_FALSE(has(text.toJson(), "TxFl"));
  text.FTextFill = false;
  EXPECT_EQ(text.toJson()["TxFl"], "0");
  TSK_Path line(0, TAlphaColors::Black, 1.0f, TStrokeDash::Solid, 1);
  line.drawLinePath({0, 0}, {1, 1});
  line.FTextFill = false;
  EXPECT_FALSE(has(line.toJson(), "TxFl"));

  // A scale this close to 1 counts as unscaled. The limit lies between a deviation of 0.0005,
  // which is dropped, and 0.001, which is written.
  line.FCatalogScale = {1.0005f, 1};
  EXPECT_FALSE(has(line.toJson(), "ctlgscl"));
  line.FCatalogScale = {1.001f, 1};
  EXPECT_TRUE(has(line.toJson(), "ctlgscl"));

  // Zero and negative ids both mean that the shape belongs to no mandala, and then all five
  // members are left out together.
  for (int32_t mandala : {0, -3}) {
    line.FMandalaID = mandala;
    for (const char* key : {"manid", "msecid", "mdrctr", "nummndl", "mdrrtt"})
      EXPECT_FALSE(has(line.toJson(), key)) << mandala << key;
  }
  line.FMandalaID = 4;
  line.FMandalaRotation = 45;
  const JsonValue jo = line.toJson();
  EXPECT_EQ(jo["manid"], "4");
  EXPECT_EQ(jo["mdrrtt"], "45.0");

  EXPECT_FALSE(has(jo, "ctlg"));
  EXPECT_FALSE(has(jo, "sbzos"));
  line.FCatalogGUID = "{11111111-2222-3333-4444-555555555555}";
  line.FCatalogRotation = 45;
  line.FShowBezierOffsetSupport = true;
  const JsonValue withCatalog = line.toJson();
  EXPECT_EQ(withCatalog["ctlg"], "{11111111-2222-3333-4444-555555555555}");
  // The catalog rotation is written as "45", while the mandala rotation of the same value above is
  // "45.0". The two formats must stay apart for files to remain byte-identical.
  EXPECT_EQ(withCatalog["ctlgrt"], "45");
  // True is written as "-1" here. The reader's conversion of "inv" below accepts both "-1" and "1"
  // as true.
  EXPECT_EQ(withCatalog["sbzos"], "-1");
}

TEST(ShapeJsonWrite, NonFiniteNumbersAreNeverWritten)
{
  TSK_Path s(0, TAlphaColors::Black, 1.0f, TStrokeDash::Solid, 1);
  s.drawLinePath({0, 0}, {1, 1});
  // The bad values sit in a plain number, a point and the path, since each of these is written in
  // its own form.
  s.FWidth = std::numeric_limits<float>::quiet_NaN();
  s.FHeight = std::numeric_limits<float>::infinity();
  s.FCenter = {std::numeric_limits<float>::quiet_NaN(), 1};
  s.Data().LineTo({std::numeric_limits<float>::infinity(), 2});
  const std::string text = writeJsonText(s.toJson());
  // The search runs over the whole text, keys included. The key "inv" does not match "inf", and
  // the hex digits of a GUID cannot form any of these words.
  for (const char* bad : {"nan", "NAN", "inf", "INF"}) EXPECT_EQ(text.find(bad), std::string::npos) << bad;
  auto back = freshShape();
  ASSERT_NO_THROW(back->loadJson(parseJsonText(text), nullptr));
  EXPECT_EQ(back->FWidth, 0.0f);
  // The move and both lines are still there: the infinite point is replaced by something readable
  // and its command is not dropped.
  EXPECT_EQ(back->Data().Count(), 3);
}

namespace {

// One shape to send through the round trip. The build function changes a shape that already has
// its constructor values, and the name labels failures and also picks the case that gets an iron.
struct RoundTripCase {
  const char* name;
  std::function<void(TSK_Path&)> build;
};

} // namespace

TEST(ShapeJsonRoundTrip, WriteReadWriteIsByteIdenticalForEveryKind)
{
  const auto ironOwner = std::make_shared<TPrickingIron>();
  TPrickingIron& iron = *ironOwner; // holes share their iron
  iron.FBladeType = "R";
  iron.FPitch = 3.96875f;
  const RoundTripCase cases[] = {
      {"LINE",
       [](TSK_Path& s) {
         // None of these coordinates is exact in binary, so a writer that rounds too early would
         // change the text on the second pass.
         s.drawLinePath({0.1f, 0.3f}, {-12.345f, 7.77f});
       }},
      {"vertical LINE",
       [](TSK_Path& s) {
         // A vertical line has no finite slope, which makes its stored line parameters a special
         // case.
         s.drawLinePath({3, 0}, {3, 9});
       }},
      {"BEZIER",
       [](TSK_Path& s) {
         s.drawBezierPath({0, 0}, {1.3f, 4.1f}, {5.2f, -3.3f}, {9.9f, 0.01f});
       }},
      {"ARC",
       [](TSK_Path& s) {
         s.drawArcPath({5, 5}, {3.3f, 3.3f}, {8.3f, 5}, {5, 8.3f}, -123.4f);
       }},
      {"ELLIPSE",
       [](TSK_Path& s) {
         s.drawEllipsePath({10, 20}, 8.1f, 4.7f);
       }},
      {"DOT",
       [](TSK_Path& s) {
         s.drawDotPath({1.5f, -2.5f}, 0.35f);
       }},
      {"TEXT",
       [](TSK_Path& s) {
         s.FShapeType = TShapeKind::Text;
         s.FStartPt = {4, 5};
         // Quotes, a slash and non-ASCII letters test that escaping and UTF-8 come back to the
         // same bytes.
         s.FText = "Grüße \"quoted\" / 日本";
         s.FFontFamily = "DejaVu Sans";
         s.FFontSize = 12.5f;
         s.FTextStretch = 0.8f;
         s.FTextRadius = 30;
         s.FTextFill = false;
         s.FRotation = 15;
         s.Data().setData("M0,0 L1,0 L1,1 Z M2,2 L3,3 ");
       }},
      {"S_HOLE",
       [](TSK_Path& s) {
         s.drawDotPath({2, 2}, 0.5f);
         s.FShapeType = TShapeKind::StitchHole;
         s.FStitchType = "R";
         s.FStitchInversed = true;
         s.FStitchIn = {1.9f, 2.1f};
         s.FStitchOut = {2.1f, 1.9f};
         s.FPrevStitchID = 12;
         s.FNextStitchID = 14;
         s.FThreadColor = TAlphaColors::White;
         s.FThreadCode = "W-01";
         s.FThreadDiameter = 0.55f;
         s.FAlwaysShowStitchSimulator = true;
       }},
      {"OTHER with everything optional",
       [](TSK_Path& s) {
         s.Data().setData("M0,0 C1,2 3,4 5,6 L7,8 Z ");
         s.FName = "piece";
         s.FGroupID = 77;
         s.FIsDimensionLine = true;
         s.FShowArrowSt = true;
         s.FShowArrowEd = true;
         s.FMandalaID = 3;
         s.FMandalaSectionID = 2;
         s.FMandalaCenter = {0.7f, 0.9f};
         s.FNumMandalaSections = 6;
         s.FMandalaRotation = 60;
         s.FLayerID = 4;
         s.FCatalogGUID = "{ABCDEF01-2345-6789-ABCD-EF0123456789}";
         s.FCatalogRotation = 12.3f;
         s.FShowBezierOffsetSupport = true;
         s.FCatalogScale = {1.25f, 0.75f};
         s.FOpacity = 0.3f;
         // A half-transparent colour with no name has to travel as hex digits, alpha included.
         s.FColor = 0x80123456;
         s.FDash = TStrokeDash::DashDotDot;
         // A very small and a very large value, where number formatting tends to switch to
         // exponents.
         s.FWidth = 1e-7f;
         s.FHeight = 3e20f;
       }},
  };
  for (const auto& c : cases) {
    TSK_Path s(6, TAlphaColors::Navy, 0.3f, TStrokeDash::Dot, 21);
    c.build(s);
    // Wrapping the literal in std::string compares the characters; two plain char pointers would
    // compare addresses.
    std::shared_ptr<const TPrickingIron> pr = c.name == std::string("S_HOLE") ? ironOwner : nullptr;
    // The argument is complete before loadJson begins, so the shape can be read from its own
    // object.
    if (pr) s.loadJson(s.toJson(), pr); // a hole's iron comes in with its object
    const std::string first = writeJsonText(s.toJson());
    auto back = freshShape();
    back->loadJson(parseJsonText(first), pr);
    // Comparing texts covers every written member at once, so a member added to the writer but
    // forgotten in the reader shows up as soon as a case gives it a value other than its default.
    EXPECT_EQ(writeJsonText(back->toJson()), first) << c.name;
    EXPECT_EQ(back->FGUID, s.FGUID) << c.name;
  }
}

TEST(ShapeJsonRead, EveryRequiredKeyIsNeeded)
{
  // These are 22 of the 36 members of a plain line. Files without one of the others, such as "opc"
  // or "guid", must still open.
  const char* required[] = {"id", "type", "sp",  "ep",  "ct",  "w",  "h",  "color", "dash", "path", "rt",
                            "st", "inv",  "bz1", "bz2", "thk", "la", "lb", "iv",    "ih",   "sta",  "swa"};
  // The unchanged object has to read cleanly first, otherwise the messages below could come from
  // some other fault.
  ASSERT_EQ(readMessage(lineObject()), "");
  for (const char* key : required) {
    JsonValue jo = lineObject();
    jo.erase(key);
    const std::string message = readMessage(jo);
    // The key is searched with its quotes, so that "w" is not found inside "swa".
    EXPECT_NE(message.find(std::string("\"") + key + "\""), std::string::npos) << key << ": " << message;
  }
  // Keys are compared exactly.
  JsonValue jo = lineObject();
  jo["W"] = jo["w"];
  jo.erase("w");
  EXPECT_NE(readMessage(jo).find("\"w\""), std::string::npos);
}

TEST(ShapeJsonRead, FieldsBeforeAFailureKeepTheirNewValues)
{
  // The reader assigns fields as it goes and does not roll back. "id", "type" and "ep" are read
  // before "w", and "thk" after it. A caller that catches the error holds a half-read shape.
  JsonValue jo = lineObject();
  jo.erase("w");
  auto s = freshShape();
  EXPECT_THROW(s->loadJson(jo, nullptr), ShapeJsonError);
  EXPECT_EQ(s->ID(), 5);
  EXPECT_EQ(s->FShapeType, TShapeKind::Line);
  EXPECT_EQ(s->FEndPt, TPointF(10, 5));
  EXPECT_EQ(s->FThickness, 1.0f); // not reached
}

TEST(ShapeJsonRead, OptionalKeysKeepOrResetTheirFields)
{
  JsonValue jo = lineObject();
  jo.erase("opc");
  jo.erase("tx");
  jo.erase("guid");
  jo.erase("plidx");
  auto s = freshShape();
  const std::string guid = s->FGUID;
  // Thread and catalog fields get values first because a missing key resets them. A missing "opc",
  // "guid" or "plidx" instead keeps what the shape had.
  s->FThreadColor = 0xFF112233;
  s->FThreadCode = "X";
  s->FThreadDiameter = 1;
  s->FCatalogGUID = "{11111111-2222-3333-4444-555555555555}";
  s->FCatalogRotation = 3;
  s->loadJson(jo, nullptr);
  EXPECT_EQ(s->FOpacity, 0.5f);
  EXPECT_EQ(s->FGUID, guid);
  EXPECT_EQ(s->FPalletIndex, -1);
  EXPECT_FALSE(s->FThreadColor.has_value());
  EXPECT_EQ(s->FThreadCode, "");
  EXPECT_EQ(s->FThreadDiameter, 0.0f);
  EXPECT_EQ(s->FCatalogGUID, EmptyGuidString);
  EXPECT_EQ(s->FCatalogRotation, 0.0f);
}

TEST(ShapeJsonRead, UnwrittenFieldsComeBackAsDefaults)
{
  TSK_Path line(0, TAlphaColors::Black, 1.0f, TStrokeDash::Solid, 2);
  line.drawLinePath({0, 0}, {1, 1});
  // A line does not write its text fill or thread, so these two values are lost on purpose and the
  // reader returns the defaults.
  line.FTextFill = false;
  line.FThreadColor = 0xFF123456;
  auto back = freshShape();
  back->loadJson(line.toJson(), nullptr);
  EXPECT_TRUE(back->FTextFill);
  EXPECT_FALSE(back->FThreadColor.has_value());
}

TEST(ShapeJsonRead, WhiteThreadSurvivesAndUnsetStaysUnset)
{
  TSK_Path hole(0, TAlphaColors::Black, 1.0f, TStrokeDash::Solid, 2);
  hole.drawDotPath({0, 0}, 0.4f);
  hole.FShapeType = TShapeKind::StitchHole;
  hole.FThreadColor = TAlphaColors::White;
  JsonValue jo = hole.toJson();
  // White is written by name like any other colour; it must not stand for "no thread".
  EXPECT_EQ(jo["thcl"], "White");
  auto back = freshShape();
  back->loadJson(jo, nullptr);
  EXPECT_EQ(back->FThreadColor, TAlphaColors::White);

  // An unset thread colour writes no key at all, which is what keeps it apart from white when the
  // file is read again.
  hole.FThreadColor.reset();
  jo = hole.toJson();
  EXPECT_FALSE(has(jo, "thcl"));
  back = freshShape();
  back->loadJson(jo, nullptr);
  EXPECT_FALSE(back->FThreadColor.has_value());
}

TEST(ShapeJsonRead, EllipseStartOnItsCentreIsMovedToTheLeftmostPoint)
{
  JsonValue jo = lineObject();
  jo["type"] = "ELLIPSE";
  jo["ct"] = {10.0, 20.0};
  // The start is 0.004 off the centre on each axis, which still counts as lying on it.
  jo["sp"] = {10.004, 19.996};
  jo["ep"] = {1.0, 1.0};
  jo["w"] = "8.0";
  auto s = freshShape();
  s->loadJson(jo, nullptr);
  // Centre x 10 less half the width of 8 gives 6, at the centre's y of 20. The end point is
  // replaced as well, although it was nowhere near the centre.
  EXPECT_EQ(s->FStartPt, TPointF(6, 20));
  EXPECT_EQ(s->FEndPt, TPointF(6, 20));

  // The same numbers on an ARC stay as they are, so the repair is limited to ellipses.
  jo["type"] = "ARC";
  s = freshShape();
  s->loadJson(jo, nullptr);
  EXPECT_EQ(s->FStartPt, TPointF(10.004f, 19.996f));
}

TEST(ShapeJsonRead, ShapeWithoutKindAndCentreGetsTheMiddleOfItsEnds)
{
  JsonValue jo = lineObject();
  jo["type"] = "";
  jo["ct"] = {0.0, 0.0};
  auto s = freshShape();
  s->loadJson(jo, nullptr);
  // The ends are (0,0) and (10,5), so the middle is (5, 2.5).
  EXPECT_EQ(s->FCenter, TPointF(5, 2.5f));
}

TEST(ShapeJsonRead, ValueConversions)
{
  // Flags may come as JSON booleans or as text, with words in either letter case seen here. Other
  // words, such as "yes", are errors, as UnconvertibleValuesAreErrors shows.
  const struct {
    JsonValue value;
    bool expected;
  } bools[] = {{"-1", true}, {"1", true}, {true, true}, {"True", true}, {"0", false}, {false, false}, {"false", false}};
  for (const auto& b : bools) {
    JsonValue jo = lineObject();
    jo["inv"] = b.value;
    auto s = freshShape();
    s->loadJson(jo, nullptr);
    EXPECT_EQ(s->FStitchInversed, b.expected) << b.value.dump();
  }

  JsonValue jo = lineObject();
  jo["id"] = 17;
  jo["w"] = 2.5;
  jo["h"] = "1e-3";
  // Each coordinate is converted by itself, so text and numbers may be mixed within one point.
  jo["sp"] = {"1.5", 2};
  // The "cla" prefix is accepted on colour names, and the colour is the same as plain "Red".
  jo["color"] = "claRed";
  jo["gid"] = "-4";
  // Lower-case hex digits are stored in upper case, so GUIDs that differ only in case end up as
  // equal strings.
  jo["guid"] = "{abcdef01-2345-6789-abcd-ef0123456789}";
  jo["dash"] = "DashDot";
  jo["unknown"] = "ignored";
  auto s = freshShape();
  s->loadJson(jo, nullptr);
  EXPECT_EQ(s->ID(), 17);
  EXPECT_EQ(s->FWidth, 2.5f);
  EXPECT_EQ(s->FHeight, 0.001f);
  EXPECT_EQ(s->FStartPt, TPointF(1.5f, 2));
  EXPECT_EQ(s->FColor, TAlphaColors::Red);
  EXPECT_EQ(s->FGroupID, -4);
  EXPECT_EQ(s->FGUID, "{ABCDEF01-2345-6789-ABCD-EF0123456789}");
  EXPECT_EQ(s->FDash, TStrokeDash::DashDot);

  jo["dash"] = "Wavy"; // unknown dash names draw solid
  s = freshShape();
  s->loadJson(jo, nullptr);
  EXPECT_EQ(s->FDash, TStrokeDash::Solid);
}

TEST(ShapeJsonRead, PrickingIronIsAttachedWhateverTheKind)
{
  const auto ironOwner = std::make_shared<TPrickingIron>();
  TPrickingIron& iron = *ironOwner; // holes share their iron
  auto s = freshShape();
  s->loadJson(lineObject(), ironOwner);
  // The shape refers to the very iron passed in and not to a copy, even though the object is a
  // LINE without "pr".
  EXPECT_EQ(s->PrickingIron(), &iron);
}

TEST(ShapeJsonRead, UnconvertibleValuesAreErrors)
{
  // 1e39 is a valid double but exceeds the largest float, about 3.4e38, and 4294967296 is 2^32,
  // which would wrap to 0 in 32 bits. Both must be refused, not narrowed. Optional keys such as
  // "opc" or "ctlg" may be missing, but once present they have to convert.
  const struct {
    const char* key;
    JsonValue value;
  } cases[] = {
      {"w", "abc"},
      {"w", "NaN"},
      {"w", "inf"},
      {"w", "1e39"},
      {"h", 1e39},
      {"thk", "-Infinity"},
      {"sp", {1e39, 0.0}},
      {"sp", {"nan", 0.0}},
      {"ep", {1.0}},
      {"ct", "1,2"},
      {"id", "1.5"},
      {"id", "4294967296"},
      {"id", 4294967296.0},
      {"color", "Notacolour"},
      {"guid", "ABCDEF01-2345-6789-ABCD-EF0123456789"},
      {"ctlg", "{nope}"},
      {"inv", "yes"},
      {"type", 5},
      {"opc", "1e40"},
      {"thdia", "nan"},
      {"ctlgscl", {1.0}},
  };
  for (const auto& c : cases) {
    JsonValue jo = lineObject();
    jo[c.key] = c.value;
    const std::string message = readMessage(jo);
    EXPECT_NE(message.find(std::string("\"") + c.key + "\""), std::string::npos)
        << c.key << " = " << c.value.dump() << ": " << message;
  }
  // An array in place of the object has no key to name, so only the presence of a message is
  // checked.
  EXPECT_NE(readMessage(JsonValue::array()), "");
}

TEST(ShapeJsonRead, MalformedPathIsAnErrorNotACrash)
{
  // The cases are a command without its numbers, text that is no path, a curve cut short, a number
  // beyond float, one beyond double, and signs without digits.
  const char* paths[] = {"M1,2 L", "hello", "M1,2 C1,2 3", "M1e39,0 L1,1 ", "M0,0 L1,1e400 ", "M-,- L "};
  for (const char* path : paths) {
    JsonValue jo = lineObject();
    jo["path"] = path;
    auto s = freshShape();
    const std::string message = readMessage(jo);
    EXPECT_NE(message.find("\"path\""), std::string::npos) << path << ": " << message;
  }
  // Other SVG path data is accepted and becomes the four written commands.
  JsonValue jo = lineObject();
  // Relative commands are resolved from the current point: h2 goes from (1,1) to (3,1), then v2 to
  // (3,3). The result is stored in absolute form.
  jo["path"] = "m1 1 h2 v2 z";
  auto s = freshShape();
  s->loadJson(jo, nullptr);
  EXPECT_EQ(s->Data().Data(), "M1,1 L3,1 L3,3 Z ");
}

TEST(ShapeJsonRead, SweepOfThousandsOfTurnsIsFolded)
{
  // Sweeps up to two turns read as written (the arc builder stores them); beyond, the whole
  // turns go, so no later split or export works through millions of pieces.
  const struct {
    const char* text;
    // Folding keeps the sign and applies only beyond 720 degrees, so -720 itself stays. For 1e7,
    // 27777 turns make 9999720 and 280 remain.
    float sweep;
  } cases[] = {
      {"365", 365}, {"-720", -720}, {"1e7", 280}, {"-1e7", -280}, {"1e30", float(std::fmod(double(1e30f), 360.0))}};
  for (const auto& c : cases) {
    JsonValue jo = lineObject();
    jo["type"] = "ARC";
    jo["swa"] = c.text;
    auto s = freshShape();
    s->loadJson(jo, nullptr);
    EXPECT_FLOAT_EQ(s->FSweepAngle, c.sweep) << c.text;
  }
}

TEST(ShapeJsonRead, PathsBeyondOneBillionAreRead)
{
  // A LINE ending at (2e9, 0) was saved and then dropped on the next open.
  auto line = freshShape();
  line->drawLinePath({0, 0}, {2e9f, 0});
  auto back = freshShape();
  back->loadJson(parseJsonText(writeJsonText(line->toJson())), nullptr);
  EXPECT_EQ(back->Data(), line->Data());
  EXPECT_EQ(back->FEndPt, TPointF(2e9f, 0));
}

TEST(ShapeJsonDash, NamesBothWays)
{
  const struct {
    TStrokeDash dash;
    const char* name;
  } names[] = {{TStrokeDash::Solid, "Solid"},
               {TStrokeDash::Dash, "Dash"},
               {TStrokeDash::Dot, "Dot"},
               {TStrokeDash::DashDot, "DashDot"},
               {TStrokeDash::DashDotDot, "DashDotDot"},
               {TStrokeDash::Custom, "Custom"}};
  for (const auto& n : names) {
    EXPECT_EQ(StrokeDashToName(n.dash), n.name);
    EXPECT_EQ(StrokeDashFromName(n.name), n.dash);
  }
  // Dash names are compared with their letter case, unlike shape kinds. An unknown name gives no
  // value here, and it is the shape reader that turns it into Solid.
  EXPECT_FALSE(StrokeDashFromName("dash").has_value());
  EXPECT_FALSE(StrokeDashFromName("").has_value());
}
