// What opening, recovering and auto-saving a large document costs in memory, as multiples of its
// file: the document is the pattern drawing of the file benchmarks at 10,000 and 110,000 shapes,
// written by the program itself. Each row runs once, from an empty editor:
// - open: the Open command's reading (shapes, intersections, boxes, the first undo step);
// - recover: the same file left as a crashed run's auto-save and reopened at start-up, then the
//   auto-save of the recovered work that follows (recovered work counts as changed);
// - autosave: the auto-save of an opened document after its first edit.
// The counters give the most memory held at once, beyond the empty editor, as multiples of the
// file: counted by this program's allocator ("heap") and as the process's resident memory
// ("rss", its high-water mark, which the system reports and resets).
#include "BenchDrawing.h"
#include "DocumentMemoryRows.h"
#include "QuietDocumentPrompts.h"
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/FileReplace.h"
#include "document/SettingsState.h"
#include "document/UndoHistory.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "shell/DocumentCommands.h"
#include "tools/EditContext.h"
#include "tools/QuietEditorServices.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <future>
#include <string>
#include <unistd.h>

using namespace skivora;
namespace fs = std::filesystem;

namespace {

class BenchUndo : public DocumentUndo {
public:
  explicit BenchUndo(EditorState& state) : m_ctx(state, m_services) {}
  void takeUndoSnapshot() override { TakeUndoSnapshot(m_ctx); }
  bool takeUndoSnapshotThenRemove(const std::vector<TSK_Path*>& leaving) override
  {
    TakeUndoSnapshotThenRemove(m_ctx, leaving);
    return true;
  }
  EditContext& context() { return m_ctx; }

private:
  QuietEditorServices m_services;
  EditContext m_ctx;
};

// An editor without a window whose auto-save is written at once, on the calling thread.
struct Editor {
  EditorState state;
  bench::QuietDocumentPrompts prompts;
  std::unique_ptr<BenchUndo> undo;
  std::unique_ptr<DocumentCommands> commands;
  double clock = 0.0;

  explicit Editor(const fs::path& settings)
  {
    state.settings.CreateAppDataFolders(settings);
    state.CreateDocument();
    undo = std::make_unique<BenchUndo>(state);
    DocumentFeatures features;
    features.undo = undo.get();
    commands = std::make_unique<DocumentCommands>(state, prompts, features);
    clock = currentDocumentTime();
    commands->setClock([this] { return clock; });
    commands->setBackgroundRun([](std::function<void()> job) {
      std::packaged_task<void()> task(std::move(job));
      std::future<void> done = task.get_future();
      task();
      return done;
    });
  }
  ~Editor() { commands->DeleteAutoSaveFile(); }

  // The auto-save's tick once the document has been left alone for long enough.
  void autoSave()
  {
    clock = currentDocumentTime() + 10.0 / 86400.0;
    commands->TimerAutoSaveTimer();
    commands->waitForAutoSave();
  }
  // The first edit: one line added in an undo step.
  void edit()
  {
    auto line = undo->context().newShape();
    line->drawLinePath({-20.0f, -20.0f}, {-10.0f, -25.0f});
    undo->context().addToDocument(std::move(line));
    TakeUndoSnapshot(undo->context());
  }
};

void BM_DocumentMemory(benchmark::State& state)
{
  const int shapes = int(state.range(0));
  const fs::path folder = fs::temp_directory_path() / ("skivora-memory-bench-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "settings");
  const fs::path file = folder / "large.skc";
  const uint64_t fileBytes = bench::writePattern(file, shapes);
  for (auto _ : state) {
    bench::PeakMemory peak;
    {
      Editor editor(folder / "settings");
      peak.start();
      editor.commands->LoadProject(file.string());
      bench::reportMultiples(state, "open", fileBytes, peak);
      state.counters["opened_heap_x"] = peak.held() / double(fileBytes);

      peak.restartPeak();
      editor.edit();
      editor.autoSave();
      bench::reportMultiples(state, "autosave", fileBytes, peak);
    }
    // The same file as a crashed run's auto-save, reopened by the next start and auto-saved.
    fs::copy_file(file, folder / "settings" / "autosave_4242.tmp", fs::copy_options::overwrite_existing);
    {
      Editor editor(folder / "settings");
      peak.start();
      if (!editor.commands->RecoverAutoSave()) state.SkipWithError("nothing was recovered");
      editor.autoSave();
      bench::reportMultiples(state, "recover", fileBytes, peak);
    }
  }
  state.counters["shapes"] = double(shapes);
  state.counters["file_MB"] = double(fileBytes) / 1e6;
  fs::remove_all(folder);
}
BENCHMARK(BM_DocumentMemory)->Arg(10000)->Arg(110000)->ArgName("shapes")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
