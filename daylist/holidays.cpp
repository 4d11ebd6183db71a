#include "daylist/holidays.h"

#include <chrono>

namespace kalmora {
namespace {

constexpr int kFirstHolidayYear = 2000;     // zákon č. 245/2000 Sb.
constexpr int kFirstGoodFridayYear = 2016;  // its amendment of 2015

using namespace std::chrono_literals;
using std::chrono::December, std::chrono::January, std::chrono::May, std::chrono::July,
    std::chrono::September, std::chrono::October, std::chrono::November;

struct TFixedHoliday {
  TDay day;
  TMonth month;
  THoliday holiday;
};
constexpr TFixedHoliday kFixedHolidays[] = {
    {1d, January, {"Den obnovy samostatného českého státu", "Nový rok"}},
    {1d, May, {"", "Svátek práce"}},
    {8d, May, {"Den vítězství", ""}},
    {5d, July, {"Den slovanských věrozvěstů Cyrila a Metoděje", ""}},
    {6d, July, {"Den upálení mistra Jana Husa", ""}},
    {28d, September, {"Den české státnosti", ""}},
    {28d, October, {"Den vzniku samostatného československého státu", ""}},
    {17d, November, {"Den boje za svobodu a demokracii a Mezinárodní den studentstva", ""}},
    {24d, December, {"", "Štědrý den"}},
    {25d, December, {"", "1. svátek vánoční"}},
    {26d, December, {"", "2. svátek vánoční"}},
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
    if (MonthOf(date) == fixed.month && DayOf(date) == fixed.day) return fixed.holiday;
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
