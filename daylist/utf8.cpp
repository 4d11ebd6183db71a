#include "daylist/utf8.h"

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

// Whether none of the eight bytes at `at` has its top bit: all ASCII.
bool AsciiWord(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return (word & 0x8080808080808080ull) == 0;
}

// Whether none of the 32 bytes at `at` has its top bit, in one test.
bool AsciiBlock(const char* at) {
  std::uint64_t words[4];
  std::memcpy(words, at, sizeof words);
  return ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull) == 0;
}

}  // namespace

// ASCII, most of every file, is passed over 32 bytes at a time, at the pace
// of memory; each other sequence is checked on its own.
bool IsValidUtf8(std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  for (std::size_t i = 0; i < size;) {
    while (i + 32 <= size && AsciiBlock(data + i)) i += 32;
    while (i + 8 <= size && AsciiWord(data + i)) i += 8;
    if (i == size) break;
    if (static_cast<unsigned char>(data[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = Utf8SequenceLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

bool IsAscii(std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t i = 0;
  while (i + 32 <= bytes.size() && AsciiBlock(data + i)) i += 32;
  while (i + 8 <= bytes.size() && AsciiWord(data + i)) i += 8;
  for (; i < bytes.size(); ++i)
    if (static_cast<unsigned char>(data[i]) >= 0x80) return false;
  return true;
}

}  // namespace kalmora
