// The pictures the canvas keeps between paints (the base below the overlays, the whole frame, the
// simulated thread) never show a stale drawing: after an edit, its undoing, a palette change, a
// hidden layer, a selection, a new link between holes or a change of view, the kept canvas paints
// exactly what a canvas that keeps nothing paints, and each of those changes shows.
#include "canvas/CanvasScene.h"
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

struct Canvas {
  EditorState state;
  TShapeList& list = *(state.document.PathList = std::make_unique<TShapeList>());
  LinePalette palette;
  PaintErrorLog log{test::makeScratchFolder("keptpictures") / kPaintErrorLogName};
  CanvasScene scene{state, palette, log};
  StitchSimulation simulation{state, scene};
  ThreadOverlay thread{simulation};
  CanvasWidget widget{scene};

  Canvas()
  {
    state.paint.FShowGrid = false;
    state.settings.FOptions.ShowStitchPattern = true;
    state.view.FScale = {10.0f, 10.0f};
    scene.addOverlays(&thread);
  }
  ~Canvas() { scene.removeOverlays(&thread); }

  TSK_Path& add(int32_t paletteIndex)
  {
    const TDrawPallet& e = palette[paletteIndex];
    auto shape = std::make_unique<TSK_Path>(paletteIndex, e.GetColor(), 1.5f, e.FDash, list.getNextID());
    TSK_Path& added = *shape;
    list.add(std::move(shape), 0);
    return added;
  }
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
