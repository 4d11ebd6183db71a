#include "files/folder_lock.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "testing/test_folder.h"

namespace kalmora {
namespace {

using testing::DropRoot;
using testing::InChild;
using testing::TTestFolder;

// A process that takes a lock with `take`, then goes on as a writer does
// (its memory grows as it reads a file) until it is killed.
class THolder {
 public:
  explicit THolder(const std::function<void()>& take) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      take();
      char byte = 1;
      if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
      std::vector<char> read(64 << 20, 'x');
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    held_ = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }
  ~THolder() { Kill(); }
  bool Held() const { return held_; }
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

// A folder that its owner, nobody, may write but not open.
class TClosedFolder {
 public:
  TClosedFolder() : path_(folder_.Path("closed")) {
    std::filesystem::create_directory(path_);
    if (::chown(path_.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown " << path_;
    ::chmod(path_.c_str(), 0300);
  }
  const std::string& Path() const { return path_; }

 private:
  TTestFolder folder_;
  std::string path_;
};

std::string TakeWriterLock(const std::string& folder, bool (*user)() = DropRoot) {
  return InChild(user, [&] { TWriterLock lock(folder); });
}

// As root, becomes a user that /etc/passwd does not know, other than nobody.
bool BecomeAnotherUser() {
  constexpr uid_t kAnother = 64999;
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kAnother, kAnother, kAnother) == 0 &&
         ::setresuid(kAnother, kAnother, kAnother) == 0;
}

TEST(WriterLock, RefusesWhileAnotherHoldsTheFolder) {
  TTestFolder folder;
  for (int operation : {LOCK_EX, LOCK_SH}) {
    THolder holder([&] {
      int fd = ::open(folder.Root().c_str(), O_RDONLY | O_DIRECTORY);
      if (fd < 0 || ::flock(fd, operation) != 0) ::_exit(1);
    });
    ASSERT_TRUE(holder.Held());
    EXPECT_EQ(TakeWriterLock(folder.Root()),
              "složku " + folder.Root() + " právě používá jiný program; zkuste to znovu");
    holder.Kill();
    EXPECT_EQ(TakeWriterLock(folder.Root()), "ok");
  }
}

// Its owner may write the folder but not open it: writers exclude each
// other by the lock file, which a writer that died leaves to the next.
TEST(WriterLock, TakesALockFileWhereTheFolderCannotBeOpened) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to be another user";
  TClosedFolder closed;
  std::string lockFile = closed.Path() + "/" + TWriterLock::kLockFileName;

  THolder holder([&] {
    if (!DropRoot()) ::_exit(1);
    new TWriterLock(closed.Path());  // held until the process is killed
  });
  ASSERT_TRUE(holder.Held());
  EXPECT_TRUE(std::filesystem::exists(lockFile));
  EXPECT_EQ(TakeWriterLock(closed.Path()),
            "složku " + closed.Path() + " právě používá jiný program; zkuste to znovu");
  holder.Kill();
  EXPECT_EQ(TakeWriterLock(closed.Path()), "ok");
  EXPECT_FALSE(std::filesystem::exists(lockFile));
  ::chmod(closed.Path().c_str(), 0700);
  EXPECT_TRUE(std::filesystem::is_empty(closed.Path()));
}

// A lock file without a stamp is being written, or was left by a writer
// killed at once where the file system has no unnamed files to stamp first.
TEST(WriterLock, WaitsForALockFileBeingStampedAndTakesOverOneLeftSo) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to be another user";
  TClosedFolder closed;
  std::string lockFile = closed.Path() + "/" + TWriterLock::kLockFileName;
  std::ofstream{lockFile};  // root's
  EXPECT_EQ(
      TakeWriterLock(closed.Path()),
      "složku " + closed.Path() + " právě používá jiný program (uživatele root); zkuste to znovu");
  auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
  std::filesystem::last_write_time(lockFile, longAgo);
  EXPECT_EQ(TakeWriterLock(closed.Path()), "ok");
  EXPECT_FALSE(std::filesystem::exists(lockFile));
}

// A lock file that a sync tool or a shared disk brought from another
// machine names a process there: the same number and start here are another
// process, so the other boot's lock is taken over, never waited for.
TEST(WriterLock, ALockFileOfAnotherBootIsNeverTakenForALiveOne) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to be another user";
  TClosedFolder closed;
  std::string lockFile = closed.Path() + "/" + TWriterLock::kLockFileName;
  THolder holder([&] {
    if (!DropRoot()) ::_exit(1);
    new TWriterLock(closed.Path());  // held until the process is killed
  });
  ASSERT_TRUE(holder.Held());
  std::string stamp;
  std::getline(std::ifstream(lockFile), stamp);
  std::size_t boot = stamp.rfind(' ');
  ASSERT_EQ(std::count(stamp.begin(), stamp.end(), ' '), 2) << stamp;
  EXPECT_NE(TakeWriterLock(closed.Path()), "ok");  // its own boot: live

