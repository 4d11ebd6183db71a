/*
 * Checks which texts BirthdayFromText takes as a birthday, with today passed in as a fixed date so
 * that the results do not depend on the clock.
 */
#include "daylist/new_note.h"

#include <gtest/gtest.h>

namespace kalmora {
namespace {

// On 24 December 2026.
TEST(BirthdayFromText, TakesDayMonthAndFourDigitsOfYearUpToToday) {
  const TCalendarDate today{2026, 12, 24};
  // The last two dates of December 2026 mark the border: today itself is accepted, tomorrow is
  // not. The others fail by their form or because no such day exists.
  struct {
    const char* text;
    std::optional<TCalendarDate> date;
  } cases[] = {{"24.12.1980", TCalendarDate{1980, 12, 24}},
               {"1.1.2000", TCalendarDate{2000, 1, 1}},
               {"01.02.0003", TCalendarDate{3, 2, 1}},
               {"29.2.2024", TCalendarDate{2024, 2, 29}},
               {"24.12.2026", TCalendarDate{2026, 12, 24}},
               {"25.12.2026", std::nullopt},
               {"29.2.2023", std::nullopt},
               {"31.4.1990", std::nullopt},
               {"24.12.80", std::nullopt},
               {"24.12.", std::nullopt},
               {"12/24/1980", std::nullopt},
               {"24. 12. 1980", std::nullopt},
               {"0.1.1990", std::nullopt},
               {"1.1.0000", std::nullopt},
               {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(BirthdayFromText(c.text, today), c.date) << c.text;
}

}  // namespace
}  // namespace kalmora
