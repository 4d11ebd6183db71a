#pragma once
// Small reference readings for the fuzz targets, written straight from the
// rules of the files and of short dates and sharing no code with Kalmora's
// own: the whole file in memory, one obvious step after the other. The
// targets compare the program's results with these.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kalmora::reference {

// Whether the bytes are UTF-8, read from its definition: each character's
// code point decoded, then refused when it is encoded longer than needed,
// is a surrogate or lies past U+10FFFF.
inline bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    unsigned lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = lead < 0x80         ? 1
                         : (lead >> 5) == 6  ? 2
                         : (lead >> 4) == 14 ? 3
                         : (lead >> 3) == 30 ? 4
                                             : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    std::uint32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      unsigned next = static_cast<unsigned char>(bytes[i + k]);
      if ((next >> 6) != 2) return false;
      code = code << 6 | (next & 0x3F);
    }
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
      return false;
    i += length;
  }
  return true;
}

// Windows-1250: the code point of each byte from 0x80 on (U+FFFD for the
// five it leaves undefined), as Python's cp1250 codec gives them.
inline constexpr std::uint16_t kWindows1250[128] = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFD, 0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

inline void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A line as Kalmora shows it: UTF-8 as it stands, anything else read as
// Windows-1250.
inline std::string ToUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    AppendUtf8(out, byte < 0x80 ? byte : kWindows1250[byte - 0x80]);
  }
  return out;
}

// A number line's result: the value, the end of the file, or a token that
// is not a number, with the line it stands on.
struct TEnd {};
struct TNotANumber {
  std::uint64_t line;
};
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
    int digit = c >= '0' && c <= '9'                 ? c - '0'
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

  // The line, counted from 1, that reading stands on, or the byte `at`.
  std::uint64_t Line() const { return LineAt(pos_); }
  std::uint64_t LineAt(std::size_t at) const {
    return 1 + static_cast<std::uint64_t>(std::count(bytes_.begin(), bytes_.begin() + at, '\n'));
  }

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
    std::size_t start = pos_;
    std::string token;
    while (!AtEnd() && token.size() < 32 && static_cast<unsigned char>(bytes_[pos_]) > ' ')
      token += bytes_[pos_++];
    std::optional<std::int32_t> value = Number(token);
    if (!value) return TNotANumber{LineAt(start)};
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
