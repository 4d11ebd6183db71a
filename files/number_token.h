#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kalmora {

// Converts a number token: an optional sign, then decimal digits or a
// hexadecimal number after "$", "x", "X", "0x" or "0X".
std::optional<std::int32_t> ParseNumberToken(std::string_view token);

}  // namespace kalmora
