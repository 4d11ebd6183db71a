#pragma once

#include <array>
#include <string>

#include "daylist/moment.h"

namespace kalmora {

// 12 x 31 texts, one per day 1-31 of each month 1-12, also for dates no
// month has (30.2.), in the file's order: month by month.
class TNameDayTable {
 public:
  static constexpr int kSlots = 12 * 31;

  std::string& Slot(TDay day, TMonth month) { return slots_[Index(day, month)]; }
  const std::string& Slot(TDay day, TMonth month) const { return slots_[Index(day, month)]; }

 private:
  static std::size_t Index(TDay day, TMonth month) {
    return (unsigned{month} - 1) * 31 + (unsigned{day} - 1);
  }
  std::array<std::string, kSlots> slots_;
};

const std::string& NameDayFor(TMoment date, const TNameDayTable& nameDays);
const std::string& NameDayFor(const TCalendarDate& date, const TNameDayTable& nameDays);

}  // namespace kalmora
