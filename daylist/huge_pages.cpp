/*
 * Takes aligned room from the C heap, then hints the kernel, whose answer is not needed.
 */
#include "daylist/huge_pages.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace kalmora {

void* HugePagesRoom(std::size_t bytes) {
  void* room = std::aligned_alloc(kHugePage, bytes);
  if (!room) throw std::bad_alloc();
  ::madvise(room, bytes, MADV_HUGEPAGE);
  return room;
}

}  // namespace kalmora
