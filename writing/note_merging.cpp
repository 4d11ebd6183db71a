#include "writing/note_merging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "daylist/huge_pages.h"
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

// Room for a merge's arrays of a note each: past a huge page, whole huge
// pages (a hint), each taken with one page fault instead of 512. A merge of
// a million notes otherwise spends more in page faults than in merging.
template <typename T>
struct TBigAllocator {
  using value_type = T;
  TBigAllocator() = default;
  template <typename U>
  TBigAllocator(const TBigAllocator<U>&) {}

  T* allocate(std::size_t count) {
    std::size_t bytes = count * sizeof(T);
    if (bytes < kHugePage) return static_cast<T*>(::operator new(bytes));
    bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    return static_cast<T*>(HugePagesRoom(bytes));
  }
  void deallocate(T* room, std::size_t count) {
    if (count * sizeof(T) < kHugePage)
      ::operator delete(room);
    else
      std::free(room);
  }
  friend bool operator==(const TBigAllocator&, const TBigAllocator&) { return true; }
};

template <typename T>
using TBigVector = std::vector<T, TBigAllocator<T>>;

bool SameNote(TMonth month, TDay day, std::string_view text, const TNoteRef& note) {
  return month == note.month && day == note.day && text == note.text;
}

// A note's hash, its text eight bytes at a time and the date in its seed,
// then mixed as splitmix64 mixes: std::hash's byte by byte mixing was a
// ninth of a merge of 300,000 notes. Notes of one hash are still compared
// whole, so a collision costs a comparison, never a note.
std::size_t NoteHash(TMonth month, TDay day, std::string_view text) {
  constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15u;
  std::uint64_t date = std::uint64_t{unsigned{month}} << 16 | unsigned{day};
  std::uint64_t hash = (date << 32 ^ text.size()) * kOdd;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    hash = (hash ^ word) * kOdd;
    hash ^= hash >> 29;
  }
  std::uint64_t last = 0;
  if (at < text.size() && text.size() >= 8)  // the last eight bytes, some taken already
    std::memcpy(&last, text.data() + text.size() - 8, 8);
  else
    for (std::size_t shift = 0; at < text.size(); ++at, shift += 8)
      last |= std::uint64_t{static_cast<unsigned char>(text[at])} << shift;
  hash = (hash ^ last) * kOdd;
  hash ^= hash >> 31;
  hash *= 0xBF58476D1CE4E5B9u;
  hash ^= hash >> 27;
  hash *= 0x94D049BB133111EBu;
  return static_cast<std::size_t>(hash ^ hash >> 31);
}

// The copy's notes as the load reads them, each with the offset just past
// it, and where a note would go in the copy: before its closing number.
// Texts the reader gives from the copy's bytes are referred to there; one
// it converted (from Windows-1250) is kept in `converted`.
struct TCopyNotes {
  TBigVector<TNoteRef> notes;
  TBigVector<std::size_t> ends;
  std::deque<std::string> converted;
  std::size_t insertAt = 0;
};

TCopyNotes ReadCopyNotes(std::string_view copy) {
  TCopyNotes read;
  // Room for all at once, where growing would copy them and touch twice the
  // memory: a note is at least five bytes ("1\n1\nx"), and what is not used
  // is never touched.
  std::size_t most = copy.size() / 5 + 1;
  read.notes.reserve(most);
  read.ends.reserve(most);
  std::less<const char*> before;
  read.insertAt =
      ReadNotesWithShape(copy, [&](TDay day, TMonth month, std::string_view text, std::size_t end) {
        bool inCopy = !before(text.data(), copy.data()) &&
                      !before(copy.data() + copy.size(), text.data() + text.size());
        if (!inCopy) text = read.converted.emplace_back(text);
        read.notes.push_back({.day = day, .month = month, .text = text});
        read.ends.push_back(end);
      }).insertAt;
  return read;
}

// How many bytes the two begin with alike: compared a block at a time by
// memcmp, which a sync tool's copy of 10 MB, the file's own bytes as a rule,
// passes twenty times faster than a byte at a time.
std::size_t SharedLength(std::string_view one, std::string_view other) {
  constexpr std::size_t kBlock = 4096;
  std::size_t both = std::min(one.size(), other.size()), shared = 0;
  while (shared + kBlock <= both &&
         std::memcmp(one.data() + shared, other.data() + shared, kBlock) == 0)
    shared += kBlock;
  std::size_t end = std::min(both, shared + kBlock);
  return static_cast<std::size_t>(std::mismatch(one.begin() + static_cast<std::ptrdiff_t>(shared),
                                                one.begin() + static_cast<std::ptrdiff_t>(end),
                                                other.begin() + static_cast<std::ptrdiff_t>(shared))
                                      .first -
                                  one.begin());
}

