/*
 * Pins the calendar arithmetic of moment.h: dates to day numbers and back, month lengths, offsets,
 * days lived, weekdays and the local clock. A moment here is a day number with the time of day as
 * its fraction, so the tests add 0.5 for noon to what MakeDate gives. Most expectations are
 * written out by hand; DateAtOffset is also compared with WalkMonths, a slow walk that shares no
 * code with it. The test of Now changes the TZ of the whole process and puts it back at its end.
 */
#include "daylist/moment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

#include "daylist/errors.h"

namespace kalmora {
namespace {

// The month lengths of the Gregorian rule, written out.
int DaysIn(int year, int month) {
  // The month must be 1 to 12, as it indexes the table unchecked.
  constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return kLengths[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The month-by-month walk, kept here as an independent reference.
TCalendarDate WalkMonths(TCalendarDate from, std::int64_t offset) {
  // The walk runs in wider types than the 16-bit fields of the date, since the day goes far below
  // zero or above a month's length on the way.
  int year = from.year, month = from.month;
  std::int64_t day = from.day + offset;
  // Going back, the month changes first and then lends its own length: 1 March 2024 with offset -1
  // has day 0, moves to February and gets 0 + 29 = 29.
  while (day < 1) {
    if (--month == 0) month = 12, --year;
    day += DaysIn(year, month);
  }
  // Going forward, the length of the current month is taken off before the month changes: 31
  // December 2023 with offset 1 has day 32, which leaves day 1 of January 2024.
  while (day > DaysIn(year, month)) {
    day -= DaysIn(year, month);
    if (++month == 13) month = 1, ++year;
  }
  // The year is not checked against any range, so the caller must choose offsets that keep it
  // valid.
  return {static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
          static_cast<std::uint16_t>(day)};
}

TEST(MakeDate, RoundTripsThroughSplitDate) {
  struct Case {
    int year, month, day;
  } cases[] = {{1, 1, 1},     {1600, 2, 29},  {1900, 2, 28},
               {2000, 2, 29}, {2024, 12, 31}, {9999, 12, 31}};
  for (auto c : cases) {
    TCalendarDate date = SplitDate(MakeDate(c.year, c.month, c.day));
    EXPECT_EQ(date, (TCalendarDate{static_cast<std::uint16_t>(c.year),
                                   static_cast<std::uint16_t>(c.month),
                                   static_cast<std::uint16_t>(c.day)}));
  }
}

TEST(MakeDate, PinnedDayNumbersArePositiveAndConsecutive) {
  EXPECT_EQ(MakeDate(1, 1, 1), 1.0);
  EXPECT_EQ(MakeDate(9999, 12, 31), static_cast<double>(kLastDayNumber));
  // Two days apart because 29 February lies between them in 2000; 1900, divisible by 100 but not
  // by 400, has no such day.
  EXPECT_EQ(MakeDate(2000, 3, 1) - MakeDate(2000, 2, 28), 2.0);
  EXPECT_EQ(MakeDate(1900, 3, 1) - MakeDate(1900, 2, 28), 1.0);
}

// The last five would be 1.1. once cut to 8 or 16 bits.
TEST(MakeDate, RefusesDatesThatDoNotExist) {
  // 257 is 256 + 1, 65537 is 65536 + 1 and -65535 is 1 - 65536, so each leaves 1 in the narrower
  // type. The range has to be checked on the full int.
  struct Case {
    int year, month, day;
  } cases[] = {{0, 12, 31},    {10000, 1, 1},    {2023, 2, 29},    {1900, 2, 29},    {2024, 4, 31},
               {2024, 0, 1},   {2024, 13, 1},    {2024, 1, 0},     {2024, 1, 32},    {2024, 257, 1},
               {2024, 1, 257}, {2024, 65537, 1}, {2024, 1, 65537}, {2024, -65535, 1}};
  for (auto c : cases) {
    // Caught by hand rather than with EXPECT_THROW, because the message is compared too; reaching
    // the line after the call means that nothing was thrown.
    try {
      MakeDate(c.year, c.month, c.day);
      ADD_FAILURE() << c.year << "-" << c.month << "-" << c.day;
    } catch (const TDateEncodeError& error) {
      EXPECT_STREQ(error.what(), "Invalid argument to date encode");
    }
  }
}

TEST(MonthLength, FollowsTheGregorianLeapYears) {
  struct {
    int year;
    unsigned month, length;
  } cases[] = {{2026, 1, 31},  {2026, 2, 28},  {2024, 2, 29}, {2000, 2, 29}, {1900, 2, 28},
               {2100, 2, 28},  {2400, 2, 29},  {2026, 4, 30}, {2026, 6, 30}, {2026, 9, 30},
               {2026, 11, 30}, {2026, 12, 31}, {1, 1, 31},    {9999, 12, 31}};
  for (const auto& c : cases)
    EXPECT_EQ(MonthLength(c.year, TMonth{c.month}), c.length) << c.month << "/" << c.year;
}

TEST(DateAtOffset, CrossesMonthYearAndLeapBorders) {
  // The offset -36524 is a century of 100 * 365 days plus 24 leap days, 1904 to 1996, as 1900 had
  // none.
  struct Case {
    TCalendarDate from;
    std::int64_t offset;
    TCalendarDate expected;
  } cases[] = {
      {{2024, 3, 1}, -1, {2024, 2, 29}},
      {{2023, 3, 1}, -1, {2023, 2, 28}},
      {{2023, 12, 31}, 1, {2024, 1, 1}},
      {{2024, 1, 1}, 366, {2025, 1, 1}},
      {{2024, 5, 17}, 0, {2024, 5, 17}},
      {{2000, 1, 1}, -36524, {1900, 1, 1}},
      {{1, 1, 2}, -1, {1, 1, 1}},
      {{9999, 12, 30}, 1, {9999, 12, 31}},
      {{2026, 12, 22}, 364, {2027, 12, 21}},
  };
  for (const auto& c : cases) {
    // The start is at 18:00, so an offset that rounded the moment instead of dropping its fraction
    // would land a day late.
    TMoment from = MakeDate(c.from.year, c.from.month, c.from.day) + 0.75;
    EXPECT_EQ(SplitDate(DateAtOffset(c.offset, from)), c.expected) << c.offset;
  }
}

TEST(DateAtOffset, GivesMidnight) {
  TMoment noon = MakeDate(2026, 12, 22) + 0.5;
  EXPECT_EQ(DateAtOffset(0, noon), MakeDate(2026, 12, 22));
}

TEST(DateAtOffset, AgreesWithTheMonthWalkOverCenturies) {
  // The fixed seed repeats the same cases on each run with the same library, so a failure can be
  // reproduced.
  std::mt19937 random(20261222);
  // 800000 days are about 2190 years, so starts from 2200 to 7000 stay within the years 1 to 9999.
  // Days stop at 28 because every month has them.
  std::uniform_int_distribution<std::int64_t> offsets(-800000, 800000);
  std::uniform_int_distribution<int> years(2200, 7000), months(1, 12), days(1, 28);
  for (int i = 0; i < 3000; ++i) {
    TCalendarDate from{static_cast<std::uint16_t>(years(random)),
                       static_cast<std::uint16_t>(months(random)),
                       static_cast<std::uint16_t>(days(random))};
    std::int64_t offset = offsets(random);
    EXPECT_EQ(SplitDate(DateAtOffset(offset, MakeDate(from.year, from.month, from.day))),
              WalkMonths(from, offset));
  }
}

TEST(DateAtOffset, RefusesToLeaveTheYears1To9999) {
  TMoment today = MakeDate(2026, 12, 22);
  // The offsets are derived from the limits themselves: the exact distance must still work, and
  // one day more must throw.
  std::int64_t toLast = kLastDayNumber - DayNumber(today);
  std::int64_t toFirst = kFirstDayNumber - DayNumber(today);
  EXPECT_EQ(SplitDate(DateAtOffset(toLast, today)), (TCalendarDate{9999, 12, 31}));
  EXPECT_EQ(SplitDate(DateAtOffset(toFirst, today)), (TCalendarDate{1, 1, 1}));
  EXPECT_THROW(DateAtOffset(toLast + 1, today), TDateEncodeError);
  EXPECT_THROW(DateAtOffset(toFirst - 1, today), TDateEncodeError);
  // INT32_MAX plus a positive day number no longer fits 32 bits, so the range check must hold for
  // a sum of that size as well.
  EXPECT_THROW(DateAtOffset(INT32_MAX, today), TDateEncodeError);
  EXPECT_THROW(DateAtOffset(INT32_MIN, today), TDateEncodeError);
}

TEST(DaysLived, CountsWholeDaysWithTheTimeOfDay) {
  // The result is the distance in either direction with its fraction cut off: from 2 January
  // 18:00, 1 January is 1.75 days away and gives 1, as does 4 January at 1.25 days.
  TMoment evening = MakeDate(2000, 1, 2) + 0.75;
  EXPECT_EQ(DaysLived(evening, MakeDate(2000, 1, 1)), 1);
  EXPECT_EQ(DaysLived(evening, MakeDate(2000, 1, 3)), 0);  // 0.25 of a day ahead
  EXPECT_EQ(DaysLived(evening, MakeDate(2000, 1, 4)), 1);
  EXPECT_EQ(DaysLived(MakeDate(2000, 1, 2), MakeDate(2000, 1, 4)), 2);  // exactly midnight
  // 46 years of 365 days are 16790, plus 11 leap days from 1984 to 2024, less the 2 days still
  // missing to the 24th: 16799.
  EXPECT_EQ(DaysLived(MakeDate(2026, 12, 22) + 0.1, MakeDate(1980, 12, 24)), 16799);
}

TEST(Weekdays, SundayIsOneAndWeekendsAreSaturdayAndSunday) {
  struct Case {
    int day;  // of December 2026, which begins on a Tuesday
    int weekday;
    bool weekend;
  } cases[] = {{18, 6, false}, {19, 7, true}, {20, 1, true}, {21, 2, false}, {22, 3, false}};
  for (auto c : cases) {
    // Just before midnight, the moment must still count as its own day and not be rounded to the
    // next.
    TMoment date = MakeDate(2026, 12, c.day) + 0.99;
    EXPECT_EQ(WeekdayOf(date), c.weekday) << c.day;
    EXPECT_EQ(IsWeekend(date), c.weekend) << c.day;
  }
  // Day number 1 is a Monday, so Sundays have day numbers divisible by seven.
  EXPECT_EQ(WeekdayOf(MakeDate(1, 1, 1)), 2);  // proleptic Gregorian: a Monday
}

// The local date and time, by the C library's own reading of the clock, in
// the time zone farthest ahead of UTC (14 hours) and one behind it: on a
// machine kept in UTC, a clock read in UTC would pass unnoticed.
TEST(Now, IsTheLocalDateAndTimeOfTheClock) {
  // The value is copied, since setenv may invalidate what getenv returned; afterwards the pointer
  // only tells whether TZ was set at all.
  const char* previous = std::getenv("TZ");
  std::string kept = previous ? previous : "";
  for (const char* zone : {"Pacific/Kiritimati", "America/Los_Angeles", "UTC"}) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    // Read before Now, and in whole seconds, so Now is expected slightly later; the tolerance
    // takes up the difference.
    std::time_t before = std::time(nullptr);
    TMoment now = Now();
    std::tm local{};
    ::localtime_r(&before, &local);
    // The C library counts years from 1900 and months from 0. The seconds since midnight become a
    // fraction of a day: noon is 43200 / 86400 = 0.5.
    TMoment expected = MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                       (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
    EXPECT_NEAR(now, expected, 5.0 / 86400) << zone;  // within five seconds
  }
  // A TZ that was unset is removed again, as an empty one is a different setting. The checks above
  // are EXPECT, which do not return early, so a failed one still gets here.
  if (previous)
    ::setenv("TZ", kept.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace kalmora
