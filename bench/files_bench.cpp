// Loading big data files as the window does: the file read into its
// structure, then the texts of the default list's 367 rows, as many bytes of
// each as a cell shows. Three files of the kind a user could write: a
// million notes for every day, a million notes on one day, and a name-day
// file of 100 MB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "daylist/data_model.h"
#include "daylist/day_list.h"
#include "files/loaders.h"

namespace kalmora {
namespace {

std::string WriteFile(const std::string& name, const std::function<void(std::ofstream&)>& fill) {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("kalmora-bench-" + std::to_string(::getpid()) + "-" + name))
                         .string();
  std::ofstream out(path, std::ios::binary);
  fill(out);
  return path;
}

std::string NotesFile(const char* name, int month, int day) {
  return WriteFile(name, [&](std::ofstream& out) {
    for (int i = 0; i < 1000000; ++i) out << month << "\n" << day << "\npoznámka " << i << "\n";
    out << "-1\n";
  });
}

// The default list's rows, their notes and name days as a cell shows them.
void ReadRows(const TNameDayTable& nameDays, const TNoteList& notes) {
  TSettings defaults;
  TDayListView rows(defaults, nameDays, notes, MakeDate(2026, 12, 22));
  std::size_t bytes = 0;
  for (std::int64_t i = 0; i < rows.Count(); ++i) {
    TDayRow row = rows.Row(i, 4097);
    bytes += row.notesText.size() + row.nameDayText.size();
  }
  benchmark::DoNotOptimize(bytes);
}

// Loads the file into fresh structures each time, then reads the rows.
template <typename Load>
void LoadFile(benchmark::State& state, const std::string& path, Load load) {
  for (auto _ : state) {
    TNameDayTable nameDays;
    TNoteList notes;
    load(path, nameDays, notes);
    ReadRows(nameDays, notes);
  }
  state.counters["file MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

void LoadNotesFile(benchmark::State& state, const std::string& path) {
  LoadFile(state, path, [](const std::string& file, TNameDayTable&, TNoteList& notes) {
    LoadNotes(file, notes);
  });
}

void EveryDayNotes(benchmark::State& state) {
  static const std::string path = NotesFile("everyday", 0, 0);
  LoadNotesFile(state, path);
}
BENCHMARK(EveryDayNotes)->Unit(benchmark::kMillisecond);

void NotesOnOneDay(benchmark::State& state) {
  static const std::string path = NotesFile("oneday", 12, 24);
  LoadNotesFile(state, path);
}
BENCHMARK(NotesOnOneDay)->Unit(benchmark::kMillisecond);

void NameDays100MB(benchmark::State& state) {
  static const std::string path = WriteFile("namedays", [](std::ofstream& out) {
    std::string line(100'000'000 / 372 - 1, 'x');
    for (int i = 0; i < 372; ++i) out << line << "\n";
  });
  LoadFile(state, path, [](const std::string& file, TNameDayTable& nameDays, TNoteList&) {
    LoadNameDays(file, nameDays);
  });
}
BENCHMARK(NameDays100MB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalmora

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const char* name : {"everyday", "oneday", "namedays"})
    std::filesystem::remove(std::filesystem::temp_directory_path() /
                            ("kalmora-bench-" + std::to_string(::getpid()) + "-" + name));
}
