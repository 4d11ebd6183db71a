#pragma once

#include <string>
#include <string_view>

#include "daylist/moment.h"

namespace kalmora {

// The Czech public holidays (zákon č. 245/2000 Sb., o státních svátcích, as
// it stands), days off like the weekend: 1.1., Velký pátek (from 2016),
// Velikonoční pondělí, 1.5., 8.5., 5.7., 6.7., 28.9., 28.10., 17.11.,
// 24.12., 25.12. and 26.12., from 2000, the year of the law, on. Their names
// are the law's as it stands, for every year.

// Easter Sunday of a year (1583 to 9999) by the Gregorian rule.
TCalendarDate EasterSunday(int year);

// A day off by the law, under the names the law gives it: as a "státní
// svátek" (§ 1) and as an "ostatní svátek" (§ 2). 1.1. is both.
struct THoliday {
  std::string_view stateName;
  std::string_view otherName;

  bool IsDayOff() const { return !stateName.empty() || !otherName.empty(); }
};

THoliday HolidayOn(const TCalendarDate& date);
bool IsPublicHoliday(const TCalendarDate& date);

// The holiday's name as the user reads it: "Den české státnosti"; 1.1. has
// both of its names. Empty on a day that is no holiday.
std::string HolidayName(const THoliday& holiday);
// The name with what kind of holiday it is: "státní svátek: Den české
// státnosti", "ostatní svátek: Štědrý den".
std::string HolidayDescription(const THoliday& holiday);

// The name of a holiday whose date moves with Easter, which the name-day
// file cannot hold: "Velký pátek" or "Velikonoční pondělí"; empty on any
// other day.
std::string_view MovableHolidayName(const TCalendarDate& date);

// A name-day field as every front end shows it: the day's names, then a
// movable holiday's name after ", ".
std::string NameDayField(std::string_view names, std::string_view holiday);

}  // namespace kalmora
