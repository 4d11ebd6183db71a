// A FUSE file system of one empty file, "/file", that stops answering
// when it is sent SIGUSR1: from then on every look at the file's status
// waits for good, as a network or a device that went away leaves a mount
// (its root still answers, so that what looks at every mount goes on). The
// kernel is told to keep no status, so that each look asks. Killing the
// program ends the waits with an error; `fusermount3 -uz` removes the mount.
//   stalling_fs MOUNTPOINT     (runs in the foreground)
#define FUSE_USE_VERSION 31

#include <fuse.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

std::atomic<bool> stalled = false;

void Stall(int) { stalled = true; }

void* Init(fuse_conn_info*, fuse_config* config) {
  config->attr_timeout = 0;
  config->entry_timeout = 0;
  config->negative_timeout = 0;
  return nullptr;
}

int GetAttr(const char* path, struct stat* status, fuse_file_info*) {
  bool root = std::strcmp(path, "/") == 0;
  while (stalled && !root) ::pause();
  std::memset(status, 0, sizeof *status);
  if (root) {
    status->st_mode = S_IFDIR | 0755;
    status->st_nlink = 2;
    return 0;
  }
  if (std::strcmp(path, "/file") != 0) return -ENOENT;
  status->st_mode = S_IFREG | 0666;
  status->st_nlink = 1;
  return 0;
}

int Open(const char* path, fuse_file_info*) {
  return std::strcmp(path, "/file") == 0 ? 0 : -ENOENT;
}

int Read(const char*, char*, size_t, off_t, fuse_file_info*) { return 0; }

int Write(const char*, const char*, size_t size, off_t, fuse_file_info*) {
  return static_cast<int>(size);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  struct sigaction action {};
  action.sa_handler = Stall;
  ::sigaction(SIGUSR1, &action, nullptr);
  // Whoever started it may have left the signal blocked.
  sigset_t stall;
  ::sigemptyset(&stall);
  ::sigaddset(&stall, SIGUSR1);
  ::sigprocmask(SIG_UNBLOCK, &stall, nullptr);
  fuse_operations operations{};
  operations.init = Init;
  operations.getattr = GetAttr;
  operations.open = Open;
  operations.read = Read;
  operations.write = Write;
  char* arguments[] = {argv[0], const_cast<char*>("-f"), argv[1], nullptr};
  return fuse_main(3, arguments, &operations, nullptr);
}
