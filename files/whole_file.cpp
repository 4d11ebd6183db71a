#include "files/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "files/conflict_copy.h"
#include "files/file_attributes.h"
#include "files/file_error.h"
#include "files/file_names.h"

namespace kalmora {
namespace {

bool Exists(const std::string& name) {
  struct stat status {};
  return ::lstat(name.c_str(), &status) == 0;
}

bool CannotDoThatHere(int errnoValue) {
  return errnoValue == EINVAL || errnoValue == ENOSYS || errnoValue == EOPNOTSUPP;
}

bool AllOf(std::string_view text, bool (*kind)(char)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), kind);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlphanumeric(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The process that made a temporary "NAME.<pid>-<tag>.tmp" of one of
// Kalmora's files, if `entry` is one: the tag is this program's number or
// the launcher's letters.
std::optional<pid_t> TempOwner(std::string_view entry) {
  for (std::string_view file : kKalmoraFiles) {
    if (!entry.starts_with(file) || entry.size() <= file.size() || entry[file.size()] != '.' ||
        !entry.ends_with(".tmp"))
      continue;
    std::string_view rest = entry.substr(file.size() + 1, entry.size() - file.size() - 5);
    std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    std::string_view pid = rest.substr(0, dash), tag = rest.substr(dash + 1);
    if (pid.size() > 9 || tag.size() > 12 || !AllOf(pid, IsDigit) || !AllOf(tag, IsAlphanumeric))
      return std::nullopt;
    return static_cast<pid_t>(std::stol(std::string(pid)));
  }
  return std::nullopt;
}

bool Running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// The name of the file `name` ("DIR/NAME") with `prefix` before it and
// `suffix` after it, in the same folder.
std::string Beside(const std::string& name, std::string_view prefix, std::string_view suffix) {
  std::size_t slash = name.rfind('/');
  std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  return name.substr(0, start) + std::string(prefix) + name.substr(start) + std::string(suffix);
}

// The names that earlier versions gave the temporaries and the file moved
// aside, which the sync tools did not skip: still tidied.
constexpr const char* kEarlierTempSuffix = ".kalmora-tmp-";
constexpr const char* kEarlierAsideSuffix = ".kalmora-aside";

// A file that a killed rewrite moved aside: the last file at the name where
// none took its place since, else a conflict copy.
void PutBackAside(const std::string& name, const std::string& aside) {
  if (!Exists(name)) {
    if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return;
    if (CannotDoThatHere(errno) && ::rename(aside.c_str(), name.c_str()) == 0) return;
  }
  KeepAsConflictCopy(aside, name);
}

}  // namespace

TWholeFile::TWholeFile(const TWriterLock& lock, const std::string& target) : target_(target) {
  (void)lock;  // held by the caller for as long as this lives
  for (int slot = 0;; ++slot) {
    name_ = TempName(target, slot);
    fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // In the lock, a temporary there already is one that a killed writer
    // left: it goes.
    if (fd_ < 0 && errno == EEXIST && ::unlink(name_.c_str()) == 0)
      fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0) return;
    if (errno != EEXIST || slot == kTemporariesPerFile - 1) {
      name_.clear();
      ThrowSystemError(errno);
    }
  }
}

TWholeFile::~TWholeFile() {
  if (fd_ >= 0) ::close(fd_);
  if (exchanged_) {  // not settled: what came out is kept
    try {
      KeepExchangedOut();
    } catch (const TFileError&) {
      name_.clear();  // left under the temporary's name rather than removed
    }
  }
  if (!name_.empty()) ::unlink(name_.c_str());
}

void TWholeFile::Write(std::string_view bytes) { WriteAll(fd_, bytes); }

bool TWholeFile::TakeAccessOf(int fd) { return CopyAccessAttributes(fd, fd_); }

void TWholeFile::Finish(mode_t mode, gid_t group) {
  ::fchmod(fd_, mode);
  if (group != ::getegid()) [[maybe_unused]]
    int ignored = ::fchown(fd_, -1, group);
  struct stat status {};
  if (::fsync(fd_) != 0 || ::fstat(fd_, &status) != 0) ThrowSystemError(errno);
  device_ = status.st_dev;
  inode_ = status.st_ino;
  // Closed before it is renamed, so that a file system that writes on close
  // has written it all.
  if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) ThrowSystemError(errno);
}

