#pragma once
// Small reference readings for the fuzz targets, written straight from the
// rules of the files and of short dates and sharing no code with Kalmora's
// own: the whole file in memory, one obvious step after the other. The
// targets compare the program's results with these.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kalmora::reference {

// A number line's result: the value, the end of the file, or a token that
// is not a number.
struct TEnd {};
struct TNotANumber {};
using TNumberLine = std::variant<std::int32_t, TEnd, TNotANumber>;

// The value of a number token: an optional sign, then decimal digits in the
// 32-bit range, or hexadecimal digits after "$", "x", "X", "0x" or "0X"
// whose value fits 32 bits, taken as two's complement.
inline std::optional<std::int32_t> Number(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  int base = 10;
  if (token.starts_with("0x") || token.starts_with("0X")) {
    base = 16;
    token.remove_prefix(2);
  } else if (token.starts_with("$") || token.starts_with("x") || token.starts_with("X")) {
    base = 16;
    token.remove_prefix(1);
  }
  if (token.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : token) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  if (base == 16) {
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    if (negative) bits = ~bits + 1;
    return static_cast<std::int32_t>(bits);
  }
  if (value > (negative ? 2147483648ull : 2147483647ull)) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value)
                                            : static_cast<std::int64_t>(value));
}

// A text file read as a whole: a UTF-8 byte-order mark at its very start and
// a Ctrl-Z as its very last byte are not part of it; lines end at LF, and
// every CR in a line is dropped.
class TLines {
 public:
  explicit TLines(std::string_view bytes) : bytes_(bytes) {
    if (bytes_.starts_with("\xEF\xBB\xBF")) bytes_.remove_prefix(3);
    if (bytes_.ends_with('\x1A')) bytes_.remove_suffix(1);
  }

  bool AtEnd() const { return pos_ == bytes_.size(); }

  std::optional<std::string> Text() {
    if (AtEnd()) return std::nullopt;
    std::size_t end = bytes_.find('\n', pos_);
    std::string_view raw = bytes_.substr(pos_, end == std::string_view::npos ? end : end - pos_);
    pos_ = end == std::string_view::npos ? bytes_.size() : end + 1;
    std::string line;
    for (char c : raw)
      if (c != '\r') line += c;
    return line;
  }

  void Skip() { Text(); }

  // Blanks and control characters skipped across lines; then up to 32
  // characters above the blank; then the rest of that line dropped.
  TNumberLine NumberLine() {
    while (!AtEnd() && static_cast<unsigned char>(bytes_[pos_]) <= ' ') ++pos_;
    if (AtEnd()) return TEnd{};
    std::string token;
    while (!AtEnd() && token.size() < 32 && static_cast<unsigned char>(bytes_[pos_]) > ' ')
      token += bytes_[pos_++];
    std::optional<std::int32_t> value = Number(token);
    if (!value) return TNotANumber{};
    Skip();
    return *value;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// The order of a short date's numbers.
enum class TOrder { dayMonthYear, monthDayYear, yearMonthDay };

struct TDate {
  int year, month, day;
  bool operator==(const TDate&) const = default;
};

inline bool IsLeap(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

inline int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// A short date: blanks (spaces) before any number or separator; two numbers
// (this year's day and month) or three; after three, one more separator;
// then only blanks. Numbers are 1 to 4 digits; a year of one or two digits
// is the year with those last digits from 50 years before `thisYear` to 49
// after.
inline std::optional<TDate> ParseDate(std::string_view text, TOrder order, char separator,
                                      int thisYear) {
  std::size_t pos = 0;
  auto blanks = [&] {
    while (pos < text.size() && text[pos] == ' ') ++pos;
  };
  auto separatorHere = [&] {
    blanks();
    if (pos < text.size() && text[pos] == separator) return ++pos, true;
    return false;
  };
  std::vector<std::pair<int, int>> numbers;  // value, digits
  auto number = [&] {
    blanks();
    int value = 0, digits = 0;
    while (digits < 4 && pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
      value = value * 10 + (text[pos++] - '0'), ++digits;
    if (digits == 0) return false;
    numbers.push_back({value, digits});
    return true;
  };
  if (!number() || !separatorHere() || !number()) return std::nullopt;
  if (separatorHere()) {
    if (!number()) return std::nullopt;
    separatorHere();
  }
  blanks();
  if (pos != text.size()) return std::nullopt;

  TDate date{thisYear, 0, 0};
  if (numbers.size() == 2) {
    bool dayFirst = order == TOrder::dayMonthYear;
    date.day = numbers[dayFirst ? 0 : 1].first;
    date.month = numbers[dayFirst ? 1 : 0].first;
  } else {
    int yearAt = order == TOrder::yearMonthDay ? 0 : 2;
    int monthAt = order == TOrder::monthDayYear ? 0 : 1;
    int dayAt = order == TOrder::dayMonthYear ? 0 : order == TOrder::monthDayYear ? 1 : 2;
    date.year = numbers[yearAt].first;
    if (numbers[yearAt].second <= 2) {
      int year = thisYear - 50;
      while (year % 100 != date.year) ++year;
      date.year = year;
    }
    date.month = numbers[monthAt].first;
    date.day = numbers[dayAt].first;
  }
  if (date.year < 1 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > DaysInMonth(date.year, date.month))
    return std::nullopt;
  return date;
}

// A note and the texts shown on a date: those of the notes whose day is the
// date's or 0 and whose month is the date's or 0, in file order, joined with
// " | ", where the first text that is not empty starts the result.
struct TNote {
  std::uint16_t day, month;
  std::string text;
};

inline std::string NotesOn(const std::vector<TNote>& notes, int month, int day) {
  std::string joined;
  for (const TNote& note : notes) {
    if ((note.day != day && note.day != 0) || (note.month != month && note.month != 0)) continue;
    if (joined.empty())
      joined = note.text;
    else
      joined += " | " + note.text;
  }
  return joined;
}

}  // namespace kalmora::reference
