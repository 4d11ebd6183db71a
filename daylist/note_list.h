#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "daylist/moment.h"
#include "daylist/name_day_table.h"

namespace kalmora {

// One note: shown on `day` (kEveryDay: every day) of `month` (kEveryMonth:
// every month), {.day = TDay{24}, .month = TMonth{12}, .text = ...}.
struct tpoznamka {
  TDay day;
  TMonth month;
  std::string text;
};

// The notes in file order. Each note is kept once, however many dates it
// matches, in the one of four kinds of index that its kind of date belongs
// to (a date, a day of every month, every day of a month, every day): the
// index holds the notes one after another, each its place in the file and
// its text, so that a date's notes lie together however the file orders
// them. A date's notes are those of its four indexes, merged in file order.
class TNoteList {
 public:
  void Append(const tpoznamka& note);
  inline void Append(TDay day, TMonth month, std::string_view text);
  // Empties the list, as a new one is: its memory goes too.
  void Clear();
  std::size_t Count() const { return count_; }
  // Whether any note that can show at all has a text.
  bool AnyTexts() const { return anyTexts_; }
  // Whether the notes of the date (day, month) join to a text that is not
  // empty.
  bool AnyTextsOn(TDay day, TMonth month) const;
  // The texts of the notes of the date in file order, joined with
  // " | ", the first text that is not empty starting it. At most the first
  // `limit` bytes of that are made.
  std::string Joined(TDay day, TMonth month, std::size_t limit = std::string::npos) const;
  // The parts of Joined(day, month) in order, the texts and the " | "
  // between them, each handed to `piece` as it is kept: a date's notes can
  // be written out without joining them.
  void ForEachPiece(TDay day, TMonth month,
                    const std::function<void(std::string_view)>& piece) const;

 private:
  friend class TNoteListProbe;  // the tests' view of the notes in file order

  // A note as its index keeps it: this, then its text, or for a long text
  // where the text is.
  struct TNoteHeader {
    std::uint32_t position;  // in the file, from 0
    std::uint32_t length;
  };
  static constexpr std::size_t kLongText = 1 << 12;
  // Room for notes, filled from the start; nothing is written twice.
  struct TFreeBlock {
    void operator()(char* bytes) const;
  };
  struct TBlock {
    std::unique_ptr<char[], TFreeBlock> bytes;
    std::size_t size;
    std::size_t capacity;
  };
  struct TIndex {
    std::vector<TBlock> blocks;
    std::size_t bytes = 0;  // of the blocks' notes
    bool anyTexts = false;  // whether any of the notes has a text
  };
  // Reads the notes of an index in file order.
  class TCursor {
   public:
    TCursor() = default;
    explicit TCursor(const TIndex& index)
        : block_(index.blocks.data()), end_(block_ + index.blocks.size()) {}
    bool AtEnd() const { return block_ == end_; }
    TNoteHeader Header() const {
      TNoteHeader header;
      std::memcpy(&header, At(), sizeof header);
      return header;
    }
    std::string_view Text() const {
      TNoteHeader header = Header();
      const char* after = At() + sizeof header;
      if (header.length <= kLongText) return {after, header.length};
      const char* kept;  // where the long text is
      std::memcpy(&kept, after, sizeof kept);
      return {kept, header.length};
    }
    void Next() {
      offset_ += RecordSize(Header().length);
      if (offset_ == block_->size) {
        ++block_;
        offset_ = 0;
      }
    }

   private:
    const char* At() const { return block_->bytes.get() + offset_; }
    const TBlock* block_ = nullptr;
    const TBlock* end_ = nullptr;
    std::size_t offset_ = 0;
  };
  static std::size_t RecordSize(std::size_t length) {
    return sizeof(TNoteHeader) + (length > kLongText ? sizeof(const char*) : length);
  }

  // Of a note of a date no month has, which shows nowhere: kept for the
  // tests' view alone.
  struct TUnshownDate {
    TDay day;
    TMonth month;
  };

