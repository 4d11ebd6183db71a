// Kalmora started as real processes, together and killed half-way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <stdexcept>
#include <thread>

#include "testing/settings_file.h"
#include "testing/test_folder.h"
#include "window/Unit1.h"
#include "window/tests/probe.h"

namespace kalmora {
namespace {

using testing::Finish;
using testing::StartProbe;
using testing::TProbe;
using testing::TTestFolder;

const std::string& kDefaultSettings = testing::kDefaultSettingsFile;

// Runs a command; gives its exit status and what it printed.
std::pair<int, std::string> RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The working folder on each kind of file system that users keep it on:
// the temporary folder as it is (ext4 on the test machines), tmpfs, FAT and
// exFAT images as a USB stick or a disk shared with Windows holds them, and
// a FUSE file system. The images go through FUSE, so no kernel module is
// needed; without root the tests say why and are skipped.
class FileSystems : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    std::string kind = GetParam();
    if (kind != "folder") {
      auto [status, output] =
          RunCommand(std::string(KALMORA_MOUNT_FS) + " mount " + kind + " " + folder_.Root());
      if (status == 77) GTEST_SKIP() << "cannot mount " << kind << " here: " << output;
      ASSERT_EQ(status, 0) << output;
      mounted_ = true;
    }
    folder_.ShipFiles();
  }

  void TearDown() override {
    if (mounted_)
      RunCommand(std::string(KALMORA_MOUNT_FS) + " umount " + GetParam() + " " + folder_.Root());
  }

  // The names in the folder that are not the three files.
  std::vector<std::string> Others() const {
    std::vector<std::string> others;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Root())) {
      std::string name = entry.path().filename().string();
      if (name != "setup.ini" && name != "svatky.ini" && name != "poznamky.ini")
        others.push_back(name);
    }
    return others;
  }

  TTestFolder folder_;
  bool mounted_ = false;
};

TEST_P(FileSystems, TheFirstStartCreatesACompleteSettingsFile) {
  EXPECT_EQ(Finish(StartProbe(folder_.Root())), "367 rows\n");
  EXPECT_EQ(folder_.Read("setup.ini"), kDefaultSettings);
  EXPECT_EQ(folder_.Listing(), "poznamky.ini setup.ini svatky.ini");
  // And the next start reads it back.
  EXPECT_EQ(Finish(StartProbe(folder_.Root())), "367 rows\n");
  EXPECT_EQ(folder_.Read("setup.ini"), kDefaultSettings);
}

TEST_P(FileSystems, StartsAtOnceLeaveOneCompleteSettingsFile) {
  for (int starts : {2, 10}) {
    std::filesystem::remove(folder_.Path("setup.ini"));
    std::vector<TProbe> probes;
    for (int i = 0; i < starts; ++i) probes.push_back(StartProbe(folder_.Root()));
    for (const auto& probe : probes) EXPECT_EQ(Finish(probe), "367 rows\n") << starts;
    EXPECT_EQ(folder_.Read("setup.ini"), kDefaultSettings) << starts;
    EXPECT_EQ(folder_.Listing(), "poznamky.ini setup.ini svatky.ini") << starts;
  }
}

// A temporary settings file that a killed start left: "~syncthing~setup.ini.kalmora-<k>.tmp".
bool IsLeftTemporary(const std::string& name) {
  static const std::regex pattern(R"(~syncthing~setup\.ini\.kalmora-[0-9]\.tmp)");
  return std::regex_match(name, pattern);
}

