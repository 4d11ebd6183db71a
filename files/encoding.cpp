#include "files/encoding.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "daylist/utf8.h"
#include "files/cp1250_table.h"

namespace kalmora {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

std::optional<char> Cp1250Byte(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  for (std::size_t i = 0; i < 128; ++i)
    if (kCp1250High[i] == c) return static_cast<char>(0x80 + i);
  return std::nullopt;
}

}  // namespace

void AppendUtf8(char32_t c, std::string& out) {
  auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (c < 0x80) {
    out += byte(c);
  } else if (c < 0x800) {
    out += byte(0xC0 | c >> 6);
    out += byte(0x80 | (c & 0x3F));
  } else {
    out += byte(0xE0 | c >> 12);
    out += byte(0x80 | (c >> 6 & 0x3F));
    out += byte(0x80 | (c & 0x3F));
  }
}

std::string FromCp1250(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80)
      out += c;
    else if (char32_t code = kCp1250High[byte - 0x80])
      AppendUtf8(code, out);
    else
      out += kReplacementCharacter;  // a byte the code page does not define
  }
  return out;
}

std::optional<std::string> ToCp1250(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t length = Utf8SequenceLength(utf8, i);
    if (length == 0) return std::nullopt;
    std::optional<char> byte = Cp1250Byte(Utf8CodePoint(utf8, i, length));
    if (!byte) return std::nullopt;
    out += *byte;
    i += length;
  }
  return out;
}

namespace {

// Where the ASCII from `i` ends: the first byte from 0x80 on, or the end.
// Eight bytes at a time; a text has a non-ASCII letter every few words,
// which this finds without setting up a longer scan.
std::size_t PastAsciiWords(const unsigned char* data, std::size_t size, std::size_t i) {
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, sizeof word);
    std::uint64_t high = word & 0x8080808080808080ull;
    if (high == 0) continue;
    if constexpr (std::endian::native == std::endian::little)
      return i + static_cast<std::size_t>(std::countr_zero(high)) / 8;
    else
      return i + static_cast<std::size_t>(std::countl_zero(high)) / 8;
  }
  while (i < size && data[i] < 0x80) ++i;
  return i;
}

}  // namespace

// As IsValidUtf8 reads: ASCII by words, the two-byte letters of Czech in
// place, each longer sequence on its own.
std::size_t ValidUtf8Length(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t size = bytes.size();
  for (std::size_t i = PastAsciiWords(data, size, 0); i < size;) {
    std::size_t length;
    if (data[i] >= 0xC2 && data[i] < 0xE0)
      length = i + 1 < size && (data[i + 1] & 0xC0) == 0x80 ? 2 : 0;
    else
      length = Utf8SequenceLength(bytes, i);
    if (length == 0) return i;
    i = PastAsciiWords(data, size, i + length);
  }
  return size;
}

std::string ToUtf8(std::string bytes) {
  if (IsValidUtf8(bytes)) return bytes;
  return FromCp1250(bytes);
}

std::string_view Utf8View(std::string_view bytes, std::string& converted) {
  if (IsValidUtf8(bytes)) return bytes;
  converted = FromCp1250(bytes);
  return converted;
}

}  // namespace kalmora
