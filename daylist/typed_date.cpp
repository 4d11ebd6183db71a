/*
 * Turns what a user types as a date into a calendar date or a Czech sentence saying why not.
 * ReadTypedDate looks only at the form, choosing between a run of digits and parts split at full
 * stops, and gives the numbers with the count of year digits. ReadNoteDate and ReadBirthday then
 * apply their own rules to these, and the first rule that fails decides the sentence. NextDateOn
 * works apart from this, trying one year after another for a day and month.
 */
#include "daylist/typed_date.h"

#include <algorithm>
#include <vector>

#include "daylist/new_note.h"

namespace kalmora {
namespace {

// True for an empty text as well, so callers must handle that case themselves.
bool IsDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One to `most` digits.
std::optional<unsigned> Number(std::string_view digits, std::size_t most) {
  // The callers pass 2 or 4 as `most`, so the value stays at 9999 or below and cannot overflow.
  if (digits.empty() || digits.size() > most || !IsDigits(digits)) return std::nullopt;
  unsigned value = 0;
  for (char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
  return value;
}

// Gives one part more than there are full stops, empty ones included: "5.3." gives "5", "3" and
// "". The parts are views into `text` and live no longer than its characters.
std::vector<std::string_view> SplitAtFullStops(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    std::size_t stop = text.find('.', start);
    // With no further full stop, `stop` is npos and the count is huge; substr cuts it at the end
    // of the text.
    parts.push_back(text.substr(start, stop - start));
    if (stop == std::string_view::npos) return parts;
    start = stop + 1;
  }
}

// "0503", "05032027": day, month and the year in pairs and fours.
std::optional<TTypedDate> ReadDigitRun(std::string_view run) {
  if (run.size() != 4 && run.size() != 8) return std::nullopt;
  // Number is dereferenced unchecked: the run must hold digits only, which ReadTypedDate has
  // tested, and the pieces have exactly the lengths allowed.
  TTypedDate date{.day = TDay{*Number(run.substr(0, 2), 2)},
                  .month = TMonth{*Number(run.substr(2, 2), 2)}};
  if (run.size() == 8) {
    date.year = static_cast<int>(*Number(run.substr(4), 4));
    date.yearDigits = 4;
  }
  return date;
}

// "5.3.2027." splits into four parts and keeps three. "5." has only two, so its empty part stays
// and fails as a month; "5.3.2027.1" keeps four and is refused.
std::optional<TTypedDate> ReadDottedDate(std::string_view text) {
  std::vector<std::string_view> parts = SplitAtFullStops(text);
  // A closing full stop leaves an empty last part.
  if (parts.size() > 2 && parts.back().empty()) parts.pop_back();
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  std::optional<unsigned> day = Number(parts[0], 2);
  std::optional<unsigned> month = Number(parts[1], 2);
  if (!day || !month) return std::nullopt;
  TTypedDate date{.day = TDay{*day}, .month = TMonth{*month}};
  if (parts.size() == 3) {
    std::optional<unsigned> year = Number(parts[2], 4);
    if (!year) return std::nullopt;
    date.year = static_cast<int>(*year);
    // The count is kept because the number alone cannot tell "80" from "0080", and the readers ask
    // for four digits as typed.
    date.yearDigits = static_cast<int>(parts[2].size());
  }
  return date;
}

// Fills with zeros on the left, 3 to "0003", and leaves longer numbers whole; the comparison keeps
// the unsigned subtraction from wrapping around.
std::string Padded(int number, std::size_t digits) {
  std::string text = std::to_string(number);
  return std::string(text.size() < digits ? digits - text.size() : 0, '0') + text;
}

// "31.2." or "31.2.1980", as the refusals name a date.
std::string DateText(const TTypedDate& date) {
  std::string text =
      std::to_string(unsigned{date.day}) + "." + std::to_string(unsigned{date.month}) + ".";
  // Decided by the digits typed, not by the year's value, so a typed year 0000 is still shown:
  // "1.1.0000".
  return date.yearDigits ? text + Padded(date.year, 4) : text;
}

// Checks nothing, so the result may be a day that does not exist; NextDateOn validates the same
// numbers before using it.
TCalendarDate CalendarDate(int year, TDay day, TMonth month) {
  return {static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(unsigned{month}),
          static_cast<std::uint16_t>(unsigned{day})};
}

TCalendarDate CalendarDate(const TTypedDate& date) {
  return CalendarDate(date.year, date.day, date.month);
}

bool IsFuture(const TCalendarDate& date, const TCalendarDate& today) {
  // Months stay below 13 and days below 32, so a later date has the larger number: 24 December
  // 2026 gives 843224 and 1 January 2027 gives 843265.
  auto order = [](const TCalendarDate& d) { return (d.year * 13 + d.month) * 32 + d.day; };
  return order(date) > order(today);
}

TDateReading<TCalendarDate> Refused(std::string refusal) { return {std::nullopt, refusal}; }

}  // namespace

std::optional<TTypedDate> ReadTypedDate(std::string_view text) {
  // An empty text also goes this way and is refused there for its length.
  if (IsDigits(text)) return ReadDigitRun(text);
  return ReadDottedDate(text);
}

TDateReading<TCalendarDate> ReadNoteDate(std::string_view text) {
  if (text.empty()) return Refused("Napište datum jako den.měsíc., například 24.12.");
  std::optional<TTypedDate> date = ReadTypedDate(text);
  if (!date)
    return Refused(std::string(text) + " není datum ve tvaru den.měsíc., například 24.12.");
  // Tested before the date itself, so "5.3.27" is told about its year and not that the day does
  // not exist.
  if (date->yearDigits != 0 && date->yearDigits != 4)
    return Refused("Rok napište celý, čtyřmi číslicemi, nebo ho vynechte");
  // With a year the exact date must exist; without one the day and month need only be possible in
  // some year, so "29.2." passes and "30.2." does not.
  bool real = !date->day.IsEvery() && !date->month.IsEvery() &&
              (date->yearDigits ? IsValidDate(date->year, date->month, date->day)
                                : IsPossibleNoteDate(date->day, date->month));
  if (!real) return Refused(DateText(*date) + " není den v roce");
  return {CalendarDate(*date), {}};
}

TDateReading<TCalendarDate> ReadBirthday(std::string_view text, const TCalendarDate& today) {
  if (text.empty())
    return Refused("Napište datum narození jako den.měsíc.rok, například 24.12.1980");
  std::optional<TTypedDate> date = ReadTypedDate(text);
  if (!date)
    return Refused(std::string(text) + " není datum ve tvaru den.měsíc.rok, například 24.12.1980");
  // A missing year gets its own sentence, so it must be caught before the general test for four
  // digits.
  if (date->yearDigits == 0) return Refused("Chybí rok narození, například 24.12.1980");
  if (date->yearDigits != 4) return Refused("Rok napište celý, čtyřmi číslicemi, například 1980");
  if (!IsValidDate(date->year, date->month, date->day))
    return Refused(DateText(*date) + " není den v roce");
  // Only days after `today` are refused. The date is known to exist by now, so 31.2. of a future
  // year is reported as no real day instead.
  if (IsFuture(CalendarDate(*date), today))
    return Refused(DateText(*date) + " je v budoucnosti, narozeniny mohou být nejpozději dnes");
  return {CalendarDate(*date), {}};
}

std::optional<TCalendarDate> NextDateOn(TDay day, TMonth month, const TCalendarDate& from) {
  // Within eight years every possible day.month comes (29.2. across 2096-2104).
  for (int year = from.year; year <= std::min(from.year + 8, kLastYear); ++year) {
    TCalendarDate date = CalendarDate(year, day, month);
    // In the first year the day may already have passed, and then `from` is later than `date`; an
    // equal date is returned. 29.2. fails the validity test until a leap year comes.
    if (IsValidDate(year, month, day) && !IsFuture(from, date)) return date;
  }
  return std::nullopt;
}

}  // namespace kalmora
