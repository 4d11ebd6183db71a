// Where a start finds the rendezvous of its folder's window, and where it
// must go without one: the folder in $XDG_RUNTIME_DIR is the user's alone or
// not used at all. The windows raising each other are tested as processes,
// in one_window_test.sh.
#include "window/single_instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "testing/test_folder.h"

namespace kalmora {
namespace {

TEST(SingleInstance, NoRendezvousWhereTheRuntimeFolderIsNotTheUsersAlone) {
  testing::TTestFolder work, runtime;
  std::string run = runtime.Root();
  struct {
    const char* what;
    std::function<void()> prepare;
    const char* runtimeFolder;
  } cases[] = {
      {"XDG_RUNTIME_DIR unset", [] {}, nullptr},
      {"a relative XDG_RUNTIME_DIR", [] {}, "run"},
      {"kalmora/ open to the group",
       [&] {
         ::mkdir((run + "/kalmora").c_str(), 0700);
         ::chmod((run + "/kalmora").c_str(), 0770);
       },
       run.c_str()},
      {"kalmora/ a link to a folder of the user's",
       [&] {
         ::mkdir((run + "/own").c_str(), 0700);
         ::symlink("own", (run + "/kalmora").c_str());
       },
       run.c_str()},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(run + "/kalmora");
    c.prepare();
    TSingleInstance instance(work.Root(), c.runtimeFolder);
    EXPECT_EQ(instance.StartKind(), TSingleInstance::skAlone) << c.what;
  }
}

// The first start of a folder listens; once its window is gone, the next
// start takes the socket it left over.
TEST(SingleInstance, TheFirstStartListensAndALeftSocketIsTakenOver) {
  testing::TTestFolder work, runtime;
  {
    TSingleInstance first(work.Root(), runtime.Root().c_str());
    EXPECT_EQ(first.StartKind(), TSingleInstance::skFirst);
  }
  struct stat folder {};
  ASSERT_EQ(::lstat(runtime.Path("kalmora").c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  TSingleInstance next(work.Root(), runtime.Root().c_str());
  EXPECT_EQ(next.StartKind(), TSingleInstance::skFirst);
}

}  // namespace
}  // namespace kalmora
