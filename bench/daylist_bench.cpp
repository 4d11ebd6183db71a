// Day-list build times: the default list, the growth of long lists, and the
// absurd list that runs to the end of the year 9999.
#include <benchmark/benchmark.h>

#include <climits>

#include "daylist/day_list.h"
#include "daylist/errors.h"

namespace kalmora {
namespace {

const TMoment kNow = MakeDate(2026, 12, 22) + 0.6;

TNameDayTable FullTable() {
  TNameDayTable table;
  for (unsigned month = 1; month <= 12; ++month)
    for (unsigned day = 1; day <= 31; ++day)
      table.Slot(TDay{day}, TMonth{month}) = "Jméno " + std::to_string(month * 100 + day);
  return table;
}

TNoteList FiftyNotes() {
  TNoteList notes;
  for (unsigned i = 0; i < 50; ++i)
    notes.Append({.day = TDay{i % 31 + 1},
                  .month = TMonth{i % 13},
                  .text = "Poznámka číslo " + std::to_string(i)});
  return notes;
}

// One list is made again and again, as a reload does, every row of it, so
// that the figures show the rows rather than the first touch of fresh
// memory pages.
void BuildList(benchmark::State& state, std::int32_t listDays) {
  TNameDayTable table = FullTable();
  TNoteList notes = FiftyNotes();
  TSettings settings;
  settings.listDays = listDays;
  for (auto _ : state) {
    TDayListView list(settings, table, notes, kNow);
    for (std::int64_t i = 0; i < list.Count(); ++i) {
      TDayRow row = list.Row(i);
      benchmark::DoNotOptimize(row.notesText.data());
    }
    benchmark::DoNotOptimize(list.StayOpen());
    state.counters["rows"] = static_cast<double>(list.Count());
  }
}

void BM_DefaultList(benchmark::State& state) { BuildList(state, 367); }
void BM_LongList(benchmark::State& state) {
  BuildList(state, static_cast<std::int32_t>(state.range(0)));
}
void BM_AbsurdList(benchmark::State& state) { BuildList(state, INT_MAX); }

BENCHMARK(BM_DefaultList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongList)->Arg(36500)->Arg(365000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AbsurdList)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kalmora

BENCHMARK_MAIN();
