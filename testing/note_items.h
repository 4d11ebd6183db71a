#pragma once

#include <cstddef>
#include <string>

#include "daylist/note_list.h"

namespace kalmora {

// What the tests and the fuzz targets read of a note list: each note by its
// place in the file, which the program itself never asks for. The note is
// looked for in every index, as the list keeps no file order of its own.
class TNoteListProbe {
 public:
  static tpoznamka Item(const TNoteList& list, std::size_t index) {
    for (unsigned month = 0; month <= 12; ++month)
      for (unsigned day = 0; day <= 31; ++day)
        if (const TNoteList::TIndex* kept = list.IndexFor(TDay{day}, TMonth{month}))
          for (TNoteList::TCursor note(*kept); !note.AtEnd(); note.Next())
            if (note.Header().position == index)
              return {.day = TDay{day}, .month = TMonth{month}, .text = std::string(note.Text())};
    std::size_t unshown = 0;
    for (TNoteList::TCursor note(list.unshown_); !note.AtEnd(); note.Next(), ++unshown)
      if (note.Header().position == index)
        return {.day = list.unshownDates_[unshown].day,
                .month = list.unshownDates_[unshown].month,
                .text = std::string(note.Text())};
    return {};
  }
};

inline tpoznamka NoteAt(const TNoteList& list, std::size_t index) {
  return TNoteListProbe::Item(list, index);
}

}  // namespace kalmora
