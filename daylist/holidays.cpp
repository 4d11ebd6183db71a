#include "daylist/holidays.h"

#include <chrono>
#include <cstdint>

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

// Which fixed holiday falls on each day of the year, as an index into
// kFixedHolidays plus one (0: none), so that a row looks its day up at once.
struct TFixedHolidayDays {
  std::uint8_t index[13][32]{};
};
constexpr TFixedHolidayDays kFixedHolidayDays = [] {
  TFixedHolidayDays days;
  std::uint8_t index = 0;
  for (const TFixedHoliday& fixed : kFixedHolidays)
    days.index[unsigned{fixed.month}][unsigned{fixed.day}] = ++index;
  return days;
}();

// Days since the last day of February, for March and April, where Easter
// and the holidays it moves fall: steps of a day are steps of one.
constexpr int DayOfSpring(unsigned month, unsigned day) {
  return static_cast<int>(day) + (month == 4 ? 31 : 0);
}

struct TMonthDay {
  int month;
  int day;
};

// The anonymous Gregorian computus (Meeus, Astronomical Algorithms).
constexpr TMonthDay Computus(int year) {
  int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
  int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
  int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
  int m = (a + 11 * h + 22 * l) / 451;
  return {(h + l - 7 * m + 114) / 31, (h + l - 7 * m + 114) % 31 + 1};
}

// Easter Sunday of every year with holidays, worked out once, as it is
// built: a row of March or April looks its year up.
struct TEasterDays {
  std::uint8_t dayOfSpring[kLastYear - kFirstHolidayYear + 1]{};
};
constexpr TEasterDays kEasterDays = [] {
  TEasterDays easter;
  for (int year = kFirstHolidayYear; year <= kLastYear; ++year) {
    auto [month, day] = Computus(year);
    easter.dayOfSpring[year - kFirstHolidayYear] = static_cast<std::uint8_t>(
        DayOfSpring(static_cast<unsigned>(month), static_cast<unsigned>(day)));
  }
  return easter;
}();

}  // namespace

TCalendarDate EasterSunday(int year) {
  auto [month, day] = Computus(year);
  return {static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
          static_cast<std::uint16_t>(day)};
}

std::string_view MovableHolidayName(const TCalendarDate& date) {
  if (date.year < kFirstHolidayYear || date.year > kLastYear || date.month < 3 || date.month > 4)
    return {};
  int easter = kEasterDays.dayOfSpring[date.year - kFirstHolidayYear];
  int spring = DayOfSpring(date.month, date.day);
  if (date.year >= kFirstGoodFridayYear && spring == easter - 2) return "Velký pátek";
  if (spring == easter + 1) return "Velikonoční pondělí";
  return {};
}

THoliday HolidayOn(const TCalendarDate& date) {
  if (date.year < kFirstHolidayYear || date.month > 12 || date.day > 31) return {};
  if (std::uint8_t fixed = kFixedHolidayDays.index[date.month][date.day])
    return kFixedHolidays[fixed - 1].holiday;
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
