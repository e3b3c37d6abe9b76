// What the main window's canvas shows after the release that ends a drag of shapes and after a
// blink of the drawing check's rings, offscreen. Those repaints record again only the moved
// shapes and the marks over the shapes (intersection marks, the rings) into the kept picture:
// - the frame shown then is exactly what a paint of everything shows;
// - a shape nobody reported changed keeps its old place in the frame, so nothing else was
//   recorded again;
// - the rings still blink: every tick turns them on or off.
#include "canvas/CanvasRecording.h"
#include "canvas/CanvasScene.h"
#include "canvas/IntersectionUpkeep.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "canvas/ui/QtCanvasPainter.h"
#include "document/DocumentState.h"
#include "document/LayerState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/MainWindowFixture.h"
#include "support/ShapeFactory.h"
#include "tools/ui/LintController.h"
#include "tools/ui/ToolsController.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace skivora;
using namespace skivora::ui;

namespace {

// The window's painter on an image, counting the rings (circles) drawn on it.
class RingCountingPainter final : public QtCanvasPainter {
public:
  RingCountingPainter(QPainter& painter, float width, float height) : QtCanvasPainter(painter, width, height) {}
  void drawEllipse(const TRectF& rect, float opacity) override
  {
    ++rings;
    QtCanvasPainter::drawEllipse(rect, opacity);
  }
  int rings = 0;
};

class KeptCanvasWindow : public test::MainWindowFixture {
protected:
  KeptCanvasWindow() : MainWindowFixture("kept-canvas-window") {}

  LintController& lint() { return window->lint(); }
  CanvasWidget& pbox() { return *window->canvas().pbox; }

