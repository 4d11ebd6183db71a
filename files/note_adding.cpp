#include "files/note_adding.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "daylist/moment.h"
#include "files/encoding.h"
#include "files/file_error.h"
#include "files/folder_lock.h"
#include "files/new_file.h"
#include "files/text_line_file.h"

namespace kalmora {
namespace {

constexpr char kCtrlZ = 26;
// A file changed by someone else while the note was being written is read
// again; after this many changes in a row the add gives up.
constexpr int kMaxRereads = 20;

// What reading the notes tells of where a note goes and how texts are kept.
struct TNotesShape {
  std::size_t insertAt = 0;  // a line start, or the end of the text
  bool cp1250Texts = false;  // some text is not UTF-8, so read as Windows-1250
  bool utf8Texts = false;    // some text is UTF-8 beyond ASCII
};

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

// Reads the bytes with the notes file's own reader, through a file in
// memory, so that the place found is where that reader stops.
TTextLineFile ReaderOf(const std::string& bytes) {
  int fd = ::memfd_create("poznamky.ini", MFD_CLOEXEC);
  if (fd < 0) ThrowSystemError(errno);
  try {
    WriteAll(fd, bytes);
    TTextLineFile file = TTextLineFile::OpenRead("/proc/self/fd/" + std::to_string(fd));
    ::close(fd);
    return file;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

// The start of the line that holds the first number after `from` (a line
// start): the reader skips blanks and line ends before a number.
std::size_t LineOfNumber(const std::string& bytes, std::size_t from) {
  std::size_t number = from;
  while (number < bytes.size() && static_cast<unsigned char>(bytes[number]) <= ' ') ++number;
  std::size_t lineEnd = bytes.rfind('\n', number == 0 ? 0 : number - 1);
  return lineEnd == std::string::npos || lineEnd < from ? from : lineEnd + 1;
}

std::size_t EndOfText(const std::string& bytes) {
  return !bytes.empty() && bytes.back() == kCtrlZ ? bytes.size() - 1 : bytes.size();
}

TNotesShape ShapeOf(const std::string& bytes) {
  TTextLineFile file = ReaderOf(bytes);
  TNotesShape shape;
  for (;;) {
    std::size_t before = static_cast<std::size_t>(file.Offset());
    std::optional<std::int32_t> month = file.ReadNumberLineOrEnd();
    if (!month) {
      shape.insertAt = EndOfText(bytes);
      break;
    }
    std::optional<std::int32_t> day = *month >= 0 ? file.ReadNumberLineOrEnd() : std::nullopt;
    std::optional<std::string> text = day ? file.ReadTextLineOrEnd() : std::nullopt;
    if (!text) {  // the closing number, or a note cut off by the end
      shape.insertAt = LineOfNumber(bytes, before);
      break;
    }
    if (!IsValidUtf8(*text))
      shape.cp1250Texts = true;
    else if (!IsAscii(*text))
      shape.utf8Texts = true;
  }
  file.Close();
  return shape;
}

// LF or CR LF, as the file's first line ends; CR LF, Kalmora's own, for a
// file of one line.
std::string LineEndOf(const std::string& bytes) {
  std::size_t lineEnd = bytes.find('\n');
  if (lineEnd == std::string::npos) return "\r\n";
  return lineEnd > 0 && bytes[lineEnd - 1] == '\r' ? "\r\n" : "\n";
}

// The reader takes a text line that is not UTF-8 as Windows-1250; one in
// Windows-1250 that happens to be UTF-8 would read back as other letters.
std::string TextBytes(const std::string& text, const TNotesShape& shape) {
  if (!shape.cp1250Texts || shape.utf8Texts || IsAscii(text)) return text;
  std::optional<std::string> cp1250 = ToCp1250(text);
  if (!cp1250 || IsValidUtf8(*cp1250)) return text;
  return *cp1250;
}

std::size_t ByteOrderMarkLength(const std::string& bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
}

// Czech messages for what stops an add, by the file error it is; the file
// is named beside them.
std::string AddErrorMessage(int code) {
  const std::string start = "Poznámku nelze přidat: ";
  switch (code) {
    case kFileAccessDenied:
      return start + "do souboru poznámek nebo do jeho složky nelze zapisovat";
    case kDiskFull:
      return start + "na disku není dost místa";
    default:
      if (code < kSystemErrorBase) return start + FileErrorMessage(code);
      return start + "chyba systému " + std::to_string(code - kSystemErrorBase) + " (" +
             std::strerror(code - kSystemErrorBase) + ")";
  }
}

[[noreturn]] void ThrowAddError(int errnoValue) {
  int code = FileErrorCode(errnoValue);
  throw TFileError(code, AddErrorMessage(code));
}

// The Czech message of an add for a file error that has only its English
// one; the reader's own errors of the file's contents stay as loads show them.
[[noreturn]] void ThrowInCzech(const TFileError& error) {
  if (error.Code() == kInvalidNumericInput || error.what() != FileErrorMessage(error.Code()))
    throw error;
  throw TFileError(error.Code(), AddErrorMessage(error.Code()));
}

// The file that is replaced: the name itself, or where a symbolic link by
// that name leads, so that the link stays.
std::string TargetOf(const std::string& name) {
  struct stat status {};
  if (::lstat(name.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return name;
  std::unique_ptr<char, decltype(&std::free)> target(::realpath(name.c_str(), nullptr), &std::free);
  if (!target && (errno == ENOENT || errno == ELOOP))
    throw TFileError(kInvalidFilename,
                     "Poznámku nelze přidat: odkaz na soubor poznámek nevede k žádnému souboru");
  if (!target) ThrowAddError(errno);
  return target.get();
}

struct TOldFile {
  bool exists = false;
  std::string bytes;
  struct stat status {};
};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

TOldFile ReadOld(const std::string& target) {
  TOldFile old;
  int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return old;
    if (errno == EISDIR)
      throw TFileError(kFileAccessDenied, "Poznámku nelze přidat: soubor poznámek je složka");
    ThrowAddError(errno);
  }
  std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* open) { ::close(*open); });
  if (::fstat(fd, &old.status) != 0) ThrowAddError(errno);
  if (S_ISDIR(old.status.st_mode))
    throw TFileError(kFileAccessDenied, "Poznámku nelze přidat: soubor poznámek je složka");
  if (!S_ISREG(old.status.st_mode))
    throw TFileError(kFileAccessDenied, "Poznámku nelze přidat: soubor poznámek není obyčejný soubor");
  old.exists = true;
  char buffer[64 * 1024];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowAddError(errno);
    if (got == 0) break;
    old.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return old;
}

// A temporary file beside the target, removed again unless it became the file.
class TTemporary {
 public:
  explicit TTemporary(const std::string& target) {
    TidyLeftTemporaries(target);
    // Nobody else can open it before it has the old file's mode.
    fd_ = OpenNamedTemporary(target, name_, 0600);
  }
  TTemporary(const TTemporary&) = delete;
  TTemporary& operator=(const TTemporary&) = delete;
  ~TTemporary() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) ::unlink(name_.c_str());
  }

