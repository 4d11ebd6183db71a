/*
 * Finds a day's text through a stored position one above its place in the deque, which leaves 0
 * for unwritten.
 */
#include "daylist/name_day_table.h"

namespace kalmora {

std::string& TNameDayTable::Slot(TDay day, TMonth month) {
  std::uint16_t& at = where_[Index(day, month)];
  if (at == 0) {
    texts_.emplace_back();
    at = static_cast<std::uint16_t>(texts_.size());
  }
  return texts_[at - 1u];
}

// Static, so the reference returned for an unwritten slot outlives the table.
const std::string& TNameDayTable::NoNames() {
  static const std::string none;
  return none;
}

const std::string& NameDayFor(TMoment date, const TNameDayTable& nameDays) {
  return NameDayFor(SplitDate(date), nameDays);
}

const std::string& NameDayFor(const TCalendarDate& date, const TNameDayTable& nameDays) {
  return nameDays.Slot(DayOf(date), MonthOf(date));
}

}  // namespace kalmora
