#pragma once

#include <string>
#include <string_view>

namespace kalmora {

// A text made comparable for searching: case and diacritics folded away
// (decomposed by compatibility, the non-spacing marks dropped, the case
// folded), as Qt folds it, from a table the build makes with Qt. Time by the
// text's length.
std::string SearchForm(std::string_view text);

}  // namespace kalmora
