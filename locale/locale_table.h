#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "daylist/date_text.h"

namespace kalmora {

// The date conventions that Qt gives a program of the user's locale, found
// without Qt: the build writes Qt's conventions of every locale it knows into
// a table, and the locale's name is read as Qt reads it. The text outputs
// read the birthday as the window does, and start at the speed of a program
// that loads nothing but the C++ library.

// An environment variable's value, or nothing where it is unset.
using TEnvironment = std::function<const char*(const char*)>;

// The conventions of QLocale::system() as the window takes them: the short
// date's order and separator of the locale of LC_ALL, LC_TIME or LANG, and
// Czech, names too, where the locale of the messages (LC_ALL, LC_MESSAGES,
// LANG, LANGUAGE) is the C locale. The other names are left empty: the text
// outputs show no dates in words.
TDateConventions ConventionsFromEnvironment(const TEnvironment& variable);

// The same, of this process's environment.
TDateConventions ConventionsFromEnvironment();

// The parts, for tests.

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
