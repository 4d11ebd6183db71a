#pragma once

#include <cstddef>

namespace kalmora {

inline constexpr std::size_t kHugePage = std::size_t{1} << 21;

// Room of `bytes`, a whole number of huge pages, aligned to one and marked
// for huge pages (a hint: without them, small pages): each is then taken
// with one page fault instead of 512. Freed with std::free; throws
// std::bad_alloc where there is none.
void* HugePagesRoom(std::size_t bytes);

}  // namespace kalmora