  // The four kinds of index one after another: the dates, the days of
  // every month, every day of each month, every day.
  static constexpr std::size_t kDayOfEveryMonthIndexes = TNameDayTable::kSlots;
  static constexpr std::size_t kEveryDayOfMonthIndexes = kDayOfEveryMonthIndexes + 31;
  static constexpr std::size_t kEveryDayIndex = kEveryDayOfMonthIndexes + 12;
  static constexpr std::size_t kIndexes = kEveryDayIndex + 1;
  static constexpr std::size_t kNoIndex = kIndexes;  // a date no month has: never shown
  static std::size_t IndexNumber(TDay day, TMonth month) {
    if (month > TMonth{12} || day > TDay{31}) return kNoIndex;
    if (month.IsEvery() && day.IsEvery()) return kEveryDayIndex;
    if (month.IsEvery()) return kDayOfEveryMonthIndexes + (unsigned{day} - 1);
    if (day.IsEvery()) return kEveryDayOfMonthIndexes + (unsigned{month} - 1);
    return TNameDayTable::Index(day, month);
  }
  // The indexes, each made at its first note: a list of a few dates' notes
  // takes a page, where all of them would be 16 KB written at every start.
  class TIndexes {
   public:
    TIndexes() = default;
    TIndexes(TIndexes&& other) noexcept
        : where_(std::exchange(other.where_, {})), made_(std::move(other.made_)) {}
    TIndexes& operator=(TIndexes&& other) noexcept {
      where_ = std::exchange(other.where_, {});
      made_ = std::move(other.made_);
      return *this;
    }
    // Null where the index has no note yet.
    const TIndex* Find(std::size_t number) const { return where_[number]; }
    TIndex& Get(std::size_t number) {
      TIndex* index = where_[number];
      return index ? *index : Make(number);
    }

   private:
    TIndex& Make(std::size_t number);
    std::array<TIndex*, kIndexes> where_{};  // in made_; null: not made
    std::vector<TIndex> made_;               // room for every index at the first: never moved
  };
  // Null for a date no month has, and (const) for an index with no note.
  const TIndex* IndexFor(TDay day, TMonth month) const {
    std::size_t number = IndexNumber(day, month);
    return number == kNoIndex ? nullptr : indexes_.Find(number);
  }
  TIndex* IndexFor(TDay day, TMonth month) {
    std::size_t number = IndexNumber(day, month);
    return number == kNoIndex ? nullptr : &indexes_.Get(number);
  }
  std::array<const TIndex*, 4> IndexesOf(TDay day, TMonth month) const;
  void Store(TIndex& index, std::uint32_t position, std::string_view text);
  static TBlock NewBlock(std::size_t capacity);
  static constexpr std::size_t kMostNotes = std::numeric_limits<std::uint32_t>::max();
  // Most notes: a short text that fits the room left in its index's
  // block, written there at once.
  bool AppendInPlace(TIndex& index, std::string_view text) {
    if (index.blocks.empty() || count_ == kMostNotes) return false;
    TBlock& current = index.blocks.back();
    std::size_t size = sizeof(TNoteHeader) + text.size();
    if (current.capacity - current.size < size) return false;
    char* at = current.bytes.get() + current.size;
    TNoteHeader header{static_cast<std::uint32_t>(count_), static_cast<std::uint32_t>(text.size())};
    std::memcpy(at, &header, sizeof header);
    if (!text.empty()) {
      CopyText(at + sizeof header, text);
      index.anyTexts = anyTexts_ = true;
    }
    current.size += size;
    index.bytes += size;
    ++count_;
    return true;
  }
  // A short text in two overlapping words, without a call: no byte
  // outside the text is read or written.
  static void CopyText(char* to, std::string_view text) {
    const char* from = text.data();
    std::size_t size = text.size();
    if (size >= 8 && size <= 16) {
      std::uint64_t head, tail;
      std::memcpy(&head, from, 8);
      std::memcpy(&tail, from + size - 8, 8);
      std::memcpy(to, &head, 8);
      std::memcpy(to + size - 8, &tail, 8);
    } else if (size >= 4 && size < 8) {
      std::uint32_t head, tail;
      std::memcpy(&head, from, 4);
      std::memcpy(&tail, from + size - 4, 4);
      std::memcpy(to, &head, 4);
      std::memcpy(to + size - 4, &tail, 4);
    } else {
      std::memcpy(to, from, size);
    }
  }
  void AppendWithRoomMade(TDay day, TMonth month, std::string_view text);
  void Renew();
  // Each text of the notes of the date in file order, until `text` returns
  // false.
  template <typename Text>
  void VisitTexts(TDay day, TMonth month, Text text) const;

  std::size_t count_ = 0;
  TIndexes indexes_;
  TIndex unshown_;
  std::vector<TUnshownDate> unshownDates_;  // of unshown_'s notes, in order
  std::vector<std::unique_ptr<char[]>> longTexts_;
  bool anyTexts_ = false;
};

void TNoteList::Append(TDay day, TMonth month, std::string_view text) {
  TIndex* index = IndexFor(day, month);
  if (index && text.size() <= kLongText && AppendInPlace(*index, text)) return;
  AppendWithRoomMade(day, month, text);
}

// The notes of a date joined whole; a file can make that any length.
std::string NotesFor(TMoment date, const TNoteList& notes);
std::string NotesFor(const TCalendarDate& date, const TNoteList& notes);
// At most the first `limit` bytes of the joined notes, made without the rest.
std::string NotesFor(const TCalendarDate& date, const TNoteList& notes, std::size_t limit);
bool AnyNotesOn(const TCalendarDate& date, const TNoteList& notes);

}  // namespace kalmora
