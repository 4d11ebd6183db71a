#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "files/folder_lock.h"

namespace kalmora {

// A file being created, to have its name only once it is complete: an
// unnamed file in the target's folder where the file system has them
// (O_TMPFILE: nothing is left if the program dies), else a named temporary
// "NAME.<pid>-<n>.tmp" written under the folder's lock, which a later
// creation removes when its process is gone.
struct TNewFile {
  int fd = -1;
  std::string tempName;  // empty for an unnamed file
  TFolderLock lock;      // held from the first byte to the name
};

TNewFile OpenNewFile(const std::string& name);

// Gives the written and synced file the name `name`, unless a file of that
// name exists: then another start has just created it, complete, and that
// one stays. A named temporary is closed first; one that did not get the
// name is left in `tempName` for its owner to remove.
void NameNewFile(TNewFile& file, const std::string& name);

// A named temporary file beside `name` for this process: "NAME.<pid>-<n>.tmp".
std::string TempName(const std::string& name, int attempt);

// Removes the temporaries beside `name` of processes that died before they
// could give them the name (killed, or the machine went down).
void TidyLeftTemporaries(const std::string& name);

// Creates the next free temporary beside `name`, exclusively and never
// through a link, for writing, with `mode` as the umask leaves it: its
// descriptor, and its name in `tempName`.
int OpenNamedTemporary(const std::string& name, std::string& tempName, mode_t mode = 0666);

// Renames a written temporary file to `to` unless a file of that name
// exists, checking first where the file system cannot refuse to replace
// (FUSE); the caller holds the folder's lock. Says whether it was renamed.
bool RenameIntoPlace(const std::string& from, const std::string& to);

// Writes all the bytes, or raises TFileError.
void WriteAll(int fd, std::string_view bytes);

// Makes a new name in the folder itself durable.
void SyncFolder(const std::string& folder);

}  // namespace kalmora
