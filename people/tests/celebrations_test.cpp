// Whose day a date is: the texts written out by hand for a small name-day
// table and a few contacts.
#include "people/celebrations.h"

#include <gtest/gtest.h>

namespace kalmora {
namespace {

// A slot may name several people, as 24 December does with "Adam, Eva", and each name counts by
// itself. Days not set here have no name, which the cases for 3 March rely on.
TNameDayTable NameDays() {
  TNameDayTable table;
  table.Slot(TDay{1}, TMonth{1}) = "Nový rok";
  table.Slot(TDay{24}, TMonth{5}) = "Jana";
  table.Slot(TDay{24}, TMonth{6}) = "Jan";
  table.Slot(TDay{21}, TMonth{7}) = "Šárka";
  table.Slot(TDay{24}, TMonth{12}) = "Adam, Eva";
  return table;
}

// The family name stays empty, so a match can come only from the given name, a nickname or the
// formatted name.
TContact Person(std::string fn, std::string given, std::vector<std::string> nicknames = {},
                std::optional<TBirthday> birthday = std::nullopt) {
  return {.formattedName = std::move(fn),
          .givenName = std::move(given),
          .familyName = {},
          .nicknames = std::move(nicknames),
          .birthday = birthday};
}

// Names match whole, with case and diacritics folded: "JAN" has 24 June, but "Jana" does not,
// though it begins with "Jan".
TEST(Celebrations, NameDaysOfWholeFoldedNames) {
  const std::vector<TContact> people = {
      Person("Jana Nováková", "Jana"),
      Person("Jan Novák", "JAN"),
      Person("Jana Dvořáková", "jana"),
      Person("Sarka Mala", "Sarka"),             // no diacritics on the card
      Person("Adam Novotný", ""),                // FN's first word
      Person("Evička Malá", "Evička", {"Eva"}),  // a nickname
      Person("Kevin Král", "Kevin"),             // a name no day has
      Person("Nový Starý", ""),                  // "Nový rok" is no name
      Person("Marie Anna Kubů", "Marie Anna"),   // each given name
      Person("Ing. Petr", "", {"Adam"}),
  };
  // People who share a day are listed in the order of this vector, so reordering it changes the
  // expected texts.
  TCelebrations celebrations(people, NameDays());
  const std::pair<TCalendarDate, const char*> cases[] = {
      {{2026, 5, 24}, "svátek: Jana Nováková, Jana Dvořáková"},
      {{2026, 6, 24}, "svátek: Jan Novák"},
      {{2026, 7, 21}, "svátek: Sarka Mala"},
      {{2026, 12, 24}, "svátek: Adam Novotný, Evička Malá, Ing. Petr"},
      {{2026, 1, 1}, ""},
      {{2026, 3, 3}, ""},
  };
  for (const auto& [date, text] : cases) {
    EXPECT_EQ(celebrations.TextOn(date), text) << date.month << "/" << date.day;
    // AnyOn must agree with TextOn: true exactly where the expected text is not empty.
    EXPECT_EQ(celebrations.AnyOn(date), *text != 0) << date.month << "/" << date.day;
  }
  // The first table has neither Marie nor Anna. With Anna added on 26 July, the second word of
  // "Marie Anna" is enough for a match.
  TNameDayTable withAnna = NameDays();
  withAnna.Slot(TDay{26}, TMonth{7}) = "Anna";
  EXPECT_EQ(TCelebrations(people, withAnna).TextOn({2026, 7, 26}), "svátek: Marie Anna Kubů");
}

// The age is the year asked less the year of birth, 2026 - 1980 = 46 for Petr. Eva's year 0 means
// no known year, so she is listed without an age, in 1979 too.
TEST(Celebrations, BirthdaysWithTheAgeReached) {
  const std::vector<TContact> people = {
      Person("Petr Novák", "Petr", {}, TBirthday{1980, 5, 24}),
      Person("Eva", "Eva", {}, TBirthday{0, 5, 24}),
      Person("Leo", "Leo", {}, TBirthday{2000, 2, 29}),
      Person("Jana Malá", "Jana", {}, TBirthday{1990, 1, 2}),
  };
  TCelebrations celebrations(people, NameDays());
  // Name days come before birthdays, parted by " | ". Leo's 29 February moves to the 28th only in
  // common years, so 28 February 2028 is empty.
  const std::pair<TCalendarDate, const char*> cases[] = {
      {{2026, 5, 24}, "svátek: Jana Malá | narozeniny: Petr Novák (46), Eva"},
      {{2026, 5, 23}, ""},
      {{2026, 5, 25}, ""},
      {{1980, 5, 24}, "svátek: Jana Malá | narozeniny: Petr Novák (0), Eva"},
      {{1979, 5, 24}, "svátek: Jana Malá | narozeniny: Eva"},  // before he was born
      {{2027, 2, 28}, "narozeniny: Leo (27)"},                 // a common year
      {{2027, 3, 1}, ""},
      {{2028, 2, 28}, ""},
      {{2028, 2, 29}, "narozeniny: Leo (28)"},
      {{2100, 2, 28}, "narozeniny: Leo (100)"},  // 2100 is no leap year
      {{2026, 1, 2}, "narozeniny: Jana Malá (36)"},
  };
  // The year is printed too, as several rows differ only in it.
  for (const auto& [date, text] : cases)
    EXPECT_EQ(celebrations.TextOn(date), text) << date.year << "-" << date.month << "-" << date.day;
}

}  // namespace
}  // namespace kalmora
