#pragma once

#include <sys/stat.h>

#include <chrono>

namespace kalmora {

// Tells whether anyone opens a file for writing while it is rewritten from
// what was read of it: an editor that saves in place empties the file when
// it opens it and writes later, so bytes read meanwhile are not the file.
//
// The kernel's read lease does it where the file system grants one: it is
// granted only while nobody has the file open for writing, and broken when
// someone opens it so, whose open then waits until the lease is let go (or
// the kernel's lease-break-time has passed). Where no lease is to be had,
// every process's open files that this user may see are looked at instead
// (OpenForWritingElsewhere, which may refuse), and the file's size, change
// time and modification time compared; a writer that opens and closes the
// file between two looks is seen by those.
class TReadGuard {
 public:
  enum TStart { stGuarded, stWritersOpen };

  TReadGuard() = default;
  TReadGuard(const TReadGuard&) = delete;
  TReadGuard& operator=(const TReadGuard&) = delete;
  ~TReadGuard();

  // Starts guarding the open file `fd`, whose status is `status`, or says
  // that someone has it open for writing now.
  TStart Start(int fd, const struct stat& status);

  // Whether someone opened the file for writing, or it changed, since Start.
  bool Disturbed() const;
  // The same once the file has been renamed, which changes its change time.
  bool DisturbedSinceRename() const;

 private:
  bool Disturbed(bool renamed) const;

  int fd_ = -1;
  bool leased_ = false;
  struct stat status_ {};
};

// The longest a look at every process's open files may take.
inline constexpr std::chrono::milliseconds kScanBound{1000};

// Whether another process that this user may see has the file open by
// `fd` open for writing. It reads /proc's fdinfo files and the links of
// the open files, never a file through its link, which would wait without
// end on a file system that stopped answering. Raises a refusal in Czech
// ("zkuste to znovu") where it cannot tell within `bound`, or where the
// kernel's fdinfo does not give the inode (before Linux 5.14).
bool OpenForWritingElsewhere(int fd, std::chrono::milliseconds bound = kScanBound);

}  // namespace kalmora
