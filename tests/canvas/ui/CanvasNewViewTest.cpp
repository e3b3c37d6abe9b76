// A new view of the canvas: its base picture is drawn by the bands while the scene is recorded.
// That picture is the one the same view drawn after its recording gives, with more calls than
// the recording is told of at a time and with the grid picture drawn anew in the same paint;
// panning and zooming step by step, each kept frame is what a canvas that keeps nothing paints.
#include "canvas/CanvasScene.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/PaintState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"
#include "support/SceneCanvas.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace skivora;
using skivora::ui::CanvasWidget;

namespace {

struct Canvas : test::SceneCanvas {
  explicit Canvas(bool grid) : SceneCanvas("newview")
  {
    state.paint.FShowGrid = grid;
    state.view.FScale = {6.0f, 6.0f};
    // Rows of small pieces, far more drawing calls than one notice covers.
    for (int i = 0; i < 600; ++i) {
      const float x = float(i % 30) * 2.1f;
      const float y = float(i / 30) * 2.3f;
      add(10 + i % 20, 1.0f).drawLinePath({x, y}, {x + 1.8f, y + 1.5f});
      add(11 + i % 17, 1.0f).drawEllipsePath({x + 1.0f, y + 1.0f}, 0.7f, 0.6f);
    }
  }

  QImage render(int w = 400, int h = 300) { return widget.renderToImage(w, h).copy(); }
  QImage renderAnew(int w = 400, int h = 300)
  {
    widget.forgetPictures();
    return render(w, h);
  }
};

} // namespace

TEST(CanvasNewView, DrawnWhileRecordedMatchesTheSameViewDrawnAfterItsRecording)
{
  Canvas c(false);
  c.render();
  c.state.view.FOffset = {-3.3f, 2.7f};
  const QImage whileRecorded = c.render();

  // The same view with every shape's colour changed and changed back: the view stays, so each
  // picture is drawn once its calls are recorded and compared with the last.
  const auto recolour = [](Canvas& canvas, const std::vector<TAlphaColor>& colours) {
    for (size_t i = 0; i < colours.size(); ++i) canvas.palette[int32_t(10 + i)].SetColor(colours[i]);
  };
  std::vector<TAlphaColor> own;
  for (int32_t i = 10; i < 30; ++i) own.push_back(c.palette[i].GetColor());
  const std::vector<TAlphaColor> grey(own.size(), 0xFF808080);
  recolour(c, grey);
  EXPECT_NE(c.render(), whileRecorded);
  recolour(c, own);
  EXPECT_EQ(c.render(), whileRecorded);

  // A canvas that has shown this view in grey all along draws it in colour the same way.
  Canvas other(false);
  other.state.view = c.state.view;
  recolour(other, grey);
  other.render();
  recolour(other, own);
  EXPECT_EQ(other.render(), whileRecorded);
}

TEST(CanvasNewView, PanAndZoomStepByStepShowAsAFreshPaintShowsThem)
{
  Canvas c(true);
  struct Step {
    TPointF offset;
    float scale;
    int width;
  };
  // Pans, zooms, and new sizes that draw the grid picture anew inside the paint.
  const Step steps[] = {{{1.0f, 0.5f}, 6.0f, 400},  {{2.0f, 1.0f}, 6.0f, 400},  {{2.0f, 1.0f}, 7.5f, 400},
                        {{-4.0f, 3.0f}, 7.5f, 420}, {{-4.5f, 3.5f}, 5.0f, 380}, {{-4.5f, 3.5f}, 5.0f, 380}};
  int number = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(number++);
    c.state.view.FOffset = step.offset;
    c.state.view.FScale = {step.scale, step.scale};
    const QImage kept = c.render(step.width);
    EXPECT_EQ(kept, c.renderAnew(step.width));
  }
}
