// Drawings with extreme numbers through the STL export, as the dialog runs it:
//  - a shape whose points span more than single values hold (a Bézier with control points at
//    ±3·10^38) is left out, as a shape that is not finite is: the piece it closed is no piece;
//  - a piece that fits single values but lies too far out for the polygon operations gives the
//    state OutOfRange in pattern and jig mode, not the polygon library's own text, and saves
//    nothing;
//  - a model without a triangle is never saved as a success: no file is written and an old file
//    stays as it was;
//  - a piece too far out beside a normal one is left out and counted as such, never as a
//    chamfer or fillet too tight.
#include "geometry/FiniteGeometry.h"
#include "io/StlExportSession.h"
#include "io/StlPathPrep.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace skivora;
using namespace skivora::test;

// A piece of a Bézier from (0, 0) to (60, 0) with the given control points, closed by a line.
struct PieceWithCurve {
  std::vector<std::unique_ptr<TSK_Path>> shapes;

  PieceWithCurve(TPointF c1, TPointF c2)
  {
    shapes.push_back(makeBezier({0, 0}, c1, c2, {60, 0}, 1));
    shapes.push_back(makeLine({60, 0}, {0, 0}, 2));
  }
  std::vector<const TSK_Path*> selection() const
  {
    std::vector<const TSK_Path*> out;
    for (const auto& s : shapes) out.push_back(s.get());
    return out;
  }
};

TSTLExportOptions jigOptions()
{
  TSTLExportOptions o;
  o.TemplateMode = true;
  return o;
}

// Saves the session's model over a file holding "old" and checks that nothing was written.
void expectNotSaved(const StlExportSession& session, const TSTLExportOptions& o, const std::string& name)
{
  const auto file = makeScratchFolder("stl-extreme") / (name + ".stl");
  writeFileBytes(file, "old");
  const TSTLSaveResult saved = o.TemplateMode ? session.saveJig(file, o) : session.savePattern(file, o);
  EXPECT_FALSE(saved.ok());
  EXPECT_TRUE(saved.NoTriangles);
  EXPECT_TRUE(saved.Written.empty());
  EXPECT_EQ(readFileBytes(file), "old") << "the old file stays";
}

TEST(StlExtremeNumbers, ACurvePastSinglePrecisionIsLeftOutAndNothingIsSaved)
{
  const PieceWithCurve d({3e38f, -3e38f}, {-3e38f, 3e38f});
  EXPECT_FALSE(fitsSinglePrecision(*d.shapes[0]));
  EXPECT_TRUE(fitsSinglePrecision(*d.shapes[1]));
  for (const TSTLExportOptions& o : {TSTLExportOptions{}, jigOptions()}) {
    SCOPED_TRACE(o.TemplateMode ? "jig" : "pattern");
    StlExportSession session(d.selection(), {}, TUnitMode::umMM);
    const TSTLRebuildResult r = session.rebuild(o);
    EXPECT_EQ(r.State, TSTLRebuildState::NoClosedShapes) << "a line alone closes nothing" << r.Message;
    EXPECT_TRUE(session.triangles().empty());
    expectNotSaved(session, o, o.TemplateMode ? "curve-jig" : "curve-pattern");
  }
}

TEST(StlExtremeNumbers, PiecesTooFarOutSayOutOfRange)
{
  // A curve whose points fit single values, and a square of 10^14 mm: neither fits the grids of
  // the polygon operations.
  const PieceWithCurve curve({1e38f, 1e38f}, {1e38f, 1e38f});
  EXPECT_TRUE(fitsSinglePrecision(*curve.shapes[0]));
  std::vector<std::unique_ptr<TSK_Path>> square;
  const TPointF p[4] = {{1e14f, 0}, {2e14f, 0}, {2e14f, 1e14f}, {1e14f, 1e14f}};
  for (int i = 0; i < 4; ++i) square.push_back(makeLine(p[i], p[(i + 1) % 4], i + 1));
  const std::vector<const TSK_Path*> drawings[] = {
      curve.selection(), {square[0].get(), square[1].get(), square[2].get(), square[3].get()}};
  for (const auto& drawing : drawings)
    for (const TSTLExportOptions& o : {TSTLExportOptions{}, jigOptions()}) {
      SCOPED_TRACE(std::string(o.TemplateMode ? "jig " : "pattern ") + (drawing.size() == 2 ? "curve" : "square"));
      StlExportSession session(drawing, {}, TUnitMode::umMM);
      const TSTLRebuildResult r = session.rebuild(o);
      EXPECT_EQ(r.State, TSTLRebuildState::OutOfRange) << r.Message;
      EXPECT_TRUE(session.triangles().empty());
      expectNotSaved(session, o, o.TemplateMode ? "far-jig" : "far-pattern");
    }
}

