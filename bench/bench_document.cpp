// Writing and reading a 10,000-shape document file: the file's bytes, the file written to disk
// (temporary file, flush, rename), the file's bytes read into an emptied document with every
// repair, the same with the intersections of its shapes, and the whole Open command as the
// window runs it. Beside the reader, two parsers of the same bytes as anchors: simdjson (the
// fastest there is) and nlohmann-json's ordered DOM (what the reader once went through).
#include "BenchDrawing.h"
#include "QuietDocumentPrompts.h"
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
#include <nlohmann/json.hpp>
#include <simdjson.h>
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

std::string documentBytes()
{
  Fixture f;
  return documentFileBytes(f.doc, {});
}

void BM_ParseSimdjson(benchmark::State& state)
{
  const std::string bytes = documentBytes();
  simdjson::dom::parser parser;
  const simdjson::padded_string padded(bytes.substr(3)); // without the byte-order mark
  for (auto _ : state) {
    simdjson::dom::element root;
    if (parser.parse(padded).get(root)) state.SkipWithError("simdjson refused the document");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ParseSimdjson)->Unit(benchmark::kMillisecond);

void BM_ParseNlohmannOrdered(benchmark::State& state)
{
  const std::string bytes = documentBytes();
  for (auto _ : state) {
    const auto value = nlohmann::ordered_json::parse(bytes.begin() + 3, bytes.end());
    benchmark::DoNotOptimize(value.size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ParseNlohmannOrdered)->Unit(benchmark::kMillisecond);

// Our parser alone, from the file's bytes to the JSON document.
void BM_ParseProgramDocument(benchmark::State& state)
{
  const std::string bytes = documentBytes();
  for (auto _ : state) {
    const auto doc = parseProgramDocument(bytes);
    benchmark::DoNotOptimize(doc->root().size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ParseProgramDocument)->Unit(benchmark::kMillisecond);

// The reader from the same bytes: parse, shapes with their repairs, no intersections.
void BM_ReadDocument(benchmark::State& state)
{
  Fixture f;
  const std::string bytes = documentFileBytes(f.doc, {});
  UnknownPrickingIrons unknown;
  for (auto _ : state) {
    TShapeList doc;
    doc.clearAll();
    doc.deleteLayer(0);
    DocumentReadContext context;
    context.prickingIronGroups = &f.groups;
    context.unknownIrons = &unknown;
    const auto parsed = parseProgramDocument(bytes);
    readDocumentJson(parsed->root(), doc, context);
    state.PauseTiming();
    doc.clearAll();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond);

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
    const auto value = parseProgramDocument(readFileBytes(folder / "bench.skc"));
    readDocumentJson(value->root(), doc, context);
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
  bench::QuietDocumentPrompts prompts;
  DocumentCommands commands(editor, prompts);
  for (auto _ : state) commands.LoadProject((folder / "bench.skc").string());
  state.counters["shapes"] = double(editor.document.PathList->count());
  state.counters["intersections"] = editor.document.FIntersections.Count();
  fs::remove_all(folder);
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

} // namespace
