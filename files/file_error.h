#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "daylist/errors.h"

namespace kalmora {

// Codes of the file errors that have a message of their own.
enum : int {
  kFileNotFound = 2,
  kInvalidFilename = 3,
  kTooManyOpenFiles = 4,
  kFileAccessDenied = 5,
  kReadBeyondEnd = 100,
  kDiskFull = 101,
  kInvalidNumericInput = 106,
};

// Any other system error is shown as "I/O error <code>" with its errno value
// raised by this base, so that it never reads like one of the codes above.
constexpr int kSystemErrorBase = 1000;

// What a file error is about: an operation the system refused (the code
// tells which errno), contents that cannot be read (106), or Kalmora
// refusing to write, with a reason of its own in Czech.
enum TFileErrorKind { fkSystem, fkContents, fkRefusal };

// The message names the error only; the file it happened to, and the line
// for an error of a line's contents, travel beside it as its place.
class TFileError : public std::runtime_error, public TErrorPlace {
 public:
  // A system or contents error, with the message of its code.
  explicit TFileError(int code);
  TFileError(int code, TFileErrorKind kind, const std::string& message);
  int Code() const { return code_; }
  TFileErrorKind Kind() const { return kind_; }

 private:
  int code_;
  TFileErrorKind kind_;
};

// Runs `read` on the file `name`; a file error that leaves it names the
// file, and so does a date error that names its line.
template <typename Read>
void AboutFile(const std::string& name, Read read) {
  try {
    read();
  } catch (TFileError& error) {
    if (error.File().empty()) error.SetFile(name);
    throw;
  } catch (TDateError& error) {
    if (error.Line() > 0 && error.File().empty()) error.SetFile(name);
    throw;
  }
}

// The file of an error that names one; empty for any other error.
std::string FileOfError(const std::exception_ptr& error);

std::string FileErrorMessage(int code);

// The file error code for an errno value.
int FileErrorCode(int errnoValue);

// Raises the file error for an errno value.
[[noreturn]] void ThrowSystemError(int errnoValue);

// Raises Kalmora's refusal to write, its reason in Czech; "zkuste to znovu"
// ends a reason that may pass by itself.
[[noreturn]] void ThrowRefusal(int code, const std::string& reason);

// A reason in Czech for a system error's code, as a refusal says it.
std::string CzechReason(int code);

// The error again, its Czech message starting with what could not be done
// ("Poznámku nelze přidat: "): a refusal's reason, or the Czech reason of a
// system error. An error of the file's contents keeps its message, as a
// load shows it.
TFileError InCzech(const TFileError& error, const std::string& whatFailed);

}  // namespace kalmora
