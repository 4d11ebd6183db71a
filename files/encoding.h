#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "daylist/utf8.h"

namespace kalmora {

// A line as read from a file, made UTF-8 for the screen: valid UTF-8 stays as
// it is, anything else is taken as Windows-1250, the code page of Czech
// Windows desktops, with U+FFFD for the bytes that code page leaves undefined.
std::string ToUtf8(std::string bytes);
// The same reading without a copy where the bytes are UTF-8 already: the
// bytes themselves, else their Windows-1250 reading, made in `converted`.
std::string_view Utf8View(std::string_view bytes, std::string& converted);

// How many of the bytes, from the first, are whole and valid UTF-8: all of
// them, or those before the first sequence that is not valid or is cut off.
std::size_t ValidUtf8Length(std::string_view bytes);

// Windows-1250 bytes as UTF-8, U+FFFD for a byte the code page leaves
// undefined; and one code point appended as UTF-8 (below U+10000).
std::string FromCp1250(std::string_view bytes);
void AppendUtf8(char32_t c, std::string& out);

// A UTF-8 text in Windows-1250; nothing when the code page has no byte for
// one of its characters.
std::optional<std::string> ToCp1250(std::string_view utf8);

}  // namespace kalmora
