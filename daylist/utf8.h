#pragma once

#include <cstddef>
#include <string_view>

namespace kalmora {

// Length of the UTF-8 sequence at `i`, or 0 when it is not well formed
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

// The code point of the well-formed sequence of `length` bytes at `at`, as
// Utf8SequenceLength measured it.
char32_t Utf8CodePoint(std::string_view text, std::size_t at, std::size_t length);

bool IsValidUtf8(std::string_view bytes);

// Where the ASCII that starts at `from` ends: the first byte from 0x80 on,
// or the end. At the pace of memory.
std::size_t PastAscii(std::string_view bytes, std::size_t from);

// Whether every byte is below 0x80.
bool IsAscii(std::string_view bytes);

}  // namespace kalmora
