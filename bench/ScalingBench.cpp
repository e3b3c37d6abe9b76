// Work that grows with the drawing, at 1,000, 10,000 and 100,000 shapes (or copies), each beside
// the cheapest reference for the same work:
// - SVG and DXF export of the pattern drawing, beside writing the same text line by line with
//   fprintf;
// - an arrow-key nudge of the whole drawing selected, beside the batched intersection renewal of
//   the same shapes alone;
// - opening a file of identical lines (peak memory of the process as a counter);
// - importing an SVG of identical lines taken apart into shapes, beside the same import kept whole;
// - a mirror request naming one shape again and again;
// - the duplicate search over a fan of lines from one point and circles about one centre, which
//   share a point but are no copies, beside the same count of copies of one line.
// Each size step of 10 should cost at most 15 times as much.
#include "BenchDrawing.h"
#include "QuietDocumentPrompts.h"
#include "automation/McpDispatch.h"
#include "canvas/CanvasInput.h"
#include "canvas/DocumentInputHost.h"
#include "canvas/IntersectionUpkeep.h"
#include "canvas/LinePalette.h"
#include "canvas/QuietCanvasWindow.h"
#include "document/DocumentFile.h"
#include "document/DocumentRepairs.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/SettingsState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "io/SvgDxfExport.h"
#include "io/SvgImport.h"
#include "platform/ProcessMemory.h"
#include "platform/TextOutlineProvider.h"
#include "shell/DocumentCommands.h"
#include "shell/DocumentHost.h"
#include "tools/EditContext.h"
#include "tools/QuietEditorServices.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace skivora;
namespace fs = std::filesystem;

