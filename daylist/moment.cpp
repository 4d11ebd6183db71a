/*
 * Converts between fractional day counts and calendar dates by shifting std::chrono's sys_days by
 * one epoch constant. Splitting a date, its weekday and day offsets go through DayNumber, which
 * floors the moment and throws when the day is out of range, so chrono gets only days of the years
 * 1 to 9999. DaysLived works on the bare difference of two moments and checks no range.
 */
#include "daylist/moment.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "daylist/errors.h"

namespace kalmora {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Day 0 of TMoment: the day before 1 January 1.
constexpr sys_days kEpoch = sys_days{std::chrono::year{1} / std::chrono::January / 1} - days{1};

// Ties the constant to the calendar: 9999 * 365 days and 2424 leap days make 3652059.
static_assert((sys_days{std::chrono::year{kLastYear} / std::chrono::December / 31} - kEpoch)
                  .count() == kLastDayNumber);

bool IsValidDayNumber(std::int64_t dayNumber) {
  return dayNumber >= kFirstDayNumber && dayNumber <= kLastDayNumber;
}

TMoment MomentOfDay(std::int64_t dayNumber) {
  if (!IsValidDayNumber(dayNumber)) throw TDateEncodeError();
  return static_cast<TMoment>(dayNumber);
}

sys_days DaysOf(TMoment moment) { return kEpoch + days{DayNumber(moment)}; }

std::chrono::month ChronoMonth(TMonth month) { return std::chrono::month{unsigned{month}}; }

}  // namespace

bool IsLeapYear(int year) { return std::chrono::year{year}.is_leap(); }

unsigned MonthLength(int year, TMonth month) {
  std::chrono::year_month_day_last last{std::chrono::year{year},
                                        std::chrono::month_day_last{ChronoMonth(month)}};
  return unsigned{last.day()};
}

bool IsValidDate(int year, int month, int day) {
  // Checked before they narrow to chrono's 8 bits.
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
         IsValidDate(year, TMonth{static_cast<unsigned>(month)}, TDay{static_cast<unsigned>(day)});
}

// The year range is this program's own rule; ok() then refuses days that the month lacks, such as
// 29.2.2023.
bool IsValidDate(int year, TMonth month, TDay day) {
  return year >= kFirstYear && year <= kLastYear && month.IsOfYear() && day.IsOfSomeMonth() &&
         year_month_day{std::chrono::year{year}, ChronoMonth(month),
                        std::chrono::day{unsigned{day}}}
             .ok();
}

TMoment Now() {
  timespec clock{};
  clock_gettime(CLOCK_REALTIME, &clock);
  std::tm local{};
  localtime_r(&clock.tv_sec, &local);
  double secondsOfDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                        static_cast<double>(clock.tv_nsec) / 1e9;
  // tm counts years from 1900 and months from 0. The time becomes a fraction of 86400 seconds:
  // 18:00 is 64800 seconds, so 0.75.
  return MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + secondsOfDay / 86400.0;
}

TMoment MakeDate(int year, int month, int day) {
  if (!IsValidDate(year, month, day)) throw TDateEncodeError();
  sys_days date{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                std::chrono::day{static_cast<unsigned>(day)}};
  return static_cast<TMoment>((date - kEpoch).count());
}

TCalendarDate SplitDate(TMoment moment) {
  year_month_day date{DaysOf(moment)};
  return {static_cast<std::uint16_t>(static_cast<int>(date.year())),
          static_cast<std::uint16_t>(static_cast<unsigned>(date.month())),
          static_cast<std::uint16_t>(static_cast<unsigned>(date.day()))};
}

int WeekdayOf(TMoment moment) {
  // Day 1, 1 January 1, was a Monday (2); every seventh day is a Sunday (1).
  return static_cast<int>(DayNumber(moment) % 7) + 1;
}

std::int64_t DayNumber(TMoment moment) {
  double floored = std::floor(moment);
  // Also refuses NaN and infinities.
  if (!(floored >= kFirstDayNumber && floored <= static_cast<double>(kLastDayNumber)))
    throw TDateEncodeError();
  return static_cast<std::int64_t>(floored);
}

TMoment DateAtOffset(std::int64_t offset, TMoment moment) {
  // The sum is checked again, so an offset that leads past 31 December 9999 throws.
  return MomentOfDay(DayNumber(moment) + offset);
}

std::int32_t DaysLived(TMoment now, TMoment birthday) {
  // The order of the moments does not matter, and elapsed time counts, not midnights passed: 10.25
  // and 12.0 differ by 1.75, which gives 1.
  return static_cast<std::int32_t>(std::trunc(std::fabs(now - birthday)));
}

// Sunday gives 0 and Saturday 6, both divisible by 6; Monday to Friday give 1 to 5.
bool IsWeekend(TMoment moment) { return (WeekdayOf(moment) - 1) % 6 == 0; }

}  // namespace kalmora
