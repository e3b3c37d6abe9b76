// A View All frame of the main window, offscreen, with 200 templates filled with one leather of
// the starter shop, against the same templates in their solid colour: the leather's tile is made
// once per item, scale, turn and size and shared by every template, so the aim is within three
// times the solid frame.
#include "BenchApplication.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"
#include "platform/Guid.h"
#include "shell/ui/TfrmSkiv.h"

#include <QAction>
#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace skivora;
using namespace skivora::ui;

namespace {

constexpr const char* kNaturalVegTan = "{5C1E7A20-3B6D-4E8F-9A41-0D2C6B7E8F21}";

// 200 rounded-corner templates of 40 x 30 mm in a 20 x 10 grid, carrying the given item.
void fillDocument(TShapeList& doc, const std::string& guid)
{
  std::vector<TSK_Path*> all(doc.begin(), doc.end());
  doc.removeShapes(all);
  for (int row = 0; row < 10; ++row)
    for (int col = 0; col < 20; ++col) {
      auto s = std::make_unique<TSK_Path>(1, 0xFF00FFFF, 1.0f, TStrokeDash::Solid, doc.getNextID());
      s->FShapeType = TShapeKind::Other;
      const float x = col * 45.0f, y = row * 35.0f;
      TPathData& d = s->Data();
      d.MoveTo({x + 3, y});
      d.LineTo({x + 37, y});
      d.CurveTo({x + 39, y}, {x + 40, y + 1}, {x + 40, y + 3});
      d.LineTo({x + 40, y + 27});
      d.CurveTo({x + 40, y + 29}, {x + 39, y + 30}, {x + 37, y + 30});
      d.LineTo({x + 3, y + 30});
      d.CurveTo({x + 1, y + 30}, {x, y + 29}, {x, y + 27});
      d.LineTo({x, y + 3});
      d.CurveTo({x, y + 1}, {x + 1, y}, {x + 3, y});
      d.ClosePath();
      s->resetBoundary();
      s->getBoundary(true);
      s->FCatalogGUID = guid;
      doc.add(std::move(s), 0);
    }
}

void BM_ViewAllFrameOfTemplates(benchmark::State& run)
{
  TfrmSkiv& w = bench::benchWindow();
  fillDocument(*w.state().document.PathList, run.range(0) == 1 ? kNaturalVegTan : EmptyGuidString);
  bench::timeViewAllFrames(run, w);
  run.SetLabel(run.range(0) == 1 ? "leather" : "solid");
}
BENCHMARK(BM_ViewAllFrameOfTemplates)->Arg(0)->Arg(1)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
