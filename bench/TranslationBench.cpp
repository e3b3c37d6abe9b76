// Translation lookups happen on every repaint and once per control when a window is translated;
// the built-in table is built once at start-up.
#include "translations/TMultiLang.h"

#include <benchmark/benchmark.h>

using namespace skivora;

namespace {

void lookUp(benchmark::State& state, const char* lang, const char* key)
{
  TMultiLang table;
  for (auto _ : state) benchmark::DoNotOptimize(table.getTranslation(lang, key));
}

void BM_BuildBuiltInTable(benchmark::State& state)
{
  for (auto _ : state) benchmark::DoNotOptimize(builtInLanguageTable());
}

void BM_CreateTMultiLang(benchmark::State& state)
{
  for (auto _ : state) {
    TMultiLang table;
    benchmark::DoNotOptimize(&table);
  }
}

void BM_LanguageMenu(benchmark::State& state)
{
  TMultiLang table;
  for (auto _ : state) benchmark::DoNotOptimize(table.languageMenu());
}

} // namespace

BENCHMARK_CAPTURE(lookUp, OwnPhrase, "de", "actNewProject");
BENCHMARK_CAPTURE(lookUp, EnglishFallback, "uk", "cmbCornerMode_0");
BENCHMARK_CAPTURE(lookUp, LongPhrase, "en", "MSPrint2PDF");
BENCHMARK_CAPTURE(lookUp, MissingKey, "de", "noSuchKey");
BENCHMARK(BM_BuildBuiltInTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateTMultiLang)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LanguageMenu);
