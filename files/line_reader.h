#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kalmora {

// What the line rules below set apart from a file's text: a Ctrl-Z as its
// very last byte, and a UTF-8 byte-order mark at its very start.
inline constexpr char kCtrlZ = 26;
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Reads the lines of one of Kalmora's text files, either from bytes in
// memory or from an open file, through a buffer of its own. Bytes pass
// unconverted.
//
// A line ends at LF or CR LF; any other CR is dropped. A Ctrl-Z as the very
// last byte, and a UTF-8 byte-order mark at the very start, are not part of
// the text. Reading past the end never fails.
class TLineReader {
 public:
  // The bytes must outlive the reader.
  explicit TLineReader(std::string_view bytes);
  // Reads the file from where it stands; the descriptor stays the caller's.
  explicit TLineReader(int fd);

  void SkipLine();
  // Skips `count` lines as SkipLine does, or as many as there are.
  void SkipLines(std::size_t count);
  std::string ReadTextLine();
  // Nothing when the end of the file comes before the line.
  std::optional<std::string> ReadTextLineOrEnd();
  // The same line, seen where it stands in the buffer, or in `room` where it
  // must be put together: good until the next read.
  std::optional<std::string_view> ReadTextLineViewOrEnd(std::string& room);
  // The same line made UTF-8 as Utf8View makes it, `converted` holding it
  // where it is not UTF-8 already. Lines that stand whole in the buffer are
  // not checked one by one: the buffer is checked once, as far as it is
  // UTF-8.
  std::optional<std::string_view> ReadUtf8TextLineOrEnd(std::string& room, std::string& converted);
  // A note's three lines in their usual form, all in the buffer: a month
  // and a day of at most nine digits and a line end each, then a text
  // without a CR inside it, made UTF-8 as ReadUtf8TextLineOrEnd makes it.
  // False, with nothing read, for anything else.
  struct TPlainNote {
    std::int32_t month;
    std::int32_t day;
    std::string_view text;
  };
  bool ReadPlainNote(TPlainNote& note, std::string& converted);
  // Of a reader over bytes only: the next text line as it stands in them,
  // its carriage returns kept.
  std::optional<std::string_view> ReadLineBytesOrEnd();
  std::int32_t ReadNumberLine();
  // Nothing when only blanks and line ends remain; raises TFileError 106
  // for a number it cannot read, with the line the number starts on.
  std::optional<std::int32_t> ReadNumberLineOrEnd();

  // How many bytes reading has passed (the byte-order mark too).
  std::uint64_t Offset() const { return readSoFar_ - (end_ - pos_); }
  // The line, counted from 1, that the byte at `offset` stands on; 0 when
  // the file can no longer be read. For errors only: it reads a file again
  // up to there, so that reading need not count.
  std::uint64_t LineAt(std::uint64_t offset) const;

 private:
  int Peek();
  bool Available(std::size_t count);
  void SkipByteOrderMark();

  std::optional<std::string_view> LineInBuffer();
  std::optional<std::int32_t> PlainNumberLine();
  std::string_view InUtf8(std::string_view line, std::string& converted);
  bool KnownUtf8(std::size_t from, std::size_t to);
  std::string ReadLongTextLine();
  void ReserveForRest(std::string& line) const;

  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;  // reading a file only
  const char* data_ = nullptr;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool physicalEnd_ = false;
  // The bytes from a line's start up to here are known to be UTF-8.
  std::size_t utf8Start_ = 0;
  std::size_t utf8End_ = 0;
  // Where the buffer's last line end is past; 0 without one.
  std::size_t linesEnd_ = 0;
  std::uint64_t readSoFar_ = 0;
};

// LF or CR LF, as the file's first line ends; CR LF, Kalmora's own, for a
// file of one line.
std::string LineEndOf(std::string_view bytes);

}  // namespace kalmora
