#include "writing/read_guard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "files/file_error.h"
#include "testing/test_folder.h"

namespace kalmora {
namespace {

using testing::TTestFolder;

// A process that holds `name` open for writing until it is dropped.
class TWriter {
 public:
  explicit TWriter(const std::string& name) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      char opened = ::open(name.c_str(), O_WRONLY) >= 0;
      if (::write(ready[1], &opened, 1) != 1) ::_exit(1);
      for (;;) ::pause();
    }
    char opened = 0;
    held_ = ::read(ready[0], &opened, 1) == 1 && opened;
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~TWriter() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  bool Held() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

// The same file seen through a second mount of its file system is the
// same file.
TEST(OpenForWritingElsewhere, KnowsTheFileThroughAnotherMountOfItsFileSystem) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount";
  TTestFolder folder;
  std::string name = folder.Write("poznamky.ini", "-1\n");
  std::string bound = folder.Path("bound");
  std::filesystem::create_directory(bound);
  ASSERT_EQ(::mount(folder.Root().c_str(), bound.c_str(), nullptr, MS_BIND, nullptr), 0);
  int fd = ::open(name.c_str(), O_RDONLY);
  {
    TWriter writer(bound + "/poznamky.ini");
    ASSERT_TRUE(writer.Held());
    EXPECT_TRUE(OpenForWritingElsewhere(fd));
  }
  EXPECT_FALSE(OpenForWritingElsewhere(fd));
  ::close(fd);
  ::umount2(bound.c_str(), MNT_DETACH);
}

// A look that cannot finish within its bound refuses rather than guess.
TEST(OpenForWritingElsewhere, RefusesInCzechWhenItCannotFinishInTime) {
  TTestFolder folder;
  int fd = ::open(folder.Write("poznamky.ini", "-1\n").c_str(), O_RDONLY);
  try {
    OpenForWritingElsewhere(fd, std::chrono::milliseconds(0));
    ADD_FAILURE() << "no refusal";
  } catch (const TFileError& error) {
    EXPECT_EQ(error.Kind(), fkRefusal);
    EXPECT_STREQ(error.what(),
                 "nelze včas zjistit, zda soubor nemá otevřený pro zápis jiný program; zkuste to "
                 "znovu");
  }
  ::close(fd);
}

}  // namespace
}  // namespace kalmora
