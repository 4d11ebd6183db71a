#pragma once

namespace kalmora {

// Windows-1250's bytes from 0x80 up as their code points, 0 for the five it
// leaves undefined; below 0x80 it is ASCII. Made from iconv when the
// program is built.
extern const char32_t kCp1250High[128];

}  // namespace kalmora
