// Compiled, not run, by day_month_swaps.cmake: once with SWAP=0, when every
// day and month is passed where it belongs and the file must compile, then
// once for each other SWAP case below, each of which puts a day where a
// month belongs, or a bare number where either does, and must not compile.
#include <chrono>
#include <string_view>

#include "daylist/moment.h"
#include "daylist/name_day_table.h"
#include "daylist/new_note.h"
#include "daylist/note_list.h"
#include "daylist/typed_date.h"

#ifndef SWAP
#define SWAP 0
#endif

namespace kalmora {

void Uses(TNoteList& notes, TNameDayTable& nameDays, const TCalendarDate& from) {
  TDay day{24};
  TMonth month{12};
  [[maybe_unused]] std::string_view piece;
  auto keep = [&](std::string_view part) { piece = part; };
#if SWAP == 0
  notes.Append(day, month, "Dárky");
  notes.Append({.day = day, .month = month, .text = "Dárky"});
  notes.Append({.day = std::chrono::day{24}, .month = std::chrono::December, .text = "Dárky"});
  (void)notes.AnyTextsOn(day, month);
  (void)notes.Joined(day, month);
  notes.ForEachPiece(day, month, keep);
  (void)IsPossibleNoteDate(day, month);
  nameDays.Slot(day, month) = "Adam, Eva";
  (void)NextDateOn(day, month, from);
  (void)TTypedDate{.day = day, .month = month};
  (void)IsValidDate(2026, month, day);
  (void)MonthLength(2026, month);
  (void)(DayOf(from) == day && MonthOf(from) == month);
#elif SWAP == 1
  notes.Append(month, day, "Dárky");
#elif SWAP == 2
  notes.Append({.day = month, .month = day, .text = "Dárky"});
#elif SWAP == 3
  (void)notes.AnyTextsOn(month, day);
#elif SWAP == 4
  (void)notes.Joined(month, day);
#elif SWAP == 5
  notes.ForEachPiece(month, day, keep);
#elif SWAP == 6
  (void)IsPossibleNoteDate(month, day);
#elif SWAP == 7
  nameDays.Slot(month, day) = "Adam, Eva";
#elif SWAP == 8
  (void)NextDateOn(month, day, from);
#elif SWAP == 9
  (void)TTypedDate{.day = month, .month = day};
#elif SWAP == 10
  (void)IsValidDate(2026, day, month);
#elif SWAP == 11
  (void)MonthLength(2026, day);
#elif SWAP == 12
  (void)(DayOf(from) == month);
#elif SWAP == 13
  notes.Append(24, 12, "Dárky");
#elif SWAP == 14
  notes.Append({.day = 24, .month = 12, .text = "Dárky"});
#elif SWAP == 15
  nameDays.Slot(24, 12) = "Adam, Eva";
#elif SWAP == 16
  notes.Append({.day = std::chrono::December, .month = std::chrono::day{24}, .text = "Dárky"});
#elif SWAP == 17
  TDay fromAMonth{std::chrono::December};
#endif
}

}  // namespace kalmora
