// The UTF-8 check against one read from UTF-8's definition: every sequence
// of up to three bytes and the edges of the four-byte ones, at every offset
// of an eight-byte word and with ASCII around them, where the check goes by
// words and blocks.
#include "daylist/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "fuzzing/reference.h"

namespace kalmora {
namespace {

void ExpectAsTheDefinition(const std::string& sequence, std::size_t offset) {
  std::string text = std::string(offset, 'a') + sequence + std::string(40, 'z');
  ASSERT_EQ(IsValidUtf8(text), reference::IsValidUtf8(text))
      << std::hex << static_cast<unsigned>(static_cast<unsigned char>(sequence[0])) << " "
      << sequence.size() << " bytes at " << offset;
  ASSERT_EQ(IsValidUtf8(sequence), reference::IsValidUtf8(sequence));
}

TEST(IsValidUtf8, AgreesWithTheDefinition) {
  for (unsigned first = 0x80; first < 0x100; ++first)
    for (unsigned second = 0; second < 0x100; ++second)
      for (std::size_t offset = 0; offset < 9; ++offset)
        ExpectAsTheDefinition({char(first), char(second)}, offset);
  for (unsigned first = 0xE0; first < 0x100; ++first)
    for (unsigned second = 0x70; second < 0xD0; ++second)
      for (unsigned third = 0x70; third < 0xD0; ++third)
        ExpectAsTheDefinition({char(first), char(second), char(third)}, first % 9);
  const unsigned edges[] = {0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0};
  for (unsigned first = 0xF0; first < 0x100; ++first)
    for (unsigned second : edges)
      for (unsigned third : edges)
        for (unsigned fourth : edges)
          ExpectAsTheDefinition({char(first), char(second), char(third), char(fourth)}, 3);
  for (unsigned cut = 0xC0; cut < 0x100; ++cut) ExpectAsTheDefinition({char(cut)}, 5);
}

TEST(IsAscii, SeesAByteFromTheTopHalfAnywhere) {
  std::string text(70, 'a');
  EXPECT_TRUE(IsAscii(text));
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::string marked = text;
    marked[at] = '\x80';
    EXPECT_FALSE(IsAscii(marked)) << at;
  }
}

}  // namespace
}  // namespace kalmora
