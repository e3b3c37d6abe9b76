// The paints the canvas is asked for by a change of the overlays alone, or of a few moved shapes
// alone, keep the picture of the scene or record only the moved shapes again. Rules checked:
// - such a paint shows exactly what a paint of everything shows, as shapes are dragged across
//   others and wide lines, off the canvas and back, a few at a time, or drawn with a dragged end;
// - a change of view, of the canvas size or of anything else that asked for a whole paint since
//   is never missed;
// - a paint for the overlays alone draws no shape anew: a change nobody reported stays unseen
//   until a paint of everything;
// - after the drawing was put back with shapes replaced in their places by copies, and marks over
//   the shapes come, go or change their order, a paint that records only those shows exactly
//   what a paint of everything shows;
// - the marks kept between paints as runs of calls show, after marks came, went, changed their
//   order or went back with an undo, exactly what the same marks drawn one by one show.
#include "canvas/CanvasScene.h"
#include "canvas/KeptMarks.h"
#include "canvas/ShapeMove.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"
#include "support/SceneCanvas.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace skivora;
using skivora::ui::CanvasWidget;

namespace {

struct Canvas : test::SceneCanvas {
  Canvas() : SceneCanvas("partialrepaint")
  {
    state.paint.FShowGrid = false;
    state.settings.FOptions.ShowStitchPattern = true;
    state.view.FScale = {7.3f, 7.3f};
    state.view.FOffset = {3.4f, -2.2f};
    widget.resize(400, 300);
  }

  // Thin lines crossing every band of rows, wide ones along them, a steep wide line, a circle, a
  // curve and a row of holes: a moved shape's rows cut through all of them.
  void fill()
  {
    for (int i = 0; i < 12; ++i) {
      const float x = 2.0f + 4.5f * float(i);
      TSK_Path& thin = add(10 + i % 6);
      thin.FThickness = 0.2f;
      thin.drawLinePath({x, 0.0f}, {x + 9.0f, 42.0f});
      add(11).drawLinePath({0.0f, 3.5f * float(i) + 0.3f}, {55.0f, 3.5f * float(i) + 0.3f});
    }
    TSK_Path& steep = add(13);
    steep.FThickness = 1.5f;
    steep.drawLinePath({27.0f, 24.0f}, {29.5f, 40.0f});
    add(12).drawEllipsePath({20.0f, 20.0f}, 30.0f, 18.0f);
    add(14).drawBezierPath({1.0f, 30.0f}, {15.0f, 5.0f}, {30.0f, 45.0f}, {52.0f, 12.0f});
    for (int i = 0; i < 8; ++i) hole({6.0f + 5.0f * float(i), 33.0f});
  }
};

// A change to the drawing or the view, and whether the picture must look different after it.
struct Step {
  const char* name;
  std::function<void()> apply;
  bool changes = true;
};

// Makes each change in turn: the paint it asks for shows what a paint of everything shows, and
// looks different from the picture before it where the step says so. `check` looks at the
// paint asked for first.
void expectEachStepShownAsAPaintOfEverything(Canvas& c, const std::vector<Step>& steps,
                                             const std::function<void(const QImage&)>& check = {})
{
  QImage previous = c.shownAnew();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.apply();
    const QImage kept = c.shown();
    if (check) check(kept);
    EXPECT_EQ(kept, c.shownAnew());
    if (step.changes)
      EXPECT_NE(kept, previous);
    else
      EXPECT_EQ(kept, previous);
    previous = kept;
  }
}

} // namespace

