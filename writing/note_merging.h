#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "daylist/note_list.h"

namespace kalmora {

// The notes of a notes file's bytes, texts in UTF-8, up to its closing
// negative number or its end, as the load reads them. Raises the reader's
// TFileError for a file it cannot read.
std::vector<tpoznamka> NotesOf(std::string_view bytes);

// What merging one copy did.
struct TCopyMerge {
  std::string copy;       // its path
  std::size_t added = 0;  // notes added to the notes file
  bool waits = false;     // being written: left for a later load
  std::string problem;    // a copy that could not be read: why; it stays
};

// Merges the copy `copy` of the notes into the notes file `notes`, as a sync
// tool's conflict copy is merged: the copy's notes that the file lacks,
// compared as notes (month, day and text, a note the copy holds twice
// added once), are added to it as an add adds a note, every byte of the
// file kept, in the folder's writer lock. A missing notes file is made.
// Then the copy goes, once it is unchanged and all it holds is in the file:
// a copy that holds more than its notes (text after its closing number that
// the file lacks) is kept as "STEM.kalmora-merged-<date>-<n>.EXT" instead.
// A copy that someone has open for writing waits; a copy that cannot be
// read stays, unmerged, and its problem is said. Raises TFileError when the
// notes file cannot be written.
TCopyMerge MergeConflictCopy(const std::string& notes, const std::string& copy);

// Merges every conflict copy of the notes that waits in `folder`.
std::vector<TCopyMerge> MergeConflictCopies(const std::string& folder);

// What a merge did, in Czech, for the window; "" for a copy that waits.
std::string CopyMergeText(const TCopyMerge& merge);

}  // namespace kalmora
