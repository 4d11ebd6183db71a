#include "cli/terminal_text.h"

#include <algorithm>

namespace kalmora {

std::size_t ControlLength(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  if ((byte(at) < 0x20 && byte(at) != '\t') || byte(at) == 0x7F) return 1;
  if (byte(at) == 0xC2 && at + 1 < text.size() && (byte(at + 1) & 0xE0) == 0x80) return 2;
  if (byte(at) == 0xD8 && at + 1 < text.size() && byte(at + 1) == 0x9C) return 2;  // U+061C
  if (byte(at) == 0xE2 && at + 2 < text.size()) {
    unsigned char second = byte(at + 1), third = byte(at + 2);
    if ((second == 0x80 && (third == 0x8E || third == 0x8F)) ||
        (second == 0x80 && third >= 0xA8 && third <= 0xAE) ||
        (second == 0x81 && third >= 0xA6 && third <= 0xA9))
      return 3;
  }
  return 0;
}

// Control characters would act on the terminal that shows them (ESC starts
// its commands, C1 0x9B too) or break the format: each stands as U+FFFD.
std::string ShownText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (std::size_t control = ControlLength(text, i)) {
      shown += kReplacement;
      i += control;
    } else {
      shown += text[i++];
    }
  }
  return shown;
}

std::size_t Columns(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace kalmora
