#include "daylist/holidays.h"

#include <chrono>

namespace kalmora {
namespace {

constexpr int kFirstHolidayYear = 2000;     // zákon č. 245/2000 Sb.
constexpr int kFirstGoodFridayYear = 2016;  // its amendment of 2015

struct TFixedHoliday {
  int month, day;
  THoliday holiday;
};
constexpr TFixedHoliday kFixedHolidays[] = {
    {1, 1, {"Den obnovy samostatného českého státu", "Nový rok"}},
    {5, 1, {"", "Svátek práce"}},
    {5, 8, {"Den vítězství", ""}},
    {7, 5, {"Den slovanských věrozvěstů Cyrila a Metoděje", ""}},
    {7, 6, {"Den upálení mistra Jana Husa", ""}},
    {9, 28, {"Den české státnosti", ""}},
    {10, 28, {"Den vzniku samostatného československého státu", ""}},
    {11, 17, {"Den boje za svobodu a demokracii a Mezinárodní den studentstva", ""}},
    {12, 24, {"", "Štědrý den"}},
    {12, 25, {"", "1. svátek vánoční"}},
    {12, 26, {"", "2. svátek vánoční"}},
};

std::chrono::sys_days Days(const TCalendarDate& date) {
  using namespace std::chrono;
  return sys_days{year{date.year} / month{date.month} / day{date.day}};
}

bool SameDate(const TCalendarDate& a, std::chrono::sys_days b) { return Days(a) == b; }

}  // namespace

// The anonymous Gregorian computus (Meeus, Astronomical Algorithms).
TCalendarDate EasterSunday(int year) {
  int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
  int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
  int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
  int m = (a + 11 * h + 22 * l) / 451;
  int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
  return {static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
          static_cast<std::uint16_t>(day)};
}

std::string_view MovableHolidayName(const TCalendarDate& date) {
  if (date.year < kFirstHolidayYear || date.month < 3 || date.month > 4) return {};
  std::chrono::sys_days easter = Days(EasterSunday(date.year));
  if (date.year >= kFirstGoodFridayYear && SameDate(date, easter - std::chrono::days{2}))
    return "Velký pátek";
  if (SameDate(date, easter + std::chrono::days{1})) return "Velikonoční pondělí";
  return {};
}

THoliday HolidayOn(const TCalendarDate& date) {
  if (date.year < kFirstHolidayYear) return {};
  for (const TFixedHoliday& fixed : kFixedHolidays)
    if (date.month == fixed.month && date.day == fixed.day) return fixed.holiday;
  return {.stateName = {}, .otherName = MovableHolidayName(date)};
}

bool IsPublicHoliday(const TCalendarDate& date) { return HolidayOn(date).IsDayOff(); }

std::string HolidayName(const THoliday& holiday) {
  return NameDayField(holiday.stateName, holiday.otherName);
}

std::string HolidayDescription(const THoliday& holiday) {
  if (!holiday.IsDayOff()) return {};
  return (holiday.stateName.empty() ? "ostatní svátek: " : "státní svátek: ") +
         HolidayName(holiday);
}

std::string NameDayField(std::string_view names, std::string_view holiday) {
  std::string field(names);
  if (holiday.empty()) return field;
  if (!field.empty()) field += ", ";
  field += holiday;
  return field;
}

}  // namespace kalmora
