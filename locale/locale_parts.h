#pragma once

#include <cstdint>
#include <string_view>

#include "locale/locale_table.h"

namespace kalmora {

// The steps of ConventionsFromEnvironment: the names read from the
// environment, the locale each names, and its short date as the table holds
// it, which the table's generator writes too. The locale's tests check each
// against Qt.

// A locale as Qt identifies it: its enumerations' numbers, 0 for "any".
struct TLocaleId {
  std::uint16_t language = 0;
  std::uint16_t script = 0;
  std::uint16_t territory = 0;
  bool operator==(const TLocaleId&) const = default;
};

// The id that Qt reads from a name such as "cs_CZ.UTF-8" or "sr-Latn-RS";
// the C locale's for a name it cannot read.
TLocaleId LocaleIdFromName(std::string_view name);

// What the table holds of a locale: its short date and whether it is the C
// locale.
struct TShortDate {
  TDateOrder order = TDateOrder::doDayMonthYear;
  char separator = '/';
  bool cLocale = false;
  bool operator==(const TShortDate&) const = default;
};

// The short date of QLocale(name).
TShortDate ShortDateOfName(std::string_view name);

// The names QLocale::system() is made of: that of the dates, and that of the
// messages, which decides the language.
struct TSystemLocaleNames {
  std::string_view time;
  std::string_view messages;
};
TSystemLocaleNames SystemLocaleNames(const TEnvironment& variable);

}  // namespace kalmora
