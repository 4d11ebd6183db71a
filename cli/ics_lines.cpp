#include "cli/ics_lines.h"

#include <algorithm>
#include <array>
#include <optional>

#include "cli/terminal_text.h"
#include "daylist/utf8.h"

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

// Bytes that every text value writes as they stand, each a unit of its
// own: printable ASCII but the escaped ones, and the tab.
constexpr bool IsPlainTextByte(char c) {
  return (c >= 0x20 && c < 0x7F && c != '\\' && c != ';' && c != ',') || c == '\t';
}

// Bytes that PutText writes as they stand wherever they are: the plain
// ones, and those of UTF-8 characters other than the controls and
// direction marks (which start 0xC2, 0xD8 and 0xE2).
constexpr std::array<bool, 256> kVerbatimTextBytes = [] {
  std::array<bool, 256> verbatim{};
  for (int byte = 0; byte < 256; ++byte)
    verbatim[static_cast<std::size_t>(byte)] =
        IsPlainTextByte(static_cast<char>(byte)) ||
        (byte >= 0x80 && byte != 0xC2 && byte != 0xD8 && byte != 0xE2);
  return verbatim;
}();

bool IsVerbatimText(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return kVerbatimTextBytes[static_cast<unsigned char>(c)]; });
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

TIcsLine::TIcsLine(TTextOut& out, std::string_view name) : out_(out) { Put(name); }

void TIcsLine::Put(std::string_view text) {
  if (used_ + text.size() <= room_) {  // no fold: as it stands
    out_ << text;
    used_ += text.size();
    return;
  }
  for (std::size_t i = 0; i < text.size();) {
    std::size_t ascii = PastAscii(text, i);
    if (ascii > i) {
      Plain(text.substr(i, ascii - i));
      i = ascii;
      continue;
    }
    std::size_t length = CharacterLength(text, i);
    Unit(text.substr(i, length));
    i += length;
  }
}

void TIcsLine::PutText(std::string_view text) {
  // Most pieces of a text need nothing escaped or replaced and fit on the
  // line: no fold can fall inside them, so they go out whole.
  if (text.size() <= room_ - used_ && IsVerbatimText(text)) {
    out_ << text;
    used_ += text.size();
    return;
  }
  for (std::size_t i = 0; i < text.size();) {
    std::size_t plain = i;
    while (plain < text.size() && IsPlainTextByte(text[plain])) ++plain;
    if (plain > i) {
      Plain(text.substr(i, plain - i));
      i = plain;
    } else if (std::size_t control = ControlLength(text, i)) {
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

void TIcsLine::Fold() {
  out_ << "\r\n ";
  used_ = 0;
  room_ = 74;  // a further line starts with the blank
}

// A unit is never cut: the line is folded before it when it would not fit.
void TIcsLine::Unit(std::string_view unit) {
  if (unit.empty()) return;
  if (used_ + unit.size() > room_) Fold();
  out_ << unit;
  used_ += unit.size();
}

// Single-byte units, as many at a time as the line has room for.
void TIcsLine::Plain(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == room_) Fold();
    std::size_t fits = std::min(bytes.size(), room_ - used_);
    out_ << bytes.substr(0, fits);
    used_ += fits;
    bytes.remove_prefix(fits);
  }
}

void PutIcsLine(TTextOut& out, std::string_view line) {
  TIcsLine writer(out, line);
  writer.End();
}

std::string IcsLine(std::string_view line) {
  std::string folded;
  TTextOut out(folded);
  PutIcsLine(out, line);
  out.Flush();
  return folded;
}

}  // namespace kalmora
