#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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
// matches: its text in a block of texts, its position in the one of four
// indexes that its kind of date belongs to (a date, a day of every month,
// every day of a month, every day). A date's notes are those of its four
// indexes, merged in file order.
class TNoteList {
 public:
  void Append(const tpoznamka& note);
  void Append(TDay day, TMonth month, std::string_view text);
  // Empties the list, as a new one is: its memory goes too.
  void Clear();
  std::size_t Count() const { return stored_.size(); }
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

  // Sixteen bytes: a million notes are sixteen megabytes of these.
  struct TStoredNote {
    std::uint32_t block;
    std::uint32_t offset;
    std::uint32_t length;
    TDay day;
    TMonth month;
  };
  static_assert(sizeof(TStoredNote) == 16);
  // File positions of the notes of one kind of date, ascending, and whether
  // any of them has a text.
  struct TIndex {
    std::vector<std::uint32_t> positions;
    bool anyTexts = false;
  };

  TIndex* IndexFor(TDay day, TMonth month);
  std::string_view TextAt(std::size_t index) const;
  // Each text of the notes of the date in file order, until `text` returns
  // false.
  void VisitTexts(TDay day, TMonth month, const std::function<bool(std::string_view)>& text) const;
  std::string_view StoreText(std::string_view text, std::uint32_t& block, std::uint32_t& offset);

  std::deque<TStoredNote> stored_;
  // Room for texts, filled from the start; nothing is written twice.
  struct TTextBlock {
    std::unique_ptr<char[]> bytes;
    std::size_t size;
    std::size_t capacity;
  };
  std::vector<TTextBlock> blocks_;
  std::array<TIndex, TNameDayTable::kSlots> onDate_;
  std::array<TIndex, 31> onDayOfEveryMonth_;
  std::array<TIndex, 12> onEveryDayOfMonth_;
  TIndex onEveryDay_;
  bool anyTexts_ = false;
};

// The notes of a date joined whole; a file can make that any length.
std::string NotesFor(TMoment date, const TNoteList& notes);
std::string NotesFor(const TCalendarDate& date, const TNoteList& notes);
// At most the first `limit` bytes of the joined notes, made without the rest.
std::string NotesFor(const TCalendarDate& date, const TNoteList& notes, std::size_t limit);
bool AnyNotesOn(const TCalendarDate& date, const TNoteList& notes);

}  // namespace kalmora
