#include "daylist/holidays.h"

#include <chrono>

namespace kalmora {
namespace {

constexpr int kFirstHolidayYear = 2000;     // zákon č. 245/2000 Sb.
constexpr int kFirstGoodFridayYear = 2016;  // its amendment of 2015

struct TFixedHoliday {
  int month, day;
};
constexpr TFixedHoliday kFixedHolidays[] = {{1, 1},   {5, 1},   {5, 8},   {7, 5},
                                            {7, 6},   {9, 28},  {10, 28}, {11, 17},
                                            {12, 24}, {12, 25}, {12, 26}};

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

bool IsPublicHoliday(const TCalendarDate& date) {
  if (date.year < kFirstHolidayYear) return false;
  for (const TFixedHoliday& holiday : kFixedHolidays)
    if (date.month == holiday.month && date.day == holiday.day) return true;
  return !MovableHolidayName(date).empty();
}

std::string NameDayField(std::string_view names, std::string_view holiday) {
  std::string field(names);
  if (holiday.empty()) return field;
  if (!field.empty()) field += ", ";
  field += holiday;
  return field;
}

}  // namespace kalmora
