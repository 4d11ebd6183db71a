#include "files/encoding.h"

#include <gtest/gtest.h>

namespace kalmora {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

TEST(ToUtf8, KeepsUtf8AndConvertsEverythingElseFromWindows1250) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"ASCII", "Karel", "Karel"},
      {"UTF-8", "Čestmír", "Čestmír"},
      {"four-byte UTF-8", "\xF0\x9F\x8E\x82", "\xF0\x9F\x8E\x82"},
      {"NUL byte", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"Windows-1250",
       "\xC8"
       "estm\xEDr",
       "Čestmír"},
      {"undefined bytes", "a\x81\x83\x88\x90\x98",
       "a" + kReplacement + kReplacement + kReplacement + kReplacement + kReplacement},
      {"overlong slash", "\xC0\xAF", "ŔŻ"},
      {"surrogate", "\xED\xA0\x80", "í\xC2\xA0€"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "ô" + kReplacement + "€€"},
      {"cut-off sequence", "\xC3", "Ă"},
      // A three-byte lead with one continuation byte is no UTF-8: "Míša".
      {"lead without its second continuation",
       "M\xED\x9A"
       "a",
       "Míša"},
      // Non-ASCII in each position of the eight bytes the ASCII scan takes.
      {"eighth of eight", "abcdefg\xE8", "abcdefgč"},
      {"eighth of the second eight", "abcdefghijklmno\xE8", "abcdefghijklmnoč"},
      {"first of eight",
       "\xE8"
       "abcdefg",
       "čabcdefg"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(c.bytes), c.utf8) << c.name;
}

// A read buffer is checked once: how far it is UTF-8, to the first sequence
// that is not valid or is cut off by the buffer's end.
TEST(ValidUtf8Length, EndsBeforeTheFirstSequenceThatIsNotWholeOrValid) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t length;
  } cases[] = {
      {"empty", "", 0},
      {"ASCII past a word", "abcdefghij", 10},
      {"all of it", "Čestmír € \xF0\x9F\x8E\x82", 18},
      {"two bytes across a word", "abcdefg\xC4\x8D", 9},
      {"Windows-1250 after a word",
       "abcdefgh\xE8"
       "aj",
       8},
      {"lead without its continuation",
       "ab\xC4"
       "d",
       2},
      {"cut off by the end: two bytes", "ab\xC4", 2},
      {"cut off by the end: three bytes", "ab\xE2\x82", 2},
      {"cut off by the end: four bytes", "ab\xF0\x9F\x8E", 2},
      {"stray continuation", "č\x8D", 2},
      {"overlong slash", "a\xC0\xAF", 1},
      {"overlong three bytes", "\xE0\x80\xAF", 0},
      {"surrogate", "a\xED\xA0\x80", 1},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 0},
      {"no lead byte", "\xFF", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidUtf8Length(c.bytes), c.length) << c.name;
}

// Every byte from 0x80 up, alone (so that the line is no UTF-8), against the
// code page's table as Python's cp1250 codec gives it, 16 a row; U+FFFD for
// the five bytes the code page leaves undefined.
TEST(ToUtf8, ReadsEveryByteOfWindows1250AsItsTableSays) {
  const char* rows[] = {
      "€\uFFFD‚\uFFFD„…†‡\uFFFD‰Š‹ŚŤŽŹ",
      "\uFFFD‘’“”•–—\uFFFD™š›śťžź",
      "\u00A0ˇ˘Ł¤Ą¦§¨©Ş«¬\u00AD®Ż",
      "°±˛ł´µ¶·¸ąş»Ľ˝ľż",
      "ŔÁÂĂÄĹĆÇČÉĘËĚÍÎĎ",
      "ĐŃŇÓÔŐÖ×ŘŮÚŰÜÝŢß",
      "ŕáâăäĺćçčéęëěíîď",
      "đńňóôőö÷řůúűüýţ˙",
  };
  for (int row = 0; row < 8; ++row) {
    std::string expected = rows[row];
    std::string got;
    for (int column = 0; column < 16; ++column)
      got += ToUtf8(std::string(1, static_cast<char>(0x80 + 16 * row + column)));
    EXPECT_EQ(got, expected) << "bytes from 0x" << std::hex << 0x80 + 16 * row;
  }
}

// Writing goes by the same table backwards: each defined character to its
// byte, and nothing for a text with a character the code page lacks or
// with bytes that are no UTF-8.
TEST(ToCp1250, WritesEveryCharacterOfTheTableAsItsByte) {
  std::string all;
  for (int byte = 0x01; byte <= 0xFF; ++byte) all += static_cast<char>(byte);
  std::string defined;
  for (char c : all)
    if (ToUtf8(std::string(1, c)) != kReplacement) defined += c;
  EXPECT_EQ(defined.size(), 255u - 5u);
  EXPECT_EQ(ToCp1250(ToUtf8(defined)), defined);
  EXPECT_EQ(ToCp1250("Čestmír"),
            "\xC8"
            "estm\xED"
            "r");
  for (const char* lacking : {"\uFFFD", "\xF0\x9F\x8E\x82", "a\u00E0b", "\xC3", "\xED\xA0\x80"})
    EXPECT_EQ(ToCp1250(lacking), std::nullopt) << lacking;
}

}  // namespace
}  // namespace kalmora
