#pragma once

#include <string>

#include "daylist/moment.h"

namespace kalmora {

// Dates in digits, as --list --tsv and --ics write them for every row.

// Writes `value` as `width` decimal digits, zeros in front; gives the end.
char* PutDigits(char* at, unsigned value, int width);

// A date as YYYY-MM-DD, and as YYYYMMDD.
std::string IsoDate(const TCalendarDate& date);
std::string CompactDate(const TCalendarDate& date);

}  // namespace kalmora