namespace {

// Shapes per piece of the pattern drawing.
constexpr int kShapesPerPiece = 10;

// As the program does at start-up: freed memory serves the next allocation.
const bool kMemoryKept = (keepFreedMemoryForReuse(), true);

void sizes(benchmark::internal::Benchmark* b)
{
  b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

fs::path scratchFolder()
{
  const fs::path folder = fs::temp_directory_path() / ("skivora-scaling-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  return folder;
}

double peakMemoryMB()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// The pattern drawing of about n shapes with its pricking iron.
struct Pattern {
  PrickingIronGroupList groups = bench::patternIrons();
  TShapeList doc;
  explicit Pattern(int shapes)
  {
    doc.clearPrintPagesInfo();
    bench::patternPieces(doc, groups[0]->sharedPrickingIron(), shapes / kShapesPerPiece);
  }
  ~Pattern() { doc.clearAll(); }
};

// ---- export ----------------------------------------------------------------------------------

SvgDxfExportOptions exportOptions(int format)
{
  SvgDxfExportOptions o;
  o.format = format == 0 ? ExportFormat::Svg : ExportFormat::Dxf;
  o.useDxfR14 = format == 2;
  o.doNotExportHiddenLineType = false;
  return o;
}

const char* formatName(int format)
{
  return format == 0 ? "SVG" : format == 1 ? "DXF R12" : "DXF R14";
}

// The export's text written to a file as it is made (the export command also flushes the file to
// the disk, which would measure the disk).
void BM_Export(benchmark::State& state)
{
  Pattern p(int(state.range(0)));
  const SvgDxfExportOptions options = exportOptions(int(state.range(1)));
  const fs::path folder = scratchFolder();
  const std::string file = (folder / "export.txt").string();
  size_t bytes = 0;
  for (auto _ : state) {
    FILE* out = std::fopen(file.c_str(), "w");
    bytes = 0;
    WriteSvgOrDxf(p.doc, nullptr, options, [&](std::string_view piece) {
      std::fwrite(piece.data(), 1, piece.size(), out);
      bytes += piece.size();
    });
    std::fclose(out);
  }
  fs::remove_all(folder);
  state.SetLabel(formatName(int(state.range(1))));
  state.counters["shapes"] = double(p.doc.count());
  state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_Export)->ArgsProduct({{1000, 10000, 100000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// The reference: the same text written line by line with fprintf.
void BM_ExportTextByFprintf(benchmark::State& state)
{
  std::vector<std::string> lines;
  {
    Pattern p(int(state.range(0)));
    const std::string text = BuildSvgOrDxf(p.doc, nullptr, exportOptions(int(state.range(1)))).bytes;
    size_t from = 0;
    while (from < text.size()) {
      const size_t end = std::min(text.find('\n', from), text.size());
      lines.push_back(text.substr(from, end - from));
      from = end + 1;
    }
  }
  const fs::path folder = scratchFolder();
  const std::string file = (folder / "reference.txt").string();
  for (auto _ : state) {
    FILE* out = std::fopen(file.c_str(), "w");
    for (const std::string& line : lines) std::fprintf(out, "%s\n", line.c_str());
    std::fclose(out);
  }
  fs::remove_all(folder);
  state.SetLabel(formatName(int(state.range(1))));
  state.counters["lines"] = double(lines.size());
}
BENCHMARK(BM_ExportTextByFprintf)->ArgsProduct({{1000, 10000, 100000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// ---- nudge -----------------------------------------------------------------------------------

// The pattern drawing as the editor's document, all selected, with its intersections.
struct SelectedPattern {
  PrickingIronGroupList groups = bench::patternIrons();
  EditorState state;
  LinePalette palette;
  QuietCanvasWindow window;
  DocumentInputHost host{state, palette, window};
  CanvasInput input{state, host, window};

  explicit SelectedPattern(int shapes)
  {
    state.CreateDocument();
    TShapeList& doc = *state.document.PathList;
    bench::patternPieces(doc, groups[0]->sharedPrickingIron(), shapes / kShapesPerPiece);
    for (TSK_Path* s : doc) s->SetSelected(true);
    host.attach(&input);
    BuildIntersections(doc, state.document.FIntersections, true);
  }
  ~SelectedPattern() { state.document.PathList->clearAll(); }
};

void BM_NudgeSelection(benchmark::State& state)
{
  SelectedPattern p(int(state.range(0)));
  float step = 0.1f;
  for (auto _ : state) {
    p.input.NudgeSelection(step, 0.0f);
    step = -step; // back and forth: the drawing stays where it was
  }
  state.counters["shapes"] = double(p.state.document.PathList->count());
  state.counters["intersections"] = p.state.document.FIntersections.Count();
}
BENCHMARK(BM_NudgeSelection)->Apply(sizes)->Arg(30000);

// The reference: the batched renewal of the same shapes, nothing moved.
void BM_BatchedRenewal(benchmark::State& state)
{
  SelectedPattern p(int(state.range(0)));
  const std::vector<TSK_Path*> shapes = p.state.document.PathList->items();
  for (auto _ : state) {
    RemoveIntersectionsOf(p.state.document.FIntersections, shapes);
    UpdateIntersectionsOf(*p.state.document.PathList, p.state.document.FIntersections, shapes);
  }
  state.counters["intersections"] = p.state.document.FIntersections.Count();
}
BENCHMARK(BM_BatchedRenewal)->Apply(sizes)->Arg(30000);

// ---- open ------------------------------------------------------------------------------------

// The undo steps an open takes, as the window takes them.
class SnapshotUndo : public DocumentUndo {
public:
  explicit SnapshotUndo(EditorState& editor) : m_editor(editor) {}
  void takeUndoSnapshot() override { TakeUndoSnapshot(UndoContext{m_editor, m_services, nullptr}); }
  bool takeUndoSnapshotThenRemove(const std::vector<TSK_Path*>& leaving) override
  {
    TakeUndoSnapshotThenRemove(UndoContext{m_editor, m_services, nullptr}, leaving);
    return true;
  }

private:
  EditorState& m_editor;
  QuietEditorServices m_services;
};

// A file of n lines on one another.
void writeIdenticalLines(const fs::path& file, int n)
{
  TShapeList doc;
  doc.clearPrintPagesInfo();
  for (int i = 0; i < n; ++i) {
    auto line = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, doc.getNextID());
    line->drawLinePath({10, 10}, {60, 35});
    doc.add(std::move(line), 0);
  }
  writeDocumentFile(file, doc, {});
  doc.clearAll();
}

// Open as the window runs it, with its two undo steps (the drawing read, then the copies gone).
void BM_OpenIdenticalLines(benchmark::State& state)
{
  const fs::path folder = scratchFolder();
  const fs::path file = folder / "copies.skc";
  writeIdenticalLines(file, int(state.range(0)));
  EditorState editor;
  editor.settings.CreateAppDataFolders(folder / "settings");
  editor.CreateDocument();
  bench::QuietDocumentPrompts prompts;
  SnapshotUndo undo(editor);
  DocumentFeatures features;
  features.undo = &undo;
  DocumentCommands commands(editor, prompts, features);
  for (auto _ : state) commands.LoadProject(file.string());
  state.counters["shapes"] = double(editor.document.PathList->count());
  state.counters["intersections"] = editor.document.FIntersections.Count();
  state.counters["peak_MB"] = peakMemoryMB();
  editor.document.PathList->clearAll();
  fs::remove_all(folder);
}
BENCHMARK(BM_OpenIdenticalLines)->Apply(sizes);

// ---- SVG import ------------------------------------------------------------------------------

class NoFonts : public ITextOutlineProvider {
public:
  TTextExtent measureText(std::string_view, float, std::string_view) const override { return {}; }
  TPathData textOutline(std::string_view, float, std::string_view) const override { return {}; }
};

class AnswerWidth : public SvgImportPrompts {
public:
  std::optional<std::string> askText(const std::string&, const std::string&, const std::string&) override
  {
    return "100";
  }
  void warn(const std::string&) override {}
  void fitView() override {}
};

// Imports an SVG of n identical lines into an empty drawing, taken apart or kept whole.
void importIdenticalLines(benchmark::State& state, bool disassemble)
{
  const fs::path folder = scratchFolder();
  const fs::path file = folder / "copies.svg";
  {
    std::ofstream svg(file);
    svg << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" viewBox="0 0 100 50">)" << '\n';
    for (int i = 0; i < state.range(0); ++i) svg << R"(<line x1="10" y1="10" x2="60" y2="35"/>)" << '\n';
    svg << "</svg>\n";
  }
  EditorState editor;
  editor.CreateDocument();
  QuietEditorServices services;
  const EditContext ctx{editor, services};
  AnswerWidth prompts;
  NoFonts fonts;
  for (auto _ : state) {
    ImportSVGFile(ctx, file, disassemble, prompts, fonts, "Sans");
    state.PauseTiming();
    state.counters["shapes"] = double(editor.document.PathList->count());
    editor.document.PathList->clearAll();
    ClearUndoHistory(editor.undo);
    state.ResumeTiming();
  }
  fs::remove_all(folder);
}

void BM_ImportIdenticalLinesTakenApart(benchmark::State& state)
{
  importIdenticalLines(state, true);
}
BENCHMARK(BM_ImportIdenticalLinesTakenApart)->Apply(sizes);

// The reference: the same file imported as outlines.
void BM_ImportIdenticalLinesWhole(benchmark::State& state)
{
  importIdenticalLines(state, false);
}
BENCHMARK(BM_ImportIdenticalLinesWhole)->Apply(sizes);

// ---- duplicate search ------------------------------------------------------------------------

// Adds n shapes, shape(i) drawing the i-th, and times the duplicate search over them.
void timeDuplicateSearch(benchmark::State& state, const std::function<void(TSK_Path&, int)>& shape)
{
  TShapeList doc;
  for (int i = 0; i < state.range(0); ++i) {
    auto s = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, doc.getNextID());
    shape(*s, i);
    doc.add(std::move(s), 0);
  }
  size_t found = 0;
  for (auto _ : state) found = FindDuplicateShapes(doc).shapes.size();
  state.counters["duplicates"] = double(found);
  doc.clearAll();
}

// n shapes: half a fan of lines from one point, half circles about that point, each a new size.
void BM_FindDuplicatesAmongSharedPoints(benchmark::State& state)
{
  const int n = int(state.range(0));
  const TPointF hub(50, 50);
  timeDuplicateSearch(state, [n, hub](TSK_Path& s, int i) {
    if (i % 2 == 0) { // spokes a hundredth of a millimetre apart at the rim, one turn at most
      const double angle = 2.0 * std::numbers::pi * double(i) / double(n);
      const float rim = 0.01f * float(n) / float(std::numbers::pi);
      s.drawLinePath(hub, hub + TPointF(rim * float(std::cos(angle)), rim * float(std::sin(angle))));
    } else {
      s.drawEllipsePath(hub, 1.0f + 0.01f * float(i), 1.0f + 0.01f * float(i));
    }
  });
}
BENCHMARK(BM_FindDuplicatesAmongSharedPoints)->Apply(sizes);

// The reference: n copies of one line, each found at its first comparison.
void BM_FindDuplicatesAmongCopies(benchmark::State& state)
{
  timeDuplicateSearch(state, [](TSK_Path& s, int) { s.drawLinePath({10, 10}, {60, 35}); });
}
BENCHMARK(BM_FindDuplicatesAmongCopies)->Apply(sizes);

// ---- mirror ----------------------------------------------------------------------------------

// POST /mirror over a drawing of 1,000 shapes naming one of them n times.
void BM_MirrorOneShapeNamedNTimes(benchmark::State& state)
{
  const PrickingIronGroupList groups = bench::patternIrons();
  EditorState editor;
  editor.CreateDocument();
  TShapeList& doc = *editor.document.PathList;
  bench::patternPieces(doc, groups[0]->sharedPrickingIron(), 100);
  auto axis = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, doc.getNextID());
  axis->drawLinePath({-20, 0}, {-20, 100});
  const int32_t axisId = axis->ID();
  doc.add(std::move(axis), 0);
  BuildIntersections(doc, editor.document.FIntersections, true);
  QuietEditorServices services;
  LinePalette palette;
  McpWindowServices window;
  const McpContext ctx{{editor, services}, palette, window};

  const int32_t named = doc[3]->ID();
  std::string body = R"({"axisId":)" + std::to_string(axisId) + R"(,"shapeIds":[)";
  for (int64_t i = 0; i < state.range(0); ++i) {
    if (i) body += ',';
    body += std::to_string(named);
  }
  body += "]}";
  for (auto _ : state) {
    const McpReply reply = mcpDispatch(ctx, {"POST", "/mirror", body});
    benchmark::DoNotOptimize(reply.body.data());
    state.PauseTiming();
    ClearUndoHistory(editor.undo);
    state.ResumeTiming();
  }
  state.counters["shapes"] = double(doc.count());
  doc.clearAll();
}
BENCHMARK(BM_MirrorOneShapeNamedNTimes)->Apply(sizes)->Arg(4000);

} // namespace
