/*
 * Turns errno values into TFileError exceptions and gives their codes English and Czech texts.
 * ThrowSystemError maps errno through FileErrorCode, and the one-argument constructor takes its
 * English message from a table that CzechReason reads for the Czech one. InCzech rebuilds a caught
 * error for the user, keeping its code, kind and place.
 */
#include "files/file_error.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "daylist/error_text.h"

namespace kalmora {

// Only kInvalidNumericInput counts as contents here; kReadBeyondEnd becomes fkSystem although it
// comes from no errno value.
TFileError::TFileError(int code)
    : std::runtime_error(FileErrorMessage(code)),
      code_(code),
      kind_(code == kInvalidNumericInput ? fkContents : fkSystem) {}

TFileError::TFileError(int code, TFileErrorKind kind, const std::string& message)
    : std::runtime_error(message), code_(code), kind_(kind) {}

namespace {

// Each code the files raise, with the design's English message and the
// reason the Czech messages give; nullptr where a code has none of its own.
struct TCodeTexts {
  int code;
  const char* english;
  const char* czech;
};

// A null text sends the lookup to its fallback, so a row may serve one language only.
constexpr TCodeTexts kCodeTexts[] = {
    {kFileNotFound, "File not found", "soubor nebo jeho složka neexistuje"},
    {kInvalidFilename, "Invalid filename", "cesta k souboru není platná"},
    {kTooManyOpenFiles, "Too many open files", "je otevřeno příliš mnoho souborů; zkuste to znovu"},
    {kFileAccessDenied, "File access denied", "do souboru nebo do jeho složky nelze zapisovat"},
    {kReadBeyondEnd, "Read beyond end of file", nullptr},
    {kDiskFull, "Disk full", "na disku není dost místa"},
    {kInvalidNumericInput, "Invalid numeric input", nullptr},
    {kSystemErrorBase + EIO, nullptr, "chyba čtení nebo zápisu na disku"},
    {kSystemErrorBase + EBUSY, nullptr, "soubor je právě zaneprázdněn; zkuste to znovu"},
    {kSystemErrorBase + EAGAIN, nullptr, "soubor je právě zaneprázdněn; zkuste to znovu"},
    {kSystemErrorBase + EINTR, nullptr, "soubor je právě zaneprázdněn; zkuste to znovu"},
    {kSystemErrorBase + ETXTBSY, nullptr, "soubor je právě zaneprázdněn; zkuste to znovu"},
    {kSystemErrorBase + ESTALE, nullptr, "soubor je právě zaneprázdněn; zkuste to znovu"},
};

const TCodeTexts* TextsOf(int code) {
  for (const TCodeTexts& texts : kCodeTexts)
    if (texts.code == code) return &texts;
  return nullptr;
}

}  // namespace

std::string FileErrorMessage(int code) {
  const TCodeTexts* texts = TextsOf(code);
  if (texts && texts->english) return texts->english;
  return "I/O error " + std::to_string(code);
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
      // EIO is 5 on Linux, the number of kFileAccessDenied; raised to 1005 it stays apart and
      // reads "I/O error 1005".
      return kSystemErrorBase + errnoValue;
  }
}

void ThrowSystemError(int errnoValue) { throw TFileError(FileErrorCode(errnoValue)); }

void ThrowRefusal(int code, const std::string& reason) {
  throw TFileError(code, fkRefusal, reason);
}

std::string CzechReason(int code) {
  const TCodeTexts* texts = TextsOf(code);
  if (texts && texts->czech) return texts->czech;
  // Below the base there is no errno value to recover, and subtracting would go negative: code 100
  // has no Czech text and gives "Read beyond end of file".
  if (code < kSystemErrorBase) return FileErrorMessage(code);
  int errnoValue = code - kSystemErrorBase;
  // Null for a number the C library does not know; the text then carries the number alone.
  const char* name = ::strerrorname_np(errnoValue);
  return "chyba systému " + std::to_string(errnoValue) +
         (name ? std::string(" (") + name + ")" : "");
}

TFileError InCzech(const TFileError& error, const std::string& whatFailed) {
  TFileError czech = error;
  // A refusal's message is kept behind the prefix, while a system error's is made anew from its
  // code. A second call would therefore stack prefixes on a refusal but replace the one on a
  // system error.
  if (error.Kind() == fkRefusal)
    czech = TFileError(error.Code(), fkRefusal, whatFailed + error.what());
  else if (error.Kind() == fkSystem)
    czech = TFileError(error.Code(), fkSystem, whatFailed + CzechReason(error.Code()));
  // The errors built above carry no file or line. Only the place is assigned, because assigning
  // the whole error would bring back the old message.
  static_cast<TErrorPlace&>(czech) = error;
  return czech;
}

std::string FileOfError(const std::exception_ptr& error) { return PlaceOfError(error).File(); }

}  // namespace kalmora
