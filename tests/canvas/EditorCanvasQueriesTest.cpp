// The canvas queries wired to the editor's state: the view, active layer, grid, drag flags and
// extra snap points are read from it.
#include "canvas/EditorCanvasQueries.h"

#include "canvas/HitTest.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/PaintState.h"
#include "document/SnapState.h"
#include "document/ViewState.h"
#include "geometry/Intersection.h"
#include "support/ShapeFactory.h"

#include <gtest/gtest.h>

using namespace skivora;

TEST(EditorCanvasQueries, ReadTheEditorsFields)
{
  EditorState state;
  state.CreateDocument();
  auto owned = skivora::test::makeLine({0, 0}, {10, 0});
  TSK_Path* line = owned.get();
  state.document.PathList->add(std::move(owned), 0);
  state.view.FScale = {20, 20};
  state.view.FOffset = {100, 0};
  TIntersections intersections;
  LinePalette palette;
  const CanvasQueryContext ctx = queryContextOf(state, intersections, palette);
  EXPECT_EQ(ctx.view.scale, TPointF(20, 20));
  EXPECT_EQ(ShapesAtScreenPoint(ctx, ctx.PathList, false, 200, 3, false, false, false), std::vector<TSK_Path*>{line});

  state.paint.FShowGrid = false;
  state.snap.FSnapPoints = {{3, 3}};
  SnapSettings settings = snapSettingsOf(state, {});
  TPointF out;
  ASSERT_TRUE(SnapPoint(ctx, settings, ctx.PathList, false, 100 + 3.1f * 20, 3 * 20, 5, out, false));
  EXPECT_EQ(out, TPointF(3, 3));
  state.paint.FShowGrid = true;
  state.snap.FSnapPoints.clear();
  settings = snapSettingsOf(state, {});
  ASSERT_TRUE(SnapPoint(ctx, settings, ctx.PathList, false, 100 + 31.1f * 20, 20.1f * 20, 5, out, false))
      << "the grid step follows the zoom before the first paint sets FGridTick";
  EXPECT_FALSE(settings.selectToolActive);
}
