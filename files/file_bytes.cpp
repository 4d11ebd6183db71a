/*
 * Reads a descriptor to its end into one growing buffer: ReadAll gets space from Room, lets read()
 * fill it, and counts the bytes with Added, since Room leaves the size unchanged.
 */
#include "files/file_bytes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files/file_error.h"

namespace kalmora {

char* TFileBytes::Room(std::size_t count) {
  if (capacity_ - size_ < count) {
    // The first call starts from capacity 0, so the requested count wins; later growth at least
    // doubles.
    std::size_t capacity = std::max(size_ + count, 2 * capacity_);
    std::unique_ptr<char[]> larger(new char[capacity]);
    std::copy_n(data_.get(), size_, larger.get());
    data_ = std::move(larger);
    capacity_ = capacity;
  }
  return data_.get() + size_;
}

TFileBytes ReadAll(int fd, off_t size) {
  TFileBytes bytes;
  bytes.Room(static_cast<std::size_t>(std::max<off_t>(size, 0)) + 1);
  for (;;) {
    std::size_t room = bytes.RoomLeft() > 0 ? bytes.RoomLeft() : 64 * 1024;
    ssize_t got = ::read(fd, bytes.Room(room), room);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowSystemError(errno);
    if (got == 0) break;
    bytes.Added(static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace kalmora
