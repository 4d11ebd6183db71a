#pragma once

// The table the build generates from Qt (locale_table_data.cpp), read only
// by locale_table.cpp.

#include <cstdint>
#include <span>

#include "locale/locale_parts.h"

namespace kalmora::locale_table {

// Qt's numbers of the languages that stand for no locale.
constexpr std::uint16_t kAnyLanguage = 0;
constexpr std::uint16_t kCLanguage = 1;

struct TCode {
  char code[4];  // ASCII, lower case for languages, upper for territories
  std::uint16_t id;
};

// The short dates of one language in one script: that of most territories,
// and the territories that differ.
struct TRow {
  std::uint16_t language;
  std::uint16_t script;
  std::uint8_t shortDate;  // index into ShortDates()
  std::uint16_t firstException;
  std::uint16_t exceptionCount;
};

struct TException {
  std::uint16_t territory;
  std::uint8_t shortDate;
};

extern const char kQtVersion[];
std::span<const TShortDate> ShortDates();
// The short date of the C locale.
extern const std::uint8_t kCShortDate;
// Sorted by code.
std::span<const TCode> LanguageCodes();
std::span<const TCode> TerritoryCodes();
// Each script's four letters, in the order of Qt's numbers.
std::string_view ScriptCodes();
// Sorted by language, then script; the script 0 row of every language.
std::span<const TRow> Rows();
std::span<const TException> Exceptions();

}  // namespace kalmora::locale_table
