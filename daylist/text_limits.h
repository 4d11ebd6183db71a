#pragma once

#include <cstddef>
#include <string_view>

namespace kalmora {

// No cell or box shows more than this many bytes of one text from a file: a
// line can be any length, and laying out megabytes takes Qt seconds.
constexpr std::size_t kLongestShownText = 4096;

// The first `limit` bytes of a UTF-8 text at most, cut before a character
// rather than inside one.
std::string_view Utf8Prefix(std::string_view text, std::size_t limit = kLongestShownText);

}  // namespace kalmora
