#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "files/folder_lock.h"

namespace kalmora {

// A file written whole, to take the place of its target only once it is
// complete and on disk: the one way Kalmora writes a file. It is written
// to a temporary file "NAME.<pid>-<n>.tmp" beside the target, made
// exclusively, never through a link, and readable by its owner alone until
// it is finished; in the folder's writer lock, which the constructor asks
// for so that none is written without it. Dropped before it took the
// target's place, the temporary is removed, and after an exchange so is the
// file it then holds.
class TWholeFile {
 public:
  TWholeFile(const TWriterLock& lock, const std::string& target);
  TWholeFile(const TWholeFile&) = delete;
  TWholeFile& operator=(const TWholeFile&) = delete;
  ~TWholeFile();

  void Write(std::string_view bytes);

  // Gives it the ACL and the user's extended attributes of the open file
  // `fd` (CopyAccessAttributes), before it is finished: says false where
  // not all of them could be given.
  bool TakeAccessOf(int fd);

  // Gives the file its mode and its group (where the file system keeps
  // them; FAT keeps none), puts it on disk and closes it.
  void Finish(mode_t mode, gid_t group);

  // Gives it the target's name unless a file has that name already: says
  // whether it did. Where the file system cannot refuse to replace (FUSE),
  // it checks first.
  bool PutInPlaceIfAbsent();

  // Exchanges it with the target in one step of the file system: the target
  // is then this file, and the temporary's name holds what the target was.
  // Or says that the file system cannot exchange two names, or that the
  // target is gone.
  enum TExchange { exExchanged, exCannot, exTargetGone };
  TExchange ExchangeWithTarget();

  // After an exchange: whether what came out is `file`, unchanged.
  bool ExchangedOut(const struct stat& file) const;

  // Undoes an exchange. A file that someone put under the target's name
  // since is newer than the one exchanged out: it stays.
  void UndoExchange();

  // Renames it over the target.
  void Replace();

 private:
  bool Holds(const std::string& name, ino_t inode) const;

  std::string target_;
  std::string name_;  // the temporary's, while it is there
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;  // this file's, once finished
};

// A temporary file of this process beside `name`: "NAME.<pid>-<n>.tmp".
std::string TempName(const std::string& name, int attempt);

// Removes the temporaries of Kalmora's files in the folder that processes
// left which ended before they could rename them (killed, or the machine
// went down), the launcher's "NAME.<pid>-<letters>.tmp" too.
void TidyLeftTemporaries(const std::string& folder);

// The mode a new file gets here: 0666 as the umask leaves it.
mode_t NewFileMode();

// Writes all the bytes, or raises TFileError.
void WriteAll(int fd, std::string_view bytes);

// Makes a new name in the folder itself durable.
void SyncFolder(const std::string& folder);

}  // namespace kalmora
