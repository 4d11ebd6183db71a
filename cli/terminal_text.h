#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kalmora {

// A UTF-8 text as a terminal or a calendar may be given it: every control
// character but the tab (C0, DEL, C1), and every character that turns the
// direction of what follows or ends a line, replaced by U+FFFD. Every
// format keeps a tab (RFC 5545 allows it) or puts a blank in its place
// (tab-separated).
std::string ShownText(std::string_view text);

inline constexpr std::string_view kReplacement = "\uFFFD";

// The length of the control character at `at` (C0 but the tab, DEL, or C1
// as UTF-8: C2 80 to C2 9F), or of a character that turns the direction of
// what follows or ends a line where the terminal does not know it: the
// bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066
// to U+2069: D8 9C, E2 80 8E, E2 80 8F, E2 80 AA to E2 80 AE, E2 81 A6 to
// E2 81 A9) and U+2028, U+2029 (E2 80 A8, E2 80 A9); 0 for any other.
std::size_t ControlLength(std::string_view text, std::size_t at);

// How many columns a UTF-8 text takes on a terminal: one a character, as
// Czech letters take.
std::size_t Columns(std::string_view utf8);

}  // namespace kalmora