TEST_P(FileSystems, KilledStartsLeaveNoHalfFileAndNoLastingTemporary) {
  // The kills fall anywhere in a start, which takes longer on FUSE.
  auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(Finish(StartProbe(folder_.Root())), "367 rows\n");
  auto startTime = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - begin);
  std::mt19937 random(1222);
  std::uniform_int_distribution<long> delayMicroseconds(0, startTime.count() * 6 / 5);
  int absent = 0, complete = 0, leftTemporaries = 0;
  for (int run = 0; run < 100; ++run) {
    std::filesystem::remove(folder_.Path("setup.ini"));
    TProbe probe = StartProbe(folder_.Root());
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    ::kill(probe.pid, SIGKILL);
    Finish(probe);
    bool created = std::filesystem::exists(folder_.Path("setup.ini"));
    if (created) {
      ASSERT_EQ(folder_.Read("setup.ini"), kDefaultSettings) << "run " << run;
    }
    ++(created ? complete : absent);
    // A killed start may leave its temporary file; the next start removes
    // it, so there is never more than that start's and the one before.
    std::vector<std::string> others = Others();
    for (const auto& name : others) ASSERT_TRUE(IsLeftTemporary(name)) << name;
    ASSERT_LE(others.size(), 2u) << "run " << run;
    if (!others.empty()) ++leftTemporaries;
  }
  std::filesystem::remove(folder_.Path("setup.ini"));
  ASSERT_EQ(Finish(StartProbe(folder_.Root())), "367 rows\n");
  EXPECT_EQ(folder_.Listing(), "poznamky.ini setup.ini svatky.ini");
  std::printf(
      "%s: 100 killed starts: %d left no settings file, %d a complete one; %d left a "
      "temporary file that the next start removed (a start takes %ld ms)\n",
      GetParam(), absent, complete, leftTemporaries, static_cast<long>(startTime.count() / 1000));
}

// Files too large for the memory there is: a clear Czech error, the window
// still there, and the settings file untouched.
TEST(Faults, RunningOutOfMemoryGivesAClearErrorAndLosesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
  TTestFolder folder;
  if (std::filesystem::space(folder.Root()).available < (1ull << 30))
    GTEST_SKIP() << "less than 1 GiB free for a 150 MB file";
  folder.ShipFiles();
  {
    std::ofstream out(folder.Path("poznamky.ini"), std::ios::binary);
    out << "0\n0\n";
    std::string block(1 << 20, 'x');
    for (int i = 0; i < 150; ++i) out << block;
    out << "\n-1\n";
  }
  folder.Write("setup.ini", kDefaultSettings);
  EXPECT_EQ(Finish(StartProbe(folder.Root(), 250u << 20)),
            "Nedostatek paměti: soubory jsou na dostupnou paměť příliš velké.\n0 rows\nexit 1");
  EXPECT_EQ(folder.Read("setup.ini"), kDefaultSettings);
  EXPECT_EQ(folder.Listing(), "poznamky.ini setup.ini svatky.ini");
  // With the memory it needs, the same files load.
  EXPECT_EQ(Finish(StartProbe(folder.Root())), "367 rows\n");
#endif
}

// Where no thread can be started (a user's limit on processes), the start
// reads its files all the same, only not beside Qt's own start.
TEST(Faults, AStartWithoutAThreadToSpareReadsItsFilesAllTheSame) {
  TTestFolder folder;
  folder.ShipFiles("0\n0\nDenně\n-1\n");
  folder.Write("setup.ini", kDefaultSettings);
  ::chmod(folder.Root().c_str(), 0755);  // for "nobody"
  std::string result = testing::InChild(
      [] {
        rlimit none{0, 0};
        return testing::DropRoot() && ::setrlimit(RLIMIT_NPROC, &none) == 0;
      },
      [&] {
        TWindowEnvironment environment;
        environment.folder = folder.Root();
        TFolderPreload preload(CzechConventions(), environment);
        TFolderPreload::TResult loaded = preload.Take();
        if (loaded.error) std::rethrow_exception(loaded.error);
        if (loaded.loaded.notes.Count() != 1 || !loaded.settingsTaken)
          throw std::runtime_error(std::to_string(loaded.loaded.notes.Count()) + " notes");
      });
  EXPECT_EQ(result, "ok");
}

INSTANTIATE_TEST_SUITE_P(, FileSystems,
                         ::testing::Values("folder", "tmpfs", "vfat", "exfat", "bindfs"),
                         [](const auto& kind) { return std::string(kind.param); });

}  // namespace
}  // namespace kalmora
