// Writing and reading a 10,000-shape document file: the file's bytes, the file written to disk
// (temporary file, flush, rename), the file read into an emptied document with every repair and
// the intersections of its shapes, and the whole Open command as the window runs it.
#include "BenchDrawing.h"
#include "canvas/IntersectionUpkeep.h"
#include "document/DocumentFile.h"
#include "document/EditorState.h"
#include "document/FileReplace.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "shell/DocumentCommands.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

using namespace skivora;
namespace fs = std::filesystem;

namespace {

using Fixture = bench::PatternDocument;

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
  void buildIntersections() override { BuildIntersections(*editor->PathList, editor->FIntersections, true); }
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
  editor.CreateAppDataFolders(folder / "settings");
  editor.CreateDocument();
  QuietHost host;
  host.editor = &editor;
  DocumentCommands commands(editor, host);
  for (auto _ : state) commands.LoadProject((folder / "bench.skc").string());
  state.counters["shapes"] = double(editor.PathList->count());
  state.counters["intersections"] = editor.FIntersections.Count();
  fs::remove_all(folder);
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

} // namespace
