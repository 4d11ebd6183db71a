#include "daylist/holidays.h"

#include <gtest/gtest.h>

namespace kalmora {
namespace {

// Easter Sunday as two independent reckonings give it, which agree on every
// year here: python-dateutil's easter() and the BSD calendar's `ncal -e`.
// 2000 to 2040, and the rule's edge years: the first Gregorian Easter
// (1583), the earliest date (22 March: 1761, 1818, 2285), the latest
// (25 April: 1943, 2038), centuries that are and are not leap years, and
// the last year the list reaches.
TEST(EasterSunday, FallsOnThePublishedDates) {
  struct {
    int year, month, day;
  } dates[] = {{1583, 4, 10}, {1600, 4, 2},  {1700, 4, 11}, {1761, 3, 22}, {1818, 3, 22},
               {1943, 4, 25}, {1954, 4, 18}, {2000, 4, 23}, {2001, 4, 15}, {2002, 3, 31},
               {2003, 4, 20}, {2004, 4, 11}, {2005, 3, 27}, {2006, 4, 16}, {2007, 4, 8},
               {2008, 3, 23}, {2009, 4, 12}, {2010, 4, 4},  {2011, 4, 24}, {2012, 4, 8},
               {2013, 3, 31}, {2014, 4, 20}, {2015, 4, 5},  {2016, 3, 27}, {2017, 4, 16},
               {2018, 4, 1},  {2019, 4, 21}, {2020, 4, 12}, {2021, 4, 4},  {2022, 4, 17},
               {2023, 4, 9},  {2024, 3, 31}, {2025, 4, 20}, {2026, 4, 5},  {2027, 3, 28},
               {2028, 4, 16}, {2029, 4, 1},  {2030, 4, 21}, {2031, 4, 13}, {2032, 3, 28},
               {2033, 4, 17}, {2034, 4, 9},  {2035, 3, 25}, {2036, 4, 13}, {2037, 4, 5},
               {2038, 4, 25}, {2039, 4, 10}, {2040, 4, 1},  {2285, 3, 22}, {2495, 4, 10},
               {3000, 4, 13}, {4200, 4, 20}, {5000, 3, 30}, {8000, 4, 2},  {9999, 3, 28}};
  for (const auto& d : dates) {
    TCalendarDate easter = EasterSunday(d.year);
    EXPECT_EQ(easter, (TCalendarDate{static_cast<std::uint16_t>(d.year),
                                     static_cast<std::uint16_t>(d.month),
                                     static_cast<std::uint16_t>(d.day)}))
        << d.year;
  }
}

// The law from 2000 on, Velký pátek from 2016.
TEST(PublicHolidays, FollowTheLawOfTheirYear) {
  struct {
    TCalendarDate date;
    bool holiday;
    const char* movable;
  } days[] = {
      {{2027, 3, 26}, true, "Velký pátek"},
      {{2027, 3, 29}, true, "Velikonoční pondělí"},
      {{2027, 3, 28}, false, ""},
      {{2027, 3, 27}, false, ""},
      {{2026, 4, 3}, true, "Velký pátek"},
      {{2026, 4, 6}, true, "Velikonoční pondělí"},
      {{2016, 3, 25}, true, "Velký pátek"},
      {{2015, 4, 3}, false, ""},
      {{2015, 4, 6}, true, "Velikonoční pondělí"},
      {{2000, 4, 24}, true, "Velikonoční pondělí"},
      {{1999, 4, 5}, false, ""},
      {{1999, 1, 1}, false, ""},
      {{2000, 1, 1}, true, ""},
      {{2027, 5, 1}, true, ""},
      {{2027, 5, 8}, true, ""},
      {{2027, 7, 5}, true, ""},
      {{2027, 7, 6}, true, ""},
      {{2027, 9, 28}, true, ""},
      {{2027, 10, 28}, true, ""},
      {{2027, 11, 17}, true, ""},
      {{2027, 12, 24}, true, ""},
      {{2027, 12, 25}, true, ""},
      {{2027, 12, 26}, true, ""},
      {{2027, 12, 27}, false, ""},
      {{2027, 11, 16}, false, ""},
      {{9999, 3, 29}, true, "Velikonoční pondělí"},
  };
  for (const auto& d : days) {
    std::string shown = std::to_string(d.date.day) + "." + std::to_string(d.date.month) + "." +
                        std::to_string(d.date.year);
    EXPECT_EQ(IsPublicHoliday(d.date), d.holiday) << shown;
    EXPECT_EQ(MovableHolidayName(d.date), d.movable) << shown;
  }
  EXPECT_EQ(NameDayField("Emanuel", "Velký pátek"), "Emanuel, Velký pátek");
  EXPECT_EQ(NameDayField("", "Velký pátek"), "Velký pátek");
  EXPECT_EQ(NameDayField("Taťána", ""), "Taťána");
}

}  // namespace
}  // namespace kalmora
