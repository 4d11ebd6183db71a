/*
 * Serves a file's lines through one sliding window, buffer_, whose place in the file is
 * bufferStart_. NextLine finishes the line before and begins another, Piece hands out views into
 * the window until the line ends, and Fill moves the window on. Those views point into the buffer,
 * so the next call may overwrite them.
 */
#include "files/line_pieces.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/file_error.h"
#include "files/line_reader.h"
#include "files/text_line_file.h"

namespace kalmora {
namespace {}  // namespace

// At least four bytes: three hold a byte-order mark, and Fill needs free room, since a read of no
// bytes would pass for the end of the file.
TLinePieces::TLinePieces(const std::string& name, std::size_t bufferSize)
    : fd_(OpenForReading(name)), size_(bufferSize < 4 ? 4 : bufferSize), buffer_(new char[size_]) {
  while (end_ < 3 && Fill()) {
  }
  if (end_ >= 3 && std::memcmp(buffer_.get(), kByteOrderMark.data(), 3) == 0) pos_ = 3;
}

TLinePieces::~TLinePieces() { ::close(fd_); }

// Reads on after what the buffer holds, keeping the bytes not yet passed;
// false at the end of the file.
bool TLinePieces::Fill() {
  if (physicalEnd_) return false;
  // With pos_ 6, end_ 8 and bufferStart_ 100, two bytes move to the front and the read goes on at
  // 108.
  if (pos_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
    bufferStart_ += pos_;
    end_ -= pos_;
    pos_ = 0;
  }
  for (;;) {
    ssize_t got =
        ::pread(fd_, buffer_.get() + end_, size_ - end_, static_cast<off_t>(bufferStart_ + end_));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowSystemError(errno);
    if (got == 0) physicalEnd_ = true;
    end_ += static_cast<std::size_t>(got);
    return got > 0;
  }
}

// Whether the byte at the reading position is the file's last.
bool TLinePieces::AtLastByte() { return pos_ + 1 == end_ && !Fill(); }

bool TLinePieces::NextLine() {
  SkipRest();
  if (pos_ == end_ && !Fill()) return false;
  if (buffer_[pos_] == kCtrlZ && AtLastByte()) return false;
  lineStart_ = bufferStart_ + pos_;
  inLine_ = true;
  return true;
}

// An empty piece means the line's end alone, so a CR is stepped over, not returned: "ab\rcd\n"
// gives "ab", "cd", then empty.
std::string_view TLinePieces::Piece() {
  while (inLine_) {
    if (pos_ == end_ && !Fill()) break;
    char first = buffer_[pos_];
    if (first == '\n' || (first == kCtrlZ && AtLastByte())) {
      ++pos_;
      break;
    }
    if (first == '\r') {
      ++pos_;
      continue;
    }
    const char* start = buffer_.get() + pos_;
    std::size_t length = end_ - pos_;
    const void* lineEnd = std::memchr(start, '\n', length);
    if (lineEnd) length = static_cast<std::size_t>(static_cast<const char*>(lineEnd) - start);
    const void* carriageReturn = std::memchr(start, '\r', length);
    if (carriageReturn)
      length = static_cast<std::size_t>(static_cast<const char*>(carriageReturn) - start);
    // A Ctrl-Z at the end of what is read may be the file's last byte:
    // the next piece tells.
    else if (!lineEnd && length > 1 && start[length - 1] == kCtrlZ)
      --length;
    pos_ += length;
    return {start, length};
  }
  inLine_ = false;
  return {};
}

void TLinePieces::SkipRest() {
  while (inLine_) {
    if (pos_ == end_ && !Fill()) break;
    const void* lineEnd = std::memchr(buffer_.get() + pos_, '\n', end_ - pos_);
    if (lineEnd) {
      pos_ = static_cast<std::size_t>(static_cast<const char*>(lineEnd) - buffer_.get()) + 1;
      break;
    }
    pos_ = end_;
  }
  inLine_ = false;
}

void TLinePieces::ReadAgain(std::uint64_t start) {
  inLine_ = true;
  lineStart_ = start;
  if (start >= bufferStart_ && start <= bufferStart_ + end_) {
    pos_ = static_cast<std::size_t>(start - bufferStart_);
    return;
  }
  // The window restarts empty at `start`; pread takes its own offset, so no seek is needed, but
  // the end must be found anew.
  bufferStart_ = start;
  pos_ = end_ = 0;
  physicalEnd_ = false;
}

}  // namespace kalmora