  TSK_Path* add(TPointF a, TPointF b)
  {
    auto line = test::makeLine(a, b, doc().getNextID());
    line->FThickness = 2.0f;
    TSK_Path* added = line.get();
    doc().add(std::move(line), window->state().layers.FActiveLayer);
    return added;
  }
  void mouse(QEvent::Type type, TPointF mm, Qt::MouseButton button, Qt::MouseButtons buttons)
  {
    const QPointF at = px(mm);
    QMouseEvent event(type, at, canvas()->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(canvas(), &event);
  }
  // What the next paint shows, with whatever was asked for since the last one.
  QImage shown() { return pbox().grab().toImage(); }
  QImage shownAnew()
  {
    pbox().forgetPictures();
    pbox().markSceneChanged();
    return shown();
  }
  // A drag of the selected shapes from `from` by `by`, in steps each painted as it comes; the
  // release alone runs in `release`.
  void drag(TPointF from, TPointF by, const std::function<void(const std::function<void()>&)>& release)
  {
    mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The drag starts at the first move, still on the shape.
    mouse(QEvent::MouseMove, from + TPointF{0.0f, 0.2f}, Qt::NoButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) {
      mouse(QEvent::MouseMove, from + by * (float(i) / 4.0f), Qt::NoButton, Qt::LeftButton);
      shown();
    }
    release([&] { mouse(QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton); });
  }
  // Runs `step` with `unreported` moved away unknown to the canvas, and returns the frame shown
  // after it; the shape is back in its place before the return.
  QImage shownAfter(TSK_Path& unreported, const std::function<void()>& step)
  {
    const TPointF a = unreported.FStartPt;
    const TPointF b = unreported.FEndPt;
    unreported.drawLinePath(a + TPointF{0.0f, 6.0f}, b + TPointF{0.0f, 6.0f});
    step();
    const QImage frame = shown();
    unreported.drawLinePath(a, b);
    return frame;
  }
};

TEST_F(KeptCanvasWindow, TheReleaseOfADragAndABlinkShowWhatAPaintOfEverythingShows)
{
  window->state().settings.FOptions.ShowLintWarnings = true;
  // The canvas shows 0 to about 60 mm across and down.
  add({5, 5}, {25, 25});
  add({5, 25}, {25, 5});
  const float rad = 0.3f * float(M_PI) / 180.0f;
  TSK_Path* nearAxis = add({30, 5}, {30 + 20 * std::cos(rad), 5 + 20 * std::sin(rad)});
  TSK_Path* free = add({8, 35}, {28, 38});
  TSK_Path* far = add({35, 45}, {55, 47});
  for (TSK_Path* s : doc()) UpdateIntersectionsOf(doc(), window->state().document.FIntersections, s);
  window->tools().TakeUndoSnapshot();
  ASSERT_EQ(lint().FLintWarnings().size(), 1u);
  ASSERT_TRUE(window->state().paint.FShow_intersections);
  ASSERT_EQ(window->state().document.FIntersections.Count(), 1);
  shownAnew();

  // A drag from the middle of a line moves it; one from its end moves that end.
  struct Step {
    const char* name;
    TSK_Path* shape;
    bool byEnd;
    TPointF by;
  };
  const std::vector<Step> steps = {
      {"a line dragged across two others", free, false, {0.0f, -20.0f}},
      {"the line dragged on, off them again", free, false, {2.0f, 22.0f}},
      {"the near-axis line dragged, its ring with it", nearAxis, false, {3.0f, 6.0f}},
      {"the line's end dragged across another", free, true, {0.0f, -18.0f}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (TSK_Path* s : doc()) s->SetSelected(s == step.shape);
    shownAnew();
    const TPointF before = step.shape->FStartPt;
    const int marks = window->state().document.FIntersections.Count();
    const std::vector<TLintWarning> warnings = lint().FLintWarnings();
    QImage released;
    drag(step.byEnd ? step.shape->FStartPt : (step.shape->FStartPt + step.shape->FEndPt) * 0.5f, step.by,
         [&](const std::function<void()>& release) { released = shownAfter(*far, release); });
    EXPECT_NE(step.shape->FStartPt, before) << "the drag moved the shape or its end";
    EXPECT_TRUE(window->state().document.FIntersections.Count() != marks || !(lint().FLintWarnings() == warnings))
        << "the release changed the marks over the shapes";
    EXPECT_EQ(released, shownAnew());
  }

  // Each tick turns the rings on or off, and shows that alone.
  ASSERT_TRUE(lint().FLintAnimTimer()->isActive());
  ASSERT_TRUE(window->state().paint.FShow_intersections);
  QImage previous = shownAnew();
  for (int tick = 0; tick < 3; ++tick) {
    SCOPED_TRACE(tick);
    const QImage blinked = shownAfter(*far, [&] { lint().LintAnimTimerTick(); });
    EXPECT_NE(blinked, previous);
    EXPECT_EQ(blinked, shownAnew());
    previous = blinked;
  }
}

// A blink draws the rings over the kept picture of the drawing: that picture is not drawn again,
// not even the rows of the rings, so a tick costs the same on any drawing.
TEST_F(KeptCanvasWindow, ABlinkDrawsTheRingsAloneOverTheKeptDrawing)
{
  window->state().settings.FOptions.ShowLintWarnings = true;
  // Upright lines under the rings, each crossed by the near-axis line: marks and shapes in the
  // rings' rows.
  for (int i = 0; i < 40; ++i) add({31.0f + float(i) * 0.5f, 2.0f}, {31.0f + float(i) * 0.5f, 12.0f});
  const float rad = 0.3f * float(M_PI) / 180.0f;
  add({30, 5}, {30 + 20 * std::cos(rad), 5 + 20 * std::sin(rad)});
  for (TSK_Path* s : doc()) UpdateIntersectionsOf(doc(), window->state().document.FIntersections, s);
  window->tools().TakeUndoSnapshot();
  ASSERT_FALSE(lint().FLintWarnings().empty());
  ASSERT_TRUE(lint().FLintAnimTimer()->isActive());
  QImage previous = shownAnew();
  for (int tick = 0; tick < 4; ++tick) {
    SCOPED_TRACE(tick);
    const uint64_t drawn = pbox().basePicturesDrawn();
    lint().LintAnimTimerTick();
    const QImage blinked = shown();
    EXPECT_EQ(pbox().basePicturesDrawn(), drawn);
    EXPECT_NE(blinked, previous);
    previous = blinked;
  }
  EXPECT_EQ(previous, shownAnew());
}

// The rings are drawn once for a view: a blink lays that picture over the canvas, so a tick costs
// the same whatever the number of warnings; the rings follow the view when it moves.
TEST_F(KeptCanvasWindow, ABlinkLaysTheRingsDrawnOnceForTheView)
{
  window->state().settings.FOptions.ShowLintWarnings = true;
  const float rad = 0.3f * float(M_PI) / 180.0f;
  for (int i = 0; i < 6; ++i)
    add({10, 5.0f + 4.0f * float(i)}, {10 + 20 * std::cos(rad), 5.0f + 4.0f * float(i) + 20 * std::sin(rad)});
  window->tools().TakeUndoSnapshot();
  ASSERT_GE(lint().FLintWarnings().size(), 6u);
  ASSERT_EQ(int(lint().FLintAnimPhase()) % 2, 0);
  struct Paint {
    QImage image;
    int rings;
  };
  const auto paint = [&](const ViewTransform& view) {
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    RingCountingPainter canvas(painter, 400.0f, 300.0f);
    lint().paintOverlay(CanvasOverlayStep::LintRings, canvas, PaintTarget::screen(view));
    painter.end();
    return Paint{image, canvas.rings};
  };
  const auto ringAt = [&](const QImage& image, const ViewTransform& view) {
    int found = 0;
    for (const TLintWarning& w : lint().FLintWarnings()) {
      if (w.Kind != TLintKind::lkAxis) continue;
      const TPointF p = view.worldToScreen(w.Point) + TPointF{LintController::kRingRadiusPx, 0.0f};
      // The near-axis lines' ring is yellow.
      const QColor c = image.pixelColor(int(std::lround(p.x)), int(std::lround(p.y)));
      if (c.red() > 200 && c.green() > 200 && c.blue() < 60) ++found;
    }
    return found;
  };
  ViewTransform view;
  const Paint first = paint(view);
  EXPECT_GT(ringAt(first.image, view), 0);
  for (int tick = 0; tick < 4; ++tick) {
    SCOPED_TRACE(tick);
    lint().LintAnimTimerTick();
    const Paint blinked = paint(view);
    EXPECT_EQ(blinked.rings, 0);
    if (tick % 2 == 0)
      EXPECT_EQ(ringAt(blinked.image, view), 0);
    else
      EXPECT_EQ(blinked.image, first.image);
  }
  // The window records its frame before painting it: the rings are one call there too.
  {
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QtCanvasPainter measure(painter, 400.0f, 300.0f);
    CanvasRecording frame(measure);
    lint().paintOverlay(CanvasOverlayStep::LintRings, frame, PaintTarget::screen(view));
    EXPECT_EQ(frame.drawCalls(), 1u);
  }
  view.pan({37.0f, 21.0f});
  const Paint moved = paint(view);
  EXPECT_EQ(moved.rings, 0);
  EXPECT_EQ(ringAt(moved.image, view), ringAt(first.image, ViewTransform{}));
  EXPECT_NE(moved.image, first.image);
}

} // namespace
