#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "files/folder_lock.h"
#include "files/line_reader.h"

namespace kalmora {

// One of Kalmora's text files, opened either for reading or for writing and
// named by its path. Bytes pass unconverted both ways;
// reading follows the line conventions of TLineReader.
//
// Writing creates a file that is not there: Close() writes it whole beside
// its name, in the folder's writer lock, and gives it the name unless
// another start has just created it (then that one stays). A file dropped
// without Close() leaves no trace.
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

  void SkipLine() { reader_->SkipLine(); }
  void SkipLines(std::size_t count) { reader_->SkipLines(count); }
  std::string ReadTextLine() { return reader_->ReadTextLine(); }
  std::optional<std::string> ReadTextLineOrEnd() { return reader_->ReadTextLineOrEnd(); }
  std::optional<std::string_view> ReadTextLineViewOrEnd(std::string& room) {
    return reader_->ReadTextLineViewOrEnd(room);
  }
  std::optional<std::string_view> ReadUtf8TextLineOrEnd(std::string& room, std::string& converted) {
    return reader_->ReadUtf8TextLineOrEnd(room, converted);
  }
  bool ReadPlainNote(TLineReader::TPlainNote& note, std::string& converted) {
    return reader_->ReadPlainNote(note, converted);
  }
  std::int32_t ReadNumberLine() { return reader_->ReadNumberLine(); }
  std::optional<std::int32_t> ReadNumberLineOrEnd() { return reader_->ReadNumberLineOrEnd(); }
  std::uint64_t Offset() const { return reader_->Offset(); }
  std::uint64_t LineAt(std::uint64_t offset) const { return reader_->LineAt(offset); }

  void WriteTextLine(const std::string& text);
  void WriteNumberLine(std::int32_t number);

  // Closes the file; a written file is on disk under its name afterwards.
  void Close();

 private:
  TTextLineFile(int fd, std::string name);
  static TTextLineFile OpenReadOrRefuseLink(const std::string& name);
  void WriteWhole();

  int fd_ = -1;
  bool writing_ = false;
  std::string name_;
  std::optional<TLineReader> reader_;
  std::string pending_;     // the lines written
  TFolderLock folderLock_;  // held while the settings file is read
};

// The descriptor of a file opened as TTextLineFile::OpenRead opens it, for a
// reader of its own; the caller closes it.
int OpenForReading(const std::string& name);

}  // namespace kalmora
