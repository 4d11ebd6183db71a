#include "cli/ics_lines.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "cli/terminal_text.h"

namespace kalmora {
namespace {

// The length of the UTF-8 character that starts at `at`; a stray byte alone.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  auto byte = static_cast<unsigned char>(text[at]);
  std::size_t length = byte < 0xC0 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
  return std::min(length, text.size() - at);
}

// How a text value of RFC 5545 writes a byte: escaped, left out (CR), or as
// it stands (nothing).
std::optional<std::string_view> IcsEscape(char c) {
  switch (c) {
    case '\\':
      return "\\\\";
    case ';':
      return "\\;";
    case ',':
      return "\\,";
    case '\n':
      return "\\n";
    case '\r':
      return "";
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string IcsText(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    if (std::optional<std::string_view> escape = IcsEscape(c))
      escaped += *escape;
    else
      escaped += c;
  }
  return escaped;
}

TIcsLine::TIcsLine(std::ostream& out, std::string_view name) : out_(out) { Put(name); }

void TIcsLine::Put(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = CharacterLength(text, i);
    Unit(text.substr(i, length));
    i += length;
  }
}

void TIcsLine::PutText(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (std::size_t control = ControlLength(text, i)) {
      Unit(kReplacement);
      i += control;
    } else if (std::optional<std::string_view> escape = IcsEscape(text[i])) {
      Unit(*escape);
      ++i;
    } else {
      std::size_t length = CharacterLength(text, i);
      Unit(text.substr(i, length));
      i += length;
    }
  }
}

void TIcsLine::End() { out_ << "\r\n"; }

// A unit is never cut: the line is folded before it when it would not fit.
void TIcsLine::Unit(std::string_view unit) {
  if (unit.empty()) return;
  if (used_ + unit.size() > room_) {
    out_ << "\r\n ";
    used_ = 0;
    room_ = 74;  // a further line starts with the blank
  }
  out_.write(unit.data(), static_cast<std::streamsize>(unit.size()));
  used_ += unit.size();
}

std::string IcsLine(std::string_view line) {
  std::ostringstream folded;
  TIcsLine writer(folded, line);
  writer.End();
  return std::move(folded).str();
}

}  // namespace kalmora
