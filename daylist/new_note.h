#pragma once

#include <optional>
#include <string_view>

#include "daylist/note_list.h"

namespace kalmora {

// The rules for what the user enters: a note, whether by the dialog or by a
// command (its date as Czech dates are written and a text that the notes
// file holds as one line and every output shows as it was typed), and the
// birthday.

// Whether a day (1-31, or kEveryDay) ever comes in a month (1-12, or
// kEveryMonth): 30.2. and 31.4. never do.
bool IsPossibleNoteDate(TDay day, TMonth month);

// "D.M." as Czech dates are written, day first, 0 for every: "24.12.",
// "1.0." (the first of every month), "0.0." (every day). A note of that
// date with no text yet; nothing for any other text or a date that never
// comes.
std::optional<tpoznamka> NoteDateFromText(std::string_view dayMonth);

// A text a note can have: one line of UTF-8 that is not only blanks and
// holds no control character (C0, the tab too, DEL or C1), which would act
// on a terminal that shows it.
bool IsValidNoteText(std::string_view text);

// A birthday as the user types it: day.month.year, the year in four
// digits ("24.12.1980", "1.1.2000", "24121980"), a date that has been by
// `today`; ReadBirthday (typed_date.h) also says why a text is refused.
std::optional<TCalendarDate> BirthdayFromText(std::string_view text, const TCalendarDate& today);

}  // namespace kalmora
