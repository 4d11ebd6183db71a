#include "files/line_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "files/encoding.h"
#include "files/file_error.h"
#include "files/number_token.h"

namespace kalmora {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// Blanks and control characters end a number.
bool IsTokenByte(char c) { return static_cast<unsigned char>(c) > ' '; }

constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kOnes = 0x0101010101010101ull;

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A number line in its usual form, whole between `at` and `end`: at most
// nine digits and the line's end, read in one pass. Where it ends, past its
// line end, with its value; nothing for anything else.
inline const char* PlainNumberAt(const char* at, const char* end, std::int32_t& value) {
  std::size_t most = std::min<std::size_t>(static_cast<std::size_t>(end - at), 9);
  std::uint32_t number = 0;
  std::size_t digits = 0;
  for (; digits < most; ++digits) {
    auto digit = static_cast<std::uint32_t>(static_cast<unsigned char>(at[digits]) - '0');
    if (digit > 9) break;
    number = number * 10 + digit;
  }
  at += digits;
  if (digits == 0 || at == end) return nullptr;
  if (*at == '\r' && at + 1 < end) ++at;
  if (*at != '\n') return nullptr;
  value = static_cast<std::int32_t>(number);
  return at + 1;
}

// The note lines' scans below go no further than a line end known to stand
// in the buffer: that is their bound, and none is checked byte by byte.

// A number line in its usual form at `at`: at most nine digits, then LF or
// CR LF. Where it ends, past its line end, with its value; nothing for
// anything else, as PlainNumberAt.
inline const char* PlainNumberBeforeLineEnd(const char* at, std::int32_t& value) {
  // One digit, the most usual: a digit is no line end, so a byte follows.
  auto first = static_cast<std::uint32_t>(static_cast<unsigned char>(*at) - 48u);
  if (first <= 9 && at[1] == '\n') {
    value = static_cast<std::int32_t>(first);
    return at + 2;
  }
  const char* start = at;
  std::uint32_t number = 0;
  for (std::uint32_t digit; (digit = static_cast<unsigned char>(*at) - 48u) <= 9; ++at)
    number = number * 10 + digit;
  if (at == start || at - start > 9) return nullptr;
  if (*at == '\r') ++at;  // not the line end known, so one follows
  if (*at != '\n') return nullptr;
  value = static_cast<std::int32_t>(number);
  return at + 1;
}

// The first LF or CR from `at`, by words of eight before `end`; in a word,
// the lowest byte that is LF or CR is found exactly by the borrow trick.
inline const char* LfOrCrBeforeLineEnd(const char* at, const char* end) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - at >= 8; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, at, sizeof word);
      std::uint64_t lf = word ^ (kOnes * '\n'), cr = word ^ (kOnes * '\r');
      std::uint64_t found = (((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHigh;
      if (found) return at + std::countr_zero(found) / 8;
    }
  }
  while (*at != '\n' && *at != '\r') ++at;
  return at;
}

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

// A one in each byte of the eight at `at` that is LF, exactly: no carry
// crosses bytes.
inline std::uint64_t LineEndBytes(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  std::uint64_t x = word ^ (kOnes * '\n');  // a zero byte where LF was
  return ~(((x & kLow7) + kLow7) | x | kLow7) >> 7;
}

// The eight bytes' values added up, where they come to less than 256: the
// multiplication gathers them in the top byte (a popcount without the
// instruction, which the baseline x86-64 lacks).
inline std::size_t SumOfBytes(std::uint64_t ones) {
  return static_cast<std::size_t>((ones * kOnes) >> 56);
}

// Past the `count`th line end from `at`, or `end` where fewer stand there;
// `count` keeps how many are still to be passed. Blocks of 32 bytes and
// then words are counted whole while they hold fewer line ends than that,
// so that a short line costs no call and no branch of its own.
const char* PastLineEnds(const char* at, const char* end, std::size_t& count) {
  for (; count > 0 && end - at >= 32; at += 32) {
    std::size_t ends = SumOfBytes(LineEndBytes(at) + LineEndBytes(at + 8) + LineEndBytes(at + 16) +
                                  LineEndBytes(at + 24));
    if (ends >= count) break;  // the line end sought is in this block
    count -= ends;
  }
  for (; count > 0 && end - at >= 8; at += 8) {
    std::size_t ends = SumOfBytes(LineEndBytes(at));
    if (ends >= count) break;  // the line end sought is in this word
    count -= ends;
  }
  for (; count > 0 && at < end; ++at)
    if (*at == '\n') --count;
  return at;
}

}  // namespace

