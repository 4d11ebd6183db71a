/*
 * Turns a loaded working folder into the text of one notification. ComingLines walks the watched
 * rows, skips those with nothing to tell and puts each remaining day, as DayInWords names it,
 * before its texts; NoticeOf then cuts these lines to a short body. A caller has to stop at an
 * empty list itself, since NoticeOf would still give a notice with a summary.
 */
#include "cli/notice.h"

#include <array>

#include "cli/terminal_text.h"
#include "cli/watched_rows.h"
#include "daylist/day_list.h"

namespace kalmora {
namespace {

// A notification shows a few lines; the rest is in the window.
constexpr std::size_t kMostLines = 8;

}  // namespace

std::string DayInWords(std::int64_t offset, TMoment date) {
  switch (offset) {
    case 0:
      return "dnes";
    case 1:
      return "zítra";
    case -1:
      return "včera";
    case -2:
      return "předevčírem";
    default:
      break;
  }
  // Sunday first, as WeekdayOf counts.
  constexpr std::array<const char*, 7> kOnWeekday{"v neděli",   "v pondělí", "v úterý", "ve středu",
                                                  "ve čtvrtek", "v pátek",   "v sobotu"};
  TCalendarDate day = SplitDate(date);
  // WeekdayOf counts from 1 and the array from 0: a Monday gives 2 and so index 1, "v pondělí".
  return std::string(kOnWeekday[static_cast<std::size_t>(WeekdayOf(date) - 1)]) + " " +
         std::to_string(day.day) + "." + std::to_string(day.month) + ".";
}

std::vector<std::string> ComingLines(const TLoadedFolder& loaded, TMoment now) {
  std::vector<std::string> lines;
  // The contacts' name days and birthdays come after a row's notes.
  TDayListView rows(loaded.settings, loaded.nameDays, loaded.notes, now, loaded.people.get());
  std::int64_t watched = WatchedRowCount(rows, loaded.settings);
  for (std::int64_t i = 0; i < watched; ++i) {
    if (!rows.HasNotes(i)) continue;
    // Rows count from 0, offsets from today: with a range starting at -2, row 2 is today.
    std::int64_t offset = rows.Range().first + i;
    lines.push_back(DayInWords(offset, rows.DateOf(i)) + ": " + ShownText(rows.NotesOf(i)));
  }
  return lines;
}

TNotice NoticeOf(const std::vector<std::string>& lines) {
  TNotice notice{.summary = "Co se blíží", .body = ""};
  for (std::size_t i = 0; i < lines.size() && i < kMostLines; ++i) {
    if (i > 0) notice.body += '\n';
    notice.body += lines[i];
  }
  // Ten lines show eight and then tell of 2 more; exactly eight get no such line.
  if (lines.size() > kMostLines)
    notice.body += "\na další (" + std::to_string(lines.size() - kMostLines) + ") v Kalmoře";
  return notice;
}

}  // namespace kalmora
