#include "files/line_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "files/file_error.h"
#include "files/number_token.h"

namespace kalmora {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr char kCtrlZ = 26;

// Blanks and control characters end a number.
bool IsTokenByte(char c) { return static_cast<unsigned char>(c) > ' '; }

std::uint64_t LineEnds(std::string_view bytes) {
  return static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

// The line ends in the `length` bytes of the file from `start`; nothing when
// they cannot all be read.
std::optional<std::uint64_t> LineEndsInFile(int fd, std::uint64_t start, std::uint64_t length) {
  std::unique_ptr<char[]> buffer(new char[kBufferSize]);
  std::uint64_t ends = 0;
  for (std::uint64_t done = 0; done < length;) {
    std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize, length - done));
    ssize_t got = ::pread(fd, buffer.get(), want, static_cast<off_t>(start + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    ends += LineEnds(std::string_view(buffer.get(), static_cast<std::size_t>(got)));
    done += static_cast<std::uint64_t>(got);
  }
  return ends;
}

}  // namespace

TLineReader::TLineReader(std::string_view bytes)
    : data_(bytes.data()), end_(bytes.size()), physicalEnd_(true), readSoFar_(bytes.size()) {
  SkipByteOrderMark();
}

// The buffer is left as it comes: reading fills what it uses.
TLineReader::TLineReader(int fd) : fd_(fd), buffer_(new char[kBufferSize]) {
  data_ = buffer_.get();
  SkipByteOrderMark();
}

bool TLineReader::Available(std::size_t count) {
  while (end_ - pos_ < count) {
    if (physicalEnd_) return false;
    if (pos_ > 0) {
      std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
    }
    ssize_t got = ::read(fd_, buffer_.get() + end_, kBufferSize - end_);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowSystemError(errno);
    }
    if (got == 0) physicalEnd_ = true;
    end_ += static_cast<std::size_t>(got);
    readSoFar_ += static_cast<std::uint64_t>(got);
  }
  return true;
}

// The next byte, or -1 at the end; a Ctrl-Z that is the last byte is the end.
int TLineReader::Peek() {
  if (!Available(1)) return -1;
  char c = data_[pos_];
  if (c == kCtrlZ && !Available(2)) return -1;
  return static_cast<unsigned char>(c);
}

void TLineReader::SkipByteOrderMark() {
  if (Available(3) && std::memcmp(data_ + pos_, "\xEF\xBB\xBF", 3) == 0) pos_ += 3;
}

void TLineReader::SkipLine() {
  while (Available(1)) {
    const char* start = data_ + pos_;
    const void* lineEnd = std::memchr(start, '\n', end_ - pos_);
    if (lineEnd) {
      pos_ += static_cast<std::size_t>(static_cast<const char*>(lineEnd) - start) + 1;
      return;
    }
    pos_ = end_;
  }
}

// A line longer than the buffer takes at most the rest of the file: reserved
// at once, it is not copied as it grows, nor does it take twice its length.
void TLineReader::ReserveForRest(std::string& line) const {
  struct stat status {};
  if (fd_ < 0 || ::fstat(fd_, &status) != 0 || status.st_size <= 0) return;
  auto size = static_cast<std::uint64_t>(status.st_size);
  if (size > readSoFar_) line.reserve(line.size() + (end_ - pos_) + (size - readSoFar_));
}

std::optional<std::string_view> TLineReader::LineInBuffer() {
  const char* start = data_ + pos_;
  const char* lineEnd = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
  if (!lineEnd) return std::nullopt;
  pos_ += static_cast<std::size_t>(lineEnd - start) + 1;
  return std::string_view(start, static_cast<std::size_t>(lineEnd - start));
}

std::optional<std::string_view> TLineReader::ReadTextLineViewOrEnd(std::string& room) {
  // A byte in the buffer that is not a closing Ctrl-Z: the file goes on.
  bool goesOn = pos_ < end_ && (data_[pos_] != kCtrlZ || pos_ + 1 < end_);
  if (!goesOn && Peek() < 0) return std::nullopt;
  if (std::optional<std::string_view> line = LineInBuffer()) {
    if (line->ends_with('\r')) line->remove_suffix(1);
    if (!std::memchr(line->data(), '\r', line->size())) return line;
    room.assign(*line);
    std::erase(room, '\r');
    return room;
  }
  room = ReadLongTextLine();
  return room;
}

