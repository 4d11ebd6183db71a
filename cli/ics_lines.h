#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/text_out.h"

namespace kalmora {

// A calendar text value (RFC 5545): backslash, semicolon, comma and line ends
// escaped.
std::string IcsText(std::string_view text);

// A content line folded after at most 75 octets, never inside a UTF-8
// character, each line ended with CR LF.
std::string IcsLine(std::string_view line);
// The same, written to `out`.
void PutIcsLine(TTextOut& out, std::string_view line);

// A content line written as its parts come, folded as IcsLine folds, never
// inside a character or an escape: a property's text of any length is
// written without being held whole.
class TIcsLine {
 public:
  // Starts the line with the property's name and colon ("SUMMARY:").
  TIcsLine(TTextOut& out, std::string_view name);
  // Writes bytes as they stand.
  void Put(std::string_view text);
  // Writes a text value: control characters as U+FFFD, then escaped.
  void PutText(std::string_view text);
  void End();

 private:
  void Fold();
  void Unit(std::string_view unit);
  void Plain(std::string_view bytes);

  TTextOut& out_;
  std::size_t used_ = 0;
  std::size_t room_ = 75;
};

}  // namespace kalmora