// The copy's notes that the notes file may lack: those after what the two
// files' bytes share. A note read whole from the shared bytes, its last line
// ended there, stands in the file too, read alike; a sync tool's copy shares
// most of the file as a rule. Those are the first notes: a later one ends
// further on, and one whose line has no end is the last.
std::span<TNoteRef> NotesPastShared(TCopyNotes& read, std::string_view copy,
                                    std::string_view notes) {
  std::size_t shared = SharedLength(copy, notes);
  std::size_t first = 0;
  while (first < read.ends.size() && read.ends[first] <= shared &&
         copy[read.ends[first] - 1] == '\n')
    ++first;
  return std::span<TNoteRef>(read.notes).subspan(first);
}

// Notes looked up by hash: sorted by hash (then place), with where each
// range of the hash's top bits begins, about four notes a range, so that a
// lookup goes straight to its few entries; and before that a filter of a
// few bits a note, small enough to stay in the cache, which tells most
// notes that are not there without a look into the index. A search through
// a million notes, or a hash table's nodes, would spend its time in cache
// misses.
class TNoteIndex {
 public:
  explicit TNoteIndex(std::span<const TNoteRef> notes) {
    int bits = 1;
    while (bits < 32 && (std::size_t{4} << bits) < notes.size()) ++bits;
    shift_ = std::numeric_limits<std::size_t>::digits - bits;
    // The filter: 8 bits a note, in a word of its own bits of the hash.
    filterShift_ = bits > 1 ? shift_ + 1 : shift_;
    filter_.assign(std::size_t{1} << (std::numeric_limits<std::size_t>::digits - filterShift_), 0);
    // Placed by their top bits (a counting sort), then each range's few
    // sorted: a whole sort of a million would be a third of the merge.
    TBigVector<std::size_t> hashes(notes.size());
    starts_.assign((std::size_t{1} << bits) + 1, 0);
    for (std::size_t i = 0; i < notes.size(); ++i) {
      hashes[i] = NoteHash(notes[i].month, notes[i].day, notes[i].text);
      ++starts_[(hashes[i] >> shift_) + 1];
      filter_[hashes[i] >> filterShift_] |= FilterBits(hashes[i]);
    }
    for (std::size_t range = 1; range < starts_.size(); ++range)
      starts_[range] += starts_[range - 1];
    sorted_.resize(notes.size());
    TBigVector<std::size_t> next(starts_.begin(), starts_.end() - 1);
    for (std::size_t i = 0; i < notes.size(); ++i)
      sorted_[next[hashes[i] >> shift_]++] = {hashes[i], i};
    for (std::size_t range = 0; range + 1 < starts_.size(); ++range)
      std::sort(sorted_.begin() + static_cast<std::ptrdiff_t>(starts_[range]),
                sorted_.begin() + static_cast<std::ptrdiff_t>(starts_[range + 1]));
  }

  // Whether the note at each place repeats one before it in the list.
  std::vector<bool> Repeats(std::span<const TNoteRef> notes) const {
    std::vector<bool> repeats(notes.size(), false);
    for (std::size_t i = 1; i < sorted_.size(); ++i) {
      const TNoteRef& note = notes[sorted_[i].second];
      for (std::size_t earlier = i; earlier-- > 0 && sorted_[earlier].first == sorted_[i].first;)
        if (SameNote(note.month, note.day, note.text, notes[sorted_[earlier].second])) {
          repeats[sorted_[i].second] = true;
          break;
        }
    }
    return repeats;
  }

  // Whether a note of the hash may be there; false for most that are not.
  bool MayHold(std::size_t hash) const {
    std::uint64_t bits = FilterBits(hash);
    return (filter_[hash >> filterShift_] & bits) == bits;
  }

  // Calls `take` with the place of each note of the hash, in order, until
  // it says true.
  template <typename Take>
  void ForEachOf(std::size_t hash, Take&& take) const {
    if (!MayHold(hash)) return;
    std::size_t range = hash >> shift_;
    auto end = sorted_.begin() + static_cast<std::ptrdiff_t>(starts_[range + 1]);
    auto same = std::lower_bound(sorted_.begin() + static_cast<std::ptrdiff_t>(starts_[range]), end,
                                 std::pair{hash, std::size_t{0}});
    for (; same != end && same->first == hash; ++same)
      if (take(same->second)) return;
  }

 private:
  // Two of a word's 64 bits, from the hash's low bits; the word is taken
  // from its top bits.
  static std::uint64_t FilterBits(std::size_t hash) {
    return std::uint64_t{1} << (hash & 63) | std::uint64_t{1} << (hash >> 6 & 63);
  }

  TBigVector<std::uint64_t> filter_;                        // a word a pair of ranges
  TBigVector<std::pair<std::size_t, std::size_t>> sorted_;  // hash, place
  TBigVector<std::size_t> starts_;                          // of each range of top bits
  int shift_ = 63;
  int filterShift_ = 63;
};

