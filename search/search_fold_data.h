#pragma once

// The table of folded characters that the build generates from Qt
// (search_fold_data.cpp), read only by search_form.cpp.

#include <cstdint>
#include <span>
#include <string_view>

namespace kalmora::search_fold {

// A piece of a character's folding: its text and the combining class of the
// character it comes from (0 for a starter). A character the table does not
// hold folds to itself. A character that folds to several pieces has a
// record for each, in order; characters that fold alike share a record of a
// range. A piece of a class other than 0 and no text is a mark dropped.
struct TRecord {
  char32_t first;
  char32_t last;
  std::uint32_t offset;  // into Texts()
  std::uint8_t length;
  std::uint8_t combiningClass;
};

extern const char kQtVersion[];
// Sorted by character.
std::span<const TRecord> Records();
std::string_view Texts();
// The spacing marks with a combining class, sorted: they stay and are
// reordered among the marks around them.
std::span<const char32_t> ReorderedMarks();

// The two-byte characters (U+0080 to U+07FF, every Czech letter), each
// looked up at once: a starter with its folded text, a mark dropped, or one
// to fold by its records.
enum TTwoByteKind : std::uint8_t { tkStarter, tkDropped, tkRecords };
struct TTwoByteForm {
  TTwoByteKind kind;
  std::uint8_t length;
  char text[6];
};
inline constexpr std::size_t kTwoByteForms = 0x800 - 0x80;
// Indexed by the character less 0x80.
std::span<const TTwoByteForm, kTwoByteForms> TwoByteForms();

}  // namespace kalmora::search_fold
