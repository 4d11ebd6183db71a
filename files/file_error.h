#pragma once

#include <stdexcept>
#include <string>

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

class TFileError : public std::runtime_error {
 public:
  explicit TFileError(int code);
  int Code() const { return code_; }

 private:
  int code_;
};

std::string FileErrorMessage(int code);

// The file error code for an errno value.
int FileErrorCode(int errnoValue);

// Raises the file error for an errno value.
[[noreturn]] void ThrowSystemError(int errnoValue);

}  // namespace kalmora
