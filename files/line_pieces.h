#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kalmora {

// The lines of one of Kalmora's text files, read in pieces through a buffer
// of a fixed size, so that a line of any length takes no more memory than
// that; a line can be read again from where it starts. The line conventions
// are TLineReader's: a line ends at LF or CR LF, any other CR is dropped, and
// a UTF-8 byte-order mark at the very start and a Ctrl-Z as the very last
// byte are not part of the text. Raises TFileError as TTextLineFile does.
class TLinePieces {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  // Opens the file as TTextLineFile::OpenRead does.
  explicit TLinePieces(const std::string& name, std::size_t bufferSize = kBufferSize);
  TLinePieces(const TLinePieces&) = delete;
  TLinePieces& operator=(const TLinePieces&) = delete;
  ~TLinePieces();

  // Begins the next line: false at the end of the file.
  bool NextLine();
  // The next bytes of the line begun, neither its end nor a CR among them;
  // empty where the line ends. Good until the next call.
  std::string_view Piece();
  // Passes over what is left of the line begun.
  void SkipRest();
  // Where the line begun starts, for ReadAgain.
  std::uint64_t LineStart() const { return lineStart_; }
  // Begins the line that starts at `start` again.
  void ReadAgain(std::uint64_t start);

 private:
  bool Fill();
  bool AtLastByte();

  int fd_ = -1;
  std::size_t size_;
  std::unique_ptr<char[]> buffer_;
  std::uint64_t bufferStart_ = 0;  // where the buffer's first byte is in the file
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool physicalEnd_ = false;
  bool inLine_ = false;
  std::uint64_t lineStart_ = 0;
};

}  // namespace kalmora
