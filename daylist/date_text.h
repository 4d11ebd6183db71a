#pragma once

#include <array>
#include <string>
#include <string_view>

#include "daylist/moment.h"

namespace kalmora {

enum class TDateOrder { doDayMonthYear, doMonthDayYear, doYearMonthDay };

// The date conventions of the user's locale, handed in by the caller so that
// the core never asks the system itself. Texts are UTF-8.
struct TDateConventions {
  TDateOrder order = TDateOrder::doMonthDayYear;
  char separator = '/';
  std::array<std::string, 12> monthNames;   // nominative, January first
  std::array<std::string, 7> weekdayNames;  // Sunday first
};

// Day.month.year with the Czech month and weekday names.
const TDateConventions& CzechConventions();

// The order of a short date format: the first of d, m, y or e decides.
TDateOrder DateOrderFromFormat(std::string_view shortDateFormat);

// "d.m." - 5 March gives "5.3.".
std::string RowDateText(TMoment moment);
std::string RowDateText(const TCalendarDate& date);

// "Dnes je 22. prosinec 2026 - úterý"; a missing name falls back to English.
std::string CaptionDateText(TMoment moment, const TDateConventions& conventions);

// Reads `text` as a short date of the convention; two-digit years and a
// missing year are placed relative to the year of `now`. Throws TDateError.
TMoment ParseDate(std::string_view text, const TDateConventions& conventions, TMoment now);

}  // namespace kalmora
