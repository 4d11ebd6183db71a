#pragma once

#include <sys/types.h>

#include <string>

namespace kalmora {

// A lock on a folder for as long as it lives: starts take turns with the
// settings file under it, readers sharing it, a writer alone. The lock is
// the kernel's, on the folder itself, so it needs no file of its own and
// works where the file system knows no locks (FUSE). A reader never waits
// long for it: anyone who can read the folder, another user too, can hold
// it, so after kLockWaitMs a reader goes on without it, as where none is to
// be had. A writer takes TWriterLock instead.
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
  friend class TWriterLock;
  // Why a lock was not had: held by another past the bound, or none to be
  // had (a folder that cannot be opened, a file system without locks).
  enum TMissing { msNone, msBusy, msUnavailable };
  TFolderLock(const std::string& folder, TKind kind, TMissing& missing);

  int fd_ = -1;
};

// The folder's lock for one who writes a file there, held alone; a writer
// never goes on without it. It is the folder's own lock, or, where the
// folder cannot be opened or its file system knows no locks, the lock file
// "~syncthing~kalmora.lock.tmp" in it (a name that Syncthing, Nextcloud and
// Dropbox do not sync), made exclusively, readable by all and naming its
// process, which a later writer takes over once that process is gone.
// Raises a refusal naming the folder (and the lock's owner where that is
// another user) when another holds the lock past kLockWaitMs; at once, and
// naming the owner, where a lock file left by a process that is gone may not
// be removed (another user's, in a sticky folder).
class TWriterLock {
 public:
  static constexpr const char* kLockFileName = "~syncthing~kalmora.lock.tmp";

  explicit TWriterLock(const std::string& folder);
  TWriterLock(const TWriterLock&) = delete;
  TWriterLock& operator=(const TWriterLock&) = delete;
  ~TWriterLock();

 private:
  void TakeLockFile();

  std::string folder_;
  TFolderLock folderLock_;
  std::string lockFile_;  // set while the lock file is this process's
  ino_t lockFileInode_ = 0;
};

// The folder that the file at the path `name` lies in.
std::string FolderOf(const std::string& name);

// Whether the folder lies on a FUSE file system.
bool OnFuse(const std::string& folder);

}  // namespace kalmora
