// The canvas of a drawing too large to paint at once, offscreen. The window's figures for a large
// drawing (shapes, a slow paint) are lowered so that a few hundred shapes stand for hundreds of
// thousands:
// - every whole paint of such a drawing holds the window under the busy pointer, whatever asked
//   for it (an import, an Undo, a line drawn, a wheel zoom once the view rests), and the normal
//   pointer is back after; a drawing of few shapes with many points counts by its work, its first
//   paint included;
// - on the screen the window is painted first, without the drawing, under the busy pointer, and
//   the long paint follows;
// - a wheel zoom of a drawing slow to paint shows its kept picture stretched at once, and once the
//   view rests the canvas shows exactly what a paint of everything shows.
#include "canvas/CanvasScene.h"
#include "canvas/IntersectionUpkeep.h"
#include "canvas/ToolButtons.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentState.h"
#include "document/LayerState.h"
#include "document/PaintState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "io/ui/SvgDxfController.h"
#include "platform/PathData.h"
#include "shell/ui/EditController.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/MainWindowFixture.h"
#include "support/RecordingExchangePrompts.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"
#include "tools/ui/LintController.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QThread>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace skivora;
using namespace skivora::ui;

namespace {

// The pointer the window shows while the canvas records the drawing: the marks over the shapes
// are recorded right after them, in the same pass.
class PointerAtPaint final : public CanvasOverlays {
public:
  std::set<int> seen;
  void paintOverlay(CanvasOverlayStep step, CanvasPainter&, const PaintTarget&) override
  {
    if (step != CanvasOverlayStep::IntersectionMarks) return;
    const QCursor* cursor = QApplication::overrideCursor();
    seen.insert(cursor ? int(cursor->shape()) : -1);
  }
};

constexpr int kWait = int(Qt::WaitCursor);

class LongPaintWindow : public test::MainWindowFixture {
protected:
  LongPaintWindow() : MainWindowFixture("long-paint-window") {}

  void SetUp() override
  {
    MainWindowFixture::SetUp();
    window->canvas().canvasScene().addOverlays(&m_pointer);
    // A few hundred shapes stand for a large drawing: a whole paint of more work than 200 short
    // lines shows the busy pointer, and none counts as slow until a case says so.
    addLines(200);
    m_longMs = pbox().paintWorkAheadMs();
    doc().clear();
    pbox().setLongPaint(m_longMs, 1e9);
  }
  void TearDown() override
  {
    window->canvas().canvasScene().removeOverlays(&m_pointer);
    MainWindowFixture::TearDown();
  }

