#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace kalmora::fuzzing {

// The fuzzer's input as a regular file, named by a path the loaders can
// open; it lives in memory and goes away with the object.
class TInputFile {
 public:
  TInputFile(const std::uint8_t* data, std::size_t size) {
    fd_ = ::memfd_create("kalmora-fuzz", 0);
    if (fd_ < 0) std::abort();
    for (std::size_t written = 0; written < size;) {
      ssize_t n = ::write(fd_, data + written, size - written);
      if (n <= 0) std::abort();
      written += static_cast<std::size_t>(n);
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~TInputFile() { ::close(fd_); }
  TInputFile(const TInputFile&) = delete;
  TInputFile& operator=(const TInputFile&) = delete;

  const std::string& Path() const { return path_; }

 private:
  int fd_;
  std::string path_;
};

// A property the program promises did not hold.
#define FUZZ_CHECK(condition) \
  do {                        \
    if (!(condition)) {       \
      __builtin_trap();       \
    }                         \
  } while (false)

}  // namespace kalmora::fuzzing
