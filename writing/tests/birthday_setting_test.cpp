/*
 * Checks setting a birthday at two levels: on bytes in memory, where WithBirthday takes the date
 * as text and returns the whole new file, and on disk, where SetBirthday takes a path and a date.
 * The in-memory results are compared byte for byte, then written out and read back through the
 * loader, so that a file that looks right but loads wrongly fails too. The disk test covers a
 * missing file and one that ends before its sixth number.
 */
#include "writing/birthday_setting.h"

#include <gtest/gtest.h>

#include "files/file_error.h"
#include "files/loaders.h"
#include "testing/settings_file.h"
#include "testing/test_folder.h"

namespace kalmora {
namespace {

using testing::InChild;
using testing::TTestFolder;

// Six labels with their numbers, as users' files have them.
const std::string kNumbersCrLf =
    "a\r\n367\r\nb\r\n213\r\nc\r\n2\r\nd\r\n12\r\ne\r\n300\r\nf\r\n10000\r\n";
// Also the expected start where the input lacks its last line end: the "\n" after 10000 has to be
// added before a label can follow.
const std::string kNumbersLf = "a\n367\nb\n213\nc\n2\nd\n12\ne\n300\nf\n10000\n";

// The exact bytes after the birthday 24.12.1980 is set: only the birthday
// line changes, or the missing lines are added in the file's line ends.
TEST(WithBirthday, ChangesTheBirthdayLineAndKeepsEveryOtherByte) {
  struct {
    const char* name;
    // The new date is two bytes longer than 1.1.2000, so what follows it has to move. The
    // byte-order mark is a literal of its own, as an "a" right after \xBF would be read as another
    // hex digit.
    std::string before, after;
  } cases[] = {
      {"CR LF", kNumbersCrLf + "g\r\n1.1.2000\r\n", kNumbersCrLf + "g\r\n24.12.1980\r\n"},
      {"LF, text after the last setting", kNumbersLf + "g\n1.1.2000\nmoje poznámka\n-1\n",
       kNumbersLf + "g\n24.12.1980\nmoje poznámka\n-1\n"},
      {"blank lines and words by the numbers, a BOM",
       "\xEF\xBB\xBF"
       "a\n\n 367 dnů\nb\n213\nc\n2\nd\n12\ne\n300\nf\n10000 ms\ng\n3/4/1975\n",
       "\xEF\xBB\xBF"
       "a\n\n 367 dnů\nb\n213\nc\n2\nd\n12\ne\n300\nf\n10000 ms\ng\n24.12.1980\n"},
      {"the birthday line without its line end", kNumbersLf + "g\n1.1.2000",
       kNumbersLf + "g\n24.12.1980"},
      {"a Ctrl-Z closing the file", kNumbersCrLf + "g\r\n1.1.2000\x1A",
       kNumbersCrLf + "g\r\n24.12.1980\x1A"},
      {"no birthday line", kNumbersCrLf + "g\r\n", kNumbersCrLf + "g\r\n24.12.1980\r\n"},
      {"neither label nor birthday, no last line end",
       "a\n367\nb\n213\nc\n2\nd\n12\ne\n300\nf\n10000",
       kNumbersLf + "tvoje narozeniny DD.MM.RRRR\n24.12.1980\n"},
      {"neither, a Ctrl-Z closing", kNumbersCrLf + "\x1A",
       kNumbersCrLf + "tvoje narozeniny DD.MM.RRRR\r\n24.12.1980\r\n\x1A"},
  };
  TTestFolder folder;
  for (const auto& c : cases) {
    EXPECT_EQ(WithBirthday(c.before, "24.12.1980"), c.after) << c.name;
    // The loader reads the birthday there, and the numbers as they were.
    TSettings settings;
    ReadSettingsOrDefaults(folder.Write("setup.ini", c.after), CzechConventions(), Now(), settings);
    EXPECT_EQ(settings.birthday, MakeDate(1980, 12, 24)) << c.name;
    // The sixth number, next to the added lines; "10000 ms" has to load as 10000 too.
    EXPECT_EQ(settings.autoCloseMs, 10000) << c.name;
  }
  // Day and month carry no leading zero: 3 February gives "3.2.2001".
  EXPECT_EQ(BirthdayText({1980, 12, 24}), "24.12.1980");
  EXPECT_EQ(BirthdayText({2001, 2, 3}), "3.2.2001");
}

TEST(SetBirthday, CreatesAMissingFileAndRefusesOneWithoutItsNumbers) {
  TTestFolder folder;
  SetBirthday(folder.Path("setup.ini"), {1980, 12, 24});
  std::string defaults = testing::kDefaultSettingsFile;
  // The last 1.1.2000 in the defaults is replaced, 8 being its length; were it absent, replace
  // would throw.
  EXPECT_EQ(folder.Read("setup.ini"),
            defaults.replace(defaults.rfind("1.1.2000"), 8, "24.12.1980"));

  // Five numbers of six: the label f and its 10000 are left out.
  const std::string cut = "a\n367\nb\n213\nc\n2\nd\n12\ne\n300\n";
  folder.Write("setup.ini", cut);
  EXPECT_EQ(InChild([] { return true; },
                    [&] {
                      SetBirthday(folder.Path("setup.ini"), {1980, 12, 24});
                    }),
            "Narozeniny nelze uložit: soubor nastavení končí dřív, než v něm jsou všechna čísla; "
            "opravte ho, nebo ho smažte a Kalmora vytvoří nový");
  EXPECT_EQ(folder.Read("setup.ini"), cut);
  // No temporary file or copy stays beside it after the refusal.
  EXPECT_EQ(folder.Listing(), "setup.ini");
}

}  // namespace
}  // namespace kalmora
