// The canvas queries wired to the editor's state: the view, active layer, grid, drag flags and
// extra snap points are read from it; in mandala mode the circle template's points snap, and the
// grid snaps while the mandala centre is being placed.
#include "canvas/EditorCanvasQueries.h"

#include "canvas/HitTest.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/MandalaState.h"
#include "document/PaintState.h"
#include "document/SnapState.h"
#include "document/ViewState.h"
#include "geometry/GeometryHelpers.h"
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

TEST(EditorCanvasQueries, MandalaTemplatePointsSnapAndTheCentreIsPlacedOnTheGrid)
{
  EditorState state;
  state.CreateDocument();
  state.view.FScale = {20, 20}; // 5 px: 0.25 mm
  state.paint.FShowGrid = false;
  state.paint.FGridTick = 2;
  MandalaState& m = state.mandala;
  m.FIsMandalaMode = true;
  m.FLastMandalaCenter = {50, 50};
  m.FNumSections = 6;
  m.FMandala_Circle_Guides = {5, 15};
  m.FMandala_Circle_Factor = 2;
  TIntersections intersections;
  LinePalette palette;
  const CanvasQueryContext ctx = queryContextOf(state, intersections, palette);
  const auto snapAt = [&](TPointF model, const SnapToolState& tools) -> std::optional<TPointF> {
    const TPointF c = ctx.WorldToScreen(model);
    TPointF out;
    if (!SnapPoint(ctx, snapSettingsOf(state, tools), ctx.PathList, false, c.x, c.y, 5, out, false))
      return std::nullopt;
    return out;
  };
  // Twelve points on each circle (radius 10 and 30), every 30 degrees.
  const TPointF on30 = RotatePointDeg({80, 50}, {50, 50}, 30);
  const std::pair<TPointF, TPointF> cases[] = {
      {{60.1f, 50.1f}, {60, 50}}, {{50.1f, 39.9f}, {50, 40}}, {on30 + TPointF{0.1f, -0.1f}, on30}};
  for (const auto& [near, point] : cases) {
    const std::optional<TPointF> found = snapAt(near, {});
    ASSERT_TRUE(found) << near.x << " " << near.y;
    EXPECT_NEAR(found->x, point.x, 1e-3f);
    EXPECT_NEAR(found->y, point.y, 1e-3f);
  }
  EXPECT_EQ(snapAt({64.1f, 70.1f}, {}), std::nullopt) << "no grid in mandala mode";

  // Placing the centre: grid nodes, even with the grid hidden and the select tool down.
  m.FIsMandalaCenterChangeMode = true;
  SnapToolState select;
  select.selectToolActive = true;
  EXPECT_EQ(snapAt({64.1f, 70.1f}, select), TPointF(64, 70));
}