// Regression: a piece at 10^9 to 3·10^20 mm beside a normal one was counted as a region whose
// chamfer or fillet was too tight (with both edge sizes 0), and one at 2·10^38 (pattern) or
// 3·10^20 (jig) was left out without a word. The normal piece is built; the far one is counted as
// left out for lying too far out, and no region as skipped. (A jig is built from its largest
// outline: at 10^9 mm the far piece is still within the jig's range and becomes the jig.)
TEST(StlExtremeNumbers, AFarPieceBesideANormalOneIsCountedAsTooFarOut)
{
  struct Case {
    float at, size;
    bool jigToo;
  };
  for (const Case& c :
       {Case{1e9f, 1e6f, false}, Case{1e14f, 1e11f, true}, Case{3e20f, 3e17f, true}, Case{2e38f, 20, true}}) {
    std::vector<std::unique_ptr<TSK_Path>> shapes;
    const auto square = [&shapes](float x, float size) {
      const TPointF p[4] = {{x, 0}, {x + size, 0}, {x + size, size}, {x, size}};
      for (int i = 0; i < 4; ++i) shapes.push_back(makeLine(p[i], p[(i + 1) % 4], int(shapes.size()) + 1));
    };
    square(0, 20);
    square(c.at, c.size);
    std::vector<const TSK_Path*> selection;
    for (const auto& s : shapes) selection.push_back(s.get());
    TSTLExportOptions pattern;
    pattern.EdgeTopSize = 0;
    pattern.EdgeBottomSize = 0;
    std::vector<TSTLExportOptions> modes{pattern};
    if (c.jigToo) modes.push_back(jigOptions());
    for (const TSTLExportOptions& o : modes) {
      SCOPED_TRACE(testing::Message() << (o.TemplateMode ? "jig " : "pattern ") << c.size << " mm at " << c.at);
      StlExportSession session(selection, {}, TUnitMode::umMM);
      const TSTLRebuildResult r = session.rebuild(o);
      EXPECT_EQ(r.State, TSTLRebuildState::Built) << r.Message;
      EXPECT_FALSE(session.triangles().empty());
      EXPECT_EQ(r.SkippedRegions, 0);
      EXPECT_GT(r.FarLeftOut, 0);
    }
  }
}

// Regression: a 20 mm piece at 10^9 mm or more has no area in single values (its corners round to
// the same numbers), so it was dropped before the export saw it and nothing was said. It is told
// as lying too far out, beside a normal piece and alone; a flat outline near the origin is not.
TEST(StlExtremeNumbers, APieceFlattenedByItsDistanceIsToldAsTooFarOut)
{
  struct Case {
    float at, height;
    bool withNormal;
    TSTLRebuildState state;
    int farLeftOut;
  };
  for (const Case& c :
       {Case{1e9f, 20, true, TSTLRebuildState::Built, 1}, Case{1e14f, 20, true, TSTLRebuildState::Built, 1},
        Case{3e20f, 20, true, TSTLRebuildState::Built, 1}, Case{1e9f, 20, false, TSTLRebuildState::OutOfRange, 1},
        Case{40, 0, true, TSTLRebuildState::Built, 0}}) {
    std::vector<std::unique_ptr<TSK_Path>> shapes;
    const auto rectangle = [&shapes](float x, float width, float height) {
      const TPointF p[4] = {{x, 0}, {x + width, 0}, {x + width, height}, {x, height}};
      for (int i = 0; i < 4; ++i) shapes.push_back(makeLine(p[i], p[(i + 1) % 4], int(shapes.size()) + 1));
    };
    if (c.withNormal) rectangle(0, 20, 20);
    rectangle(c.at, 20, c.height);
    std::vector<const TSK_Path*> selection;
    for (const auto& s : shapes) selection.push_back(s.get());
    TSTLExportOptions pattern;
    pattern.EdgeTopSize = 0;
    pattern.EdgeBottomSize = 0;
    for (const TSTLExportOptions& o : {pattern, jigOptions()}) {
      SCOPED_TRACE(testing::Message() << (o.TemplateMode ? "jig " : "pattern ") << c.height << " mm high at " << c.at
                                      << (c.withNormal ? " beside a normal piece" : " alone"));
      StlExportSession session(selection, {}, TUnitMode::umMM);
      const TSTLRebuildResult r = session.rebuild(o);
      EXPECT_EQ(r.State, c.state) << r.Message;
      EXPECT_EQ(r.FarLeftOut, c.farLeftOut);
      EXPECT_EQ(r.SkippedRegions, 0);
      EXPECT_EQ(session.triangles().empty(), c.state != TSTLRebuildState::Built);
    }
  }
}

} // namespace
