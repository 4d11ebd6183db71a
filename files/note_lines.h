#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "daylist/day_month.h"
#include "files/line_reader.h"

namespace kalmora {

// The notes of a notes file, read from `lines` (a TTextLineFile or a
// TLineReader) up to the closing negative number, each given to `take` as
// its day, month (their low 16 bits) and text made UTF-8. Without the
// closing number the file's end ends the list; a note cut off before its
// text line is dropped.
template <typename Lines, typename Take>
void ReadNoteLines(Lines& lines, Take&& take) {
  auto low16 = [](std::int32_t value) { return static_cast<std::uint16_t>(value); };
  std::string room, converted;  // a line put together, a line made UTF-8
  TLineReader::TPlainNote note{};
  for (;;) {
    // Most notes stand whole in the buffer in their usual form, read in one
    // step; the others line by line.
    while (lines.ReadPlainNote(note, converted))
      take(TDay{low16(note.day)}, TMonth{low16(note.month)}, note.text);
    std::optional<std::int32_t> month = lines.ReadNumberLineOrEnd();
    if (!month || *month < 0) return;
    std::optional<std::int32_t> day = lines.ReadNumberLineOrEnd();
    if (!day) return;
    std::optional<std::string_view> text = lines.ReadUtf8TextLineOrEnd(room, converted);
    if (!text) return;
    take(TDay{low16(*day)}, TMonth{low16(*month)}, *text);
  }
}

}  // namespace kalmora