  // Written, with the old file's mode and owner where the file system keeps
  // them (FAT keeps none), or a new file's mode, on disk, and closed.
  void Write(const std::string& bytes, const TOldFile& old) {
    ::fchmod(fd_, old.exists ? old.status.st_mode & 07777 : 0666 & ~CurrentUmask());
    if (old.exists && (old.status.st_uid != ::geteuid() || old.status.st_gid != ::getegid()))
      [[maybe_unused]] int ignored = ::fchown(fd_, old.status.st_uid, old.status.st_gid);
    WriteAll(fd_, bytes);
    if (::fsync(fd_) != 0) ThrowSystemError(errno);
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) ThrowSystemError(errno);
  }

  // Renamed over the target: replaced whole, in one step of the file
  // system. A new file never replaces one that appeared meanwhile: says
  // whether it became the file.
  bool Rename(const std::string& target, bool replacing) {
    if (replacing) {
      if (::rename(name_.c_str(), target.c_str()) != 0) ThrowSystemError(errno);
    } else if (!RenameIntoPlace(name_, target)) {
      return false;
    }
    name_.clear();
    return true;
  }

 private:
  static mode_t CurrentUmask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
  }

  std::string name_;
  int fd_ = -1;
};

// Whether the target is still the file that was read: an editor may have
// saved it meanwhile, without the folder's lock.
bool Unchanged(const std::string& target, const TOldFile& old) {
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0) return !old.exists && errno == ENOENT;
  return old.exists && SameFile(status, old.status);
}

}  // namespace

bool IsPossibleNoteDate(std::int32_t day, std::int32_t month) {
  if (month < 0 || month > 12 || day < 0 || day > 31) return false;
  return day == 0 || month == 0 || day <= MonthLength(2024, month);
}

std::optional<TNewNote> NoteDateFromText(std::string_view dayMonth) {
  if (!dayMonth.ends_with('.')) return std::nullopt;
  dayMonth.remove_suffix(1);
  std::size_t dot = dayMonth.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  auto number = [](std::string_view digits) -> std::optional<std::int32_t> {
    std::int32_t value = 0;
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
  };
  std::optional<std::int32_t> day = number(dayMonth.substr(0, dot));
  std::optional<std::int32_t> month = number(dayMonth.substr(dot + 1));
  if (!day || !month || !IsPossibleNoteDate(*day, *month)) return std::nullopt;
  return TNewNote{*month, *day, ""};
}

bool IsValidNoteText(std::string_view text) {
  bool blank = std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
  return !blank && IsValidUtf8(text) && text.find_first_of("\r\n") == std::string_view::npos;
}

std::string WithNoteAdded(const std::string& bytes, const TNewNote& note) {
  std::size_t start = ByteOrderMarkLength(bytes);
  bool empty = bytes.size() == start;
  TNotesShape shape = empty ? TNotesShape{start} : ShapeOf(bytes);
  std::string lineEnd = LineEndOf(bytes);
  std::string lines;
  if (shape.insertAt > start && bytes[shape.insertAt - 1] != '\n') lines += lineEnd;
  lines += std::to_string(note.month) + lineEnd + std::to_string(note.day) + lineEnd +
           TextBytes(note.text, shape) + lineEnd;
  if (empty) lines += "-1" + lineEnd;
  std::string added = bytes;
  added.insert(shape.insertAt, lines);
  return added;
}

void AddNote(const std::string& name, const TNewNote& note) {
  AboutFile(name, [&] {
    try {
      TFolderLock lock(FolderOf(name), TFolderLock::lkExclusive);
      std::string target = TargetOf(name);
      for (int read = 0; read <= kMaxRereads; ++read) {
        TOldFile old = ReadOld(target);
        std::string added = WithNoteAdded(old.bytes, note);
        TTemporary temporary(target);
        temporary.Write(added, old);
        // Changed or created meanwhile: read the new bytes and add to them.
        if (!Unchanged(target, old) || !temporary.Rename(target, old.exists)) continue;
        SyncFolder(FolderOf(target));
        return;
      }
      ThrowAddError(EBUSY);
    } catch (const TFileError& error) {
      ThrowInCzech(error);
    }
  });
}

}  // namespace kalmora
