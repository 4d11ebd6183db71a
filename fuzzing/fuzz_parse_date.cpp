// ParseDate against the reference reading of short dates, in each order of
// the parts with day.month.year where that fails, on the input as it is and
// on a date built from it (with the convention's separator or "."): numbers of
// one to four digits, blanks, separators and now and then a wrong character,
// in a year taken from the input too.
#include <cmath>
#include <string>

#include "daylist/date_text.h"
#include "daylist/errors.h"
#include "fuzzing/fuzz_file.h"
#include "fuzzing/reference.h"

using namespace kalmora;

namespace {

struct TConvention {
  TDateConventions conventions;
  reference::TOrder order;
};

TConvention Convention(TDateOrder order, reference::TOrder referenceOrder, char separator) {
  TDateConventions conventions = CzechConventions();
  conventions.order = order;
  conventions.separator = separator;
  return {conventions, referenceOrder};
}

const TConvention kConventions[] = {
    Convention(TDateOrder::doDayMonthYear, reference::TOrder::dayMonthYear, '.'),
    Convention(TDateOrder::doMonthDayYear, reference::TOrder::monthDayYear, '/'),
    Convention(TDateOrder::doYearMonthDay, reference::TOrder::yearMonthDay, '-'),
};

void Check(const std::string& text, const TConvention& convention, int thisYear) {
  TMoment now = MakeDate(thisYear, 6, 15) + 0.5;
  // The locale's reading, and where it fails the settings file's own
  // day.month.year.
  std::optional<reference::TDate> expected =
      reference::ParseDate(text, convention.order, convention.conventions.separator, thisYear);
  if (!expected)
    expected = reference::ParseDate(text, reference::TOrder::dayMonthYear, '.', thisYear);
  try {
    TMoment date = ParseDate(text, convention.conventions, now);
    FUZZ_CHECK(expected.has_value());
    FUZZ_CHECK(date == MakeDate(expected->year, expected->month, expected->day));
  } catch (const TDateError& error) {
    FUZZ_CHECK(!expected.has_value());
    FUZZ_CHECK(error.Message() == "'" + text + "' is not a valid date");
  }
}

// A date text from the input's bytes: mostly well formed, now and then not.
std::string BuiltDate(const std::uint8_t* data, std::size_t size, char separator) {
  std::string text;
  std::size_t i = 0;
  auto next = [&]() -> unsigned { return i < size ? data[i++] : 0; };
  int count = 2 + next() % 2;
  for (int n = 0; n < count; ++n) {
    unsigned shape = next();
    text.append(shape & 3, ' ');
    int digits = 1 + (shape >> 2) % 4;
    unsigned value = next() << 8 | next();
    std::string number = std::to_string(value % 10000);
    number =
        std::string(digits > static_cast<int>(number.size()) ? digits - number.size() : 0, '0') +
        number;
    text += number.substr(number.size() - digits);
    if (n + 1 < count || (shape & 0x40)) {
      text.append((shape >> 4) & 1, ' ');
      text += separator;
    }
  }
  unsigned tail = next();
  text.append(tail & 3, ' ');
  if (tail & 0x80) text += static_cast<char>(next());
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int thisYear = size >= 2 ? 100 + (data[0] << 8 | data[1]) % 9900 : 2026;
  std::string text(reinterpret_cast<const char*>(data), size);
  for (const TConvention& convention : kConventions) {
    Check(text, convention, 2026);
    Check(BuiltDate(data, size, convention.conventions.separator), convention, thisYear);
    Check(BuiltDate(data, size, '.'), convention, thisYear);
  }
  return 0;
}
