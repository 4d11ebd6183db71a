#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "daylist/moment.h"

namespace kalmora {

// 12 x 31 texts, one per day 1-31 of each month 1-12, also for dates no
// month has (30.2.), in the file's order: month by month.
class TNameDayTable {
 public:
  static constexpr int kSlots = 12 * 31;

  // A slot never written is empty; the first write makes it.
  std::string& Slot(TDay day, TMonth month);
  const std::string& Slot(TDay day, TMonth month) const {
    std::uint16_t at = where_[Index(day, month)];
    return at == 0 ? NoNames() : texts_[at - 1u];
  }
  // The slot of a day 1-31 of a month 1-12: its line in the file, from 0.
  static std::size_t Index(TDay day, TMonth month) {
    return (unsigned{month} - 1) * 31 + (unsigned{day} - 1);
  }

 private:
  static const std::string& NoNames();
  // Only the slots written take room: a load of one day's names (--today)
  // makes one text, not 372 (12 KB) to write and free. A deque, so that a
  // text stays where it is while others are made.
  std::array<std::uint16_t, kSlots> where_{};  // in texts_, from 1; 0: not written
  std::deque<std::string> texts_;
};

const std::string& NameDayFor(TMoment date, const TNameDayTable& nameDays);
const std::string& NameDayFor(const TCalendarDate& date, const TNameDayTable& nameDays);

}  // namespace kalmora
