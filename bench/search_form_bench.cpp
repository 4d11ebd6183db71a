// The folding of --find for lines of 1 to 16 MB: Czech names, and marks that
// stay and are reordered (the slowest way). Time per byte stays the same
// when the line grows.
#include <benchmark/benchmark.h>

#include <string>

#include "search/search_form.h"

namespace {

std::string LineOf(const std::string& unit, std::int64_t bytes) {
  std::string line;
  while (static_cast<std::int64_t>(line.size()) < bytes) line += unit;
  return line;
}

void Fold(benchmark::State& state, const std::string& unit) {
  std::string line = LineOf(unit, state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(kalmora::SearchForm(line));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}

void BM_CzechNames(benchmark::State& state) { Fold(state, "Šárka, Štěpán, Žofie; "); }
void BM_ReorderedMarks(benchmark::State& state) {
  Fold(state, "a\U0001D16D\U0001D165\u0301\u0323");
}

BENCHMARK(BM_CzechNames)
    ->RangeMultiplier(4)
    ->Range(1 << 20, 16 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReorderedMarks)
    ->RangeMultiplier(4)
    ->Range(1 << 20, 16 << 20)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
