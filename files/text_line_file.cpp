#include "files/text_line_file.h"

#include <dirent.h>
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
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "files/file_error.h"

namespace kalmora {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr char kCtrlZ = 26;

std::string FolderOf(const std::string& name) {
  std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

int OpenOrThrow(const std::string& name, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::open(name.c_str(), flags, mode);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowSystemError(errno);
  return fd;
}

// Regular files only: a pipe or a device could block or never end.
void RefuseSpecialFile(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    throw TFileError(kFileAccessDenied);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

void WriteAll(int fd, const std::string& bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowSystemError(errno);
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

// Makes the new name itself durable.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool OnFuse(const std::string& folder) {
  constexpr decltype(statfs::f_type) kFuseMagic = 0x65735546;
  struct statfs status {};
  return ::statfs(folder.c_str(), &status) == 0 && status.f_type == kFuseMagic;
}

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

// Renames the written temporary file to its name unless a file of that name
// exists; the caller holds the folder's lock, so that where the file system
// cannot refuse to replace (FUSE, FAT, exFAT through FUSE) the check and the
// rename are one step. Says whether the file was renamed.
bool RenameIntoPlace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) ThrowSystemError(errno);
  if (Exists(to)) return false;
  if (::rename(from.c_str(), to.c_str()) != 0) ThrowSystemError(errno);
  return true;
}

std::string TempPrefix(const std::string& name) { return name + "."; }

std::string TempName(const std::string& name, pid_t pid, int attempt) {
  return TempPrefix(name) + std::to_string(pid) + "-" + std::to_string(attempt) + ".tmp";
}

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

// Removes the temporary files of earlier starts that died before they could
// name them (killed, or the machine went down).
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

}  // namespace

TFolderLock::TFolderLock(const std::string& folder, TKind kind)
    : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ < 0) return;
  int operation = (kind == lkShared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
  auto pause = std::chrono::milliseconds(1);
  while (::flock(fd_, operation) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
      ::close(std::exchange(fd_, -1));  // none to be had, or not in time
      return;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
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

TTextLineFile::TTextLineFile(int fd, std::string name, bool writing, std::string tempName)
    : fd_(fd), writing_(writing), name_(std::move(name)), tempName_(std::move(tempName)) {}

TTextLineFile TTextLineFile::OpenRead(const std::string& name) {
  int fd = OpenOrThrow(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  RefuseSpecialFile(fd);
  TTextLineFile file(fd, name, false, "");
  file.buffer_.resize(kBufferSize);
  file.SkipByteOrderMark();
  return file;
}

// Starts do not read the file while one creates it: they share a lock on its
// folder, which a start creating the file in a named temporary file holds
// alone from its first byte to the rename. On FUSE they read one at a time:
// FAT through FUSE (fusefat) gives some of several processes reading one
// file at once zeros in place of its bytes.
std::optional<TTextLineFile> TTextLineFile::OpenReadIfExists(const std::string& name) {
  std::string folder = FolderOf(name);
  TFolderLock lock(folder, OnFuse(folder) ? TFolderLock::lkExclusive : TFolderLock::lkShared);
  try {
    TTextLineFile file = OpenReadOrRefuseLink(name);
    file.folderLock_ = std::move(lock);
    return file;
  } catch (const TFileError& error) {
    if (error.Code() == kFileNotFound) return std::nullopt;
    throw;
  }
}

TTextLineFile TTextLineFile::OpenReadOrRefuseLink(const std::string& name) {
  try {
    return OpenRead(name);
  } catch (const TFileError& error) {
    if (error.Code() != kFileNotFound) throw;
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0) throw;
    // A symbolic link to nothing: the name is taken, and creating a file
    // through it would put it elsewhere.
    if (S_ISLNK(status.st_mode) && ::stat(name.c_str(), &status) != 0)
      throw TFileError(kInvalidFilename);
    // Another start has just created it.
    return OpenRead(name);
  }
}

TTextLineFile TTextLineFile::Create(const std::string& name) {
  // An unnamed file in the target's folder vanishes by itself if the
  // program dies before the file is complete.
  int fd = ::open(FolderOf(name).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) return TTextLineFile(fd, name, true, "");
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS)
    ThrowSystemError(errno);

  // A file system without unnamed files: a named temporary file instead,
  // which a start killed half-way leaves behind for a later one to remove.
  // One start at a time writes one, holding the folder's lock until the
  // file has its name.
  TFolderLock lock(FolderOf(name), TFolderLock::lkExclusive);
  TidyLeftTemporaries(name);
  for (int attempt = 0;; ++attempt) {
    std::string tempName = TempName(name, ::getpid(), attempt);
    fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      TTextLineFile file(fd, name, true, tempName);
      file.folderLock_ = std::move(lock);
      return file;
    }
    if (errno != EEXIST || attempt == 100) ThrowSystemError(errno);
  }
}

TTextLineFile::TTextLineFile(TTextLineFile&& other) noexcept { *this = std::move(other); }

TTextLineFile& TTextLineFile::operator=(TTextLineFile&& other) noexcept {
  if (this != &other) {
    ReleaseQuietly();
    fd_ = std::exchange(other.fd_, -1);
    writing_ = other.writing_;
    name_ = std::move(other.name_);
    tempName_ = std::exchange(other.tempName_, {});
    buffer_ = std::move(other.buffer_);
    pos_ = other.pos_;
    end_ = other.end_;
    physicalEnd_ = other.physicalEnd_;
    pending_ = std::move(other.pending_);
    folderLock_ = std::move(other.folderLock_);
  }
  return *this;
}