TEST(CanvasPartialRepaint, MovedShapesShowAsAPaintOfEverythingShowsThem)
{
  Canvas c;
  c.fill();
  TSK_Path& line = c.add(10);
  line.drawLinePath({10.0f, 12.0f}, {24.0f, 14.0f});
  TSK_Path& wide = c.add(13);
  wide.FThickness = 1.5f;
  wide.drawLinePath({8.0f, 26.0f}, {9.0f, 38.0f});
  TSK_Path& curve = c.add(14);
  curve.drawBezierPath({8.0f, 20.0f}, {12.0f, 16.0f}, {16.0f, 24.0f}, {20.0f, 20.0f});
  TSK_Path& hole = c.hole({20.0f, 38.0f});
  TSK_Path& other = c.add(12);
  other.drawEllipsePath({40.0f, 10.0f}, 5.0f, 5.0f);
  TSK_Path& arc = c.add(10);
  arc.drawArcPath({36.0f, 28.0f}, {6.0f, 6.0f}, {42.0f, 28.0f}, {36.0f, 34.0f}, 90.0f);
  // An arc's end dragged to a sweep, with its label of degrees at the pointer.
  const auto arcEndDragged = [&c, &arc](float sweep, TPointF pointer) {
    c.state.input.FLastMousePos = pointer;
    c.scene.setDragGeometry([&arc, sweep, &c](const TSK_Path& shape) -> std::optional<DragGeometry> {
      if (&shape != &arc) return std::nullopt;
      const ViewTransform v = c.scene.view();
      const double a = sweep * M_PI / 180.0;
      DragGeometry g;
      g.startMm = arc.FStartPt;
      g.endMm = {float(36.0 + 6.0 * std::cos(a)), float(28.0 + 6.0 * std::sin(a))};
      g.startPx = v.worldToScreen(g.startMm);
      g.endPx = v.worldToScreen(g.endMm);
      g.sweep = sweep;
      return g;
    });
    c.widget.updateShapes({&arc});
  };

  const auto moved = [&c](std::vector<TSK_Path*> shapes, TPointF by) {
    for (TSK_Path* s : shapes) MoveShapeBy(c.state, *s, by);
    c.widget.updateShapes(shapes);
  };
  const std::vector<Step> steps = {
      {"pointer only", [&] { c.widget.updateOverlays(); }, false},
      {"line dragged",
       [&] {
         moved({&line}, {0.37f, 0.21f});
       }},
      {"line dragged again",
       [&] {
         moved({&line}, {0.41f, 0.19f});
       }},
      {"line selected and dragged",
       [&] {
         line.FSelected = true;
         c.widget.markSceneChanged();
         moved({&line}, {0.5f, 0.25f});
       }},
      {"selected line dragged",
       [&] {
         moved({&line}, {-0.3f, 1.25f});
       }},
      {"wide line dragged across others",
       [&] {
         moved({&wide}, {0.6f, 0.3f});
       }},
      {"curve and hole dragged together",
       [&] {
         moved({&curve, &hole}, {-0.45f, 0.35f});
       }},
      {"one step asked for twice",
       [&] {
         moved({&line, &line}, {0.2f, -0.2f});
       }},
      {"line dragged off the canvas",
       [&] {
         moved({&line}, {400.0f, 0.0f});
       }},
      {"line dragged back",
       [&] {
         moved({&line}, {-395.0f, 3.0f});
       }},
      {"line off the canvas before",
       [&] {
         moved({&other}, {500.0f, 500.0f});
       }},
      {"circle dragged in from off the canvas",
       [&] {
         moved({&other}, {-495.0f, -490.0f});
       }},
      {"line's end dragged",
       [&] {
         c.scene.setDragGeometry([&](const TSK_Path& shape) -> std::optional<DragGeometry> {
           if (&shape != &line) return std::nullopt;
           const ViewTransform v = c.scene.view();
           DragGeometry g;
           g.startMm = line.FStartPt;
           g.endMm = line.FEndPt + TPointF{3.3f, 2.7f};
           g.startPx = v.worldToScreen(g.startMm);
           g.endPx = v.worldToScreen(g.endMm);
           return g;
         });
         c.widget.updateShapes({&line});
       }},
      {"line's end let go",
       [&] {
         c.scene.setDragGeometry({});
         c.widget.updateShapes({&line});
       }},
      {"arc's end dragged, its label beside the pointer",
       [&] {
         arcEndDragged(120.0f, {250.0f, 190.0f});
       }},
      {"arc's end dragged on, the label across lines",
       [&] {
         arcEndDragged(151.5f, {262.0f, 204.0f});
       }},
      {"arc's end dragged near the canvas's edge",
       [&] {
         arcEndDragged(200.0f, {396.0f, 8.0f});
       }},
      {"arc's end let go",
       [&] {
         c.scene.setDragGeometry({});
         c.widget.updateShapes({&arc});
       }},
      {"line dragged with the palette changed",
       [&] {
         c.palette[12].SetColor(0xFF00FF00);
         c.widget.markSceneChanged();
         moved({&line}, {0.3f, 0.3f});
       }},
      {"line dragged as the view moves",
       [&] {
         c.state.view.FOffset = {5.0f, -1.0f};
         moved({&line}, {0.3f, 0.3f});
       }},
      {"pointer only as the view zooms",
       [&] {
         c.state.view.FScale = {8.1f, 8.1f};
         c.widget.updateOverlays();
       }},
  };
  expectEachStepShownAsAPaintOfEverything(c, steps);
}

TEST(CanvasPartialRepaint, ANewCanvasSizeIsNeverMissed)
{
  Canvas c;
  c.fill();
  c.shownAnew();
  c.widget.resize(360, 280);
  c.widget.updateOverlays();
  const QImage kept = c.shown();
  EXPECT_EQ(kept.size(), QSize(360, 280));
  EXPECT_EQ(kept, c.shownAnew());
}

