// Writing and reading a 10,000-shape document file: the file's bytes, the file written to disk
// (temporary file, flush, rename), the file read into an emptied document with every repair and
// the intersections of its shapes, and the whole Open command as the window runs it.
#include "canvas/IntersectionUpkeep.h"
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/FileReplace.h"
#include "document/SettingsState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "shell/DocumentCommands.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

using namespace skivora;
namespace fs = std::filesystem;

namespace {

constexpr int kCells = 1000; // ten shapes each

// Pattern pieces as users draw them: a closed outline of touching lines, a rounded corner, a
// curve across the piece, a circle inside, a diagonal and two stitching holes.
void fillDocument(TShapeList& doc, const std::shared_ptr<const TPrickingIron>& iron)
{
  auto add = [&](std::unique_ptr<TSK_Path> s) { doc.add(std::move(s), 0); };
  auto shape = [&] {
    return std::make_unique<TSK_Path>(doc.count() % 36, 0xFF00FFFF, 0.3f, TStrokeDash::Solid, doc.getNextID());
  };
  for (int c = 0; c < kCells; ++c) {
    const float x = float(c % 40) * 14.0f;
    const float y = float(c / 40) * 14.0f;
    const TPointF a(x, y), b(x + 10, y), d(x + 10, y + 10), e(x, y + 10);
    for (auto [p, q] : {std::pair{a, b}, std::pair{b, d}, std::pair{d, e}}) {
      auto s = shape();
      s->drawLinePath(p, q);
      add(std::move(s));
    }
    auto arc = shape();
    arc->drawArcPath({x + 2, y + 8}, {2, 2}, e - TPointF(0, 0), {x, y + 8}, 90);
    add(std::move(arc));
    auto left = shape();
    left->drawLinePath({x, y + 8}, a);
    add(std::move(left));
    auto curve = shape();
    curve->drawBezierPath({x - 1, y + 5}, {x + 3, y + 1}, {x + 7, y + 9}, {x + 11, y + 5});
    add(std::move(curve));
    auto circle = shape();
    circle->drawEllipsePath({x + 5, y + 5}, 4, 4);
    add(std::move(circle));
    auto diagonal = shape();
    diagonal->drawLinePath(a, d);
    add(std::move(diagonal));
    for (int h = 0; h < 2; ++h) {
      auto hole = shape();
      hole->createStichPath({x + 3.0f + 4.0f * float(h), y + 11.5f}, false, iron, 0.0f, 0.0f);
      add(std::move(hole));
    }
  }
}

struct Fixture {
  PrickingIronGroupList groups;
  TShapeList doc;
  Fixture()
  {
    groups.push_back(std::make_unique<TPrickingIronGroup>(true));
    TPrickingIron& iron = groups[0]->PrickingIron();
    iron.FBladeType = "D";
    iron.FPitch = 4.0f;
    doc.clearPrintPagesInfo();
    fillDocument(doc, groups[0]->sharedPrickingIron());
  }
  ~Fixture() { doc.clearAll(); }
};

fs::path scratchFolder()
{
  const fs::path folder = fs::temp_directory_path() / ("skivora-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  return folder;
}

void BM_DocumentFileBytes(benchmark::State& state)
{
  Fixture f;
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = documentFileBytes(f.doc, {});
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["shapes"] = double(f.doc.count());
  state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_DocumentFileBytes)->Unit(benchmark::kMillisecond);

void BM_WriteDocumentFile(benchmark::State& state)
{
  Fixture f;
  const fs::path folder = scratchFolder();
  for (auto _ : state) writeDocumentFile(folder / "bench.skc", f.doc, {});
  fs::remove_all(folder);
}
BENCHMARK(BM_WriteDocumentFile)->Unit(benchmark::kMillisecond);

// The reader alone: parse, shapes with their repairs, intersections shape by shape.
void BM_ReadDocumentFile(benchmark::State& state)
{
  Fixture f;
  const fs::path folder = scratchFolder();
  writeDocumentFile(folder / "bench.skc", f.doc, {});
  UnknownPrickingIrons unknown;
  int intersections = 0;
  for (auto _ : state) {
    TShapeList doc;
    doc.clearAll();
    doc.deleteLayer(0);
    TIntersections list;
    DocumentReadContext context;
    context.prickingIronGroups = &f.groups;
    context.unknownIrons = &unknown;
    const auto value = parseProgramFile(readFileBytes(folder / "bench.skc"));
    readDocumentJson(*value, doc, context);
    BuildIntersections(doc, list, true);
    intersections = list.Count();
    state.PauseTiming();
    doc.clearAll();
    state.ResumeTiming();
  }
  state.counters["intersections"] = intersections;
  fs::remove_all(folder);
}
BENCHMARK(BM_ReadDocumentFile)->Unit(benchmark::kMillisecond);

class QuietHost : public DocumentHost {
public:
  SaveChangesAnswer askSaveChanges(const std::string&) override { return SaveChangesAnswer::No; }
  bool askYesNo(const std::string&) override { return true; }
  void showError(const std::string&) override {}
  std::optional<std::string> chooseFileToOpen() override { return std::nullopt; }
  std::optional<std::string> chooseFileToSave(const std::string&, const std::string&) override { return std::nullopt; }
  std::string memoText() const override { return {}; }
  void setMemoText(const std::string&) override {}
  void setMemoExpanded(bool) override {}
  void updateCaption(const std::string&) override {}
  void showStatus(const std::string&) override {}
  void takeUndoSnapshot() override {}
  void buildIntersections() override
  {
    BuildIntersections(*editor->document.PathList, editor->document.FIntersections, true);
  }
  EditorState* editor = nullptr;
};

// The Open command's reading as the window runs it: emptying, reading, the stitch links, the
// duplicate search and the Bézier check.
void BM_LoadProject(benchmark::State& state)
{
  Fixture f;
  const fs::path folder = scratchFolder();
  writeDocumentFile(folder / "bench.skc", f.doc, {});
  EditorState editor;
  editor.settings.CreateAppDataFolders(folder / "settings");
  editor.CreateDocument();
  QuietHost host;
  host.editor = &editor;
  DocumentCommands commands(editor, host);
  for (auto _ : state) commands.LoadProject((folder / "bench.skc").string());
  state.counters["shapes"] = double(editor.document.PathList->count());
  state.counters["intersections"] = editor.document.FIntersections.Count();
  fs::remove_all(folder);
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

} // namespace
