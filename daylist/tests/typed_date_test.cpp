/*
 * Checks how dates typed into a dialog are read, and the exact Czech sentence given for each
 * refusal. Both readers run through ExpectReadings, which compares value and refusal for every row
 * of a table. NextDateOn, which turns a day and month into a full date, has a table of its own.
 * Dates that stand for today are passed in, so no result depends on the clock.
 */
#include "daylist/typed_date.h"

#include <gtest/gtest.h>

namespace kalmora {
namespace {

// An accepted text has a date and an empty refusal, a refused one has no date and a sentence; both
// are compared, so neither may be left over beside the other.
struct TReadingCase {
  const char* text;
  std::optional<TCalendarDate> date;  // year 0: none typed
  const char* refusal;
};

// `read` is any callable that takes the text, which lets the birthday test bind its own `today` in
// a lambda. A failed row does not stop the ones after it.
void ExpectReadings(const std::vector<TReadingCase>& cases, auto read) {
  for (const TReadingCase& c : cases) {
    TDateReading<TCalendarDate> reading = read(c.text);
    EXPECT_EQ(reading.value, c.date) << c.text;
    EXPECT_EQ(reading.refusal, c.refusal) << c.text;
  }
}

TEST(ReadNoteDate, TakesDayAndMonthAsTypedAndSaysWhyItRefuses) {
  // A date that was understood but does not exist is named from its numbers, so "3002" and "30.2."
  // get the same sentence and "31.04." comes back as "31.4."; a text of the wrong form is quoted
  // as typed.
  ExpectReadings(
      {
          {"5.3.", TCalendarDate{0, 3, 5}, ""},
          {"5.3", TCalendarDate{0, 3, 5}, ""},
          {"05.03.", TCalendarDate{0, 3, 5}, ""},
          {"15.1.", TCalendarDate{0, 1, 15}, ""},
          {"24.12.", TCalendarDate{0, 12, 24}, ""},
          {"5.3.2027", TCalendarDate{2027, 3, 5}, ""},
          {"24.12.2027.", TCalendarDate{2027, 12, 24}, ""},
          {"0503", TCalendarDate{0, 3, 5}, ""},
          {"15012027", TCalendarDate{2027, 1, 15}, ""},
          {"29.2.", TCalendarDate{0, 2, 29}, ""},
          {"29.2.2028", TCalendarDate{2028, 2, 29}, ""},
          {"29.2.2027", std::nullopt, "29.2.2027 není den v roce"},
          {"30.2.", std::nullopt, "30.2. není den v roce"},
          {"3002", std::nullopt, "30.2. není den v roce"},
          {"31.04.", std::nullopt, "31.4. není den v roce"},
          {"0.3.", std::nullopt, "0.3. není den v roce"},
          {"5.13.", std::nullopt, "5.13. není den v roce"},
          {"5.3.27", std::nullopt, "Rok napište celý, čtyřmi číslicemi, nebo ho vynechte"},
          {"", std::nullopt, "Napište datum jako den.měsíc., například 24.12."},
          {"153", std::nullopt, "153 není datum ve tvaru den.měsíc., například 24.12."},
          {"5.", std::nullopt, "5. není datum ve tvaru den.měsíc., například 24.12."},
          {"5..3", std::nullopt, "5..3 není datum ve tvaru den.měsíc., například 24.12."},
          {"123.4.", std::nullopt, "123.4. není datum ve tvaru den.měsíc., například 24.12."},
          {"5.3.2027.1", std::nullopt,
           "5.3.2027.1 není datum ve tvaru den.měsíc., například 24.12."},
          {"5. 3.", std::nullopt, "5. 3. není datum ve tvaru den.měsíc., například 24.12."},
      },
      [](const char* text) { return ReadNoteDate(text); });
}

// On 24 December 2026.
TEST(ReadBirthday, TakesARealDateWithItsFourDigitYearUpToToday) {
  // The birthday just after this day is refused, the one on it accepted.
  const TCalendarDate today{2026, 12, 24};
  ExpectReadings(
      {
          {"24.12.1980", TCalendarDate{1980, 12, 24}, ""},
          {"24121980", TCalendarDate{1980, 12, 24}, ""},
          {"24.12.2026", TCalendarDate{2026, 12, 24}, ""},
          {"31.2.1980", std::nullopt, "31.2.1980 není den v roce"},
          {"1.1.0000", std::nullopt, "1.1.0000 není den v roce"},
          {"25.12.2026", std::nullopt,
           "25.12.2026 je v budoucnosti, narozeniny mohou být nejpozději dnes"},
          {"24.12.", std::nullopt, "Chybí rok narození, například 24.12.1980"},
          {"24.12.80", std::nullopt, "Rok napište celý, čtyřmi číslicemi, například 1980"},
          {"", std::nullopt, "Napište datum narození jako den.měsíc.rok, například 24.12.1980"},
          {"12/24/1980", std::nullopt,
           "12/24/1980 není datum ve tvaru den.měsíc.rok, například 24.12.1980"},
      },
      [&](const char* text) { return ReadBirthday(text, today); });
}

TEST(NextDateOn, FindsTheFirstSuchDayOnOrAfterTheDate) {
  // From 26 December 2026 the same day counts as next, while the 24th has passed and moves to
  // 2027. From March 2096, 29.2. needs the full eight years, to 2104. On the last day of 9999 that
  // day itself is still found, but 1.1. would need the year 10000.
  struct {
    TDay day;
    TMonth month;
    TCalendarDate from;
    std::optional<TCalendarDate> next;
  } cases[] = {
      {TDay{5}, TMonth{3}, {2026, 12, 26}, TCalendarDate{2027, 3, 5}},
      {TDay{26}, TMonth{12}, {2026, 12, 26}, TCalendarDate{2026, 12, 26}},
      {TDay{24}, TMonth{12}, {2026, 12, 26}, TCalendarDate{2027, 12, 24}},
      {TDay{29}, TMonth{2}, {2026, 12, 26}, TCalendarDate{2028, 2, 29}},
      {TDay{29}, TMonth{2}, {2096, 3, 1}, TCalendarDate{2104, 2, 29}},  // 2100 is no leap year
      {TDay{31}, TMonth{12}, {9999, 12, 31}, TCalendarDate{9999, 12, 31}},
      {TDay{1}, TMonth{1}, {9999, 12, 31}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NextDateOn(c.day, c.month, c.from), c.next)
        << unsigned{c.day} << "." << unsigned{c.month} << ".";
}

}  // namespace
}  // namespace kalmora
