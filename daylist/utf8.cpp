#include "daylist/utf8.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace kalmora {

std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  auto continuation = [&](std::size_t k) { return k < s.size() && (byte(k) & 0xC0) == 0x80; };
  std::uint8_t lead = byte(i);
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;
  if (lead < 0xE0) return continuation(i + 1) ? 2 : 0;
  if (lead < 0xF0) {
    if (!continuation(i + 1) || !continuation(i + 2)) return 0;
    if (lead == 0xE0 && byte(i + 1) < 0xA0) return 0;   // overlong
    if (lead == 0xED && byte(i + 1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (lead < 0xF5) {
    if (!continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3)) return 0;
    if (lead == 0xF0 && byte(i + 1) < 0x90) return 0;   // overlong
    if (lead == 0xF4 && byte(i + 1) >= 0x90) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

namespace {

// Whether none of the 32 bytes at `at` has its top bit, in one test.
bool AsciiBlock(const char* at) {
  std::uint64_t words[4];
  std::memcpy(words, at, sizeof words);
  return ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull) == 0;
}

}  // namespace

// 32 bytes at a time, then by words, the first byte from the top half of a
// word found by its bit.
std::size_t PastAscii(std::string_view bytes, std::size_t from) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  std::size_t i = from;
  while (i + 32 <= size && AsciiBlock(data + i)) i += 32;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t high;
    std::memcpy(&high, data + i, sizeof high);
    high &= 0x8080808080808080ull;
    if (high == 0) continue;
    if constexpr (std::endian::native == std::endian::little)
      return i + static_cast<std::size_t>(std::countr_zero(high)) / 8;
    else
      return i + static_cast<std::size_t>(std::countl_zero(high)) / 8;
  }
  while (i < size && static_cast<unsigned char>(data[i]) < 0x80) ++i;
  return i;
}

char32_t Utf8CodePoint(std::string_view text, std::size_t at, std::size_t length) {
  auto bits = [&](std::size_t k) {
    return static_cast<char32_t>(static_cast<unsigned char>(text[k]));
  };
  if (length == 1) return bits(at);
  char32_t c = bits(at) & (0xFFu >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) c = c << 6 | (bits(at + k) & 0x3F);
  return c;
}

// ASCII, most of every file, is passed over at the pace of memory; two-byte
// sequences, the letters of Czech, are checked in place; each longer
// sequence on its own.
bool IsValidUtf8(std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  for (std::size_t i = PastAscii(bytes, 0); i < size; i = PastAscii(bytes, i)) {
    auto lead = static_cast<unsigned char>(data[i]);
    if (lead >= 0xC2 && lead < 0xE0) {
      if (i + 1 == size || (static_cast<unsigned char>(data[i + 1]) & 0xC0) != 0x80) return false;
      i += 2;
      continue;
    }
    std::size_t length = Utf8SequenceLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

bool IsAscii(std::string_view bytes) { return PastAscii(bytes, 0) == bytes.size(); }

}  // namespace kalmora
