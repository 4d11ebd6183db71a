#include "window/error_box.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <stdexcept>

#include "daylist/errors.h"

namespace kalmora {
namespace {

TEST(WithFullStop, AddsAFullStopAfterCharactersBeyondIt) {
  struct Case {
    const char* message;
    const char* shown;
  } cases[] = {
      {"File not found", "File not found."},
      {"I/O error 1005", "I/O error 1005."},
      {"'1.1.' is not a valid date", "'1.1.' is not a valid date."},
      {"Invalid argument to date encode", "Invalid argument to date encode."},
      {"a/", "a/."},
      {"Chyba v souboru poznámky", "Chyba v souboru poznámky."},
      {"Done.", "Done."},
      {"Stop!", "Stop!"},
      {"ends with a blank ", "ends with a blank "},
      {"'quoted'", "'quoted'"},
      {"(aside)", "(aside)"},
      {"dash-", "dash-"},
      {"", ""},
  };
  for (auto c : cases) EXPECT_EQ(WithFullStop(c.message), c.shown) << c.message;
  // The last byte of an accented letter in UTF-8 lies above the full stop.
  EXPECT_EQ(WithFullStop("úterý"), "úterý.");
}

TEST(RunGuarded, ShowsEachErrorOnceAndCarriesOn) {
  QStringList shown;
  SetErrorBox([&](const QString& text) { shown << text; });
  RunGuarded([] { throw std::runtime_error("Invalid numeric input"); });
  RunGuarded([] {});
  RunGuarded([] { throw 42; });
  RunGuarded([] { throw TDateError(std::string("1.1.\0x", 6)); });
  SetErrorBox(nullptr);
  EXPECT_EQ(shown, (QStringList{"Invalid numeric input.", "Unknown error.",
                                QString::fromUtf8("'1.1.\0x' is not a valid date.", 29)}));
}

}  // namespace
}  // namespace kalmora
