#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace kalmora {

// A file's bytes in a buffer that nothing filled before reading did: a
// file of megabytes is not written over with zeros first.
class TFileBytes {
 public:
  std::string_view View() const { return {data_.get(), size_}; }
  char* Room(std::size_t count);
  std::size_t RoomLeft() const { return capacity_ - size_; }
  void Added(std::size_t count) { size_ += count; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// All of the file from where `fd` stands, read into one buffer of `size`
// bytes (the size the file is expected to have) and one more, so that the
// end is seen without the buffer growing, which would copy it. Raises
// TFileError where reading fails.
TFileBytes ReadAll(int fd, off_t size);

}  // namespace kalmora
