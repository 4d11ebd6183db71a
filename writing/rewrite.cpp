#include "writing/rewrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

#include "files/conflict_copy.h"
#include "files/file_bytes.h"
#include "files/file_error.h"
#include "files/folder_lock.h"
#include "writing/read_guard.h"

namespace kalmora {
namespace {

using TClock = std::chrono::steady_clock;

[[noreturn]] void RefuseBusy(const std::string& noun) {
  ThrowRefusal(kSystemErrorBase + EBUSY, noun + " právě zapisuje jiný program; zkuste to znovu");
}

// The file that is rewritten: the name itself, or where a symbolic link by
// that name leads, so that the link stays.
std::string TargetOf(const std::string& name, const std::string& noun) {
  struct stat status {};
  if (::lstat(name.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return name;
  std::unique_ptr<char, decltype(&std::free)> target(::realpath(name.c_str(), nullptr), &std::free);
  if (!target && (errno == ENOENT || errno == ELOOP))
    ThrowRefusal(kInvalidFilename, "odkaz na " + noun + " nevede k žádnému souboru");
  if (!target) ThrowSystemError(errno);
  return target.get();
}

// The file as it is opened to be read for the rewrite.
struct TOldFile {
  enum TState { osMissing, osBusy, osOpen };
  TState state = osMissing;
  int fd = -1;
  struct stat status {};

  TOldFile() = default;
  TOldFile(const TOldFile&) = delete;
  TOldFile& operator=(const TOldFile&) = delete;
  ~TOldFile() {
    if (fd >= 0) ::close(fd);
  }
};

// Refuses what Kalmora does not rewrite: anything but a regular file, and a
// file whose owner has not let this user write it.
void RefuseUnwritable(const struct stat& status, const std::string& noun) {
  if (S_ISDIR(status.st_mode)) ThrowRefusal(kFileAccessDenied, noun + " je složka");
  if (!S_ISREG(status.st_mode)) ThrowRefusal(kFileAccessDenied, noun + " není obyčejný soubor");
  if (status.st_uid != ::geteuid())
    ThrowRefusal(kFileAccessDenied, noun + " patří jinému uživateli");
  if (!(status.st_mode & S_IWUSR)) ThrowRefusal(kFileAccessDenied, noun + " je jen pro čtení");
}

// A file of more than one name would be split by the rewrite: the new file
// takes one name, the old one keeps the others.
void RefuseHardLinked(const struct stat& status, const std::string& noun) {
  if (status.st_nlink > 1)
    ThrowRefusal(kFileAccessDenied, noun +
                                        " má více pevných odkazů a nový soubor by je od sebe "
                                        "oddělil; nechte mu jedno jméno, nebo místo dalších "
                                        "použijte symbolické odkazy");
}

// The new file has what says who may use the old one, or none is written:
// a file with fewer rights would lock someone out, with more let someone in.
void TakeAccess(TWholeFile& out, int old, const std::string& noun) {
  if (!out.TakeAccessOf(old))
    ThrowRefusal(kFileAccessDenied, noun +
                                        " má přístupová práva (ACL) nebo rozšířené atributy, "
                                        "které nelze přenést do nového souboru");
}

void OpenOld(const std::string& target, const std::string& noun, TOldFile& old) {
  old.fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (old.fd < 0) {
    if (errno == ENOENT) return;
    // Another's write lease; or a link that someone put in the file's place.
    if (errno == EWOULDBLOCK || errno == ELOOP) {
      old.state = TOldFile::osBusy;
      return;
    }
    ThrowSystemError(errno);
  }
  if (::fstat(old.fd, &old.status) != 0) ThrowSystemError(errno);
  RefuseUnwritable(old.status, noun);
  RefuseHardLinked(old.status, noun);
  old.state = TOldFile::osOpen;
}

bool StillAt(const std::string& target, const struct stat& file) {
  struct stat now {};
  return ::lstat(target.c_str(), &now) == 0 && now.st_dev == file.st_dev &&
         now.st_ino == file.st_ino && now.st_size == file.st_size &&
         now.st_mtim.tv_sec == file.st_mtim.tv_sec && now.st_mtim.tv_nsec == file.st_mtim.tv_nsec;
}

bool CreateMissing(const TWriterLock& lock, const std::string& target, const TRewrite& rewrite) {
  TWholeFile out(lock, target);
  if (!rewrite(std::nullopt, out)) return true;
  out.Finish(NewFileMode(), ::getegid());
  return out.PutInPlaceIfAbsent();
}

// On a file system that cannot exchange two names (FAT, exFAT through
// FUSE): the old file is first moved aside, so that a save that comes
// between is never replaced, then the new one takes the name. What was
// moved aside goes only if it is the file read, unchanged and unwritten;
// else it is kept as a conflict copy. Says false when another file took
// the name meanwhile, to be read again.
bool ReplaceMovingAside(TWholeFile& out, const std::string& target, const TOldFile& old,
                        const TReadGuard& guard) {
  std::string aside = AsideName(target);
  if (::access(aside.c_str(), F_OK) == 0) KeepAsConflictCopy(aside, target);  // never replaced
  if (::rename(target.c_str(), aside.c_str()) != 0) {
    if (errno == ENOENT) return false;
    ThrowSystemError(errno);
  }
  bool inPlace = out.PutInPlaceIfAbsent();
  if (StillAt(aside, old.status) && !guard.DisturbedSinceRename())
    ::unlink(aside.c_str());
  else
    KeepAsConflictCopy(aside, target);
  return inPlace;
}

// After the exchange: the file read, unchanged and unwritten, came out and
// goes. The file read, but written meanwhile (an editor saving in place),
// goes back to its name, to be read again. Any other file is a save that
// came between the read and the exchange: this file, made from an older
// read, keeps the name, and what came out is kept as a conflict copy.
bool SettleExchange(TWholeFile& out, const TOldFile& old, const TReadGuard& guard) {
  if (out.ExchangedOut(old.status) && !guard.DisturbedSinceRename()) {
    out.DropExchangedOut();
    return true;
  }
  if (out.ExchangedOutIs(old.status)) {
    out.UndoExchange();
    return false;
  }
  out.KeepExchangedOut();
  return true;
}

// One try of the rewrite: says false, changing nothing that is not kept,
// when the file is being written or was replaced meanwhile, to be read
// again.
bool TryRewrite(const TWriterLock& lock, const std::string& target, const std::string& noun,
                const TRewrite& rewrite) {
  TOldFile old;
  OpenOld(target, noun, old);
  if (old.state == TOldFile::osMissing) return CreateMissing(lock, target, rewrite);
  if (old.state == TOldFile::osBusy) return false;
  TReadGuard guard;
  if (guard.Start(old.fd, old.status) == TReadGuard::stWritersOpen) return false;
  TFileBytes bytes = ReadAll(old.fd, old.status.st_size);
  TWholeFile out(lock, target);
  if (!rewrite(bytes.View(), out)) return true;
  TakeAccess(out, old.fd, noun);
  out.Finish(old.status.st_mode & 07777, old.status.st_gid);
  if (guard.Disturbed()) return false;
  TWholeFile::TExchange exchange = out.ExchangeWithTarget();
  if (exchange == TWholeFile::exTargetGone) return false;
  if (exchange == TWholeFile::exExchanged) return SettleExchange(out, old, guard);
  // The lease, or the look at the open files, once more just before.
  if (!StillAt(target, old.status) || guard.Disturbed()) return false;
  return ReplaceMovingAside(out, target, old, guard);
}

}  // namespace

void RewriteFile(const std::string& name, const std::string& noun, const TRewrite& rewrite) {
  std::string target = TargetOf(name, noun);
  std::string folder = FolderOf(target);
  TWriterLock lock(folder);
  if (TargetOf(name, noun) != target) RefuseBusy(noun);  // the link was changed meanwhile
  TidyLeftTemporaries(folder);
  auto deadline = TClock::now() + std::chrono::milliseconds(TFolderLock::kLockWaitMs);
  auto pause = std::chrono::milliseconds(1);
  while (!TryRewrite(lock, target, noun, rewrite)) {
    if (TClock::now() >= deadline) RefuseBusy(noun);
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
  SyncFolder(folder);
}

}  // namespace kalmora
