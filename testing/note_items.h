#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "daylist/note_list.h"

namespace kalmora {

// What the tests and the fuzz targets read of a note list: its notes in
// file order, which the program itself never asks for. The list keeps no
// file order of its own: each note is found in its index by its place.
class TNoteListProbe {
 public:
  static std::vector<tpoznamka> InFileOrder(const TNoteList& list) {
    std::vector<tpoznamka> notes(list.Count());
    for (unsigned month = 0; month <= 12; ++month)
      for (unsigned day = 0; day <= 31; ++day)
        if (const TNoteList::TIndex* kept = list.IndexFor(TDay{day}, TMonth{month}))
          for (TNoteList::TCursor note(*kept); !note.AtEnd(); note.Next())
            notes[note.Header().position] = {
                .day = TDay{day}, .month = TMonth{month}, .text = std::string(note.Text())};
    std::size_t unshown = 0;
    for (TNoteList::TCursor note(list.unshown_); !note.AtEnd(); note.Next(), ++unshown)
      notes[note.Header().position] = {.day = list.unshownDates_[unshown].day,
                                       .month = list.unshownDates_[unshown].month,
                                       .text = std::string(note.Text())};
    return notes;
  }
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

inline std::vector<tpoznamka> NotesInFileOrder(const TNoteList& list) {
  return TNoteListProbe::InFileOrder(list);
}

// One note by its place, looked for through the list.
inline tpoznamka NoteAt(const TNoteList& list, std::size_t index) {
  return TNoteListProbe::Item(list, index);
}

}  // namespace kalmora
