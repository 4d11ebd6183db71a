#include "daylist/day_list.h"

#include <algorithm>

namespace kalmora {
namespace {

// Products wrap around as two's complement, as 32-bit arithmetic does.
std::int32_t Times(std::int32_t n, std::uint32_t factor) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) * factor);
}

// Offsets below this one count for staying open.
std::int64_t WatchLimit(const TSettings& settings) {
  return static_cast<std::int64_t>(settings.watchDays) - settings.pastDays;
}

}  // namespace

std::string StatusText(std::int32_t daysLived) {
  return "Už jsi prožil " + std::to_string(daysLived) + " dní, což je přibližně " +
         std::to_string(Times(daysLived, 24)) + " hodin nebo " +
         std::to_string(Times(daysLived, 24 * 60)) + " minut";
}

std::string CaptionText(TMoment today, const TDateConventions& conventions) {
  return CaptionDateText(today, conventions);
}

TRowRange RowOffsets(const TSettings& settings) {
  return {-static_cast<std::int64_t>(settings.pastDays), std::max(settings.listDays, 0)};
}

std::int64_t BuildableRowCount(TRowRange range, TMoment today) {
  std::int64_t todayNumber = DayNumber(today);
  std::int64_t lowest = kFirstDayNumber - todayNumber;
  std::int64_t highest = kLastDayNumber - todayNumber;
  if (range.count <= 0 || range.first < lowest || range.first > highest) return 0;
  return std::min(range.count, highest - range.first + 1);
}

TDayMarker MarkerFor(std::int64_t offset, TMoment date) {
  if (offset == 0) return dmToday;
  return IsWeekend(date) ? dmWeekend : dmNone;
}

TDayRow BuildRow(std::int64_t offset, TMoment today, const TNameDayTable& nameDays,
                 const TNoteList& notes) {
  TMoment date = DateAtOffset(offset, today);
  TCalendarDate split = SplitDate(date);
  return {static_cast<std::int32_t>(offset), date,
          MarkerFor(offset, date),           RowDateText(split),
          NameDayFor(split, nameDays),       NotesFor(split, notes)};
}

bool CountsForStayOpen(const TDayRow& row, const TSettings& settings) {
  return !row.notesText.empty() && row.offset < WatchLimit(settings);
}

bool AnyWatchedNotes(const TSettings& settings, TMoment today, const TNoteList& notes) {
  if (!notes.AnyTexts()) return false;
  TRowRange range = RowOffsets(settings);
  std::int64_t end = range.first + BuildableRowCount(range, today);
  end = std::min(end, WatchLimit(settings));
  for (std::int64_t offset = range.first; offset < end; ++offset)
    if (AnyNotesOn(SplitDate(DateAtOffset(offset, today)), notes)) return true;
  return false;
}

void BuildDayList(const TSettings& settings, const TNameDayTable& nameDays,
                  const TNoteList& notes, const TDateConventions& conventions, TMoment now,
                  TDayList& list) {
  list.statusText = StatusText(DaysLived(now, settings.birthday));
  TMoment today = now;
  list.captionText = CaptionText(today, conventions);
  list.stayOpen = false;
  list.rows.clear();
  TRowRange range = RowOffsets(settings);
  std::int64_t buildable = BuildableRowCount(range, today);
  list.rows.reserve(static_cast<std::size_t>(buildable));
  for (std::int64_t i = 0; i < range.count; ++i) {
    const TDayRow& row = list.rows.emplace_back(BuildRow(range.first + i, today, nameDays, notes));
    if (CountsForStayOpen(row, settings)) list.stayOpen = true;
  }
}

TDayList BuildDayList(const TSettings& settings, const TNameDayTable& nameDays,
                      const TNoteList& notes, const TDateConventions& conventions,
                      TMoment now) {
  TDayList list;
  BuildDayList(settings, nameDays, notes, conventions, now, list);
  return list;
}

}  // namespace kalmora
