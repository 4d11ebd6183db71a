// What the contacts of lide/ add to a load: reading 10,000 cards and
// matching them to the name days, as one export and as a vdir of one card a
// file, against a working folder with no lide/ at all; and the default
// list's notes column with them. Every start and every text output pays
// this after reading the three files.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "daylist/day_list.h"
#include "daylist/text_limits.h"
#include "files/loaders.h"
#include "people/people_folder.h"
#include "writing/working_folder.h"

namespace kalmora {
namespace {

constexpr int kCards = 10'000;
const char* const kGiven[] = {"Jana",  "Petr",   "Šárka",    "Jiří", "Eva",    "Tomáš",
                              "Lucie", "Martin", "Kateřina", "Jan",  "Zdeněk", "Alena"};
const char* const kFamily[] = {"Novák", "Dvořáková", "Černý", "Procházková", "Kučera", "Veselá"};

// A card as address books export one: names, phone, e-mail, a birthday for
// most, a small photo for a few.
std::string Card(int i, std::mt19937& random) {
  std::string given = kGiven[random() % std::size(kGiven)];
  std::string family = kFamily[random() % std::size(kFamily)];
  std::string card =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//bench//CZ\r\nUID:" + std::to_string(i) +
      "\r\nN:" + family + ";" + given + ";;;\r\nFN:" + given + " " + family +
      "\r\nTEL;TYPE=CELL:+420 6" + std::to_string(10000000 + i) + "\r\nEMAIL;TYPE=INTERNET:u" +
      std::to_string(i) + "@example.cz\r\n";
  if (random() % 10 < 7)
    card += "BDAY:" + std::to_string(1940 + random() % 80) + "-0" +
            std::to_string(1 + random() % 9) + "-1" + std::to_string(random() % 10) + "\r\n";
  if (random() % 10 == 0) {
    card += "PHOTO;ENCODING=b;TYPE=JPEG:";
    for (int line = 0; line < 30; ++line) card += std::string(74, 'A') + "\r\n ";
    card += "AAAA\r\n";
  }
  return card + "END:VCARD\r\n";
}

class TBenchFolder {
 public:
  TBenchFolder(const char* name) {
    root_ = (std::filesystem::temp_directory_path() /
             ("kalmora-bench-" + std::to_string(::getpid()) + "-" + name))
                .string();
    std::filesystem::create_directories(root_);
    std::filesystem::copy_file(KALMORA_DATA_DIR "/svatky.ini", root_ + "/svatky.ini");
    std::filesystem::copy_file(KALMORA_DATA_DIR "/poznamky.ini", root_ + "/poznamky.ini");
  }
  ~TBenchFolder() { std::filesystem::remove_all(root_); }
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
};

void Load(benchmark::State& state, const TBenchFolder& folder) {
  TLoadedFolder loaded;
  LoadNameDays(folder.Root() + "/svatky.ini", loaded.nameDays);
  for (auto _ : state) {
    LoadPeople(folder.Root(), loaded);
    benchmark::DoNotOptimize(loaded.people);
  }
}

void BM_NoPeopleFolder(benchmark::State& state) { Load(state, TBenchFolder("none")); }

void BM_OneExportOf10000Cards(benchmark::State& state) {
  TBenchFolder folder("export");
  std::filesystem::create_directory(folder.Root() + "/lide");
  std::ofstream out(folder.Root() + "/lide/kontakty.vcf", std::ios::binary);
  std::mt19937 random(34);
  for (int i = 0; i < kCards; ++i) out << Card(i, random);
  out.close();
  Load(state, folder);
}

void BM_VdirOf10000Cards(benchmark::State& state) {
  TBenchFolder folder("vdir");
  std::filesystem::create_directories(folder.Root() + "/lide/kontakty");
  std::mt19937 random(34);
  for (int i = 0; i < kCards; ++i)
    std::ofstream(folder.Root() + "/lide/kontakty/" + std::to_string(i) + ".vcf", std::ios::binary)
        << Card(i, random);
  Load(state, folder);
}

// The notes column of the default list's rows, with 10,000 people.
void BM_RowsNotesWith10000People(benchmark::State& state) {
  TBenchFolder folder("rows");
  std::filesystem::create_directory(folder.Root() + "/lide");
  std::ofstream out(folder.Root() + "/lide/kontakty.vcf", std::ios::binary);
  std::mt19937 random(34);
  for (int i = 0; i < kCards; ++i) out << Card(i, random);
  out.close();
  TLoadedFolder loaded;
  LoadNameDays(folder.Root() + "/svatky.ini", loaded.nameDays);
  LoadPeople(folder.Root(), loaded);
  TMoment today = MakeDate(2026, 12, 26) + 0.5;
  TDayListView rows(loaded.settings, loaded.nameDays, loaded.notes, today, loaded.people.get());
  for (auto _ : state)
    for (std::int64_t i = 0; i < rows.Count(); ++i)
      benchmark::DoNotOptimize(rows.NotesOf(i, kLongestShownText + 1));
}

BENCHMARK(BM_NoPeopleFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneExportOf10000Cards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VdirOf10000Cards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowsNotesWith10000People)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalmora

BENCHMARK_MAIN();
