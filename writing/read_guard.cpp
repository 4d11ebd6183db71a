#include "writing/read_guard.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_error.h"

namespace kalmora {
namespace {

using TClock = std::chrono::steady_clock;

bool SameContents(const struct stat& a, const struct stat& b, bool renamed) {
  bool sameChange =
      renamed || (a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec);
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && sameChange;
}

bool IsNumber(std::string_view name) {
  return !name.empty() &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A small file of /proc, whole; empty where it cannot be read.
std::string ReadProcFile(const std::string& path) {
  std::string bytes;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return bytes;
}

// The number after "NAME:" at a line start of an fdinfo file, in `base`.
std::optional<unsigned long long> Field(std::string_view info, std::string_view name, int base) {
  for (std::size_t at = 0; at < info.size();) {
    std::size_t end = std::min(info.find('\n', at), info.size());
    std::string_view line = info.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ':') continue;
    line.remove_prefix(name.size() + 1);
    while (!line.empty() && (line.front() == '\t' || line.front() == ' ')) line.remove_prefix(1);
    unsigned long long value = 0;
    auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), value, base);
    if (error != std::errc() || rest == line.data()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

// An open file as /proc/PID/fdinfo/FD tells it, without a look at the file
// itself.
struct TOpenFile {
  int accessMode = O_RDONLY;
  unsigned long long mount = 0;  // mnt_id
  unsigned long long inode = 0;
};

std::optional<TOpenFile> OpenFileOf(const std::string& process, std::string_view fd) {
  std::string info = ReadProcFile(process + "/fdinfo/" + std::string(fd));
  std::optional<unsigned long long> flags = Field(info, "flags", 8);
  std::optional<unsigned long long> mount = Field(info, "mnt_id", 10);
  std::optional<unsigned long long> inode = Field(info, "ino", 10);
  if (!flags || !mount || !inode) return std::nullopt;
  return TOpenFile{
      .accessMode = static_cast<int>(*flags & O_ACCMODE), .mount = *mount, .inode = *inode};
}

// The file system of a mount ("MAJOR:MINOR", the third field of its line in
// a mountinfo file): a file system mounted in two places is one.
std::string FileSystemOf(const std::string& mountinfo, unsigned long long mount) {
  std::string table = ReadProcFile(mountinfo);
  std::string id = std::to_string(mount) + " ";
  for (std::size_t at = 0; at < table.size();) {
    std::size_t end = std::min(table.find('\n', at), table.size());
    std::string_view line = std::string_view(table).substr(at, end - at);
    at = end + 1;
    if (!line.starts_with(id)) continue;
    std::size_t parent = line.find(' ');
    std::size_t device = line.find(' ', parent + 1);
    if (device == std::string_view::npos) return {};
    return std::string(line.substr(device + 1, line.find(' ', device + 1) - device - 1));
  }
  return {};
}

// What is known of the file guarded, to find it among others' open files.
struct TSought {
  TOpenFile file;
  std::string fileSystem;
};

bool IsSought(const TSought& sought, const std::string& process, const TOpenFile& file) {
  if (file.inode != sought.file.inode) return false;
  if (file.mount == sought.file.mount) return true;
  std::string fileSystem = FileSystemOf("/proc/self/mountinfo", file.mount);
  if (fileSystem.empty()) fileSystem = FileSystemOf(process + "/mountinfo", file.mount);
  // A mount that cannot be told counts as the file's: a writer too many only
  // makes the rewrite read again.
  return fileSystem.empty() || fileSystem == sought.fileSystem;
}

// Sockets, pipes and the kernel's own files are not the file: the link a
// file descriptor is says so without a look at what it leads to.
bool IsPathInFileSystem(int fds, const char* fd) {
  char target[2];
  ssize_t got = ::readlinkat(fds, fd, target, sizeof target);
  return got > 0 && target[0] == '/';
}

enum TScan { scNoWriter, scWriter, scTooLong };

TScan ProcessWrites(const std::string& process, const TSought& sought,
                    TClock::time_point deadline) {
  DIR* listing = ::opendir((process + "/fd").c_str());
  if (!listing) return scNoWriter;  // gone, or another user's
  TScan scan = scNoWriter;
  while (const dirent* entry = ::readdir(listing)) {
    if (TClock::now() >= deadline) {
      scan = scTooLong;
      break;
    }
    if (!IsNumber(entry->d_name) || !IsPathInFileSystem(::dirfd(listing), entry->d_name)) continue;
    std::optional<TOpenFile> file = OpenFileOf(process, entry->d_name);
    if (file && file->accessMode != O_RDONLY && IsSought(sought, process, *file)) {
      scan = scWriter;
      break;
    }
  }
  ::closedir(listing);
  return scan;
}

[[noreturn]] void RefuseUntold() {
  ThrowRefusal(kSystemErrorBase + EBUSY,
               "nelze včas zjistit, zda soubor nemá otevřený pro zápis jiný program; zkuste to "
               "znovu");
}

}  // namespace

bool OpenForWritingElsewhere(int fd, std::chrono::milliseconds bound) {
  auto deadline = TClock::now() + bound;
  std::optional<TOpenFile> file = OpenFileOf("/proc/self", std::to_string(fd));
  if (!file) RefuseUntold();  // a kernel whose fdinfo does not tell the inode
  TSought sought{.file = *file, .fileSystem = FileSystemOf("/proc/self/mountinfo", file->mount)};
  DIR* processes = ::opendir("/proc");
  if (!processes) return false;
  std::string self = std::to_string(::getpid());
  TScan scan = scNoWriter;
  while (const dirent* entry = ::readdir(processes)) {
    if (!IsNumber(entry->d_name) || entry->d_name == self) continue;
    scan = ProcessWrites(std::string("/proc/") + entry->d_name, sought, deadline);
    if (scan != scNoWriter) break;
  }
  ::closedir(processes);
  if (scan == scTooLong) RefuseUntold();
  return scan == scWriter;
}

TReadGuard::~TReadGuard() {
  if (leased_) ::fcntl(fd_, F_SETLEASE, F_UNLCK);
}

TReadGuard::TStart TReadGuard::Start(int fd, const struct stat& status) {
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
  if (errno == EAGAIN) return stWritersOpen;
  return OpenForWritingElsewhere(fd) ? stWritersOpen : stGuarded;
}

bool TReadGuard::Disturbed() const { return Disturbed(false); }

bool TReadGuard::DisturbedSinceRename() const { return Disturbed(true); }

bool TReadGuard::Disturbed(bool renamed) const {
  struct stat now {};
  if (::fstat(fd_, &now) != 0 || !SameContents(now, status_, renamed)) return true;
  if (leased_) return ::fcntl(fd_, F_GETLEASE) != F_RDLCK;
  return OpenForWritingElsewhere(fd_);
}

}  // namespace kalmora
