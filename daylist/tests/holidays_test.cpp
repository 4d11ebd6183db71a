/*
 * Checks the Easter reckoning and the Czech public holidays built on it. EasterSunday is compared
 * with a table of known dates, and the movable holidays follow from it: Velký pátek two days
 * before, Velikonoční pondělí one day after. One test then picks single dates around the years in
 * which the law changes, and another walks whole years through HolidayOn, so that a day off too
 * many fails as surely as one missing. The texts put together from the names are checked last in
 * each.
 */
#include "daylist/holidays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
    // The braces do not allow an int variable to narrow to 16 bits, hence the casts. The
    // parentheses around the whole value keep the macro from taking its commas as argument
    // separators.
    EXPECT_EQ(easter, (TCalendarDate{static_cast<std::uint16_t>(d.year),
                                     static_cast<std::uint16_t>(d.month),
                                     static_cast<std::uint16_t>(d.day)}))
        << d.year;
  }
}

// The law from 2000 on, Velký pátek from 2016.
TEST(PublicHolidays, FollowTheLawOfTheirYear) {
  // An empty movable name goes with ordinary days and with holidays of fixed date alike, so the
  // flag is needed to tell them apart. Each year of change is tested from both sides: Easter 2015
  // is 5 April, and the Friday before it is no holiday while the Monday after it is; in 1999
  // neither 1 January nor Easter Monday counts.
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
  // The separator appears only between two texts that are both there, so an empty one leaves no
  // stray comma.
  EXPECT_EQ(NameDayField("Emanuel", "Velký pátek"), "Emanuel, Velký pátek");
  EXPECT_EQ(NameDayField("", "Velký pátek"), "Velký pátek");
  EXPECT_EQ(NameDayField("Taťána", ""), "Taťána");
}

// Every day of a few years, against the law's list (§ 1 státní svátky, § 2
// ostatní svátky; 1.1. in both), Velký pátek and Velikonoční pondělí on the
// dates python-dateutil's easter() gives, Velký pátek only from 2016.
TEST(PublicHolidays, EveryDayOffOfAYearHasTheLawsName) {
  // A day off has a state name, another name or both, and an empty string means that it has none
  // of that kind.
  struct TNamed {
    int month, day;
    const char* state;
    const char* other;
  };
  const TNamed fixed[] = {
      {1, 1, "Den obnovy samostatného českého státu", "Nový rok"},
      {5, 1, "", "Svátek práce"},
      {5, 8, "Den vítězství", ""},
      {7, 5, "Den slovanských věrozvěstů Cyrila a Metoděje", ""},
      {7, 6, "Den upálení mistra Jana Husa", ""},
      {9, 28, "Den české státnosti", ""},
      {10, 28, "Den vzniku samostatného československého státu", ""},
      {11, 17, "Den boje za svobodu a demokracii a Mezinárodní den studentstva", ""},
      {12, 24, "", "Štědrý den"},
      {12, 25, "", "1. svátek vánoční"},
      {12, 26, "", "2. svátek vánoční"},
  };
  // The Easter days are written out instead of being derived from EasterSunday, so a mistake there
  // cannot hide itself. In 2024 they fall in two months: Easter is 31 March, Friday the 29th and
  // Monday 1 April.
  struct {
    int year;
    TNamed goodFriday, easterMonday;  // a month of 0: no holiday that year
  } years[] = {
      {2015, {0, 0, "", ""}, {4, 6, "", "Velikonoční pondělí"}},
      {2016, {3, 25, "", "Velký pátek"}, {3, 28, "", "Velikonoční pondělí"}},
      {2024, {3, 29, "", "Velký pátek"}, {4, 1, "", "Velikonoční pondělí"}},
      {2026, {4, 3, "", "Velký pátek"}, {4, 6, "", "Velikonoční pondělí"}},
      {2027, {3, 26, "", "Velký pátek"}, {3, 29, "", "Velikonoční pondělí"}},
      {2038, {4, 23, "", "Velký pátek"}, {4, 26, "", "Velikonoční pondělí"}},
  };
  for (const auto& y : years) {
    // Each year starts from a fresh copy of the 11 fixed days. Adding the movable ones gives 13,
    // or 12 for 2015, which has no Velký pátek.
    std::vector<TNamed> expected(std::begin(fixed), std::end(fixed));
    for (const TNamed& movable : {y.goodFriday, y.easterMonday})
      if (movable.month) expected.push_back(movable);
    int found = 0;
    // MonthLength takes the year as well, so 29 February is visited in 2016 and 2024.
    for (std::uint16_t month = 1; month <= 12; ++month)
      for (std::uint16_t day = 1; day <= MonthLength(y.year, TMonth{month}); ++day) {
        TCalendarDate date{static_cast<std::uint16_t>(y.year), month, day};
        THoliday holiday = HolidayOn(date);
        auto named = std::find_if(expected.begin(), expected.end(), [&](const TNamed& n) {
          return n.month == month && n.day == day;
        });
        std::string where =
            std::to_string(day) + "." + std::to_string(month) + "." + std::to_string(y.year);
        // This has to be ASSERT, which leaves the test on failure. With EXPECT, a day off that is
        // not in the list would go on to the lines below and read through the end iterator.
        ASSERT_EQ(holiday.IsDayOff(), named != expected.end()) << where;
        if (!holiday.IsDayOff()) continue;
        ++found;
        EXPECT_EQ(holiday.stateName, named->state) << where;
        EXPECT_EQ(holiday.otherName, named->other) << where;
      }
    // The walk only meets dates that exist, so an expected entry with an impossible date, or two
    // entries on one day, would go unnoticed without this count.
    EXPECT_EQ(found, static_cast<int>(expected.size())) << y.year;
  }
  // The name as the user reads it, and with its kind.
  THoliday newYear = HolidayOn({2027, 1, 1}), christmasEve = HolidayOn({2027, 12, 24});
  // When a day has both names, the state one comes first.
  EXPECT_EQ(HolidayName(newYear), "Den obnovy samostatného českého státu, Nový rok");
  // The kind in front follows from which of the two names is filled in; a day with neither gives
  // an empty text, without a bare label.
  EXPECT_EQ(HolidayDescription(HolidayOn({2027, 9, 28})), "státní svátek: Den české státnosti");
  EXPECT_EQ(HolidayDescription(christmasEve), "ostatní svátek: Štědrý den");
  EXPECT_EQ(HolidayDescription(HolidayOn({2027, 9, 29})), "");
}

}  // namespace
}  // namespace kalmora
