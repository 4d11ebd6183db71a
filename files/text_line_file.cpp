#include "files/text_line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "files/file_error.h"
#include "files/folder_lock.h"
#include "files/new_file.h"
#include "files/number_token.h"

namespace kalmora {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr char kCtrlZ = 26;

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


}  // namespace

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
  TNewFile created = OpenNewFile(name);
  TTextLineFile file(created.fd, name, true, created.tempName);
  file.folderLock_ = std::move(created.lock);
  return file;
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
    readSoFar_ = other.readSoFar_;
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
    readSoFar_ += static_cast<std::uint64_t>(got);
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
  while (length < sizeof token && Available(1) && static_cast<unsigned char>(buffer_[pos_]) > ' ')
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
  TNewFile written{std::exchange(fd_, -1), std::exchange(tempName_, {}), TFolderLock()};
  try {
    NameNewFile(written, name_);
  } catch (...) {
    fd_ = written.fd;
    tempName_ = written.tempName;
    throw;
  }
  fd_ = written.fd;
  tempName_ = written.tempName;
}

}  // namespace kalmora
