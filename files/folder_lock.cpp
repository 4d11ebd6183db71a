#include "files/folder_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <utility>

#include "files/file_error.h"
#include "files/passwd_entry.h"
#include "files/whole_file.h"

namespace kalmora {
namespace {

using TClock = std::chrono::steady_clock;

// A lock file without its owner's stamp is being written; one that stays so
// longer than this was left by a writer that died before it wrote it.
constexpr auto kUnstampedLife = std::chrono::seconds(10);

// The lock file holds no secret: other users' writers read its stamp to
// tell whether its process still runs.
constexpr mode_t kLockFileMode = 0644;

TClock::time_point Deadline() {
  return TClock::now() + std::chrono::milliseconds(TFolderLock::kLockWaitMs);
}

// Waits a little longer each time, up to 20 ms.
void Pause(std::chrono::milliseconds& pause) {
  std::this_thread::sleep_for(pause);
  pause = std::min(pause * 2, std::chrono::milliseconds(20));
}

std::string ReadSmallFile(const std::string& name) {
  std::string bytes;
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return bytes;
  char buffer[512];
  ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got > 0) bytes.assign(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return bytes;
}

// What names a process across the reuse of its number and across reboots:
// its number, when it started (clock ticks since the boot) and the boot;
// its number alone where /proc does not tell the rest.
std::string ProcessStamp(pid_t pid) {
  std::string number = std::to_string(pid);
  std::string stat = ReadSmallFile("/proc/" + number + "/stat");
  std::string boot = ReadSmallFile("/proc/sys/kernel/random/boot_id");
  std::size_t name = stat.rfind(')');
  // Field 22 is the start time; the blank after the name comes before field 3.
  std::size_t at = name == std::string::npos ? name : name + 1;
  for (int field = 3; field < 22 && at != std::string::npos; ++field) at = stat.find(' ', at + 1);
  if (at == std::string::npos || boot.empty()) return number + "\n";
  std::string start = stat.substr(at + 1, stat.find(' ', at + 1) - at - 1);
  return number + " " + start + " " + boot.substr(0, boot.find('\n')) + "\n";
}

// Whether the process a lock file's stamp names still runs: the same
// process, where both stamps tell when it started, else any of that number.
bool StampAlive(const std::string& stamp) {
  long pid = 0;
  if (std::sscanf(stamp.c_str(), "%ld", &pid) != 1 || pid <= 0) return false;
  std::string now = ProcessStamp(static_cast<pid_t>(pid));
  bool bothFull = now.find(' ') != std::string::npos && stamp.find(' ') != std::string::npos;
  if (bothFull) return now == stamp;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

struct TLockFileSeen {
  bool exists = false;
  bool stale = false;
  ino_t inode = 0;
  uid_t owner = 0;
};

TLockFileSeen LookAtLockFile(const std::string& name) {
  TLockFileSeen seen;
  struct stat status {};
  if (::lstat(name.c_str(), &status) != 0) return seen;
  seen.exists = true;
  seen.inode = status.st_ino;
  seen.owner = status.st_uid;
  std::string stamp = ReadSmallFile(name);
  if (!stamp.empty() && stamp.back() == '\n') {
    seen.stale = !StampAlive(stamp);
  } else {
    auto age = std::chrono::system_clock::now() -
               std::chrono::system_clock::from_time_t(status.st_mtim.tv_sec);
    seen.stale = age > kUnstampedLife;
  }
  return seen;
}

enum TTakeOver { toTaken, toTakenByAnother, toNotAllowed };

// Moves a stale lock file out of the way, unless another writer has just
// taken it over: what is moved aside is checked to be the file found stale.
// In a sticky folder only its owner (or the folder's) may move it.
TTakeOver TakeOverStale(const std::string& name, const TLockFileSeen& seen) {
  std::string aside = name + "." + std::to_string(::getpid()) + "-stale.tmp";
  if (::rename(name.c_str(), aside.c_str()) != 0) {
    if (errno == EPERM || errno == EACCES) return toNotAllowed;
    return errno == ENOENT ? toTaken : toTakenByAnother;
  }
  struct stat status {};
  if (::lstat(aside.c_str(), &status) == 0 && status.st_ino != seen.inode) {
    ::rename(aside.c_str(), name.c_str());  // a live writer's: it goes back
    return toTakenByAnother;
  }
  ::unlink(aside.c_str());
  return toTaken;
}

// Who a lock file's owner is, for a message: "uživatele jana".
std::string OwnerText(uid_t owner) {
  std::optional<TPasswdEntry> entry = PasswdEntry(owner);
  if (entry && !entry->name.empty()) return "uživatele " + entry->name;
  return "uživatele s číslem " + std::to_string(owner);
}

[[noreturn]] void RefuseBusy(const std::string& folder, const TLockFileSeen& seen) {
  std::string whose =
      seen.exists && seen.owner != ::geteuid() ? " (" + OwnerText(seen.owner) + ")" : "";
  ThrowRefusal(kSystemErrorBase + EBUSY,
               "složku " + folder + " právě používá jiný program" + whose + "; zkuste to znovu");
}

// A lock file that its process left, and that this user may not remove,
// stays until its owner or the administrator removes it: no wait helps.
[[noreturn]] void RefuseLeftLockFile(const std::string& folder, const TLockFileSeen& seen) {
  ThrowRefusal(kFileAccessDenied,
               "složku " + folder + " zamyká soubor " + TWriterLock::kLockFileName + " " +
                   OwnerText(seen.owner) +
                   ", který v ní zůstal po ukončeném programu; smazat ho může jen jeho vlastník "
                   "nebo správce");
}

// Makes the lock file with this process's stamp in it, unless there is one:
// says whether it did, and its inode. Where the file system has unnamed
// files, the stamp is written before the file gets its name, so that a
// writer killed meanwhile leaves nothing; elsewhere a lock file without a
// stamp is one being written, or one left by a writer killed at once.
bool CreateLockFile(const std::string& name, ino_t& inode) {
  std::string stamp = ProcessStamp(::getpid());
  int fd = ::open(FolderOf(name).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kLockFileMode);
  bool unnamed = fd >= 0;
  if (!unnamed) {
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS)
      ThrowSystemError(errno);
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kLockFileMode);
    if (fd < 0 && errno == EEXIST) return false;
    if (fd < 0) ThrowSystemError(errno);
  }
  struct stat status {};
  try {
    if (::fstat(fd, &status) != 0) ThrowSystemError(errno);
    ::fchmod(fd, kLockFileMode);  // whatever the umask; FAT keeps no modes
    WriteAll(fd, stamp);
    if (unnamed && ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), AT_FDCWD,
                            name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno != EEXIST) ThrowSystemError(errno);
      ::close(fd);
      return false;
    }
  } catch (...) {
    ::close(fd);
    if (!unnamed) ::unlink(name.c_str());
    throw;
  }
  ::close(fd);
  inode = status.st_ino;
  return true;
}

}  // namespace

