#pragma once

#include <cstdint>

#include "daylist/day_month.h"

namespace kalmora {

// A point in time as days since the epoch, the time of day as the fraction.
// Day 1.0 is midnight of 1 January of the year 1, so every moment of the
// years 1 to 9999 is positive and its date part is simply its floor.
using TMoment = double;

struct TCalendarDate {
  std::uint16_t year;   // 1-9999
  std::uint16_t month;  // 1-12
  std::uint16_t day;    // 1-31
  friend bool operator==(const TCalendarDate&, const TCalendarDate&) = default;
};

constexpr TDay DayOf(const TCalendarDate& date) { return TDay{date.day}; }
constexpr TMonth MonthOf(const TCalendarDate& date) { return TMonth{date.month}; }

constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;

// The day numbers (date parts) of 1 January 1 and 31 December 9999.
constexpr std::int64_t kFirstDayNumber = 1;
constexpr std::int64_t kLastDayNumber = 3652059;

// The date part of a moment as a whole number of days.
std::int64_t DayNumber(TMoment moment);

bool IsLeapYear(int year);
// The days of a month of the calendar (1-12) in the year.
unsigned MonthLength(int year, TMonth month);
bool IsValidDate(int year, int month, int day);
bool IsValidDate(int year, TMonth month, TDay day);

// The current local date and time. The only function that reads the clock.
TMoment Now();

// Midnight of the date; throws TDateEncodeError for a date that does not exist
// or lies outside the years 1 to 9999.
TMoment MakeDate(int year, int month, int day);
TCalendarDate SplitDate(TMoment moment);

// 1 = Sunday ... 7 = Saturday.
int WeekdayOf(TMoment moment);

// Midnight of the date `offset` days after the date part of `moment`.
TMoment DateAtOffset(std::int64_t offset, TMoment moment);

// Whole days between the two moments, truncated toward zero.
std::int32_t DaysLived(TMoment now, TMoment birthday);

bool IsWeekend(TMoment moment);

}  // namespace kalmora