// Of `candidates`, those that the notes file's bytes lack, each once, in
// their order, and the file's shape from the same pass. The file's notes
// are looked up as they are read: nothing of the file is held a second
// time. No candidates: the file is not read.
std::span<const TNoteRef> MissingNotes(std::string_view notesBytes, std::span<TNoteRef> candidates,
                                       std::optional<TNotesShape>& shape) {
  if (candidates.empty()) return {};
  TNoteIndex index(candidates);
  // Of a note the copy holds more than once, the first stands for all.
  std::vector<bool> repeats = index.Repeats(candidates);
  std::vector<bool> held(candidates.size(), false);
  shape = ReadNotesWithShape(
      notesBytes, [&](TDay day, TMonth month, std::string_view text, std::size_t) {
        std::size_t hash = NoteHash(month, day, text);
        if (!index.MayHold(hash)) return;  // checked here, where no call is made
        index.ForEachOf(hash, [&](std::size_t place) {
          if (repeats[place] || !SameNote(month, day, text, candidates[place])) return false;
          held[place] = true;
          return true;
        });
      });
  // Kept in place, in their order: a list as long again is memory touched.
  std::size_t missing = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (!held[i] && !repeats[i]) candidates[missing++] = candidates[i];
  return candidates.first(missing);
}

// The copy, read whole while nobody writes it, with its guard kept so that
// its removal can tell whether anyone wrote it since.
struct TCopyRead {
  int fd = -1;
  struct stat status {};
  TReadGuard guard;
  TFileBytes bytes;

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
  read.bytes = ReadAll(read.fd, read.status.st_size);
  return !read.guard.Disturbed();
}

std::string WithoutReturns(std::string_view bytes) {
  std::string text(bytes);
  std::erase(text, '\r');
  return text;
}

// What the copy has after the line of its closing number, which begins at
// `notesEnd` (the file's own explanations, say), line ends aside; "" for
// blanks alone.
std::string TextAfterNotes(std::string_view copy, std::size_t notesEnd) {
  std::string tail = WithoutReturns(copy.substr(notesEnd));
  std::size_t closingLineEnd = tail.find('\n');
  tail.erase(0, closingLineEnd == std::string::npos ? tail.size() : closingLineEnd + 1);
  if (tail.find_first_not_of(" \t\n\x1A") == std::string::npos) return "";
  return tail;
}

bool StillAsRead(const std::string& copy, const TCopyRead& read) {
  struct stat now {};
  return ::lstat(copy.c_str(), &now) == 0 && now.st_dev == read.status.st_dev &&
         now.st_ino == read.status.st_ino && now.st_size == read.status.st_size &&
         now.st_mtim.tv_sec == read.status.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == read.status.st_mtim.tv_nsec && !read.guard.Disturbed();
}

// Adds to the notes file the copy's notes that it lacks; says whether the
// notes file then holds all that the copy does, its text after the notes
// too.
bool AddMissingNotes(const std::string& notes, std::string_view copy, std::size_t& added) {
  TCopyNotes copyNotes = ReadCopyNotes(copy);
  std::string tail = TextAfterNotes(copy, copyNotes.insertAt);
  bool wholeInFile = true;
  bool copyNotesTaken = false;  // the missing ones kept in their place, the rest gone
  RewriteFile(notes, "soubor poznámek", [&](std::optional<std::string_view> old, TWholeFile& out) {
    if (copyNotesTaken) copyNotes = ReadCopyNotes(copy);  // asked again: they are read afresh
    copyNotesTaken = true;
    std::string_view bytes = old.value_or("");
    std::optional<TNotesShape> shape;
    std::span<const TNoteRef> missing =
        MissingNotes(bytes, NotesPastShared(copyNotes, copy, bytes), shape);
    added = missing.size();
    if (tail.empty()) {
      if (added == 0) return false;
      // Missing notes were looked for, so the file was read and its shape
      // is known.
      WriteWithNotesAdded(bytes, *shape, missing,
                          [&](std::string_view piece) { out.Write(piece); });
      return true;
    }
    TNoteInsertion insertion =
        shape ? NotesInsertion(bytes, *shape, missing) : NotesInsertion(bytes, missing);
    wholeInFile = WithoutReturns(std::string(bytes.substr(0, insertion.at)) + insertion.lines +
                                 std::string(bytes.substr(insertion.at)))
                      .find(tail) != std::string::npos;
    if (added == 0) return false;
    out.Write(bytes.substr(0, insertion.at));
    out.Write(insertion.lines);
    out.Write(bytes.substr(insertion.at));
    return true;
  });
  return wholeInFile;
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
  try {
    if (!ReadCopy(copy, read)) {
      merge.waits = true;
      return merge;
    }
  } catch (const TFileError& error) {
    merge.problem = error.what();
    return merge;
  }
  bool wholeInFile = false;
  try {
    // A copy that the reader refuses is said as the notes file's refusal
    // is: it stays, and the file as it was.
    wholeInFile = AddMissingNotes(notes, read.bytes.View(), merge.added);
  } catch (const TFileError& error) {
    merge.problem = error.what();
    return merge;
  }
  SettleMergedCopy(notes, copy, read, wholeInFile, merge);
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
