#include "files/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <thread>
#include <vector>

#include "files/folder_lock.h"
#include "testing/test_folder.h"
#include "writing/read_guard.h"
#include "writing/rewrite.h"

namespace kalmora {
namespace {

using testing::TTestFolder;

// A process number that no process has: a child's that has ended.
pid_t EndedProcess() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// A process that has `name` open with `flags` until it is killed.
pid_t Holding(const std::string& name, int flags) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(name.c_str(), flags);
    char byte = fd >= 0;
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  char byte = 0;
  if (::read(ready[0], &byte, 1) != 1 || !byte) pid = -1;
  ::close(ready[0]);
  ::close(ready[1]);
  return pid;
}

void End(pid_t pid) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

std::string Finished(TWholeFile& file, const std::string& bytes) {
  file.Write(bytes);
  file.Finish(0644, ::getegid());
  return bytes;
}

// An exchange undone gives the old file back; but a file that someone put
// in place meanwhile is newer than both, and stays, and the old one is kept
// as a conflict copy: another program may have built on either.
TEST(WholeFile, AnUndoneExchangeLeavesWhatWasPutInPlaceSince) {
  TTestFolder folder;
  TWriterLock lock(folder.Root());
  std::string target = folder.Write("poznamky.ini", "old");
  {
    TWholeFile file(lock, target);
    Finished(file, "ours");
    ASSERT_EQ(file.ExchangeWithTarget(), TWholeFile::exExchanged);
    EXPECT_EQ(folder.Read("poznamky.ini"), "ours");
    file.UndoExchange();
    EXPECT_EQ(folder.Read("poznamky.ini"), "old");
  }
  EXPECT_EQ(folder.Listing(), "poznamky.ini");
  {
    TWholeFile file(lock, target);
    Finished(file, "ours");
    ASSERT_EQ(file.ExchangeWithTarget(), TWholeFile::exExchanged);
    folder.Write("editor.tmp", "the editor's");
    std::filesystem::rename(folder.Path("editor.tmp"), target);
    file.UndoExchange();
  }
  EXPECT_EQ(folder.Read("poznamky.ini"), "the editor's");
  std::string copy = folder.Listing().substr(std::string("poznamky.ini ").size());
  EXPECT_TRUE(
      std::regex_match(copy, std::regex(R"(poznamky\.kalmora-conflict-\d{4}-\d\d-\d\d-1\.ini)")))
      << folder.Listing();
  EXPECT_EQ(folder.Read(copy), "old");
}

TEST(WholeFile, PutsItselfInPlaceOnlyWhereNoFileIs) {
  TTestFolder folder;
  TWriterLock lock(folder.Root());
  std::string target = folder.Path("setup.ini");
  {
    TWholeFile file(lock, target);
    Finished(file, "first");
    EXPECT_TRUE(file.PutInPlaceIfAbsent());
  }
  {
    TWholeFile file(lock, target);
    Finished(file, "second");
    EXPECT_FALSE(file.PutInPlaceIfAbsent());
  }
  EXPECT_EQ(folder.Read("setup.ini"), "first");
  EXPECT_EQ(folder.Listing(), "setup.ini");
}

// Only the temporaries of Kalmora's files that no writer can still be
// writing go: the fixed ones (the tidying writer holds the lock), and the
// numbered ones of earlier versions and the launcher's lettered ones whose
// process has ended.
TEST(WholeFile, TidyingRemovesOnlyTheTemporariesOfEndedProcesses) {
  TTestFolder folder;
  std::string ended = std::to_string(EndedProcess());
  std::string self = std::to_string(::getpid());
  for (const std::string& name : std::vector<std::string>{
           "poznamky.ini." + ended + "-0.tmp", "svatky.ini." + ended + "-aB3xYz9Q1w.tmp",
           "setup.ini." + ended + "-12.tmp", "poznamky.ini." + self + "-0.tmp",
           "poznamky.ini.1-0.tmp", "notes.txt." + ended + "-0.tmp",
           "poznamky.ini." + ended + "-.tmp", "poznamky.ini." + ended + "-a.b.tmp",
           "poznamky.ini.kalmora-tmp-0", "setup.ini.kalmora-tmp-3", "svatky.ini.kalmora-tmp-4",
           "~syncthing~poznamky.ini.kalmora-1.tmp", "~syncthing~setup.ini.kalmora-4.tmp",
           std::string("poznamky.ini")})
    folder.Write(name, "x");
  TidyLeftTemporaries(folder.Root());
  std::vector<std::string> stay = {"notes.txt." + ended + "-0.tmp",
                                   "poznamky.ini",
                                   "poznamky.ini.1-0.tmp",
                                   "poznamky.ini." + self + "-0.tmp",
                                   "poznamky.ini." + ended + "-.tmp",
                                   "poznamky.ini." + ended + "-a.b.tmp",
                                   "svatky.ini.kalmora-tmp-4",
                                   "~syncthing~setup.ini.kalmora-4.tmp"};
  std::sort(stay.begin(), stay.end());
  std::string listing;
  for (const std::string& name : stay) listing += (listing.empty() ? "" : " ") + name;
  EXPECT_EQ(folder.Listing(), listing);
}

// Another program saves by renaming a new file into place while the
// rewrite writes its own: seen before the exchange, the file is read again,
// and nothing is left beside it. (A save that comes after that look is kept
// as a conflict copy: add_note_saver_race_test.sh.) A killed rewrite's
// temporaries and the file it moved aside are dealt with by the next one,
// which finds them by name.
TEST(RewriteFile, ReadsAgainASaveThatCameBetweenAndTidiesWhatAKilledOneLeft) {
  TTestFolder folder;
  std::string target = folder.Write("poznamky.ini", "old");
  folder.Write("~syncthing~poznamky.ini.kalmora-0.tmp", "half of a killed rewrite's");
  folder.Write("~syncthing~poznamky.ini.kalmora-3.tmp", "half of another");
  int calls = 0;
  RewriteFile(target, "soubor poznámek", [&](std::optional<std::string_view> old, TWholeFile& out) {
    if (calls++ == 0) {
      folder.Write("saver.new", "the saver's");
      std::filesystem::rename(folder.Path("saver.new"), target);
    }
    out.Write(std::string(old.value_or("")) + " + ours");
    return true;
  });
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(folder.Read("poznamky.ini"), "the saver's + ours");
  EXPECT_EQ(folder.Listing(), "poznamky.ini");

  // Killed after it moved the file aside, before the new one had the name.
  std::filesystem::rename(target, folder.Path("~poznamky.ini.kalmora-aside.tmp"));
  EXPECT_EQ(ReadableName(target), folder.Path("~poznamky.ini.kalmora-aside.tmp"));
  RewriteFile(target, "soubor poznámek", [&](std::optional<std::string_view> old, TWholeFile& out) {
    out.Write(std::string(old.value_or("nothing")) + " + more");
    return true;
  });
  EXPECT_EQ(folder.Read("poznamky.ini"), "the saver's + ours + more");
  EXPECT_EQ(folder.Listing(), "poznamky.ini");

  // What an earlier version, which named it otherwise, left aside.
  std::filesystem::rename(target, folder.Path("poznamky.ini.kalmora-aside"));
  EXPECT_EQ(ReadableName(target), folder.Path("poznamky.ini.kalmora-aside"));
  TidyLeftTemporaries(folder.Root());
  EXPECT_EQ(folder.Listing(), "poznamky.ini");
}

TEST(ReadGuard, SeesAWriterThatHasTheFileOpenOrOpensItLater) {
  TTestFolder folder;
  std::string name = folder.Write("poznamky.ini", "1\n1\nA\n-1\n");
  struct stat status {};
  ::stat(name.c_str(), &status);

  int fd = ::open(name.c_str(), O_RDONLY);
  pid_t writer = Holding(name, O_WRONLY);
  ASSERT_GT(writer, 0);
  EXPECT_TRUE(OpenForWritingElsewhere(fd));
  {
    TReadGuard guard;
    EXPECT_EQ(guard.Start(fd, status), TReadGuard::stWritersOpen);
  }
  End(writer);
  pid_t reader = Holding(name, O_RDONLY);
  EXPECT_FALSE(OpenForWritingElsewhere(fd));
  End(reader);

  auto guard = std::make_unique<TReadGuard>();
  ASSERT_EQ(guard->Start(fd, status), TReadGuard::stGuarded);
  EXPECT_EQ(::fcntl(fd, F_GETLEASE), F_RDLCK);  // a lease, not only a look
  EXPECT_FALSE(guard->Disturbed());
  // An editor's open for writing waits for the lease to be let go.
  pid_t editor = ::fork();
  if (editor == 0) ::_exit(::open(name.c_str(), O_WRONLY | O_TRUNC) >= 0 ? 0 : 1);
  bool disturbed = false;
  for (int i = 0; i < 200 && !disturbed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    disturbed = guard->Disturbed();
  }
  EXPECT_TRUE(disturbed);
  guard.reset();
  int editorStatus = -1;
  ::waitpid(editor, &editorStatus, 0);
  EXPECT_EQ(editorStatus, 0);
  ::close(fd);
}

}  // namespace
}  // namespace kalmora
