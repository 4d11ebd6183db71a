#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/folder_lock.h"

namespace kalmora {

// One of Kalmora's text files, opened either for reading or for writing and
// named relative to the working folder. Bytes pass unconverted both ways.
//
// Reading: a line ends at LF or CR LF; any other CR is dropped. A Ctrl-Z as
// the very last byte, and a UTF-8 byte-order mark at the very start, are not
// part of the text. Reading past the end never fails.
//
// Writing goes to a temporary file beside the target, which Close() flushes
// to disk and renames over the target: the target is always either its old
// self or complete. A file dropped without Close() leaves no trace.
class TTextLineFile {
 public:
  // Raises TFileError when the file cannot be opened; folders and special
  // files (pipes, devices) are refused as "File access denied".
  static TTextLineFile OpenRead(const std::string& name);
  // The same, but no file of that name gives nothing instead of an error.
  static std::optional<TTextLineFile> OpenReadIfExists(const std::string& name);
  static TTextLineFile Create(const std::string& name);

  TTextLineFile(TTextLineFile&& other) noexcept;
  TTextLineFile& operator=(TTextLineFile&& other) noexcept;
  TTextLineFile(const TTextLineFile&) = delete;
  TTextLineFile& operator=(const TTextLineFile&) = delete;
  ~TTextLineFile();

  void SkipLine();
  std::string ReadTextLine();
  // Nothing when the end of the file comes before the line.
  std::optional<std::string> ReadTextLineOrEnd();
  std::int32_t ReadNumberLine();
  // Nothing when only blanks and line ends remain; raises TFileError 106
  // for a number it cannot read.
  std::optional<std::int32_t> ReadNumberLineOrEnd();

  void WriteTextLine(const std::string& text);
  void WriteNumberLine(std::int32_t number);

  // How many bytes of the file reading has passed (the byte-order mark too).
  std::uint64_t Offset() const { return readSoFar_ - (end_ - pos_); }

  // Closes the file; a written file is on disk under its name afterwards.
  void Close();

 private:
  TTextLineFile(int fd, std::string name, bool writing, std::string tempName);
  static TTextLineFile OpenReadOrRefuseLink(const std::string& name);

  int Peek();
  bool Available(std::size_t count);
  void SkipByteOrderMark();
  void CommitWritten();
  void ReleaseQuietly() noexcept;

  int fd_ = -1;
  bool writing_ = false;
  std::string name_;
  std::string tempName_;  // set while writing
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool physicalEnd_ = false;
  std::uint64_t readSoFar_ = 0;
  std::string pending_;     // written lines not yet handed to the system
  TFolderLock folderLock_;  // held while the settings file is read or created
};

}  // namespace kalmora
