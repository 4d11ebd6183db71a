/*
 * Checks what the user types for a note or a birthday before it is kept. A note's date is cut at
 * its dots, each part read as a short number, and the pair tested against the calendar; a failure
 * at any step gives an empty optional. Birthdays are passed on to ReadBirthday.
 */
#include "daylist/new_note.h"

#include <algorithm>
#include <charconv>

#include "daylist/moment.h"
#include "daylist/typed_date.h"
#include "daylist/utf8.h"

namespace kalmora {
namespace {

// Decimal digits, from one up to `most`, nothing else.
std::optional<unsigned> SmallNumber(std::string_view digits, std::size_t most = 2) {
  unsigned value = 0;
  // The length limit also keeps the value from overflowing: two digits reach 99 at most.
  if (digits.empty() || digits.size() > most) return std::nullopt;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A parse that stops early is refused: "1a" reads 1 but ends before the "a".
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// C0 and DEL are single bytes; C1 (U+0080-U+009F) is C2 80 to C2 9F.
bool HasControlCharacter(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0)
      return true;
  }
  return false;
}

}  // namespace

bool IsPossibleNoteDate(TDay day, TMonth month) {
  // Must come before MonthLength, which needs a month of the calendar.
  if (month > TMonth{12} || day > TDay{31}) return false;
  // 2024 is a leap year: 29.2. comes.
  return day.IsEvery() || month.IsEvery() || unsigned{day} <= MonthLength(2024, month);
}

std::optional<tpoznamka> NoteDateFromText(std::string_view dayMonth) {
  if (!dayMonth.ends_with('.')) return std::nullopt;
  dayMonth.remove_suffix(1);
  std::size_t dot = dayMonth.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::optional<unsigned> day = SmallNumber(dayMonth.substr(0, dot));
  std::optional<unsigned> month = SmallNumber(dayMonth.substr(dot + 1));
  if (!day || !month) return std::nullopt;
  tpoznamka note{.day = TDay{*day}, .month = TMonth{*month}, .text = {}};
  if (!IsPossibleNoteDate(note.day, note.month)) return std::nullopt;
  return note;
}

std::optional<TCalendarDate> BirthdayFromText(std::string_view text, const TCalendarDate& today) {
  return ReadBirthday(text, today).value;
}

bool IsValidNoteText(std::string_view text) {
  // True for an empty text too, so that is refused as well.
  bool blank = std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
  return !blank && IsValidUtf8(text) && !HasControlCharacter(text);
}

}  // namespace kalmora
