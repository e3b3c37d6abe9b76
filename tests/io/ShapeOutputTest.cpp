// Every shape kind reaches a vector writer as the one item its kind makes, whatever the format:
// lines, Bézier curves, ellipses and arcs as themselves, dots (and holes written as dots) as dots
// of the export's radius, holes, texts and free outlines as their outline; unknown kinds as
// nothing.
#include "io/ShapeOutput.h"

#include "geometry/SKPath.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using skivora::CubicPiece;
using skivora::VectorArc;
using skivora::VectorStroke;

// Records item names and what each carries.
class RecordingWriter final : public skivora::VectorWriter {
public:
  std::vector<std::string> items;
  float lastDotRadius = 0;
  size_t lastArcPieces = 0;
  VectorStroke lastStroke;

  void line(TPointF, TPointF, const VectorStroke& s) override { add("line", s); }
  void bezier(const CubicPiece&, const TPathData&, const VectorStroke& s) override { add("bezier", s); }
  void ellipse(TPointF, float, float, float, const TPathData&, const VectorStroke& s) override { add("ellipse", s); }
  void arc(const VectorArc& a, const VectorStroke& s) override
  {
    lastArcPieces = a.cubicPieces().size();
    add("arc", s);
  }
  void dot(TPointF, float radius, const VectorStroke& s) override
  {
    lastDotRadius = radius;
    add("dot", s);
  }
  void outline(const TPathData&, const VectorStroke& s) override { add("outline", s); }

private:
  void add(const char* name, const VectorStroke& s)
  {
    items.push_back(name);
    lastStroke = s;
  }
};

std::unique_ptr<TSK_Path> shapeOfKind(const char* kind)
{
  auto s = std::make_unique<TSK_Path>(7, 0xFF102030, 4.0f, TStrokeDash::Dot, 1);
  s->FShapeType = ShapeKindOf(kind);
  s->Data().setData("M0,0 L1,1");
  return s;
}

TEST(ShapeOutput, EachKindIsOneItem)
{
  struct Case {
    const char* kind;
    bool holesAsDots;
    const char* item; // nullptr: nothing written
  };
  const Case cases[] = {
      {"LINE", false, "line"},       {"BEZIER", false, "bezier"},
      {"ELLIPSE", false, "ellipse"}, {"DOT", false, "dot"},
      {"S_HOLE", false, "outline"},  {"S_HOLE", true, "dot"},
      {"OTHER", false, "outline"},   {"TEXT", false, "outline"},
      {"line", false, "line"}, // kinds are read with letter case ignored
      {"CURVE", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.holesAsDots ? " as dots" : ""));
    RecordingWriter w;
    skivora::writeShape(*shapeOfKind(c.kind), w, {c.holesAsDots, 0.75f});
    if (!c.item) {
      EXPECT_TRUE(w.items.empty());
      continue;
    }
    ASSERT_EQ(w.items, std::vector<std::string>{c.item});
    EXPECT_EQ(w.lastStroke.color, 0xFF102030u);
    EXPECT_EQ(w.lastStroke.thickness, 4.0f);
    EXPECT_EQ(w.lastStroke.dash, TStrokeDash::Dot);
    EXPECT_EQ(w.lastStroke.paletteIndex, 7);
    if (std::string(c.item) == "dot") {
      EXPECT_EQ(w.lastDotRadius, 0.75f);
    }
  }
}

TEST(ShapeOutput, ArcGivesItsCubicPiecesOnDemand)
{
  TSK_Path arc(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
  arc.drawArcPath({0, 0}, {10, 10}, {10, 0}, {-10, 0}, 180);
  RecordingWriter w;
  skivora::writeShape(arc, w, {});
  EXPECT_EQ(w.items, std::vector<std::string>{"arc"});
  EXPECT_EQ(w.lastArcPieces, 2u);
  EXPECT_EQ(arc.FSweepAngle, 180.0f); // the shape itself is not changed
}

} // namespace
