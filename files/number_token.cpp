/*
 * Turns a whole token into a signed 32-bit number or into nothing; short plain decimals leave by a
 * quick path, while signs, prefixes and longer tokens take the checked one.
 */
#include "files/number_token.h"

namespace kalmora {

std::optional<std::int32_t> ParseNumberToken(std::string_view token) {
  // The common case first: a few decimal digits, which cannot overflow.
  if (!token.empty() && token.size() <= 9) {
    std::int32_t value = 0;
    std::size_t digits = 0;
    while (digits < token.size() && token[digits] >= '0' && token[digits] <= '9')
      value = value * 10 + (token[digits++] - '0');
    if (digits == token.size()) return value;
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  bool hex = false;
  if (i < token.size() && (token[i] == '$' || token[i] == 'x' || token[i] == 'X')) {
    hex = true;
    i += 1;
  } else if (i + 1 < token.size() && token[i] == '0' &&
             (token[i + 1] == 'x' || token[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Ends the empty token, a bare sign and a prefix without digits, such as "-" or "0x".
  if (i == token.size()) return std::nullopt;

  std::uint64_t value = 0;
  for (; i < token.size(); ++i) {
    char c = token[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    // Checked after each digit, the value never exceeds 32 bits before the next multiplication, so
    // the 64-bit sum cannot wrap however long the token. The decimal limit is one above the
    // largest positive number to let "-2147483648" through.
    if (value > (hex ? 0xFFFFFFFFull : 2147483648ull)) return std::nullopt;
  }
  if (hex) {
    // Eight-digit values from $80000000 on wrap to negative numbers.
    auto bits = static_cast<std::uint32_t>(value);
    // "-$1" gives 0 - 1 = 0xFFFFFFFF, which is -1.
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  if (!negative && value > 2147483647ull) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value)
                                            : static_cast<std::int64_t>(value));
}

}  // namespace kalmora
