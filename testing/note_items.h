#pragma once

#include <cstddef>
#include <string>

#include "daylist/note_list.h"

namespace kalmora {

// What the tests and the fuzz targets read of a note list: each note by its
// place in the file, which the program itself never asks for.
class TNoteListProbe {
 public:
  static tpoznamka Item(const TNoteList& list, std::size_t index) {
    const TNoteList::TStoredNote& stored = list.stored_[index];
    return {.day = stored.day, .month = stored.month, .text = std::string(list.TextAt(index))};
  }
};

inline tpoznamka NoteAt(const TNoteList& list, std::size_t index) {
  return TNoteListProbe::Item(list, index);
}

}  // namespace kalmora
