/*
 * Finds how many rows at the top of the day list are watched, and makes one line of text from a
 * row.
 */
#include "cli/watched_rows.h"

#include <algorithm>

#include "cli/terminal_text.h"

namespace kalmora {

std::int64_t WatchedRowCount(const TDayListView& rows, const TSettings& settings) {
  // Offsets below watchDays - pastDays count, as for staying open.
  std::int64_t limit = static_cast<std::int64_t>(settings.watchDays) - settings.pastDays;
  // With watchDays 3, pastDays 1 and a first offset of -1, the limit is 2 and 2 - (-1) gives 3
  // rows: -1, 0 and 1.
  return std::clamp<std::int64_t>(limit - rows.Range().first, 0, rows.Count());
}

std::string WatchedRowLine(const TDayListView& rows, std::int64_t index) {
  std::string line = rows.DateTextOf(index);
  std::string nameDay = rows.NameDayFieldOf(index);
  if (!nameDay.empty()) line.append(" ").append(nameDay);
  if (rows.HasNotes(index)) line.append(" - ").append(rows.NotesOf(index));
  return ShownText(line);
}

}  // namespace kalmora