  std::ofstream(lockFile, std::ios::trunc)
      << stamp.substr(0, boot + 1) << "0f3c6a52-5d1e-4c2b-9a57-000000000036\n";
  EXPECT_EQ(TakeWriterLock(closed.Path()), "ok");
}

// A folder that every user may write but not list (mode 0733): writers lock
// it by the lock file, which other users read, so that a live one is never
// taken over by its age. One that its process left is taken over, except
// where each user may remove only their own files (mode 1733, sticky): then
// it is refused at once, naming its owner.
TEST(WriterLock, AnotherUsersLockFileIsReadAndTakenOverOnlyWhereItMayBe) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to be other users";
  for (mode_t mode : {0733, 01733}) {
    SCOPED_TRACE(mode & S_ISVTX ? "mode 1733" : "mode 0733");
    TTestFolder folder;
    std::string shared = folder.Path("shared");
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), mode);
    std::string lockFile = shared + "/" + TWriterLock::kLockFileName;

    THolder holder([&] {
      if (!DropRoot()) ::_exit(1);
      new TWriterLock(shared);  // held until the process is killed
    });
    ASSERT_TRUE(holder.Held());
    struct stat status {};
    ASSERT_EQ(::stat(lockFile.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
    auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
    std::filesystem::last_write_time(lockFile, longAgo);
    EXPECT_EQ(
        TakeWriterLock(shared, BecomeAnotherUser),
        "složku " + shared + " právě používá jiný program (uživatele nobody); zkuste to znovu");
    ASSERT_EQ(::stat(lockFile.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u);

    holder.Kill();
    if (mode & S_ISVTX) {
      EXPECT_EQ(
          TakeWriterLock(shared, BecomeAnotherUser),
          "složku " + shared +
              " zamyká soubor ~syncthing~kalmora.lock.tmp uživatele nobody, který v ní zůstal po "
              "ukončeném programu; smazat ho může jen jeho vlastník nebo správce");
      EXPECT_EQ(::stat(lockFile.c_str(), &status), 0);
      EXPECT_EQ(TakeWriterLock(shared), "ok");  // nobody's own
    } else {
      EXPECT_EQ(TakeWriterLock(shared, BecomeAnotherUser), "ok");
    }
    EXPECT_FALSE(std::filesystem::exists(lockFile));
  }
}

// Field 22 of /proc/self/stat, when this process started; the fields are
// counted from the blank after the name, which may hold blanks itself.
std::string OwnStartTime() {
  std::ifstream file("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int number = 3; number <= 22; ++number) fields >> field;
  return field;
}

// A lock file's stamp names its owner by number, start time and boot: a
// running process of that number that started at another time or in
// another boot is not the owner, and its lock file is taken over. A stamp
// of the number alone is any process's of that number.
TEST(WriterLock, TakesOverALockFileWhoseNumberNowNamesAnotherProcess) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to be another user";
  std::string number = std::to_string(::getpid());
  std::string start = OwnStartTime();
  std::string boot;
  std::getline(std::ifstream("/proc/sys/kernel/random/boot_id"), boot);
  ASSERT_FALSE(start.empty());
  ASSERT_EQ(boot.size(), 36u);
  struct {
    const char* name;
    std::string stamp;
    bool taken;
  } cases[] = {
      {"this process", number + " " + start + " " + boot + "\n", false},
      {"its number alone", number + "\n", false},
      {"another start", number + " " + std::to_string(std::stoll(start) + 1) + " " + boot + "\n",
       true},
      {"another boot", number + " " + start + " 0cc175b9-c0f1-46a8-b31e-9d4e5a4f6a17\n", true},
  };
  for (const auto& c : cases) {
    TClosedFolder closed;
    std::ofstream(closed.Path() + "/" + TWriterLock::kLockFileName) << c.stamp;
    EXPECT_EQ(TakeWriterLock(closed.Path()),
              c.taken ? "ok"
                      : "složku " + closed.Path() +
                            " právě používá jiný program (uživatele root); zkuste to znovu")
        << c.name;
  }
}

}  // namespace
}  // namespace kalmora