  CanvasWidget& pbox() { return *window->canvas().pbox; }
  // `count` lines 2 mm long side by side in rows of 20, 3 mm apart, from (5, 5).
  void addLines(int count)
  {
    for (int i = 0; i < count; ++i) {
      const float x = 5.0f + float(i % 20) * 3.0f;
      const float y = 5.0f + float(i / 20) * 3.0f;
      doc().add(test::makeLine({x, y}, {x + 2.0f, y + 2.0f}, doc().getNextID()), window->state().layers.FActiveLayer);
    }
    window->tools().TakeUndoSnapshot();
    window->canvas().RefreshCanvas(false);
    shown();
  }
  QImage shown() { return pbox().grab().toImage(); }
  QImage shownAnew()
  {
    pbox().forgetPictures();
    pbox().markSceneChanged();
    return shown();
  }
  // Imports the SVG file through the window's import, split ("Yes") or whole, the width typed.
  void importSvg(const std::filesystem::path& file, bool split, const QString& width)
  {
    auto prompts = std::make_unique<test::RecordingExchangePrompts>();
    prompts->openFiles = {QString::fromStdString(file.string())};
    prompts->yes = split;
    prompts->texts = {width};
    window->svgDxf().setPrompts(std::move(prompts));
    window->svgDxf().actImportSVG->trigger();
  }
  // Runs the event loop until the canvas rests (a picture standing for the view drawn anew).
  void rest()
  {
    for (int i = 0; i < 500 && (pbox().restPending() || pbox().gridSettlePending()); ++i) {
      QThread::msleep(10);
      QApplication::processEvents();
    }
    ASSERT_FALSE(pbox().restPending());
    QApplication::processEvents();
  }
  void wheel(int delta)
  {
    const QPointF at(canvas()->width() / 2.0, canvas()->height() / 2.0);
    QWheelEvent event(at, canvas()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(canvas(), &event);
  }

  PointerAtPaint m_pointer;
  double m_longMs = 0.0;
};

} // namespace

TEST_F(LongPaintWindow, EveryWholePaintOfALargeDrawingShowsTheBusyPointer)
{
  const std::string svg = [] {
    std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" viewBox=\"0 0 100 100\">";
    for (int i = 0; i < 120; ++i) text += "<path d=\"M" + std::to_string(i % 50) + ",10 l30,40 l30,-40\"/>";
    return text + "</svg>";
  }();
  const auto folder = test::makeScratchFolder("long-paint-import");
  test::writeFileBytes(folder / "pile.svg", svg);
  struct Case {
    const char* name;
    std::function<void()> step;
  };
  const Case cases[] = {
      {"the import of a pile, split",
       [&] {
         importSvg(folder / "pile.svg", true, "100");
         ASSERT_GT(doc().count(), 300);
       }},
      {"the import of a pile, whole",
       [&] {
         importSvg(folder / "pile.svg", false, "100");
         ASSERT_GT(doc().count(), 300);
       }},
      {"Undo of a nudge of every shape",
       [&] {
         window->edit().action("actSelectAll")->trigger();
         canvas()->setFocus();
         const TPointF before = doc()[0]->FStartPt;
         key(Qt::Key_Right, QString(), Qt::ControlModifier);
         shown();
         ASSERT_NE(doc()[0]->FStartPt, before) << "Ctrl and the arrow key nudged the selection";
         m_pointer.seen.clear();
         window->tools().actUndo->trigger();
         ASSERT_EQ(doc()[0]->FStartPt, before);
       }},
      {"a wheel zoom",
       [&] {
         wheel(120);
         shown();
         rest();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc().clear();
    addLines(300);
    m_pointer.seen.clear();
    c.step();
    shown();
    EXPECT_EQ(m_pointer.seen, std::set<int>{kWait});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

// Below the figure of a large drawing a paint leaves the pointer alone.
TEST_F(LongPaintWindow, APaintOfASmallDrawingLeavesThePointerAlone)
{
  addLines(100);
  m_pointer.seen.clear();
  window->canvas().RefreshCanvas(false);
  shown();
  EXPECT_EQ(m_pointer.seen, std::set<int>{-1});
}

TEST_F(LongPaintWindow, AWheelZoomOfASlowDrawingStretchesItsPictureAndSettlesToAPaintOfEverything)
{
  addLines(300);
  pbox().setLongPaint(m_longMs, 0.0);
  shownAnew();
  for (int delta : {120, 120, -120}) {
    SCOPED_TRACE(delta);
    const float scale = window->state().view.FScale.x;
    const int zoomed = pbox().basePicturesZoomed();
    m_pointer.seen.clear();
    wheel(delta);
    const QImage stretched = shown();
    EXPECT_NE(window->state().view.FScale.x, scale) << "the wheel zoomed";
    EXPECT_EQ(pbox().basePicturesZoomed(), zoomed + 1) << "the kept picture stood for the new view";
    EXPECT_TRUE(m_pointer.seen.empty()) << "nothing was recorded for the stretched picture";
    EXPECT_TRUE(pbox().restPending());
    rest();
    const QImage settled = shown();
    EXPECT_EQ(m_pointer.seen, std::set<int>{kWait}) << "drawn anew at rest";
    EXPECT_EQ(settled, shownAnew()) << "the settled canvas is a paint of everything";
  }
}

// Lines with gaps between them, then a pile of copies imported beside them: however the large
// drawing is painted (the pile still selected, the rings blinking on and off), the gaps of the
// lines stay ringed on the canvas.
TEST_F(LongPaintWindow, TheGapsOfADrawingStayRingedAfterAPileIsImportedBesideIt)
{
  doc().clear();
  for (int chain = 0; chain < 4; ++chain)
    for (int k = 0; k < 5; ++k) {
      const float x = 10.0f + float(k) * 2.1f;
      const float y = 10.0f + float(chain) * 5.0f;
      doc().add(test::makeLine({x, y}, {x + 2.0f, y}, doc().getNextID()), window->state().layers.FActiveLayer);
    }
  window->tools().TakeUndoSnapshot();
  window->canvas().RefreshCanvas(false);
  shown();
  LintController& lint = window->lint();
  ASSERT_EQ(lint.FLintWarnings().size(), 16u);
  const std::vector<TLintWarning> gaps = lint.FLintWarnings();

  // An orange ring's pixels near each gap whenever the rings are on.
  const auto ringed = [&](const QImage& image) {
    const ViewTransform view = window->canvas().canvasScene().view();
    const qreal scale = image.devicePixelRatio();
    int found = 0;
    for (const TLintWarning& w : gaps) {
      const TPointF p = view.worldToScreen(w.Point);
      bool orange = false;
      for (int dy = -16; dy <= 16 && !orange; ++dy)
        for (int dx = -16; dx <= 16 && !orange; ++dx) {
          const QPoint at(int((p.x + dx) * scale), int((p.y + dy) * scale));
          if (!image.rect().contains(at)) continue;
          const QColor c = image.pixelColor(at);
          orange = c.red() > 200 && c.green() > 120 && c.green() < 200 && c.blue() < 80;
        }
      found += orange ? 1 : 0;
    }
    return found;
  };
  // Before the import.
  for (int tick = 0; tick < 2; ++tick) {
    lint.LintAnimTimerTick();
    const QImage image = shown();
    if (int(lint.FLintAnimPhase()) % 2 == 0) {
      ASSERT_EQ(ringed(image), int(gaps.size()));
    }
  }

  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" viewBox=\"0 0 100 100\">";
  for (int i = 0; i < 300; ++i)
    svg += "<path d=\"M" + std::to_string(60 + i * 0.001) + ",10 c10,20 20,-20 30,0\" fill=\"none\" stroke=\"black\"/>";
  svg += "</svg>";
  const auto folder = test::makeScratchFolder("long-paint-rings");
  test::writeFileBytes(folder / "pile.svg", svg);
  importSvg(folder / "pile.svg", true, "50");
  ASSERT_GT(doc().count(), 200);
  ASSERT_GT(lint.overlaidEnds(), 0u);

  for (int tick = 0; tick < 6; ++tick) {
    SCOPED_TRACE(tick);
    lint.LintAnimTimerTick();
    const QImage image = shown();
    if (int(lint.FLintAnimPhase()) % 2 == 0) {
      EXPECT_EQ(ringed(image), int(gaps.size()));
    }
  }
}

namespace {

// `count` curves of 1,100 outline points each, side by side, 4 mm apart, from (5, 5).
void addLongCurves(TShapeList& document, int layer, int count)
{
  for (int k = 0; k < count; ++k) {
    const float y = 5.0f + 4.0f * float(k);
    auto curve = test::makeBezier({5.0f, y}, {10.0f, y + 3.0f}, {50.0f, y + 3.0f}, {60.0f, y});
    TPathData data;
    data.MoveTo({5.0f, y});
    for (int i = 0; i < 366; ++i) {
      const float x = 5.0f + 55.0f * float(i + 1) / 366.0f;
      data.CurveTo({x - 0.1f, y + 3.0f}, {x - 0.05f, y}, {x, y + float(i % 2)});
    }
    curve->SetData(std::move(data));
    document.add(std::move(curve), layer);
  }
}

} // namespace

// A drawing of few shapes with many points: its first paint holds the window as a large one does,
// and shows the busy pointer although its shapes are few.
TEST_F(LongPaintWindow, TheFirstPaintOfFewCurvesOfManyPointsShowsTheBusyPointer)
{
  addLongCurves(doc(), window->state().layers.FActiveLayer, 20);
  window->tools().TakeUndoSnapshot();
  m_pointer.seen.clear();
  window->canvas().RefreshCanvas(false);
  shown();
  EXPECT_EQ(m_pointer.seen, std::set<int>{kWait});
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// On the screen a long paint is put off by one paint: the window is painted at once without the
// drawing (whatever covered it goes) under the busy pointer, and the drawing follows under the
// same pointer, which then goes back.
TEST_F(LongPaintWindow, OnTheScreenTheWindowIsPaintedBeforeTheLongPaintUnderTheBusyPointer)
{
  addLongCurves(doc(), window->state().layers.FActiveLayer, 20);
  window->tools().TakeUndoSnapshot();
  const uint64_t drawn = pbox().basePicturesDrawn();
  m_pointer.seen.clear();
  window->canvas().RefreshCanvas(false);
  QApplication::processEvents();
  ASSERT_TRUE(pbox().longPaintPending()) << "the window was painted, the drawing put off";
  EXPECT_EQ(pbox().basePicturesDrawn(), drawn) << "nothing of the drawing drawn yet";
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  for (int i = 0; i < 300 && pbox().longPaintPending(); ++i) {
    QThread::msleep(10);
    QApplication::processEvents();
  }
  EXPECT_FALSE(pbox().longPaintPending());
  EXPECT_GT(pbox().basePicturesDrawn(), drawn) << "the drawing followed";
  EXPECT_EQ(m_pointer.seen, std::set<int>{kWait});
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