TTextLineFile::~TTextLineFile() { ReleaseQuietly(); }

void TTextLineFile::ReleaseQuietly() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempName_.empty()) ::unlink(tempName_.c_str());
  tempName_.clear();
  folderLock_ = TFolderLock();
}

bool TTextLineFile::Available(std::size_t count) {
  while (end_ - pos_ < count) {
    if (physicalEnd_) return false;
    if (pos_ > 0) {
      std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(pos_),
                buffer_.begin() + static_cast<std::ptrdiff_t>(end_), buffer_.begin());
      end_ -= pos_;
      pos_ = 0;
    }
    ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowSystemError(errno);
    }
    if (got == 0) physicalEnd_ = true;
    end_ += static_cast<std::size_t>(got);
  }
  return true;
}

// The next byte, or -1 at the end; a Ctrl-Z that is the last byte is the end.
int TTextLineFile::Peek() {
  if (!Available(1)) return -1;
  char c = buffer_[pos_];
  if (c == kCtrlZ && !Available(2)) return -1;
  return static_cast<unsigned char>(c);
}

void TTextLineFile::SkipByteOrderMark() {
  if (Available(3) && std::memcmp(buffer_.data() + pos_, "\xEF\xBB\xBF", 3) == 0) pos_ += 3;
}

void TTextLineFile::SkipLine() {
  while (Available(1)) {
    const char* start = buffer_.data() + pos_;
    const void* lineEnd = std::memchr(start, '\n', end_ - pos_);
    if (lineEnd) {
      pos_ += static_cast<std::size_t>(static_cast<const char*>(lineEnd) - start) + 1;
      return;
    }
    pos_ = end_;
  }
}

std::optional<std::string> TTextLineFile::ReadTextLineOrEnd() {
  if (Peek() < 0) return std::nullopt;
  std::string line;
  bool ended = false;
  while (!ended && Available(1)) {
    const char* start = buffer_.data() + pos_;
    const char* lineEnd = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
    ended = lineEnd != nullptr;
    if (!ended) lineEnd = buffer_.data() + end_;
    line.append(start, lineEnd);
    pos_ += static_cast<std::size_t>(lineEnd - start) + (ended ? 1 : 0);
  }
  if (!ended && !line.empty() && line.back() == kCtrlZ) line.pop_back();
  std::erase(line, '\r');
  return line;
}

std::string TTextLineFile::ReadTextLine() { return ReadTextLineOrEnd().value_or(""); }

std::optional<std::int32_t> TTextLineFile::ReadNumberLineOrEnd() {
  // Blanks, control characters and line ends before the number, across any
  // number of lines; a closing Ctrl-Z is one of them.
  for (;;) {
    while (pos_ < end_ && static_cast<unsigned char>(buffer_[pos_]) <= ' ') ++pos_;
    if (pos_ < end_) break;
    if (!Available(1)) return std::nullopt;
  }
  char token[32];
  std::size_t length = 0;
  while (length < sizeof token && Available(1) &&
         static_cast<unsigned char>(buffer_[pos_]) > ' ')
    token[length++] = buffer_[pos_++];
  std::optional<std::int32_t> number = ParseNumberToken(std::string_view(token, length));
  if (!number) throw TFileError(kInvalidNumericInput);
  SkipLine();
  return number;
}

std::int32_t TTextLineFile::ReadNumberLine() { return ReadNumberLineOrEnd().value_or(0); }

void TTextLineFile::WriteTextLine(const std::string& text) {
  pending_ += text;
  pending_ += "\r\n";
}

void TTextLineFile::WriteNumberLine(std::int32_t number) { WriteTextLine(std::to_string(number)); }

void TTextLineFile::Close() {
  if (fd_ < 0) return;
  if (writing_) {
    try {
      CommitWritten();
    } catch (...) {
      ReleaseQuietly();
      throw;
    }
  }
  ReleaseQuietly();
  if (writing_) SyncFolder(FolderOf(name_));
}

void TTextLineFile::CommitWritten() {
  WriteAll(fd_, pending_);
  if (::fsync(fd_) != 0) ThrowSystemError(errno);
  if (tempName_.empty()) {
    LinkIntoPlace("/proc/self/fd/" + std::to_string(fd_), name_);
    return;
  }
  // Closed before it gets its name, so that a file system that writes on
  // close has written it all.
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) ThrowSystemError(errno);
  if (RenameIntoPlace(tempName_, name_)) tempName_.clear();  // it is the file now
}

std::optional<std::int32_t> ParseNumberToken(std::string_view token) {
  // The common case first: a few decimal digits, which cannot overflow.
  if (!token.empty() && token.size() <= 9) {
    std::int32_t value = 0;
    std::size_t digits = 0;
    while (digits < token.size() && token[digits] >= '0' && token[digits] <= '9')
      value = value * 10 + (token[digits++] - '0');
    if (digits == token.size()) return value;
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  bool hex = false;
  if (i < token.size() && (token[i] == '$' || token[i] == 'x' || token[i] == 'X')) {
    hex = true;
    i += 1;
  } else if (i + 1 < token.size() && token[i] == '0' && (token[i + 1] == 'x' || token[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i == token.size()) return std::nullopt;

  std::uint64_t value = 0;
  for (; i < token.size(); ++i) {
    char c = token[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    if (value > (hex ? 0xFFFFFFFFull : 2147483648ull)) return std::nullopt;
  }
  if (hex) {
    // Eight-digit values from $80000000 on wrap to negative numbers.
    auto bits = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  if (!negative && value > 2147483647ull) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value)
                                            : static_cast<std::int64_t>(value));
}

}  // namespace kalmora
