// The kinds of shape: one enum, one text per kind (as files store it), read with letter case
// ignored everywhere; an unknown "type" text is kept and written back unchanged.
#include "geometry/ShapeKind.h"

#include "geometry/SKIntersections.h"
#include "geometry/SKPath.h"
#include "platform/Json.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

struct KindText {
  TShapeKind kind;
  const char* text;
};
// Unknown is left out because it has no single text: every unrecognised word reads as Unknown.
constexpr KindText kKinds[] = {
    {TShapeKind::Line, "LINE"},         {TShapeKind::Bezier, "BEZIER"}, {TShapeKind::Arc, "ARC"},
    {TShapeKind::Ellipse, "ELLIPSE"},   {TShapeKind::Dot, "DOT"},       {TShapeKind::Text, "TEXT"},
    {TShapeKind::StitchHole, "S_HOLE"}, {TShapeKind::Other, "OTHER"},
};

TEST(ShapeKind, EachKindHasItsStoredText)
{
  for (const KindText& k : kKinds) {
    SCOPED_TRACE(k.text);
    // ShapeKindText returns a C string, so the characters are compared and not the pointers.
    EXPECT_STREQ(ShapeKindText(k.kind), k.text);
    EXPECT_EQ(ShapeKindOf(k.text), k.kind);
  }
  EXPECT_STREQ(ShapeKindText(TShapeKind::Unknown), "");
}

// A shape of the kind named by a JSON "type" text; the rest of the object is a line's.
std::unique_ptr<TSK_Path> shapeOfType(const char* type)
{
  // Going through a line's own object supplies every required key, so only the "type" text varies
  // and it passes through the real reader.
  TSK_Path line(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
  line.drawLinePath({0, 0}, {10, 10});
  skivora::JsonValue jo = line.toJson();
  jo["type"] = type;
  auto s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
  s->loadJson(jo, nullptr);
  return s;
}

TEST(ShapeKind, LetterCaseIsIgnoredWhereverAKindIsRead)
{
  struct Case {
    const char* text;
    TShapeKind kind;
    // Known kinds are saved in their upper-case form, so "line" becomes "LINE". Unknown texts come
    // back exactly as read: "LINE " keeps its space, and "ARCS" is not taken for an ARC.
    const char* saved; // the "type" written back
  };
  const Case cases[] = {
      {"line", TShapeKind::Line, "LINE"},
      {"S_hole", TShapeKind::StitchHole, "S_HOLE"},
      {"", TShapeKind::Unknown, ""},
      {"CURVE", TShapeKind::Unknown, "CURVE"},
      {"LINE ", TShapeKind::Unknown, "LINE "},
      {"ARCS", TShapeKind::Unknown, "ARCS"},
      {"Spline", TShapeKind::Unknown, "Spline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ShapeKindOf(c.text), c.kind);
    const auto s = shapeOfType(c.text);
    EXPECT_EQ(s->Kind(), c.kind);
    EXPECT_TRUE(isKind(*s, c.kind));
    EXPECT_EQ(s->TypeText(), c.saved);
    EXPECT_EQ(s->toJson()["type"], c.saved);
    EXPECT_EQ(s->createCopy()->TypeText(), c.saved) << "a copy keeps an unknown kind's text";
  }
}

TEST(ShapeKind, IntersectionsOfLowerCaseKindsAreFound)
{
  auto a = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
  auto b = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 2);
  a->drawLinePath({0, 0}, {10, 10});
  b->drawLinePath({0, 10}, {10, 0});
  // The two diagonals of the square cross once, at (5,5). This count from shapes drawn directly is
  // the reference for the same pair read from lower-case files.
  const size_t upper = GetPathIntersections(a.get(), b.get()).size();
  EXPECT_EQ(upper, 1u);
  a = shapeOfType("line");
  // Taken from b itself, so its ends and id stay the same and only the spelling of the kind
  // changes.
  skivora::JsonValue jo = b->toJson();
  jo["type"] = "Line";
  b->loadJson(jo, nullptr);
  EXPECT_EQ(GetPathIntersections(a.get(), b.get()).size(), upper);
}

TEST(ShapeKind, LineArcAndBezierMakeChains)
{
  for (const KindText& k : kKinds) {
    SCOPED_TRACE(k.text);
    TSK_Path s(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
    // The shape has no geometry, so the answer can depend on the kind alone. Dots, holes, ellipses
    // and text never join a chain.
    s.FShapeType = k.kind;
    EXPECT_EQ(IsLineArcOrBezier(s),
              k.kind == TShapeKind::Line || k.kind == TShapeKind::Arc || k.kind == TShapeKind::Bezier);
  }
}

} // namespace
