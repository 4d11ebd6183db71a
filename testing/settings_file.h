#pragma once

#include <string>

namespace kalmora::testing {

// The bytes of a settings file that Kalmora creates with the defaults.
inline const std::string kDefaultSettingsFile =
    "pocet dnu v celem seznamu\r\n367\r\n"
    "vyska okna\r\n213\r\n"
    "pocet uplynulych dnu\r\n2\r\n"
    "pocet dnu, ktere ktere aktivuji nevypnuti\r\n12\r\n"
    "sirka sloupce pro poznamky\r\n300\r\n"
    "cas automatickeho vypnuti bez poznamek [ms]\r\n10000\r\n"
    "tvoje narozeniny DD.MM.RRRR\r\n1.1.2000\r\n";

// A settings file for the tests: the defaults, with any value changed, each
// under a short label. testing/settings-file writes the same for scripts.
struct TSettingsFile {
  int listDays = 367, windowHeight = 213, pastDays = 2, watchDays = 12, notesColumnWidth = 300,
      autoCloseMs = 10000;
  std::string birthday = "1.1.2000";

  std::string Text() const {
    return "a\n" + std::to_string(listDays) + "\nb\n" + std::to_string(windowHeight) + "\nc\n" +
           std::to_string(pastDays) + "\nd\n" + std::to_string(watchDays) + "\ne\n" +
           std::to_string(notesColumnWidth) + "\nf\n" + std::to_string(autoCloseMs) + "\ng\n" +
           birthday + "\n";
  }
};

}  // namespace kalmora::testing
