#include "files/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace kalmora {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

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

std::string ToUtf8(std::string bytes) {
  if (IsValidUtf8(bytes)) return bytes;
  static TCp1250Converter converter;
  return converter.Convert(bytes);
}

}  // namespace kalmora
