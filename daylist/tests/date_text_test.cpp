/*
 * Checks how a moment becomes row and caption text and how typed text becomes a date again. The
 * current time is passed in as an argument, so no result depends on the day of the run. The
 * reading tests are tables of ParseCase rows that ExpectParses hands to ParseDate together with
 * the conventions to read them under. Between them they fix the order of attempts: the locale's
 * own order and separator, then day.month.year with full stops, then TDateError.
 */
#include "daylist/date_text.h"

#include <gtest/gtest.h>

#include "daylist/errors.h"
#include "daylist/tests/us_conventions.h"

namespace kalmora {
namespace {

using testing::UsConventions;

const TMoment kNow = MakeDate(2026, 12, 22) + 0.4;

TEST(RowDateText, IsDayDotMonthDotWithoutLeadingZeros) {
  // The time is cut off, not rounded: 0.9 of the way through 10 November is still the 10th.
  EXPECT_EQ(RowDateText(MakeDate(2024, 11, 10) + 0.9), "10.11.");
  EXPECT_EQ(RowDateText(MakeDate(2024, 1, 1)), "1.1.");
  EXPECT_EQ(RowDateText(MakeDate(2024, 3, 5)), "5.3.");
}

TEST(CaptionDateText, SpellsTheDateInCzech) {
  EXPECT_EQ(CaptionDateText(kNow, CzechConventions()), "Dnes je 22. prosinec 2026 - úterý");
  EXPECT_EQ(CaptionDateText(MakeDate(2027, 1, 3), CzechConventions()),
            "Dnes je 3. leden 2027 - neděle");
}

TEST(CaptionDateText, FallsBackToEnglishNamesAndPadsTheYear) {
  TDateConventions nameless = UsConventions();
  EXPECT_EQ(CaptionDateText(MakeDate(812, 7, 4), nameless), "Dnes je 4. July 0812 - Wednesday");
  EXPECT_EQ(CaptionDateText(MakeDate(5, 2, 1), nameless), "Dnes je 1. February 0005 - Tuesday");
  // Months count from zero here, so index 6 is July. The fallback works name by name: the one
  // month filled in is used while the weekday stays English.
  nameless.monthNames[6] = "Juli";
  EXPECT_EQ(CaptionDateText(MakeDate(812, 7, 4), nameless), "Dnes je 4. Juli 0812 - Wednesday");
}

// A leading d is recognised in either case, "ee" stands for a year, and a format with no order
// letter at all counts as month first.
TEST(DateOrderFromFormat, TheFirstOrderLetterDecides) {
  struct Case {
    const char* format;
    TDateOrder order;
  } cases[] = {
      {"d.M.yyyy", TDateOrder::doDayMonthYear}, {"DD/MM/YY", TDateOrder::doDayMonthYear},
      {"M/d/yy", TDateOrder::doMonthDayYear},   {"yyyy-MM-dd", TDateOrder::doYearMonthDay},
      {"ee/mm/dd", TDateOrder::doYearMonthDay}, {"gg yyyy/M/d", TDateOrder::doYearMonthDay},
      {"", TDateOrder::doMonthDayYear},         {"--", TDateOrder::doMonthDayYear}};
  for (auto c : cases) EXPECT_EQ(DateOrderFromFormat(c.format), c.order) << c.format;
}

struct ParseCase {
  const char* text;
  int year, month, day;  // year 0: the text must fail
};

void ExpectParses(const TDateConventions& conventions, const ParseCase& c) {
  // Year 0 can mark a failure because no date has that year; "1.1.0000" is itself one of the
  // failing texts.
  if (c.year == 0) {
    try {
      ParseDate(c.text, conventions, kNow);
      ADD_FAILURE() << "'" << c.text << "' was read as a date";
    } catch (const TDateError& error) {
      // The message quotes the text exactly as typed, blanks included, so three spaces give '   '
      // between the quotes.
      EXPECT_EQ(error.what(), "'" + std::string(c.text) + "' is not a valid date");
    }
  } else {
    EXPECT_EQ(ParseDate(c.text, conventions, kNow), MakeDate(c.year, c.month, c.day))
        << "'" << c.text << "'";
  }
}

TEST(ParseDate, ReadsTheCzechConvention) {
  const ParseCase cases[] = {
      {"1.1.2000", 2000, 1, 1},
      {"24.12.1980", 1980, 12, 24},
      {"1.1.2000.", 2000, 1, 1},             // one trailing separator
      {"  1 .  1 . 2000 .   ", 2000, 1, 1},  // blanks before numbers and separators
      {"01.01.0476", 476, 1, 1},
      {"29.2.2024", 2024, 2, 29},
      {"24.12", 2026, 12, 24},  // day and month of the current year
      {"1.1.76", 1976, 1, 1},   // 50 years before 2026: the past century
      {"1.1.75", 2075, 1, 1},   // 51 years before: 49 years ahead
      {"1.1.0", 2000, 1, 1},
      {"1.1.076", 76, 1, 1},  // three digits are taken literally
      {"1.1.0001", 1, 1, 1},
      {"31.12.9999", 9999, 12, 31},
      {"", 0, 0, 0},
      {"   ", 0, 0, 0},
      {"24.12.", 0, 0, 0},  // a separator after two numbers wants a third
      {"1.1.2000 rano", 0, 0, 0},
      {"1.1.2000x", 0, 0, 0},
      {"1.1.2000..", 0, 0, 0},
      {"1.1.2000\t", 0, 0, 0},  // only the space counts as a blank
      {"1/1/2000", 0, 0, 0},
      {"1.1.12000", 0, 0, 0},  // five digits
      {"00001.1.2000", 0, 0, 0},
      {"+1.1.2000", 0, 0, 0},
      {"1..2000", 0, 0, 0},
      {"29.2.2023", 0, 0, 0},
      {"31.4.2024", 0, 0, 0},
      {"1.13.2024", 0, 0, 0},
      {"1.1.0000", 0, 0, 0},
      {"24", 0, 0, 0},
  };
  for (const auto& c : cases) ExpectParses(CzechConventions(), c);
}

TEST(ParseDate, ReadsOtherOrdersAndSeparators) {
  TDateConventions iso = UsConventions();
  // With only two numbers the year is the one left out, so "12-24" is month and day in the
  // year-first order too.
  iso.order = TDateOrder::doYearMonthDay;
  iso.separator = '-';
  const ParseCase us[] = {{"12/24/1980", 1980, 12, 24},
                          {"12/24", 2026, 12, 24},
                          {"2/29/24", 2024, 2, 29},
                          {"24/12/1980", 0, 0, 0}};
  const ParseCase isoCases[] = {{"1980-12-24", 1980, 12, 24},
                                {"76-1-2", 1976, 1, 2},
                                {"12-24", 2026, 12, 24},
                                {"1980-12-24-", 1980, 12, 24}};
  for (const auto& c : us) ExpectParses(UsConventions(), c);
  for (const auto& c : isoCases) ExpectParses(iso, c);
}

// The settings file's own form, day.month.year, reads under every locale:
// the file Kalmora writes reads back wherever it was written. The locale's
// reading goes first, so a text it accepts keeps its meaning.
TEST(ParseDate, ReadsDayMonthYearWithFullStopsWhereTheLocaleCannot) {
  TDateConventions iso = UsConventions();
  iso.order = TDateOrder::doYearMonthDay;
  iso.separator = '-';
  // Here the locale and the settings file share the separator, so only the order tells them apart.
  // "2.3.2000" stays 3 February, while "24.12.1980" has no month 24 and falls through to day
  // first.
  TDateConventions monthFirstWithFullStops = UsConventions();
  monthFirstWithFullStops.separator = '.';
  // "1.1.2000" cannot be year 1, month 1, day 2000, so it falls through to 1 January 2000;
  // "2000.1.2" is accepted at the first attempt.
  TDateConventions yearFirstWithFullStops = iso;
  yearFirstWithFullStops.separator = '.';
  struct Case {
    // A temporary bound to this reference by the braces below lives as long as the array, so the
    // conventions are still there in the loop. Building a Case with parentheses or in a helper
    // would lose that.
    const TDateConventions& conventions;
    ParseCase parse;
  } cases[] = {
      {UsConventions(), {"1.1.2000", 2000, 1, 1}},
      {UsConventions(), {"24.12.1980", 1980, 12, 24}},
      {UsConventions(), {"2.3.2000", 2000, 3, 2}},  // day first, as the label says
      {UsConventions(), {" 24 . 12 . 1980 .  ", 1980, 12, 24}},
      {UsConventions(), {"24.12", 2026, 12, 24}},
      {UsConventions(), {"1.1.76", 1976, 1, 1}},
      {UsConventions(), {"1.1.75", 2075, 1, 1}},
      {UsConventions(), {"1.1.076", 76, 1, 1}},
      {UsConventions(), {"2/3/2000", 2000, 2, 3}},  // the locale's own form first
      {UsConventions(), {"24.12.", 0, 0, 0}},
      {UsConventions(), {"29.2.2023", 0, 0, 0}},
      {UsConventions(), {"1.1.2000 rano", 0, 0, 0}},
      {UsConventions(), {"1-1-2000", 0, 0, 0}},
      {UsConventions(), {"1.1/2000", 0, 0, 0}},
      {iso, {"24.12.1980", 1980, 12, 24}},
      {iso, {"1980-12-24", 1980, 12, 24}},
      {monthFirstWithFullStops, {"2.3.2000", 2000, 2, 3}},  // valid as month.day: kept
      {monthFirstWithFullStops, {"24.12.1980", 1980, 12, 24}},
      {yearFirstWithFullStops, {"1.1.2000", 2000, 1, 1}},
      {yearFirstWithFullStops, {"2000.1.2", 2000, 1, 2}},
  };
  for (const auto& c : cases) ExpectParses(c.conventions, c.parse);
}

// The window opens 50 years before the current one: from 1999 it starts at 1949, so 49 is 1949,
// while 48 would be 51 years back and moves on to 2048.
TEST(ParseDate, PlacesTwoDigitYearsAroundTheCurrentYear) {
  TMoment in1999 = MakeDate(1999, 6, 1);
  EXPECT_EQ(ParseDate("1.1.49", CzechConventions(), in1999), MakeDate(1949, 1, 1));
  EXPECT_EQ(ParseDate("1.1.48", CzechConventions(), in1999), MakeDate(2048, 1, 1));
  EXPECT_EQ(ParseDate("1.1.99", CzechConventions(), in1999), MakeDate(1999, 1, 1));
  // In the year 50 the window opens at year 0, so a typed 0 stays there instead of moving to 100,
  // and year 0 is no date.
  EXPECT_THROW(ParseDate("1.1.0", CzechConventions(), MakeDate(50, 1, 1)), TDateError);
}

}  // namespace
}  // namespace kalmora
