// The pictures the canvas keeps between paints (the base below the overlays, the whole frame, the
// simulated thread) never show a stale drawing: after an edit, its undoing, a palette change, a
// hidden layer, a selection, a new link between holes or a change of view, the kept canvas paints
// exactly what a canvas that keeps nothing paints, and each of those changes shows. A change to a
// few shapes redraws only the rows they reach, and those rows too match a fresh paint, whichever
// setter made the change and whatever crosses the rows' edges.
#include "canvas/CanvasScene.h"
#include "canvas/ShapeMove.h"
#include "canvas/StitchSimulation.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"
#include "support/SceneCanvas.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace skivora;
using skivora::ui::CanvasWidget;

namespace {

// The thread as the window paints it: one overlay step of the scene.
class ThreadOverlay : public CanvasOverlays {
public:
  explicit ThreadOverlay(StitchSimulation& simulation) : m_simulation(simulation) {}
  void paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget& target) override
  {
    if (step == CanvasOverlayStep::StitchSimulation && m_simulation.isShown())
      m_simulation.PaintStitchSimulation(canvas, target);
  }

private:
  StitchSimulation& m_simulation;
};

struct Canvas : test::SceneCanvas {
  StitchSimulation simulation{state, scene};
  ThreadOverlay thread{simulation};

  Canvas() : SceneCanvas("keptpictures")
  {
    state.paint.FShowGrid = false;
    state.settings.FOptions.ShowStitchPattern = true;
    state.view.FScale = {10.0f, 10.0f};
    scene.addOverlays(&thread);
  }
  ~Canvas() { scene.removeOverlays(&thread); }

  TSK_Path& hole(TPointF c)
  {
    TSK_Path& s = add(LinePalette::kStitchHoleEntry);
    s.drawDotPath(c, 0.6f);
    s.FShapeType = TShapeKind::StitchHole;
    s.FStitchIn = c - TPointF{0.5f, 0.0f};
    s.FStitchOut = c + TPointF{0.5f, 0.0f};
    return s;
  }
  QImage render() { return widget.renderToImage(400, 300).copy(); }
  QImage renderAnew()
  {
    widget.forgetPictures();
    return render();
  }
};

} // namespace

TEST(CanvasKeptPictures, EveryChangeShowsAsAFreshPaintShowsIt)
{
  Canvas c;
  TSK_Path& line = c.add(10);
  line.drawLinePath({2.0f, 5.0f}, {30.0f, 5.0f});
  TSK_Path& circle = c.add(12);
  circle.drawEllipsePath({15.0f, 15.0f}, 8.0f, 8.0f);
  TSK_Path& curve = c.add(14);
  c.list.addLayer(1, "Layer 2", true);
  curve.FLayerID = 1;
  curve.drawBezierPath({3.0f, 25.0f}, {10.0f, 18.0f}, {20.0f, 30.0f}, {35.0f, 22.0f});
  TSK_Path& a = c.hole({5.0f, 10.0f});
  TSK_Path& b = c.hole({9.0f, 10.0f});
  TSK_Path& d = c.hole({13.0f, 10.0f});
  a.FNextStitchID = b.ID();
  b.FPrevStitchID = a.ID();

  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  const std::vector<Change> changes = {
      {"line moved",
       [&] {
         line.drawLinePath({2.0f, 7.0f}, {30.0f, 7.0f});
       }},
      {"move undone",
       [&] {
         line.drawLinePath({2.0f, 5.0f}, {30.0f, 5.0f});
       }},
      {"palette colour", [&] { c.palette[12].SetColor(0xFF00FF00); }},
      {"layer hidden", [&] { c.list.SetlayerVisible(1, false); }},
      {"layer shown", [&] { c.list.SetlayerVisible(1, true); }},
      {"circle selected", [&] { circle.FSelected = true; }},
      {"circle let go", [&] { circle.FSelected = false; }},
      {"holes linked",
       [&] {
         b.FNextStitchID = d.ID();
         d.FPrevStitchID = b.ID();
       }},
      {"thread changed", [&] { a.FThreadCode = "MEISI_SF:MS068"; }},
      {"view moved",
       [&] {
         c.state.view.FOffset = {14.0f, -6.0f};
       }},
      {"view zoomed",
       [&] {
         c.state.view.FScale = {12.5f, 12.5f};
       }},
      {"background", [&] { c.state.paint.FIsBlackBackgroundMode = false; }},
  };
  QImage previous = c.render();
  EXPECT_EQ(c.render(), previous); // nothing changed: the same frame
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    change.apply();
    const QImage kept = c.render();
    EXPECT_EQ(kept, c.renderAnew());
    EXPECT_NE(kept, previous);
    previous = kept;
  }
}

