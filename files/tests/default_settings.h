#pragma once

#include <string>

namespace kalmora::testing {

// The bytes of a settings file created with the defaults.
inline const std::string kDefaultSettingsFile =
    "pocet dnu v celem seznamu\r\n367\r\n"
    "vyska okna\r\n213\r\n"
    "pocet uplynulych dnu\r\n2\r\n"
    "pocet dnu, ktere ktere aktivuji nevypnuti\r\n12\r\n"
    "sirka sloupce pro poznamky\r\n300\r\n"
    "cas automatickeho vypnuti bez poznamek [ms]\r\n10000\r\n"
    "tvoje narozeniny DD.MM.RRRR\r\n1.1.2000\r\n";

}  // namespace kalmora::testing
