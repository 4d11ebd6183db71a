// Kalmora started as real processes, together and killed half-way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <thread>

#include "files/tests/default_settings.h"
#include "files/tests/test_folder.h"

namespace kalmora {
namespace {

using testing::TTestFolder;

const std::string kData = KALMORA_DATA_DIR;
const std::string& kDefaultSettings = testing::kDefaultSettingsFile;

struct TProbe {
  pid_t pid;
  int output;
};

// Starts the probe program in `folder`; its standard output comes back
// through a pipe.
TProbe StartProbe(const std::string& folder) {
  int pipeFds[2];
  EXPECT_EQ(::pipe(pipeFds), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    ::close(pipeFds[0]);
    if (::chdir(folder.c_str()) == 0) ::execl(KALMORA_START_PROBE, KALMORA_START_PROBE, nullptr);
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  return {pid, pipeFds[0]};
}

// Waits for the probe; gives its output, or "exit N" when it failed.
std::string Finish(const TProbe& probe) {
  std::string output;
  char buffer[256];
  ssize_t got;
  while ((got = ::read(probe.output, buffer, sizeof buffer)) > 0) output.append(buffer, got);
  ::close(probe.output);
  int status = 0;
  ::waitpid(probe.pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return output;
}

void ShipFiles(const TTestFolder& folder) {
  std::filesystem::copy_file(kData + "/svatky.ini", folder.Path("svatky.ini"));
  folder.Write("poznamky.ini", "-1\n");
}

TEST(Faults, StartsAtOnceLeaveOneCompleteSettingsFile) {
  for (int starts : {2, 10}) {
    TTestFolder folder;
    ShipFiles(folder);
    std::vector<TProbe> probes;
    for (int i = 0; i < starts; ++i) probes.push_back(StartProbe(folder.Root()));
    for (const auto& probe : probes) EXPECT_EQ(Finish(probe), "367 rows\n") << starts;
    EXPECT_EQ(folder.Read("setup.ini"), kDefaultSettings) << starts;
    EXPECT_EQ(folder.Listing(), "poznamky.ini setup.ini svatky.ini") << starts;
  }
}

TEST(Faults, AStartKilledWhileCreatingSettingsLeavesNoHalfFile) {
  TTestFolder folder;
  ShipFiles(folder);
  std::mt19937 random(1222);
  std::uniform_int_distribution<int> delayMicroseconds(0, 60000);
  int absent = 0, complete = 0;
  for (int run = 0; run < 100; ++run) {
    std::filesystem::remove(folder.Path("setup.ini"));
    TProbe probe = StartProbe(folder.Root());
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    ::kill(probe.pid, SIGKILL);
    Finish(probe);
    bool created = std::filesystem::exists(folder.Path("setup.ini"));
    if (created) {
      ASSERT_EQ(folder.Read("setup.ini"), kDefaultSettings) << "run " << run;
    }
    ++(created ? complete : absent);
    ASSERT_EQ(folder.Listing(),
              created ? "poznamky.ini setup.ini svatky.ini" : "poznamky.ini svatky.ini")
        << "run " << run;
  }
  std::printf("killed starts: %d left no settings file, %d a complete one\n", absent, complete);
}

}  // namespace
}  // namespace kalmora
