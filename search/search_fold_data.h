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

}  // namespace kalmora::search_fold
