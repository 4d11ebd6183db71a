#include "daylist/new_note.h"

#include <algorithm>
#include <charconv>

#include "daylist/moment.h"
#include "daylist/utf8.h"

namespace kalmora {
namespace {

// Decimal digits, from one up to `most`, nothing else.
std::optional<int> SmallNumber(std::string_view digits, std::size_t most = 2) {
  int value = 0;
  if (digits.empty() || digits.size() > most) return std::nullopt;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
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

bool IsPossibleNoteDate(int day, int month) {
  if (month < 0 || month > 12 || day < 0 || day > 31) return false;
  return day == 0 || month == 0 || day <= MonthLength(2024, month);
}

std::optional<tpoznamka> NoteDateFromText(std::string_view dayMonth) {
  if (!dayMonth.ends_with('.')) return std::nullopt;
  dayMonth.remove_suffix(1);
  std::size_t dot = dayMonth.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::optional<int> day = SmallNumber(dayMonth.substr(0, dot));
  std::optional<int> month = SmallNumber(dayMonth.substr(dot + 1));
  if (!day || !month || !IsPossibleNoteDate(*day, *month)) return std::nullopt;
  return tpoznamka{.day = static_cast<std::uint16_t>(*day),
                   .month = static_cast<std::uint16_t>(*month),
                   .text = {}};
}

std::optional<TCalendarDate> BirthdayFromText(std::string_view text, const TCalendarDate& today) {
  std::size_t first = text.find('.');
  std::size_t second = first == std::string_view::npos ? first : text.find('.', first + 1);
  if (second == std::string_view::npos || text.size() - second - 1 != 4) return std::nullopt;
  std::optional<int> day = SmallNumber(text.substr(0, first));
  std::optional<int> month = SmallNumber(text.substr(first + 1, second - first - 1));
  std::optional<int> year = SmallNumber(text.substr(second + 1), 4);
  if (!day || !month || !year || !IsValidDate(*year, *month, *day)) return std::nullopt;
  TCalendarDate date{static_cast<std::uint16_t>(*year), static_cast<std::uint16_t>(*month),
                     static_cast<std::uint16_t>(*day)};
  auto order = [](const TCalendarDate& d) { return (d.year * 13 + d.month) * 32 + d.day; };
  if (order(date) > order(today)) return std::nullopt;
  return date;
}

bool IsValidNoteText(std::string_view text) {
  bool blank = std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
  return !blank && IsValidUtf8(text) && !HasControlCharacter(text);
}

}  // namespace kalmora
