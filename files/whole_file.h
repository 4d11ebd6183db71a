#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "files/folder_lock.h"

namespace kalmora {

// A file written whole, to take the place of its target only once it is
// complete and on disk: the one way Kalmora writes a file. It is written
// to a temporary file "~syncthing~NAME.kalmora-<k>.tmp" beside the target,
// one of a few fixed names that Syncthing, Nextcloud and Dropbox skip by
// their default rules ("~syncthing~*.tmp", "~*.tmp"), so that the next writer finds what a killed
// one left without listing the folder, and removes it; made exclusively, never through a link, and
// readable by its owner alone until it is finished; in the folder's writer
// lock, which the constructor asks for so that none is written without it.
// Dropped before it took the target's place, the temporary is removed.
// After an exchange, what came out is never removed unless it is dropped
// as the file that was read: otherwise it is kept as a conflict copy.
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

  // After an exchange: whether what came out is `file` (the same file on
  // the same device), and whether it is also unchanged.
  bool ExchangedOutIs(const struct stat& file) const;
  bool ExchangedOut(const struct stat& file) const;

  // After an exchange: what came out is the file that was read, unchanged,
  // and goes with the temporary.
  void DropExchangedOut();

  // After an exchange: what came out is kept as a conflict copy.
  void KeepExchangedOut();

  // Undoes an exchange where the target still is this file. A file that
  // someone put under the target's name since is newer than the one
  // exchanged out: it stays, and what came out is kept as a conflict copy;
  // so is a file that took the name just before the undo.
  void UndoExchange();

  // Renames it over the target.
  void Replace();

 private:
  bool Holds(const std::string& name, ino_t inode) const;

  std::string target_;
  std::string name_;  // the temporary's, while it is there
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;         // this file's, once finished
  bool exchanged_ = false;  // the temporary's name holds what came out
};

// How many temporaries a file may have at once: one, and a few more that
// writers left which ended before they could rename them.
inline constexpr int kTemporariesPerFile = 4;

// The temporary `slot` (0 to kTemporariesPerFile - 1) of `name`:
// "~syncthing~NAME.kalmora-<slot>.tmp". Syncthing removes its temporaries
// only once they are a day old; this one lives for the moment of a write.
std::string TempName(const std::string& name, int slot);

// Where a rewrite on a file system that cannot exchange two names moves
// the old file `name` aside for the moment before the new one takes the
// name: "~NAME.kalmora-aside.tmp", which Nextcloud and Dropbox skip. Not
// in Syncthing's temporary naming: it keeps the old file's time, and
// Syncthing removes a temporary older than a day. A killed rewrite may leave it there, with no
// file at the name; the loads then read it, and the next writer puts it
// back (TidyLeftTemporaries).
std::string AsideName(const std::string& name);

// The file that holds what `name` holds: the name itself, or its aside
// file (or that of an earlier version, "NAME.kalmora-aside") where only
// that is there.
std::string ReadableName(const std::string& name);

// In the writer lock: puts a file that a killed rewrite moved aside back
// at its name, or keeps it as a conflict copy where another file took the
// name since; removes the temporaries of Kalmora's files in the
// folder that writers left which ended before they could rename them
// (killed, or the machine went down): the fixed names (and those of earlier
// versions, "NAME.kalmora-tmp-<k>"), which no listing is
// needed for, and, where the folder can be listed, the names of earlier
// versions, "NAME.<pid>-<n>.tmp", and the launcher's
// "NAME.<pid>-<letters>.tmp", of processes that have ended.
void TidyLeftTemporaries(const std::string& folder);

// The mode a new file gets here: 0666 as the umask leaves it.
mode_t NewFileMode();

// Writes all the bytes, or raises TFileError.
void WriteAll(int fd, std::string_view bytes);

// Makes a new name in the folder itself durable.
void SyncFolder(const std::string& folder);

}  // namespace kalmora
