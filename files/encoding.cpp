#include "files/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace kalmora {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Length of the UTF-8 sequence at `i`, or 0 when it is not well formed
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t SequenceLength(std::string_view s, std::size_t i) {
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

class TCp1250Converter {
 public:
  TCp1250Converter() : cd_(iconv_open("UTF-8", "CP1250")) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error("Windows-1250 conversion is not available");
  }
  ~TCp1250Converter() { iconv_close(cd_); }
  TCp1250Converter(const TCp1250Converter&) = delete;
  TCp1250Converter& operator=(const TCp1250Converter&) = delete;

  std::string Convert(std::string& bytes) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.reserve(bytes.size() * 2);
    char* in = bytes.data();
    std::size_t inLeft = bytes.size();
    char buffer[4096];
    while (inLeft > 0) {
      char* next = buffer;
      std::size_t outLeft = sizeof buffer;
      std::size_t result = iconv(cd_, &in, &inLeft, &next, &outLeft);
      out.append(buffer, next);
      if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
        // A byte the code page does not define.
        out += kReplacementCharacter;
        ++in;
        --inLeft;
      }
    }
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::optional<std::string> ToCp1250(std::string_view utf8) {
  iconv_t cd = iconv_open("CP1250", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string text(utf8);
  std::string out(text.size(), '\0');  // never more bytes than in UTF-8
  char* in = text.data();
  std::size_t inLeft = text.size();
  char* next = out.data();
  std::size_t outLeft = out.size();
  std::size_t result = iconv(cd, &in, &inLeft, &next, &outLeft);
  iconv_close(cd);
  if (result == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    // Plain ASCII, eight bytes at a time.
    std::uint64_t eight;
    while (i + 8 <= bytes.size() &&
           (std::memcpy(&eight, bytes.data() + i, 8), (eight & 0x8080808080808080ull) == 0))
      i += 8;
    if (i == bytes.size()) break;
    std::size_t length = SequenceLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string ToUtf8(std::string bytes) {
  if (IsValidUtf8(bytes)) return bytes;
  static TCp1250Converter converter;
  return converter.Convert(bytes);
}

}  // namespace kalmora