bool TWholeFile::PutInPlaceIfAbsent() {
  if (::renameat2(AT_FDCWD, name_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return false;
    if (!CannotDoThatHere(errno)) ThrowSystemError(errno);
    if (Exists(target_)) return false;
    if (::rename(name_.c_str(), target_.c_str()) != 0) ThrowSystemError(errno);
  }
  name_.clear();
  return true;
}

TWholeFile::TExchange TWholeFile::ExchangeWithTarget() {
  if (::renameat2(AT_FDCWD, name_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
    exchanged_ = true;
    return exExchanged;
  }
  if (CannotDoThatHere(errno)) return exCannot;
  if (errno == ENOENT && Exists(name_)) return exTargetGone;
  ThrowSystemError(errno);
}

bool TWholeFile::ExchangedOutIs(const struct stat& file) const {
  struct stat out {};
  return ::lstat(name_.c_str(), &out) == 0 && out.st_dev == file.st_dev &&
         out.st_ino == file.st_ino;
}

bool TWholeFile::ExchangedOut(const struct stat& file) const {
  struct stat out {};
  return ::lstat(name_.c_str(), &out) == 0 && out.st_dev == file.st_dev &&
         out.st_ino == file.st_ino && out.st_size == file.st_size &&
         out.st_mtim.tv_sec == file.st_mtim.tv_sec && out.st_mtim.tv_nsec == file.st_mtim.tv_nsec;
}

void TWholeFile::DropExchangedOut() { exchanged_ = false; }

void TWholeFile::KeepExchangedOut() {
  exchanged_ = false;
  if (KeepAsConflictCopy(name_, target_)) name_.clear();
}

bool TWholeFile::Holds(const std::string& name, ino_t inode) const {
  struct stat status {};
  return ::lstat(name.c_str(), &status) == 0 && status.st_dev == device_ && status.st_ino == inode;
}

void TWholeFile::UndoExchange() {
  // A program that read this file at the name may save what it built on it
  // by renaming: only this file itself is taken back.
  if (!Holds(target_, inode_)) return KeepExchangedOut();
  if (::renameat2(AT_FDCWD, name_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) != 0)
    ThrowSystemError(errno);
  // What came back should be this file, to be removed; anything else took
  // the name in the moment between, and is kept.
  if (Holds(name_, inode_))
    exchanged_ = false;
  else
    KeepExchangedOut();
}

void TWholeFile::Replace() {
  if (::rename(name_.c_str(), target_.c_str()) != 0) ThrowSystemError(errno);
  name_.clear();
}

std::string TempName(const std::string& name, int slot) {
  return Beside(name, "~syncthing~", ".kalmora-" + std::to_string(slot) + ".tmp");
}

std::string AsideName(const std::string& name) { return Beside(name, "~", ".kalmora-aside.tmp"); }

std::string ReadableName(const std::string& name) {
  if (Exists(name)) return name;
  for (const std::string& aside : {AsideName(name), name + kEarlierAsideSuffix})
    if (Exists(aside)) return aside;
  return name;
}

void TidyLeftTemporaries(const std::string& folder) {
  for (std::string_view file : kKalmoraFiles) {
    std::string name = folder + "/" + std::string(file);
    for (const std::string& aside : {AsideName(name), name + kEarlierAsideSuffix})
      if (Exists(aside)) PutBackAside(name, aside);
    for (int slot = 0; slot < kTemporariesPerFile; ++slot) {
      ::unlink(TempName(name, slot).c_str());
      ::unlink((name + kEarlierTempSuffix + std::to_string(slot)).c_str());
    }
  }
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return;
  while (const dirent* entry = ::readdir(listing)) {
    std::optional<pid_t> owner = TempOwner(entry->d_name);
    if (owner && *owner != ::getpid() && !Running(*owner))
      ::unlinkat(::dirfd(listing), entry->d_name, 0);
  }
  ::closedir(listing);
}

mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) ThrowSystemError(errno);
    if (written == 0) ThrowSystemError(EIO);  // no progress: never try again forever
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace kalmora
