/*
 * Writes calendar days as the short and long texts a user sees, and reads short dates back. The
 * writing side splits a moment into day, month and year and joins them with dots or with the
 * convention's names. The reading side runs a cursor over the text, assigns the numbers by the
 * convention's order and takes a missing or short year from the current one. ParseDate makes up to
 * two such readings and throws when both fail.
 */
#include "daylist/date_text.h"

#include <cctype>
#include <charconv>
#include <optional>

#include "daylist/errors.h"

namespace kalmora {
namespace {

constexpr std::array<const char*, 12> kEnglishMonths{
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 7> kEnglishWeekdays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};

TDateConventions MakeCzechConventions() {
  return {TDateOrder::doDayMonthYear,
          '.',
          {"leden", "únor", "březen", "duben", "květen", "červen", "červenec", "srpen", "září",
           "říjen", "listopad", "prosinec"},
          {"neděle", "pondělí", "úterý", "středa", "čtvrtek", "pátek", "sobota"}};
}

std::string NameOr(const std::string& name, const char* fallback) {
  return name.empty() ? std::string(fallback) : name;
}

// A year below 1000 gets leading zeros: 33 gives "0033". The size is tested first because the
// unsigned 4 - size would wrap.
std::string PaddedYear(int year) {
  std::string digits = std::to_string(year);
  return std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
}

// A cursor over the text of a short date; blanks may stand before every
// number and every separator.
class TDateScanner {
 public:
  TDateScanner(std::string_view text, char separator) : text_(text), separator_(separator) {}

  struct TNumber {
    int value;
    int digits;
  };

  // 1 to 4 decimal digits.
  std::optional<TNumber> Number() {
    SkipBlanks();
    TNumber number{0, 0};
    // Stopping at four digits keeps the value at 9999 or less. In "20265" the 5 stays unread, and
    // AtEnd() later turns the text down.
    while (number.digits < 4 && pos_ < text_.size() && IsDigit(text_[pos_])) {
      number.value = number.value * 10 + (text_[pos_++] - '0');
      ++number.digits;
    }
    if (number.digits == 0) return std::nullopt;
    return number;
  }

  bool Separator() {
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == separator_) {
      ++pos_;
      return true;
    }
    return false;
  }

  bool AtEnd() {
    SkipBlanks();
    return pos_ == text_.size();
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }

  std::string_view text_;
  char separator_;
  std::size_t pos_ = 0;
};

// A one- or two-digit year lands within 50 years before to 49 after `currentYear`.
int WindowedYear(int year, int currentYear) {
  // With 2026 as the current year the base is 1976 and its century 1900: 76 gives 1976 and stays,
  // 75 gives 1975, falls below the base and becomes 2075.
  int centuryBase = currentYear - 50;
  year += centuryBase / 100 * 100;
  if (year < centuryBase) year += 100;
  return year;
}

struct TDateParts {
  int year, month, day;
};

std::optional<TDateParts> ScanDate(std::string_view text, TDateOrder order, char separator,
                                   int currentYear) {
  TDateScanner scan(text, separator);
  auto first = scan.Number();
  if (!first || !scan.Separator()) return std::nullopt;
  auto second = scan.Number();
  if (!second) return std::nullopt;

  TDateParts parts{};
  if (scan.Separator()) {
    auto third = scan.Number();
    if (!third) return std::nullopt;
    switch (order) {
      case TDateOrder::doDayMonthYear:
        parts = {third->value, second->value, first->value};
        break;
      case TDateOrder::doMonthDayYear:
        parts = {third->value, first->value, second->value};
        break;
      case TDateOrder::doYearMonthDay:
        parts = {first->value, second->value, third->value};
        break;
    }
    // The digits as written decide, not the value: a year "26" is moved near the current one,
    // while "0026" stays year 26.
    int yearDigits = order == TDateOrder::doYearMonthDay ? first->digits : third->digits;
    if (yearDigits <= 2) parts.year = WindowedYear(parts.year, currentYear);
    scan.Separator();
  } else if (order == TDateOrder::doDayMonthYear) {
    parts = {currentYear, second->value, first->value};
  } else {
    // Without a year both remaining orders put the month first, so year-month-day also reads 3/5
    // as 5 March.
    parts = {currentYear, first->value, second->value};
  }
  if (!scan.AtEnd()) return std::nullopt;
  // A day that does not exist, such as 31.2.2026, counts as unreadable, so that ParseDate can try
  // its second reading before it throws.
  if (!IsValidDate(parts.year, parts.month, parts.day)) return std::nullopt;
  return parts;
}

}  // namespace

const TDateConventions& CzechConventions() {
  static const TDateConventions czech = MakeCzechConventions();
  return czech;
}

TDateOrder DateOrderFromFormat(std::string_view shortDateFormat) {
  // The first matching letter ends the search: "dd.MM.yyyy" stops at d. The cast is needed because
  // tolower is undefined for a negative char.
  for (char c : shortDateFormat) {
    switch (std::tolower(static_cast<unsigned char>(c))) {
      case 'd':
        return TDateOrder::doDayMonthYear;
      case 'm':
        return TDateOrder::doMonthDayYear;
      case 'y':
      case 'e':
        return TDateOrder::doYearMonthDay;
    }
  }
  return TDateOrder::doMonthDayYear;
}

std::string RowDateText(TMoment moment) { return RowDateText(SplitDate(moment)); }

std::string RowDateText(const TCalendarDate& date) {
  // Day and month take at most two digits each, so "31.12." needs six of the eight bytes. to_chars
  // writes no closing NUL, hence the string made from two pointers.
  char text[8];
  char* end = std::to_chars(text, text + 2, date.day).ptr;
  *end++ = '.';
  end = std::to_chars(end, end + 2, date.month).ptr;
  *end++ = '.';
  return std::string(text, end);
}

std::string CaptionDateText(TMoment moment, const TDateConventions& conventions) {
  TCalendarDate date = SplitDate(moment);
  int weekday = WeekdayOf(moment);
  return "Dnes je " + std::to_string(date.day) + ". " +
         NameOr(conventions.monthNames[date.month - 1], kEnglishMonths[date.month - 1]) + " " +
         PaddedYear(date.year) + " - " +
         NameOr(conventions.weekdayNames[weekday - 1], kEnglishWeekdays[weekday - 1]);
}

// The locale's convention decides; only a text it cannot read is tried as
// day.month.year, the form the settings file's own label names, so that the
// file reads back under every locale and nothing valid changes meaning.
TMoment ParseDate(std::string_view text, const TDateConventions& conventions, TMoment now) {
  int currentYear = SplitDate(now).year;
  auto parts = ScanDate(text, conventions.order, conventions.separator, currentYear);
  // Under month.day.year with dots, 3.4.2026 stays 4 March, but 24.12.2026 has no month 24 and is
  // read here as 24 December.
  if (!parts) parts = ScanDate(text, TDateOrder::doDayMonthYear, '.', currentYear);
  if (!parts) throw TDateError(text);
  return MakeDate(parts->year, parts->month, parts->day);
}

}  // namespace kalmora
