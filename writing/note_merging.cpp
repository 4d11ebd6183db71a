#include "writing/note_merging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <tuple>

#include "files/conflict_copy.h"
#include "files/encoding.h"
#include "files/file_bytes.h"
#include "files/file_error.h"
#include "files/folder_lock.h"
#include "files/line_reader.h"
#include "files/note_lines.h"
#include "writing/note_adding.h"
#include "writing/read_guard.h"
#include "writing/rewrite.h"
#include "writing/working_folder.h"

namespace kalmora {
namespace {

bool SameNote(const tpoznamka& a, const tpoznamka& b) {
  return std::tie(a.month, a.day, a.text) == std::tie(b.month, b.day, b.text);
}

bool Holds(const std::vector<tpoznamka>& notes, const tpoznamka& note) {
  return std::any_of(notes.begin(), notes.end(),
                     [&](const tpoznamka& n) { return SameNote(n, note); });
}

// The copy, read whole while nobody writes it, with its guard kept so that
// its removal can tell whether anyone wrote it since.
struct TCopyRead {
  int fd = -1;
  struct stat status {};
  TReadGuard guard;
  std::string bytes;

  TCopyRead() = default;
  TCopyRead(const TCopyRead&) = delete;
  TCopyRead& operator=(const TCopyRead&) = delete;
  ~TCopyRead() {
    if (fd >= 0) ::close(fd);
  }
};

// Says false when someone has the copy open for writing.
bool ReadCopy(const std::string& copy, TCopyRead& read) {
  read.fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (read.fd < 0 && errno == EWOULDBLOCK) return false;  // another's write lease
  if (read.fd < 0) ThrowSystemError(errno);
  if (::fstat(read.fd, &read.status) != 0) ThrowSystemError(errno);
  if (!S_ISREG(read.status.st_mode)) ThrowRefusal(kFileAccessDenied, "kopie není obyčejný soubor");
  if (read.guard.Start(read.fd, read.status) == TReadGuard::stWritersOpen) return false;
  read.bytes = std::string(ReadAll(read.fd, read.status.st_size).View());
  return !read.guard.Disturbed();
}

std::string WithoutReturns(std::string_view bytes) {
  std::string text(bytes);
  std::erase(text, '\r');
  return text;
}

// Whether the notes file holds what the copy has after the line of its
// closing number (the file's own explanations, say), line ends aside.
bool HoldsTextAfterNotes(std::string_view notes, std::string_view copy) {
  std::string tail = WithoutReturns(copy.substr(NoteInsertion(copy, tpoznamka{}).at));
  std::size_t closingLineEnd = tail.find('\n');
  tail.erase(0, closingLineEnd == std::string::npos ? tail.size() : closingLineEnd + 1);
  if (tail.find_first_not_of(" \t\n\x1A") == std::string::npos) return true;
  return WithoutReturns(notes).find(tail) != std::string::npos;
}

bool StillAsRead(const std::string& copy, const TCopyRead& read) {
  struct stat now {};
  return ::lstat(copy.c_str(), &now) == 0 && now.st_dev == read.status.st_dev &&
         now.st_ino == read.status.st_ino && now.st_size == read.status.st_size &&
         now.st_mtim.tv_sec == read.status.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == read.status.st_mtim.tv_nsec && !read.guard.Disturbed();
}

// Adds to the notes file the copy's notes that it lacks; says the notes
// file's bytes as they then are.
std::string AddMissingNotes(const std::string& notes, const std::vector<tpoznamka>& copyNotes,
                            std::size_t& added) {
  std::string result;
  RewriteFile(notes, "soubor poznámek", [&](std::optional<std::string_view> old, TWholeFile& out) {
    result = std::string(old.value_or(""));
    std::vector<tpoznamka> present = NotesOf(result);
    added = 0;
    for (const tpoznamka& note : copyNotes) {
      if (Holds(present, note)) continue;
      result = WithNoteAdded(result, note);
      present.push_back(note);
      ++added;
    }
    if (added == 0) return false;
    out.Write(result);
    return true;
  });
  return result;
}

// In the writer lock: the merged copy goes, or is kept under a name that
// no later load merges again, once nobody changed it since it was read.
void SettleMergedCopy(const std::string& notes, const std::string& copy, const TCopyRead& read,
                      bool wholeInFile, TCopyMerge& merge) {
  TWriterLock lock(FolderOf(copy));
  if (!StillAsRead(copy, read)) {
    merge.waits = true;
    return;
  }
  if (wholeInFile)
    ::unlink(copy.c_str());
  else
    MoveToFreeCopyName(copy, notes, "merged");
}

}  // namespace

std::vector<tpoznamka> NotesOf(std::string_view bytes) {
  std::vector<tpoznamka> notes;
  TLineReader file(bytes);
  ReadNoteLines(file, [&](TDay day, TMonth month, std::string_view text) {
    notes.push_back({.day = day, .month = month, .text = std::string(text)});
  });
  return notes;
}

TCopyMerge MergeConflictCopy(const std::string& notes, const std::string& copy) {
  TCopyMerge merge{.copy = copy, .added = 0, .waits = false, .problem = {}};
  TCopyRead read;
  std::vector<tpoznamka> copyNotes;
  try {
    if (!ReadCopy(copy, read)) {
      merge.waits = true;
      return merge;
    }
    copyNotes = NotesOf(read.bytes);
  } catch (const TFileError& error) {
    merge.problem = error.what();
    return merge;
  }
  std::string merged;
  try {
    merged = AddMissingNotes(notes, copyNotes, merge.added);
  } catch (const TFileError& error) {
    merge.problem = error.what();  // the notes file refuses: the copy waits for it
    return merge;
  }
  SettleMergedCopy(notes, copy, read, HoldsTextAfterNotes(merged, read.bytes), merge);
  return merge;
}

std::vector<TCopyMerge> MergeConflictCopies(const std::string& folder) {
  std::vector<TCopyMerge> merges;
  std::string notes = InFolder(folder, kNotesFile);
  for (const std::string& copy : FindNotesCopies(folder))
    merges.push_back(MergeConflictCopy(notes, copy));
  return merges;
}

std::string CopyMergeText(const TCopyMerge& merge) {
  std::string name = merge.copy.substr(merge.copy.rfind('/') + 1);
  if (!merge.problem.empty())
    return "Kopii poznámek " + name + " nelze sloučit (" + merge.problem + "); zůstává ve složce";
  if (merge.waits) return "";
  return "Do poznámek byla sloučena kopie " + name + ", kterou zanechal souběžný zápis (přidáno " +
         std::to_string(merge.added) + ")";
}

}  // namespace kalmora
