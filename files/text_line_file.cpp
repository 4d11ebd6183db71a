#include "files/text_line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "files/file_error.h"
#include "files/folder_lock.h"
#include "files/whole_file.h"

namespace kalmora {
namespace {

constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// The descriptor, or -1 with errno set.
int TryOpenForReading(const std::string& name) {
  int fd;
  do fd = ::open(name.c_str(), kReadFlags);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Regular files only: a pipe or a device could block or never end. The
// O_NONBLOCK that keeps the open of a FIFO from waiting stays set: Linux
// reads a regular file the same with or without it, and clearing it would
// cost every start two system calls per file.
void RefuseSpecialFile(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    throw TFileError(kFileAccessDenied);
  }
}

}  // namespace

TTextLineFile::TTextLineFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

int OpenForReading(const std::string& name) {
  int fd = TryOpenForReading(name);
  if (fd < 0) ThrowSystemError(errno);
  RefuseSpecialFile(fd);
  return fd;
}

TTextLineFile TTextLineFile::OpenRead(const std::string& name) {
  int fd = OpenForReading(name);
  TTextLineFile file(fd, name);
  file.reader_.emplace(fd);
  return file;
}

// Starts do not read the file while one creates it: they share a lock on its
// folder, which a start creating the file holds alone from its first byte
// to the rename. On FUSE they read one at a time: FAT through FUSE
// (fusefat) gives some of several processes reading one file at once zeros
// in place of its bytes.
std::optional<TTextLineFile> TTextLineFile::OpenReadIfExists(const std::string& name) {
  std::string folder = FolderOf(name);
  TFolderLock lock(folder, OnFuse(folder) ? TFolderLock::lkExclusive : TFolderLock::lkShared);
  // The usual case, a file there to read, in one open; any other goes the
  // longer way below.
  if (int fd = TryOpenForReading(name); fd >= 0) {
    RefuseSpecialFile(fd);
    TTextLineFile file(fd, name);
    file.reader_.emplace(fd);
    file.folderLock_ = std::move(lock);
    return file;
  }
  // No file and no link by that name: nothing to read, and no exception
  // thrown for it, which would cost a text output a tenth of its time.
  struct stat status {};
  if (::lstat(name.c_str(), &status) != 0 && errno == ENOENT) return std::nullopt;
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
  TTextLineFile file(-1, name);
  file.writing_ = true;
  return file;
}

TTextLineFile::TTextLineFile(TTextLineFile&& other) noexcept { *this = std::move(other); }

TTextLineFile& TTextLineFile::operator=(TTextLineFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    writing_ = std::exchange(other.writing_, false);
    name_ = std::move(other.name_);
    reader_ = std::move(other.reader_);
    other.reader_.reset();
    pending_ = std::move(other.pending_);
    folderLock_ = std::move(other.folderLock_);
  }
  return *this;
}

TTextLineFile::~TTextLineFile() {
  if (fd_ >= 0) ::close(fd_);
}

void TTextLineFile::WriteTextLine(const std::string& text) {
  pending_ += text;
  pending_ += "\r\n";
}

void TTextLineFile::WriteNumberLine(std::int32_t number) { WriteTextLine(std::to_string(number)); }

void TTextLineFile::Close() {
  if (writing_) {
    writing_ = false;
    WriteWhole();
  }
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  reader_.reset();
  folderLock_ = TFolderLock();
}

void TTextLineFile::WriteWhole() {
  std::string folder = FolderOf(name_);
  TWriterLock lock(folder);
  TidyLeftTemporaries(folder);
  TWholeFile file(lock, name_);
  file.Write(pending_);
  file.Finish(NewFileMode(), ::getegid());
  file.PutInPlaceIfAbsent();  // else another start has just created it
  SyncFolder(folder);
}

}  // namespace kalmora
