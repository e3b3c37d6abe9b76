// The kinds of shape: one enum, one text per kind (as files store it), one kind test that counts
// letter case, and the intersection finder's test that ignores it.
#include "geometry/ShapeKind.h"

#include "geometry/SKIntersections.h"
#include "geometry/SKPath.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

struct KindText {
  TShapeKind kind;
  const char* text;
};
constexpr KindText kKinds[] = {
    {TShapeKind::Line, "LINE"},         {TShapeKind::Bezier, "BEZIER"}, {TShapeKind::Arc, "ARC"},
    {TShapeKind::Ellipse, "ELLIPSE"},   {TShapeKind::Dot, "DOT"},       {TShapeKind::Text, "TEXT"},
    {TShapeKind::StitchHole, "S_HOLE"}, {TShapeKind::Other, "OTHER"},
};

TEST(ShapeKind, EachKindHasItsStoredText)
{
  for (const KindText& k : kKinds) {
    SCOPED_TRACE(k.text);
    EXPECT_STREQ(ShapeKindText(k.kind), k.text);
    EXPECT_EQ(ShapeKindOf(k.text), k.kind);
    EXPECT_EQ(ShapeKindOfIgnoringCase(k.text), k.kind);
  }
  EXPECT_STREQ(ShapeKindText(TShapeKind::Unknown), "");
}

TEST(ShapeKind, LetterCaseCountsExceptForTheIntersectionFinder)
{
  struct Case {
    const char* text;
    TShapeKind exact;
    TShapeKind ignoringCase;
  };
  const Case cases[] = {
      {"line", TShapeKind::Unknown, TShapeKind::Line},     {"S_hole", TShapeKind::Unknown, TShapeKind::StitchHole},
      {"", TShapeKind::Unknown, TShapeKind::Unknown},      {"CURVE", TShapeKind::Unknown, TShapeKind::Unknown},
      {"LINE ", TShapeKind::Unknown, TShapeKind::Unknown}, {"ARCS", TShapeKind::Unknown, TShapeKind::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ShapeKindOf(c.text), c.exact);
    EXPECT_EQ(ShapeKindOfIgnoringCase(c.text), c.ignoringCase);
    TSK_Path s(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
    s.FShapeType = c.text;
    EXPECT_EQ(s.Kind(), c.exact);
    EXPECT_TRUE(isKind(s, c.exact));
    EXPECT_TRUE(isKindIgnoringCase(s, c.ignoringCase));
  }
}

TEST(ShapeKind, IntersectionsOfLowerCaseKindsAreFound)
{
  auto a = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
  auto b = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 2);
  a->drawLinePath({0, 0}, {10, 10});
  b->drawLinePath({0, 10}, {10, 0});
  const size_t upper = GetPathIntersections(a.get(), b.get()).size();
  a->FShapeType = "line";
  b->FShapeType = "Line";
  EXPECT_EQ(upper, 1u);
  EXPECT_EQ(GetPathIntersections(a.get(), b.get()).size(), upper);
}

TEST(ShapeKind, LineArcAndBezierMakeChains)
{
  for (const KindText& k : kKinds) {
    SCOPED_TRACE(k.text);
    TSK_Path s(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
    s.FShapeType = k.text;
    EXPECT_EQ(IsLineArcOrBezier(s),
              k.kind == TShapeKind::Line || k.kind == TShapeKind::Arc || k.kind == TShapeKind::Bezier);
  }
}

} // namespace
