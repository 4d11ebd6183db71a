#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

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

// The message names the error only; the file it happened to travels beside
// it, as its full path in the file system's bytes, once a loader knows it.
class TFileError : public std::runtime_error {
 public:
  explicit TFileError(int code);
  // An error with a message of its own, such as the Czech ones of adding a note.
  TFileError(int code, const std::string& message);
  int Code() const { return code_; }
  const std::string& File() const { return file_; }
  void SetFile(std::string path) { file_ = std::move(path); }

 private:
  int code_;
  std::string file_;
};

// The working folder's path with a closing "/", as the bytes the file
// system has: a name need not be valid in any encoding. Raises TFileError.
std::string WorkingFolder();

// The full path of a file named relative to the working folder; the name
// as it is when the folder cannot be had.
std::string FullPath(const std::string& name);

// Runs `read` on the file `name`; a file error that leaves it names the file.
template <typename Read>
void AboutFile(const std::string& name, Read read) {
  try {
    read();
  } catch (TFileError& error) {
    if (error.File().empty()) error.SetFile(FullPath(name));
    throw;
  }
}

// The file of a file error that names one; empty for any other error.
std::string FileOfError(const std::exception_ptr& error);

std::string FileErrorMessage(int code);

// The file error code for an errno value.
int FileErrorCode(int errnoValue);

// Raises the file error for an errno value.
[[noreturn]] void ThrowSystemError(int errnoValue);

}  // namespace kalmora