TLineReader::TLineReader(std::string_view bytes)
    : data_(bytes.data()), end_(bytes.size()), physicalEnd_(true), readSoFar_(bytes.size()) {
  if (const void* last = ::memrchr(data_, '\n', end_))
    linesEnd_ = static_cast<std::size_t>(static_cast<const char*>(last) - data_) + 1;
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
      utf8Start_ = utf8Start_ > pos_ ? utf8Start_ - pos_ : 0;
      utf8End_ = std::max(utf8End_, pos_) - pos_;
      linesEnd_ = std::max(linesEnd_, pos_) - pos_;
      pos_ = 0;
    }
    ssize_t got = ::read(fd_, buffer_.get() + end_, kBufferSize - end_);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowSystemError(errno);
    }
    if (got == 0) physicalEnd_ = true;
    if (const void* last = ::memrchr(buffer_.get() + end_, '\n', static_cast<std::size_t>(got)))
      linesEnd_ = static_cast<std::size_t>(static_cast<const char*>(last) - data_) + 1;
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
  if (Available(3) && std::memcmp(data_ + pos_, kByteOrderMark.data(), 3) == 0) pos_ += 3;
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

void TLineReader::SkipLines(std::size_t count) {
  while (count > 0 && Available(1))
    pos_ = static_cast<std::size_t>(PastLineEnds(data_ + pos_, data_ + end_, count) - data_);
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

// The run of UTF-8 known starts at a line's start and goes as far as the
// buffer is UTF-8; it goes on from where it stopped when a line goes past
// it, and starts again at a line past it.
bool TLineReader::KnownUtf8(std::size_t from, std::size_t to) {
  if (from > utf8End_) utf8Start_ = utf8End_ = from;
  if (to > utf8End_)
    utf8End_ += ValidUtf8Length(std::string_view(data_ + utf8End_, end_ - utf8End_));
  if (from < utf8Start_ || to > utf8End_) return false;
  // Where the line starts and ends, a character does.
  return (from == to || !IsContinuation(data_[from])) &&
         (to == utf8End_ || !IsContinuation(data_[to]));
}

// A line as it stands in the buffer, not put together, is UTF-8 where the
// buffer is; any other is checked on its own.
std::string_view TLineReader::InUtf8(std::string_view line, std::string& converted) {
  if (!line.empty()) {
    auto from = static_cast<std::size_t>(line.data() - data_);
    if (KnownUtf8(from, from + line.size())) return line;
  }
  return Utf8View(line, converted);
}

std::optional<std::string_view> TLineReader::ReadUtf8TextLineOrEnd(std::string& room,
                                                                   std::string& converted) {
  std::optional<std::string_view> line = ReadTextLineViewOrEnd(room);
  if (!line) return std::nullopt;
  if (line->data() == room.data()) return Utf8View(*line, converted);
  return InUtf8(*line, converted);
}

bool TLineReader::ReadPlainNote(TPlainNote& note, std::string& converted) {
  const char* linesEnd = data_ + linesEnd_;  // a line end just before it
  const char* text = data_ + pos_;
  if (text < linesEnd) text = PlainNumberBeforeLineEnd(text, note.month);
  if (text && text < linesEnd) text = PlainNumberBeforeLineEnd(text, note.day);
  if (!text || text >= linesEnd) return false;
  const char* textEnd = LfOrCrBeforeLineEnd(text, data_ + end_);
  const char* lineEnd = textEnd;
  if (*lineEnd == '\r' && *++lineEnd != '\n') return false;  // a CR inside the text
  pos_ = static_cast<std::size_t>(lineEnd + 1 - data_);
  std::string_view line(text, static_cast<std::size_t>(textEnd - text));
  // Within the run known to be UTF-8, a line's start and end are ends of
  // characters: its start follows a line end, its end is LF or CR.
  bool knownUtf8 = text >= data_ + utf8Start_ && textEnd <= data_ + utf8End_;
  note.text = knownUtf8 ? line : InUtf8(line, converted);
  return true;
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
  std::int32_t value;
  const char* past = PlainNumberAt(data_ + pos_, data_ + end_, value);
  if (!past) return std::nullopt;
  pos_ = static_cast<std::size_t>(past - data_);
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
