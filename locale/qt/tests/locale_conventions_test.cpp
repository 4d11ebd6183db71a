/*
 * Checks ConventionsFromLocale against written-out values: one locale for each of the three date
 * orders, then the C locale, which must come out as Czech.
 */
#include "locale/qt/locale_conventions.h"

#include <gtest/gtest.h>

namespace kalmora {
namespace {

TEST(ConventionsFromLocale, TakesOrderSeparatorAndNominativeNames) {
  TDateConventions czech = ConventionsFromLocale(QLocale("cs_CZ"));
  EXPECT_EQ(czech.order, TDateOrder::doDayMonthYear);
  EXPECT_EQ(czech.separator, '.');
  // Qt's standalone month names are the nominative ones, "leden" and not the "ledna" of a full
  // date, and must equal the program's own.
  EXPECT_EQ(czech.monthNames, CzechConventions().monthNames);
  EXPECT_EQ(czech.weekdayNames, CzechConventions().weekdayNames);

  TDateConventions us = ConventionsFromLocale(QLocale("en_US"));
  EXPECT_EQ(us.order, TDateOrder::doMonthDayYear);
  EXPECT_EQ(us.separator, '/');
  EXPECT_EQ(us.monthNames[0], "January");
  // Index 0 is Sunday, though Qt numbers that day 7.
  EXPECT_EQ(us.weekdayNames[0], "Sunday");

  TDateConventions swedish = ConventionsFromLocale(QLocale("sv_SE"));
  EXPECT_EQ(swedish.order, TDateOrder::doYearMonthDay);
  EXPECT_EQ(swedish.separator, '-');
}

TEST(ConventionsFromLocale, StandsInCzechForTheCLocale) {
  TDateConventions c = ConventionsFromLocale(QLocale::c());
  EXPECT_EQ(c.order, TDateOrder::doDayMonthYear);
  EXPECT_EQ(c.separator, '.');
  EXPECT_EQ(c.monthNames[11], "prosinec");
}

}  // namespace
}  // namespace kalmora
