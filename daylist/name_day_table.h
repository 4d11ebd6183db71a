#pragma once

#include <array>
#include <string>

#include "daylist/moment.h"

namespace kalmora {

// 12 x 31 texts, one per (month, day), also for dates no month has.
class TNameDayTable {
 public:
  static constexpr int kSlots = 12 * 31;

  std::string& Slot(int month, int day) { return slots_[Index(month, day)]; }
  const std::string& Slot(int month, int day) const { return slots_[Index(month, day)]; }

 private:
  static int Index(int month, int day) { return (month - 1) * 31 + (day - 1); }
  std::array<std::string, kSlots> slots_;
};

const std::string& NameDayFor(TMoment date, const TNameDayTable& nameDays);
const std::string& NameDayFor(const TCalendarDate& date, const TNameDayTable& nameDays);

}  // namespace kalmora