std::optional<std::string> TLineReader::ReadTextLineOrEnd() {
  std::string room;
  std::optional<std::string_view> line = ReadTextLineViewOrEnd(room);
  if (!line) return std::nullopt;
  if (line->data() == room.data()) return room;  // put together there already
  return std::string(*line);
}

// A line that goes on past the buffer, or to the end of the file.
std::string TLineReader::ReadLongTextLine() {
  std::string line;
  bool ended = false;
  for (bool first = true; !ended && Available(1); first = false) {
    const char* start = data_ + pos_;
    const char* lineEnd = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
    ended = lineEnd != nullptr;
    if (!ended) lineEnd = data_ + end_;
    if (!first && line.capacity() == line.size()) ReserveForRest(line);
    line.append(start, lineEnd);
    pos_ += static_cast<std::size_t>(lineEnd - start) + (ended ? 1 : 0);
  }
  if (!ended && !line.empty() && line.back() == kCtrlZ) line.pop_back();
  std::erase(line, '\r');
  return line;
}

std::optional<std::string_view> TLineReader::ReadLineBytesOrEnd() {
  if (fd_ >= 0) throw std::logic_error("ReadLineBytesOrEnd of a file");
  if (Peek() < 0) return std::nullopt;
  if (std::optional<std::string_view> line = LineInBuffer()) return line;
  std::string_view last(data_ + pos_, end_ - pos_);  // the bytes are all in the buffer
  pos_ = end_;
  if (last.ends_with(kCtrlZ)) last.remove_suffix(1);
  return last;
}

std::string TLineReader::ReadTextLine() { return ReadTextLineOrEnd().value_or(""); }

// The usual number line, whole in the buffer: a few digits and the line's
// end, read in one pass. Anything else is left to the token's rules.
std::optional<std::int32_t> TLineReader::PlainNumberLine() {
  const char* start = data_ + pos_;
  const char* end = data_ + end_;
  const char* at = start;
  std::int32_t value = 0;
  while (at < end && at - start < 9 && *at >= '0' && *at <= '9') value = value * 10 + (*at++ - '0');
  if (at == start || at == end) return std::nullopt;
  if (*at == '\r' && at + 1 < end) ++at;
  if (*at != '\n') return std::nullopt;
  pos_ = static_cast<std::size_t>(at + 1 - data_);
  return value;
}

std::optional<std::int32_t> TLineReader::ReadNumberLineOrEnd() {
  // Blanks, control characters and line ends before the number, across any
  // number of lines; a closing Ctrl-Z is one of them.
  for (;;) {
    while (pos_ < end_ && static_cast<unsigned char>(data_[pos_]) <= ' ') ++pos_;
    if (pos_ < end_) break;
    if (!Available(1)) return std::nullopt;
  }
  if (std::optional<std::int32_t> plain = PlainNumberLine()) return plain;
  char token[32];
  std::size_t length = 0;
  while (length < sizeof token && Available(1) && IsTokenByte(data_[pos_]))
    token[length++] = data_[pos_++];
  std::string_view text(token, length);
  std::optional<std::int32_t> number = ParseNumberToken(text);
  if (!number) {
    TFileError error(kInvalidNumericInput);
    error.SetLine(LineAt(Offset() - length));
    throw error;
  }
  SkipLine();
  return number;
}

std::uint64_t TLineReader::LineAt(std::uint64_t offset) const {
  if (fd_ < 0) return 1 + LineEnds(std::string_view(data_, std::min<std::uint64_t>(offset, end_)));
  // The reader began where the file then stood.
  off_t position = ::lseek(fd_, 0, SEEK_CUR);
  if (position < 0 || static_cast<std::uint64_t>(position) < readSoFar_) return 0;
  std::uint64_t start = static_cast<std::uint64_t>(position) - readSoFar_;
  std::optional<std::uint64_t> ends = LineEndsInFile(fd_, start, std::min(offset, readSoFar_));
  return ends ? 1 + *ends : 0;
}

std::int32_t TLineReader::ReadNumberLine() { return ReadNumberLineOrEnd().value_or(0); }

std::string LineEndOf(std::string_view bytes) {
  std::size_t lineEnd = bytes.find('\n');
  if (lineEnd == std::string_view::npos) return "\r\n";
  return lineEnd > 0 && bytes[lineEnd - 1] == '\r' ? "\r\n" : "\n";
}

}  // namespace kalmora
