#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace kalmora::qt {

// The folding of a text for searching as Qt makes it, which the table of the
// text outputs is made from and checked against: decomposed (NFKD), the
// non-spacing marks dropped, the case folded.
std::string SearchForm(std::string_view text);

// The same of a whole text at once: the marks that stay are reordered among
// themselves across characters.
std::string FoldedWhole(const QString& text);

// Whether a character is a mark that stays and is reordered (a spacing mark
// with a combining class): a text that holds one is folded whole.
bool ReorderedWhenKept(char32_t c);

}  // namespace kalmora::qt