TEST(CanvasPartialRepaint, OverlaysAloneDrawNoShapeAnew)
{
  Canvas c;
  c.fill();
  TSK_Path& line = c.add(10);
  line.drawLinePath({10.0f, 12.0f}, {24.0f, 14.0f});
  const QImage before = c.shownAnew();
  // Moved without telling the canvas: a paint for the overlays keeps the scene as it was drawn,
  // a paint of the moved shape or of everything shows it.
  MoveShapeBy(c.state, line, {2.0f, 3.0f});
  c.widget.updateOverlays();
  EXPECT_EQ(c.shown(), before);
  c.widget.updateShapes({&line});
  const QImage moved = c.shown();
  EXPECT_NE(moved, before);
  EXPECT_EQ(moved, c.shownAnew());
}

namespace {

// Discs over the shapes, as the intersection marks are drawn: model points and colours in order.
struct Marks : CanvasOverlays {
  std::vector<std::pair<TPointF, TAlphaColor>> discs;
  void paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget& target) override
  {
    if (step != CanvasOverlayStep::IntersectionMarks) return;
    const CanvasStroke stroke = canvas.stroke;
    const TAlphaColor fill = canvas.fillColor;
    for (const auto& [p, color] : discs) {
      const TPointF s = target.view.worldToScreen(p);
      canvas.stroke.color = color;
      canvas.fillColor = color;
      canvas.fillEllipse({s.x - 3.0f, s.y - 3.0f, s.x + 3.0f, s.y + 3.0f}, 1.0f);
    }
    canvas.stroke = stroke;
    canvas.fillColor = fill;
  }
};

// Puts a copy of the shape in its place, moved by `by`, as undo does with a shape that changed;
// the old shape is freed. The copy and the address the old shape had.
std::pair<const TSK_Path*, TSK_Path*> replaceByMovedCopy(test::SceneCanvas& c, TSK_Path& shape, TPointF by)
{
  std::vector<TSK_Path*> order = c.list.items();
  const auto at = std::find(order.begin(), order.end(), &shape);
  auto copy = shape.createCopy();
  MoveShapeBy(c.state, *copy, by);
  TSK_Path* now = copy.get();
  const TSK_Path* was = &shape;
  c.list.removeShapes({&shape});
  c.list.add(std::move(copy), 0);
  *at = now;
  c.list.rearrange(order);
  return {was, now};
}

} // namespace

TEST(CanvasPartialRepaint, RestoredShapesAndMarksShowAsAPaintOfEverythingShowsThem)
{
  Canvas c;
  c.fill();
  Marks marks;
  for (int i = 0; i < 40; ++i)
    marks.discs.push_back({{1.5f * float(i), 1.0f + float(i % 9) * 4.5f}, i % 3 == 0 ? 0xFFFF0000 : 0xFF0000FF});
  c.scene.addOverlays(&marks);
  TSK_Path* line = &c.add(10);
  line->drawLinePath({10.0f, 12.0f}, {24.0f, 14.0f});
  TSK_Path* wide = &c.add(13);
  wide->drawLinePath({8.0f, 26.0f}, {9.0f, 38.0f});
  TSK_Path* curve = &c.add(14);
  curve->drawBezierPath({8.0f, 20.0f}, {12.0f, 16.0f}, {16.0f, 24.0f}, {20.0f, 20.0f});

  const std::vector<Step> steps = {
      {"line put back elsewhere, its marks with it",
       [&] {
         const auto replaced = replaceByMovedCopy(c, *line, {0.7f, 0.4f});
         line = replaced.second;
         marks.discs.erase(marks.discs.begin() + 5);
         marks.discs.insert(marks.discs.begin() + 20, {{17.0f, 13.0f}, 0xFFFF0000});
         c.widget.updateRestoredShapes({replaced}, {line});
       }},
      {"line selected, its handles shown",
       [&] {
         line->FSelected = true;
         c.widget.updateRestoredShapes({}, {line});
       }},
      {"line deselected, its handles gone",
       [&] {
         line->FSelected = false;
         c.widget.updateRestoredShapes({}, {line});
       }},
      {"two shapes put back at once, one selected",
       [&] {
         const auto first = replaceByMovedCopy(c, *wide, {-0.5f, 0.8f});
         const auto second = replaceByMovedCopy(c, *curve, {1.2f, -0.6f});
         wide = first.second;
         curve = second.second;
         curve->FSelected = true;
         c.widget.updateRestoredShapes({first, second}, {wide, curve});
       }},
      {"overlapping marks change their order",
       [&] {
         marks.discs.push_back({{30.0f, 20.0f}, 0xFFFF0000});
         marks.discs.push_back({{30.2f, 20.1f}, 0xFF0000FF});
         c.widget.updateShapeMarks();
         c.shown();
         std::swap(marks.discs[marks.discs.size() - 1], marks.discs[marks.discs.size() - 2]);
         c.widget.updateShapeMarks();
       }},
      {"marks gone",
       [&] {
         marks.discs.clear();
         c.widget.updateShapeMarks();
       }},
  };
  expectEachStepShownAsAPaintOfEverything(c, steps);
  c.scene.removeOverlays(&marks);
}

