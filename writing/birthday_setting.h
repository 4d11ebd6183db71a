#pragma once

#include <string>
#include <string_view>

#include "daylist/moment.h"

namespace kalmora {

// The birthday as the settings file holds it: day.month.year with full
// stops and no leading zeros ("24.12.1980"), which every locale reads.
std::string BirthdayText(const TCalendarDate& birthday);

// The bytes of a settings file with its birthday line holding `text`: every
// other byte stays, the file's line ends too. A file that ends before its
// birthday gains the label and the birthday, in its own line ends. Raises
// a refusal for a file that ends before its six numbers, and the reader's
// TFileError for a number it cannot read.
std::string WithBirthday(std::string_view bytes, const std::string& text);

// Writes the birthday into the settings file `name` (relative to the
// working folder), rewriting it whole (RewriteFile) from the bytes it holds
// at that moment; a missing file is created with the defaults and the
// birthday. Raises TFileError with a Czech message; the file is then as it
// was.
void SetBirthday(const std::string& name, const TCalendarDate& birthday);

}  // namespace kalmora