TEST(CanvasKeptPictures, FrameLeftToItsCallerStaysAsItWas)
{
  Canvas c;
  TSK_Path& line = c.add(10);
  line.drawLinePath({2.0f, 5.0f}, {30.0f, 5.0f});
  // The image the caller holds shares the frame's memory; the next paint must not draw into it.
  const QImage held = c.widget.renderToImage(400, 300);
  const QImage before = held.copy();
  line.drawLinePath({2.0f, 20.0f}, {30.0f, 20.0f});
  const QImage after = c.widget.renderToImage(400, 300);
  EXPECT_EQ(held, before);
  EXPECT_NE(after, before);
}

TEST(CanvasKeptPictures, AShapeMovedStepByStepShowsAsAFreshPaintShowsIt)
{
  for (qreal deviceScale : {1.0, 1.5}) {
    SCOPED_TRACE(deviceScale);
    Canvas c;
    c.state.view.FScale = {7.3f, 7.3f};
    c.state.view.FOffset = {3.4f, -2.2f};
    // Thin lines crossing every band of rows and wide ones along them, so that the rows drawn
    // again cut through lines and shapes; a steep wide line in the lower half, which a redrawn
    // band may not cut.
    for (int i = 0; i < 12; ++i) {
      const float x = 2.0f + 4.5f * float(i);
      TSK_Path& thin = c.add(10 + i % 6);
      thin.FThickness = 0.2f;
      thin.drawLinePath({x, 0.0f}, {x + 9.0f, 42.0f});
      c.add(11).drawLinePath({0.0f, 3.5f * float(i) + 0.3f}, {55.0f, 3.5f * float(i) + 0.3f});
    }
    TSK_Path& steep = c.add(13);
    steep.FThickness = 1.5f;
    steep.drawLinePath({27.0f, 24.0f}, {29.5f, 40.0f});
    c.add(12).drawEllipsePath({20.0f, 20.0f}, 30.0f, 18.0f);
    c.add(14).drawBezierPath({1.0f, 30.0f}, {15.0f, 5.0f}, {30.0f, 45.0f}, {52.0f, 12.0f});
    for (int i = 0; i < 8; ++i) c.hole({6.0f + 5.0f * float(i), 33.0f});
    TSK_Path& line = c.add(10);
    line.drawLinePath({10.0f, 12.0f}, {24.0f, 14.0f});
    TSK_Path& circle = c.add(12);
    circle.drawEllipsePath({30.0f, 25.0f}, 4.0f, 4.0f);
    TSK_Path& curve = c.add(14);
    curve.drawBezierPath({8.0f, 20.0f}, {12.0f, 16.0f}, {16.0f, 24.0f}, {20.0f, 20.0f});
    TSK_Path& hole = c.hole({20.0f, 38.0f});

    struct Step {
      const char* name;
      std::function<void()> apply;
    };
    const std::vector<Step> steps = {
        {"line dragged",
         [&] {
           MoveShapeBy(c.state, line, {0.37f, 0.21f});
         }},
        {"line dragged again",
         [&] {
           MoveShapeBy(c.state, line, {0.41f, 0.19f});
         }},
        {"line start",
         [&] {
           line.SetStartPt({11.3f, 12.9f});
         }},
        {"line end",
         [&] {
           line.SetEndPt({26.0f, 15.5f});
         }},
        {"line redrawn",
         [&] {
           line.drawLinePath({11.0f, 13.1f}, {25.2f, 14.7f});
         }},
        {"circle centre",
         [&] {
           circle.SetCenter({30.6f, 25.3f});
         }},
        {"circle dragged",
         [&] {
           MoveShapeBy(c.state, circle, {0.3f, -0.45f});
         }},
        {"curve first handle",
         [&] {
           curve.SetBezierCp1({12.5f, 15.2f});
         }},
        {"curve second handle",
         [&] {
           curve.SetBezierCp2({17.5f, 25.2f});
         }},
        {"curve end",
         [&] {
           curve.SetEndPt({21.1f, 20.6f});
         }},
        {"hole outline",
         [&] {
           hole.TranslateData({0.3f, 0.2f});
         }},
        {"hole outline transformed", [&] { hole.TransformData(TMatrix::translation(-0.2f, 0.35f)); }},
        {"hole outline replaced",
         [&] {
           TPathData d = hole.Data();
           d.Translate(0.5f, 0.0f);
           hole.SetData(std::move(d));
         }},
        {"two shapes dragged",
         [&] {
           MoveShapeBy(c.state, line, {-0.6f, 0.5f});
           MoveShapeBy(c.state, circle, {0.0f, -9.0f});
         }},
        {"line selected", [&] { line.FSelected = true; }},
        {"selected line dragged",
         [&] {
           MoveShapeBy(c.state, line, {0.5f, 0.25f});
         }},
        {"wide line dragged across others",
         [&] {
           MoveShapeBy(c.state, steep, {0.6f, 0.3f});
         }},
    };
    QImage previous = c.widget.renderToImage(400, 300, deviceScale).copy();
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      step.apply();
      const QImage kept = c.widget.renderToImage(400, 300, deviceScale).copy();
      c.widget.forgetPictures();
      EXPECT_EQ(kept, c.widget.renderToImage(400, 300, deviceScale).copy());
      EXPECT_NE(kept, previous);
      previous = kept;
    }
  }
}
