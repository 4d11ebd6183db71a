// ParseDate under the Czech convention and under a "/" month-day-year one:
// either midnight of a valid date, or TDateError naming the whole text.
#include <cmath>
#include <string>

#include "daylist/date_text.h"
#include "daylist/errors.h"
#include "daylist/tests/us_conventions.h"
#include "fuzzing/fuzz_file.h"

using namespace kalmora;
using kalmora::testing::UsConventions;

namespace {

const TMoment kNow = MakeDate(2026, 12, 22) + 0.5;

void Check(const std::string& text, const TDateConventions& conventions) {
  try {
    TMoment date = ParseDate(text, conventions, kNow);
    FUZZ_CHECK(date == std::floor(date));
    TCalendarDate split = SplitDate(date);
    FUZZ_CHECK(MakeDate(split.year, split.month, split.day) == date);
  } catch (const TDateError& error) {
    FUZZ_CHECK(error.Message() == "'" + text + "' is not a valid date");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  Check(text, CzechConventions());
  static const TDateConventions us = UsConventions();
  Check(text, us);
  return 0;
}
