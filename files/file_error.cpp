#include "files/file_error.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "daylist/error_text.h"

namespace kalmora {

TFileError::TFileError(int code)
    : std::runtime_error(FileErrorMessage(code)),
      code_(code),
      kind_(code == kInvalidNumericInput ? fkContents : fkSystem) {}

TFileError::TFileError(int code, TFileErrorKind kind, const std::string& message)
    : std::runtime_error(message), code_(code), kind_(kind) {}

std::string FileErrorMessage(int code) {
  switch (code) {
    case kFileNotFound:
      return "File not found";
    case kInvalidFilename:
      return "Invalid filename";
    case kTooManyOpenFiles:
      return "Too many open files";
    case kFileAccessDenied:
      return "File access denied";
    case kReadBeyondEnd:
      return "Read beyond end of file";
    case kDiskFull:
      return "Disk full";
    case kInvalidNumericInput:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(code);
  }
}

int FileErrorCode(int errnoValue) {
  switch (errnoValue) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kInvalidFilename;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kFileAccessDenied;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    default:
      return kSystemErrorBase + errnoValue;
  }
}

void ThrowSystemError(int errnoValue) { throw TFileError(FileErrorCode(errnoValue)); }

void ThrowRefusal(int code, const std::string& reason) {
  throw TFileError(code, fkRefusal, reason);
}

std::string CzechReason(int code) {
  switch (code) {
    case kFileNotFound:
      return "soubor nebo jeho složka neexistuje";
    case kInvalidFilename:
      return "cesta k souboru není platná";
    case kTooManyOpenFiles:
      return "je otevřeno příliš mnoho souborů; zkuste to znovu";
    case kFileAccessDenied:
      return "do souboru nebo do jeho složky nelze zapisovat";
    case kDiskFull:
      return "na disku není dost místa";
    case kSystemErrorBase + EIO:
      return "chyba čtení nebo zápisu na disku";
    case kSystemErrorBase + EBUSY:
    case kSystemErrorBase + EAGAIN:
    case kSystemErrorBase + EINTR:
    case kSystemErrorBase + ETXTBSY:
    case kSystemErrorBase + ESTALE:
      return "soubor je právě zaneprázdněn; zkuste to znovu";
    default:
      break;
  }
  if (code < kSystemErrorBase) return FileErrorMessage(code);
  int errnoValue = code - kSystemErrorBase;
  const char* name = ::strerrorname_np(errnoValue);
  return "chyba systému " + std::to_string(errnoValue) +
         (name ? std::string(" (") + name + ")" : "");
}

TFileError InCzech(const TFileError& error, const std::string& whatFailed) {
  TFileError czech = error;
  if (error.Kind() == fkRefusal)
    czech = TFileError(error.Code(), fkRefusal, whatFailed + error.what());
  else if (error.Kind() == fkSystem)
    czech = TFileError(error.Code(), fkSystem, whatFailed + CzechReason(error.Code()));
  static_cast<TErrorPlace&>(czech) = error;
  return czech;
}

std::string WorkingFolder() {
  std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
  if (!path) ThrowSystemError(errno);
  std::string folder = path.get();
  if (!folder.ends_with('/')) folder += '/';
  return folder;
}

std::string FullPath(const std::string& name) {
  if (name.starts_with('/')) return name;
  try {
    return WorkingFolder() + name;
  } catch (const TFileError&) {
    return name;
  }
}

std::string FileOfError(const std::exception_ptr& error) { return PlaceOfError(error).File(); }

}  // namespace kalmora
