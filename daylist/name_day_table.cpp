#include "daylist/name_day_table.h"

namespace kalmora {

const std::string& NameDayFor(TMoment date, const TNameDayTable& nameDays) {
  return NameDayFor(SplitDate(date), nameDays);
}

const std::string& NameDayFor(const TCalendarDate& date, const TNameDayTable& nameDays) {
  return nameDays.Slot(DayOf(date), MonthOf(date));
}

}  // namespace kalmora
