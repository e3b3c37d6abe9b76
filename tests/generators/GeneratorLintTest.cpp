// A generator's own shapes pass the drawing check on an empty drawing:
// - the dice cup's wall outline, its stitching lines, the side-seam marks and the seam lines
//   between them, the bottom and its stitching circle, for the default cup, the 70/50/100 cup, a
//   cup wider at the bottom, a wide shallow one and a straight cylinder. The marks are made as the
//   window makes them, with the distance-mark tool; the holes are left out (the check does not
//   look at them);
// - the box joint's closed box and its open boxes with each lid, the jigsaw puzzle with straight
//   and with knobbed borders, the watch band.
#include "GeneratorTestSupport.h"
#include "canvas/EditorCanvasQueries.h"
#include "document/InputState.h"
#include "document/SnapState.h"
#include "generators/BoxJoint.h"
#include "generators/DiceCup.h"
#include "generators/Jigsaw.h"
#include "generators/PaletteEntryPen.h"
#include "generators/WatchBand.h"
#include "tools/DrawingLint.h"
#include "tools/MarkingTools.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

namespace {

class MarkingCupTools final : public DiceCupTools {
public:
  explicit MarkingCupTools(GeneratorEditor& editor) : m_editor(editor) {}

  TSK_Path* AddDistanceMark(TPointF from, TPointF towards, float distance) override
  {
    EditorState& s = m_editor.state;
    MarkingToolOptions options;
    options.markingDistance = distance;
    s.snap.FStickyExists = false;
    s.input.Clicked_Points = {from};
    TSK_Path* tick = AddDistanceMarks(m_editor.ctx, queryContextOf(s, s.document.FIntersections, m_editor.palette),
                                      towards, options);
    s.input.Clicked_Points.clear();
    return tick;
  }
  void PrickOutlineAt(TPointF) override {}
  void PrickRoute(TPointF, TPointF, int) override {}

private:
  GeneratorEditor& m_editor;
};

std::string describe(const std::vector<TLintWarning>& warnings)
{
  std::string text = std::to_string(warnings.size()) + " warnings\n";
  for (const TLintWarning& w : warnings)
    text += "kind " + std::to_string(int(w.Kind)) + " at (" + std::to_string(w.Point.x) + ", " +
            std::to_string(w.Point.y) + ") " + w.Info + "\n";
  return text;
}

void expectNoWarning(GeneratorEditor& editor)
{
  const std::vector<TLintWarning> warnings =
      RunDrawingLint(editor.doc(), editor.state.document.FIntersections, editor.state.settings);
  EXPECT_TRUE(warnings.empty()) << describe(warnings);
}

} // namespace

// Regression: a 70/50/100 cup on an empty drawing brought up the drawing check's banner, and the
// default cup gave two axis warnings: the side-seam marks next to the straight edge at angle 0
// stood square to the arcs, a fraction of a degree off the horizontal.
TEST(DiceCup, OwnShapesRaiseNoDrawingCheckWarning)
{
  const struct {
    double top, bottom, height;
  } cups[] = {{60, 50, 90}, {70, 50, 100}, {50, 70, 100}, {120, 100, 20}, {60, 60, 90}};
  for (const auto& cup : cups) {
    SCOPED_TRACE(std::to_string(int(cup.top)) + "/" + std::to_string(int(cup.bottom)) + "/" +
                 std::to_string(int(cup.height)));
    GeneratorEditor editor;
    DiceCupInputs in;
    in.topDiameter = cup.top;
    in.bottomDiameter = cup.bottom;
    in.height = cup.height;
    MarkingCupTools tools(editor);
    const DiceCupShapes shapes = DrawDiceCup(editor.ctx, in, BuildDiceCupWall(in),
                                             PaletteEntryPen(editor.palette, kDiceCupStitchPaletteIndex), tools);
    ASSERT_TRUE(shapes.A && shapes.B && shapes.C && shapes.D) << "the four side-seam marks";
    expectNoWarning(editor);
  }
}

TEST(BoxJoint, OwnShapesRaiseNoDrawingCheckWarning)
{
  BoxJointInputs closed;
  BoxJointInputs open;
  open.closedBox = false;
  for (const auto& [in, lid] : {std::pair{closed, BoxLid::None}, std::pair{open, BoxLid::None},
                                std::pair{open, BoxLid::Lid}, std::pair{open, BoxLid::Sliding}}) {
    SCOPED_TRACE(std::string(in.closedBox ? "closed" : "open") + " box, lid " + std::to_string(int(lid)));
    GeneratorEditor editor;
    BoxJointInputs box = in;
    box.lid = lid;
    ASSERT_FALSE(PlaceBoxJoint(editor.ctx, editor.palette, BuildBoxJoint(box)).empty());
    expectNoWarning(editor);
  }
}

TEST(Jigsaw, OwnShapesRaiseNoDrawingCheckWarning)
{
  for (const bool straight : {true, false}) {
    SCOPED_TRACE(straight ? "straight borders" : "knobbed borders");
    GeneratorEditor editor;
    ASSERT_FALSE(AddJigsawPuzzle(editor.ctx, JigsawInputs{30.0f, 3, 2, 65535, straight, false}).empty());
    expectNoWarning(editor);
  }
}

TEST(WatchBand, OwnShapesRaiseNoDrawingCheckWarning)
{
  GeneratorEditor editor;
  const WatchBandInputs in{44, 24, 18, 10, 185};
  ASSERT_FALSE(DrawWatchBand(editor.ctx, editor.palette, in, CalculateWatchBand(in)).empty());
  expectNoWarning(editor);
}
