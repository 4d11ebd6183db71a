#include "files/new_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>

#include "files/file_error.h"

namespace kalmora {
namespace {

bool Exists(const std::string& name) {
  struct stat status {};
  return ::lstat(name.c_str(), &status) == 0;
}

// Gives the written unnamed file its name unless a file of that name exists:
// then another start has just created it, complete, and that one stays.
void LinkIntoPlace(const std::string& from, const std::string& to) {
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
      errno != EEXIST)
    ThrowSystemError(errno);
}

std::string TempPrefix(const std::string& name) { return name + "."; }

// The process that made a temporary file "NAME.<pid>-<n>.tmp", if `entry`
// is one.
std::optional<pid_t> TempOwner(std::string_view entry, std::string_view prefix) {
  if (entry.substr(0, prefix.size()) != prefix || !entry.ends_with(".tmp")) return std::nullopt;
  std::string_view rest = entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
  std::size_t dash = rest.find('-');
  auto digits = [](std::string_view text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (dash == std::string_view::npos || !digits(rest.substr(0, dash)) ||
      !digits(rest.substr(dash + 1)))
    return std::nullopt;
  return static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
}

bool Running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

// Under the folder's lock, where the file system cannot refuse to replace
// (FUSE, FAT, exFAT through FUSE), the check and the rename are one step.
bool RenameIntoPlace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) ThrowSystemError(errno);
  if (Exists(to)) return false;
  if (::rename(from.c_str(), to.c_str()) != 0) ThrowSystemError(errno);
  return true;
}

int OpenNamedTemporary(const std::string& name, std::string& tempName, mode_t mode) {
  for (int attempt = 0;; ++attempt) {
    tempName = TempName(name, attempt);
    int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST || attempt == 100) {
      tempName.clear();
      ThrowSystemError(errno);
    }
  }
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowSystemError(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::string TempName(const std::string& name, int attempt) {
  return TempPrefix(name) + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

void TidyLeftTemporaries(const std::string& name) {
  std::string folder = FolderOf(name);
  std::size_t slash = name.rfind('/');
  std::string prefix = TempPrefix(slash == std::string::npos ? name : name.substr(slash + 1));
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return;
  while (const dirent* entry = ::readdir(listing)) {
    std::optional<pid_t> owner = TempOwner(entry->d_name, prefix);
    if (owner && *owner != ::getpid() && !Running(*owner))
      ::unlinkat(::dirfd(listing), entry->d_name, 0);
  }
  ::closedir(listing);
}

// Makes the new name itself durable.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

TNewFile OpenNewFile(const std::string& name) {
  // An unnamed file in the target's folder vanishes by itself if the
  // program dies before the file is complete.
  int fd = ::open(FolderOf(name).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) return {fd, "", TFolderLock()};
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS)
    ThrowSystemError(errno);

  // A file system without unnamed files: a named temporary file instead,
  // which a start killed half-way leaves behind for a later one to remove.
  // One start at a time writes one, holding the folder's lock until the
  // file has its name.
  TFolderLock lock(FolderOf(name), TFolderLock::lkExclusive);
  TidyLeftTemporaries(name);
  std::string tempName;
  fd = OpenNamedTemporary(name, tempName);
  return {fd, tempName, std::move(lock)};
}

void NameNewFile(TNewFile& file, const std::string& name) {
  if (file.tempName.empty()) {
    LinkIntoPlace("/proc/self/fd/" + std::to_string(file.fd), name);
    return;
  }
  // Closed before it gets its name, so that a file system that writes on
  // close has written it all.
  int fd = std::exchange(file.fd, -1);
  if (::close(fd) != 0 && errno != EINTR) ThrowSystemError(errno);
  if (RenameIntoPlace(file.tempName, name)) file.tempName.clear();  // it is the file now
}

}  // namespace kalmora