namespace {

// The intersection marks as the window draws them: kept between paints as runs of calls, or (for
// the picture to compare with) drawn one by one.
struct KeptDiscs : CanvasOverlays {
  std::vector<std::pair<TPointF, TAlphaColor>> discs;
  KeptMarks kept;
  bool oneByOne = false;
  void paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget& target) override
  {
    if (step != CanvasOverlayStep::IntersectionMarks) return;
    const CanvasStroke stroke = canvas.stroke;
    const TAlphaColor fill = canvas.fillColor;
    std::vector<KeptMarks::Disc> shown;
    for (const auto& [p, color] : discs) shown.push_back({target.view.worldToScreen(p), color});
    if (oneByOne) {
      for (const KeptMarks::Disc& d : shown) {
        canvas.stroke.color = d.color;
        canvas.fillColor = d.color;
        canvas.fillEllipse(KeptMarks::discRect(d.centre), 1.0f);
      }
    } else {
      kept.paint(canvas, shown);
    }
    canvas.stroke = stroke;
    canvas.fillColor = fill;
  }
};

} // namespace

TEST(CanvasPartialRepaint, KeptMarksShowAsMarksDrawnOneByOneShowThem)
{
  Canvas c;
  c.fill();
  KeptDiscs marks;
  const auto disc = [](int i) -> std::pair<TPointF, TAlphaColor> {
    return {{0.3f + float((i * 7) % 53), 0.4f + float((i * 11) % 40)}, i % 4 == 0 ? 0xFFFF0000 : 0xFF0000FF};
  };
  for (int i = 0; i < 600; ++i) marks.discs.push_back(disc(i));
  c.scene.addOverlays(&marks);
  TSK_Path* line = &c.add(10);
  line->drawLinePath({10.0f, 12.0f}, {24.0f, 14.0f});

  std::vector<std::pair<TPointF, TAlphaColor>> before;
  const std::vector<Step> steps = {
      {"marks added in the middle",
       [&] {
         for (int i = 0; i < 3; ++i)
           marks.discs.insert(marks.discs.begin() + 100 + i, {{20.0f + float(i), 30.0f}, 0xFFFF0000});
         c.widget.updateShapeMarks();
       }},
      {"marks taken away",
       [&] {
         marks.discs.erase(marks.discs.begin() + 400, marks.discs.begin() + 404);
         c.widget.updateShapeMarks();
       }},
      {"a shape moved, its marks taken from the middle and put at the end",
       [&] {
         before = marks.discs;
         const auto replaced = replaceByMovedCopy(c, *line, {0.7f, 0.4f});
         line = replaced.second;
         marks.discs.erase(marks.discs.begin() + 250, marks.discs.begin() + 252);
         marks.discs.push_back({{17.7f, 13.4f}, 0xFFFF0000});
         marks.discs.push_back({{24.7f, 14.4f}, 0xFF0000FF});
         c.widget.updateRestoredShapes({replaced}, {line});
       }},
      {"the move undone",
       [&] {
         const auto replaced = replaceByMovedCopy(c, *line, {-0.7f, -0.4f});
         line = replaced.second;
         marks.discs = before;
         c.widget.updateRestoredShapes({replaced}, {line});
       }},
      {"overlapping marks change their order",
       [&] {
         std::swap(marks.discs[10], marks.discs[11]);
         marks.discs[11].first = marks.discs[10].first + TPointF{0.1f, 0.05f};
         c.widget.updateShapeMarks();
       }},
  };
  // The paint asked for recorded a few runs anew and shows what the marks drawn one by one show;
  // a paint of everything with the runs kept shows the same.
  expectEachStepShownAsAPaintOfEverything(c, steps, [&](const QImage& kept) {
    EXPECT_LE(marks.kept.runsRecorded(), size_t(6));
    EXPECT_GT(marks.kept.runs(), size_t(3));
    marks.oneByOne = true;
    const QImage oneByOne = c.shownAnew();
    marks.oneByOne = false;
    EXPECT_EQ(kept, oneByOne);
  });
  c.scene.removeOverlays(&marks);
}
