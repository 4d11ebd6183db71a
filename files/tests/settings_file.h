#pragma once

#include <string>

namespace kalmora::testing {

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
