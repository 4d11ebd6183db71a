#pragma once

#include <string>

namespace kalmora {

// A lock on a folder for as long as it lives: starts take turns with the
// settings file under it, readers sharing it, a creator alone. The lock is
// the kernel's, on the folder itself, so it needs no file of its own and
// works where the file system knows no locks (FUSE). Nobody waits long for
// it: anyone who can read the folder, another user too, can hold it, so
// after kLockWait the holder goes on without it, as where none is to be had.
class TFolderLock {
 public:
  enum TKind { lkShared, lkExclusive };
  static constexpr int kLockWaitMs = 2000;

  TFolderLock() = default;
  TFolderLock(const std::string& folder, TKind kind);
  bool Held() const { return fd_ >= 0; }
  TFolderLock(TFolderLock&& other) noexcept;
  TFolderLock& operator=(TFolderLock&& other) noexcept;
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;
  ~TFolderLock();

 private:
  int fd_ = -1;
};

// The folder a file named relative to the working folder lies in.
std::string FolderOf(const std::string& name);

// Whether the folder lies on a FUSE file system.
bool OnFuse(const std::string& folder);

}  // namespace kalmora
