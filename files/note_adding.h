#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kalmora {

// A note to add to the notes file: its month and day as the file holds them
// (0 for every month or every day) and its text in UTF-8.
struct TNewNote {
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::string text;
};

// Whether a day (1-31, or 0 for every day) ever comes in a month (1-12, or
// 0 for every month): 30.2. and 31.4. never do.
bool IsPossibleNoteDate(std::int32_t day, std::int32_t month);

// "D.M." as Czech dates are written, day first, 0 for every: "24.12.",
// "1.0." (the first of every month), "0.0." (every day). Nothing for any
// other text or a date that never comes.
std::optional<TNewNote> NoteDateFromText(std::string_view dayMonth);

// A text a note can have: one line of UTF-8 that is not only blanks.
bool IsValidNoteText(std::string_view text);

// The bytes of a notes file with the note's three lines added before the
// line of the closing negative number, or at the end where there is none
// (before a note cut off there): every other byte stays, and the new lines
// end as the file's own do. The text is in Windows-1250 when the file's
// texts are and the code page can write it, in UTF-8 otherwise. A file
// with no bytes gains the closing -1 too. Raises the reader's TFileError for
// a file it cannot read.
std::string WithNoteAdded(const std::string& bytes, const TNewNote& note);

// Adds the note to the notes file `name` (relative to the working folder):
// the file is read again under the folder's lock and replaced whole, through
// a temporary file beside it that is synced and renamed over it, with the
// old file's mode; through a symbolic link the link's target is replaced. A
// missing file is created with the note and a closing -1. Raises TFileError
// with a Czech message; the file is then as it was, and no temporary stays.
void AddNote(const std::string& name, const TNewNote& note);

}  // namespace kalmora