std::string FolderOf(const std::string& name) {
  std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

bool OnFuse(const std::string& folder) {
  constexpr decltype(statfs::f_type) kFuseMagic = 0x65735546;
  struct statfs status {};
  return ::statfs(folder.c_str(), &status) == 0 && status.f_type == kFuseMagic;
}

TFolderLock::TFolderLock(const std::string& folder, TKind kind) {
  TMissing ignored;
  *this = TFolderLock(folder, kind, ignored);
}

TFolderLock::TFolderLock(const std::string& folder, TKind kind, TMissing& missing)
    : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  missing = msUnavailable;
  if (fd_ < 0) return;
  int operation = (kind == lkShared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  auto deadline = Deadline();
  auto pause = std::chrono::milliseconds(1);
  while (::flock(fd_, operation) != 0) {
    if (errno == EINTR) continue;
    bool busy = errno == EWOULDBLOCK;
    if (!busy || TClock::now() >= deadline) {
      missing = busy ? msBusy : msUnavailable;
      ::close(std::exchange(fd_, -1));  // none to be had, or not in time
      return;
    }
    Pause(pause);
  }
  missing = msNone;
}

TFolderLock::TFolderLock(TFolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

TFolderLock& TFolderLock::operator=(TFolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

TFolderLock::~TFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

TWriterLock::TWriterLock(const std::string& folder) : folder_(folder) {
  TFolderLock::TMissing missing = TFolderLock::msNone;
  folderLock_ = TFolderLock(folder, TFolderLock::lkExclusive, missing);
  if (missing == TFolderLock::msBusy) RefuseBusy(folder, {});
  if (missing == TFolderLock::msUnavailable) TakeLockFile();
}

void TWriterLock::TakeLockFile() {
  std::string name = folder_ + "/" + kLockFileName;
  auto deadline = Deadline();
  auto pause = std::chrono::milliseconds(1);
  while (!CreateLockFile(name, lockFileInode_)) {
    TLockFileSeen seen = LookAtLockFile(name);
    if (seen.exists && seen.stale) {
      TTakeOver takeOver = TakeOverStale(name, seen);
      if (takeOver == toTaken) continue;
      if (takeOver == toNotAllowed) RefuseLeftLockFile(folder_, seen);
    }
    if (seen.exists && TClock::now() >= deadline) RefuseBusy(folder_, seen);
    if (seen.exists) Pause(pause);
  }
  lockFile_ = name;
}

TWriterLock::~TWriterLock() {
  if (lockFile_.empty()) return;
  struct stat status {};
  if (::lstat(lockFile_.c_str(), &status) == 0 && status.st_ino == lockFileInode_)
    ::unlink(lockFile_.c_str());
}

}  // namespace kalmora
