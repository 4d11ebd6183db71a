/*
 * Tells whether a file may have changed while it was read. Start keeps the descriptor and its
 * status and tries to take a read lease, which the kernel refuses or breaks when somebody opens
 * the file to write; Disturbed later compares the file's status with the saved one and asks for
 * the lease. Without a lease, a search of /proc for descriptors open for writing takes its place.
 */
#include "files/read_guard.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kalmora {
namespace {

// A rename alters the change time though the contents stay, so after one only size and
// modification time count.
bool SameContents(const struct stat& a, const struct stat& b, bool renamed) {
  bool sameChange =
      renamed || (a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec);
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && sameChange;
}

bool IsNumber(const char* name) {
  if (!*name) return false;
  for (; *name; ++name)
    if (*name < '0' || *name > '9') return false;
  return true;
}

// The access mode an open file of a process has, from /proc/PID/fdinfo/FD.
int AccessModeOf(const std::string& process, const char* fd) {
  std::string info = process + "/fdinfo/" + fd;
  std::FILE* file = std::fopen(info.c_str(), "re");
  if (!file) return O_RDONLY;
  unsigned flags = 0;
  char line[256];
  while (std::fgets(line, sizeof line, file))
    if (std::sscanf(line, "flags: %o", &flags) == 1) break;
  std::fclose(file);
  return static_cast<int>(flags) & O_ACCMODE;
}

bool ProcessWrites(const std::string& process, dev_t device, ino_t inode) {
  std::string fds = process + "/fd";
  DIR* listing = ::opendir(fds.c_str());
  if (!listing) return false;  // gone, or another user's
  bool writes = false;
  while (const dirent* entry = ::readdir(listing)) {
    struct stat status {};
    if (!IsNumber(entry->d_name) || ::fstatat(::dirfd(listing), entry->d_name, &status, 0) != 0)
      continue;
    if (status.st_dev == device && status.st_ino == inode &&
        AccessModeOf(process, entry->d_name) != O_RDONLY) {
      writes = true;
      break;
    }
  }
  ::closedir(listing);
  return writes;
}

}  // namespace

bool OpenForWritingElsewhere(dev_t device, ino_t inode) {
  DIR* processes = ::opendir("/proc");
  if (!processes) return false;
  std::string self = std::to_string(::getpid());
  bool found = false;
  while (const dirent* entry = ::readdir(processes)) {
    if (!IsNumber(entry->d_name) || entry->d_name == self) continue;
    if ((found = ProcessWrites(std::string("/proc/") + entry->d_name, device, inode))) break;
  }
  ::closedir(processes);
  return found;
}

TReadGuard::~TReadGuard() {
  if (leased_) ::fcntl(fd_, F_SETLEASE, F_UNLCK);
}

TReadGuard::TStart TReadGuard::Start(int fd, const struct stat& status) {
  // Only the number is kept, so the caller's descriptor must stay open as long as the guard lives.
  fd_ = fd;
  status_ = status;
  // The break is told by a signal whose default is to be ignored: the
  // lease's state is asked for instead, and nothing else of the process
  // needs to know.
  ::fcntl(fd, F_SETSIG, SIGURG);
  if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    leased_ = true;
    return stGuarded;
  }
  // EAGAIN means that the file is already open for writing. Other failures, such as a file system
  // without leases, say nothing of writers, so /proc is searched instead; processes whose
  // descriptors cannot be listed count as not writing.
  if (errno == EAGAIN) return stWritersOpen;
  return OpenForWritingElsewhere(status.st_dev, status.st_ino) ? stWritersOpen : stGuarded;
}

bool TReadGuard::Disturbed() const { return Disturbed(false); }

bool TReadGuard::DisturbedSinceRename() const { return Disturbed(true); }

bool TReadGuard::Disturbed(bool renamed) const {
  struct stat now {};
  if (::fstat(fd_, &now) != 0 || !SameContents(now, status_, renamed)) return true;
  // Once a writer's open begins to break the lease, the kernel reports the type it is to become,
  // no longer F_RDLCK.
  if (leased_) return ::fcntl(fd_, F_GETLEASE) != F_RDLCK;
  return OpenForWritingElsewhere(status_.st_dev, status_.st_ino);
}

}  // namespace kalmora
