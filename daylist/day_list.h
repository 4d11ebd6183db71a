#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "daylist/data_model.h"
#include "daylist/date_text.h"
#include "daylist/day_texts.h"
#include "daylist/holidays.h"
#include "daylist/moment.h"

namespace kalmora {

// The marker of a row; its value is the index of the marker image.
// A public holiday has a marker of its own, on a weekend too.
enum TDayMarker : int { dmNone = -1, dmToday = 0, dmWeekend = 1, dmHoliday = 2 };

struct TDayRow {
  std::int32_t offset = 0;  // days from today
  TMoment date = 0;
  TDayMarker marker = dmNone;
  std::string dateText;
  std::string_view nameDayText;  // the name-day table's own text
  std::string notesText;
  THoliday publicHoliday;    // the day off's names, or none
  std::string_view holiday;  // a movable holiday's name, or empty

  // The name-day field as it is shown: the names and a movable holiday;
  // the same in its pieces, without a copy of the names.
  std::string NameDayField() const;
  void ForEachNameDayPiece(const std::function<void(std::string_view)>& piece) const;
  bool HasNameDay() const { return !nameDayText.empty() || !holiday.empty(); }
};

// The offsets of the list's rows: `count` consecutive offsets from `first`.
// Held in 64 bits so that no setting can make the range wrap around.
struct TRowRange {
  std::int64_t first = 0;
  std::int64_t count = 0;
};

std::string StatusText(std::int32_t daysLived);
// The caption's date in words, and on a public holiday its name after ", ".
std::string CaptionText(TMoment today, const TDateConventions& conventions);

TRowRange RowOffsets(const TSettings& settings);

// How many rows of `range`, from its start, fall within the years 1 to 9999:
// the row after them is where the list stops with TDateEncodeError.
std::int64_t BuildableRowCount(TRowRange range, TMoment today);

TDayMarker MarkerFor(std::int64_t offset, TMoment date);

// A date's name-day field as a row shows it: its names, then a movable
// holiday's name.
std::string NameDayFieldFor(const TCalendarDate& date, const TNameDayTable& nameDays);

// The notes of a date and after them the texts of `people` (none where it
// is null), joined as notes are, at most the first `limit` bytes.
std::string NotesAndTextsFor(const TCalendarDate& date, const TNoteList& notes,
                             const TDayTexts* people, std::size_t limit = std::string::npos);

// The rows of one load, for every front end: the window's list, the text
// outputs, the benchmarks. A row is a pure function of today and its index,
// so nothing is stored per row and each is made when asked for: a list of
// millions of rows costs no more than a short one. The view reads the
// structures it was made from; a load that changes them makes a new view.
class TDayListView {
 public:
  TDayListView() = default;  // a list without rows
  // `people`: texts shown after the notes (the contacts' days), or none.
  TDayListView(const TSettings& settings, const TNameDayTable& nameDays, const TNoteList& notes,
               TMoment today, const TDayTexts* people = nullptr);

  // The offsets of the list's rows, and those the calendar holds, from the
  // first on.
  TRowRange Range() const { return range_; }
  std::int64_t Count() const { return count_; }

  // Row `index` (0 to Count() - 1), its notes joined up to `notesLimit` bytes.
  TDayRow Row(std::int64_t index, std::size_t notesLimit = std::string::npos) const;
  // The parts of a row one at a time, for a front end that shows one cell.
  TMoment DateOf(std::int64_t index) const;
  TDayMarker MarkerOf(std::int64_t index) const;
  std::string DateTextOf(std::int64_t index) const;
  // The name-day field as Row() gives it, at most its first `limit` bytes
  // of names.
  std::string NameDayFieldOf(std::int64_t index, std::size_t limit = std::string::npos) const;
  THoliday HolidayOf(std::int64_t index) const;
  std::string NotesOf(std::int64_t index, std::size_t limit = std::string::npos) const;

  // The notes of row `index` as Row() joins them, in pieces (see
  // TNoteList::ForEachPiece), and whether they join to any text.
  void ForEachNotesPiece(std::int64_t index,
                         const std::function<void(std::string_view)>& piece) const;
  bool HasNotes(std::int64_t index) const;

  // Whether a row that counts for staying open has notes, without making rows.
  bool StayOpen() const;
  // The first of those rows with notes, the one a notice names, or none.
  std::optional<std::int64_t> FirstStayingRow() const;

  // After the last row: raises TDateEncodeError when the calendar ended
  // before the list did, as a build row by row would at that row.
  void ThrowIfCut() const;

 private:
  std::string NotesOn(const TCalendarDate& date, std::size_t limit) const;

  const TSettings* settings_ = nullptr;
  const TNameDayTable* nameDays_ = nullptr;
  const TNoteList* notes_ = nullptr;
  const TDayTexts* people_ = nullptr;
  TMoment today_ = 0;
  TRowRange range_;
  std::int64_t count_ = 0;
};

}  // namespace kalmora
