#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "daylist/moment.h"

namespace kalmora {

// A date as the user types it into a dialog, day first as Czech dates are
// written: "5.3.", "05.03", "5.3.2027", "5.3.2027.", with full stops between
// the parts (one or two digits of day and month, up to four of the year),
// or a run of digits without them read in pairs: "0503" (day, month) or
// "05032027" (day, month, year). Other runs are refused, as "153" could be
// 15.3. or 1.53. No blanks, no other characters.
struct TTypedDate {
  TDay day;
  TMonth month;
  int year = 0;        // as typed; 0 when none was
  int yearDigits = 0;  // 0 when no year was typed
};

// The parts of the text, read only for their form: "31.2." gives 31 and 2.
std::optional<TTypedDate> ReadTypedDate(std::string_view text);

// A reading of a dialog's date: the value, or the Czech sentence that says
// why there is none, for the dialog to show beside its disabled OK.
template <typename T>
struct TDateReading {
  std::optional<T> value;
  std::string refusal;
};

// A note's date: a day and month that come in some year ("29.2." does,
// "30.2." not); a year, where typed, has four digits and makes a real date
// with them ("29.2.2028" but not "29.2.2027"). The year is not part of the
// note: `value` holds it when typed, and 0 otherwise.
TDateReading<TCalendarDate> ReadNoteDate(std::string_view text);

// A birthday: day, month and four digits of the year, a real date up to
// `today`.
TDateReading<TCalendarDate> ReadBirthday(std::string_view text, const TCalendarDate& today);

// The first date on or after `from` that falls on day.month (29.2. waits
// for a leap year), for a note's row; nothing past the year 9999.
std::optional<TCalendarDate> NextDateOn(TDay day, TMonth month, const TCalendarDate& from);

}  // namespace kalmora
