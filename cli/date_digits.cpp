#include "cli/date_digits.h"

namespace kalmora {

char* PutDigits(char* at, unsigned value, int width) {
  for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
  return at + width;
}

namespace {

// Dates are formatted for every row of a calendar: by hand, which printf's
// parsing of its format would take five times as long for.
std::string DigitsOf(const TCalendarDate& date, const char* separator) {
  char text[10];
  char* at = PutDigits(text, date.year, 4);
  if (*separator) *at++ = *separator;
  at = PutDigits(at, date.month, 2);
  if (*separator) *at++ = *separator;
  at = PutDigits(at, date.day, 2);
  return std::string(text, at);
}

}  // namespace

std::string IsoDate(const TCalendarDate& date) { return DigitsOf(date, "-"); }

std::string CompactDate(const TCalendarDate& date) { return DigitsOf(date, ""); }

}  // namespace kalmora
