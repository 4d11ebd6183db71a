#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "daylist/note_list.h"
#include "files/line_reader.h"
#include "files/note_lines.h"

namespace kalmora {

// Where a note goes in the bytes of a notes file, and its lines there.
struct TNoteInsertion {
  std::size_t at = 0;  // a line start, or the end of the text
  std::string lines;
};

// The note's three lines and where they go: before the line of the closing
// negative number, or at the end where there is none (before a note cut off
// there). The new lines end as the file's own do. The text is in
// Windows-1250 when the file's texts are and the code page can write it, in
// UTF-8 otherwise. A file with no bytes gains the closing -1 too. Raises the
// reader's TFileError for a file it cannot read.
TNoteInsertion NoteInsertion(std::string_view bytes, const tpoznamka& note);

// The bytes of a notes file with the note added; every other byte stays.
std::string WithNoteAdded(std::string_view bytes, const tpoznamka& note);

// The same for several notes, in their order, as NoteInsertion and
// WithNoteAdded one after the other would give them, the file read once.
// No notes: no lines.
TNoteInsertion NotesInsertion(std::string_view bytes, std::span<const tpoznamka> notes);
// A note whose text lies in bytes kept elsewhere: a merge's millions of
// notes need no string each.
struct TNoteRef {
  TDay day;
  TMonth month;
  std::string_view text;
};
TNoteInsertion NotesInsertion(std::string_view bytes, std::span<const TNoteRef> notes);
std::string WithNotesAdded(std::string_view bytes, std::span<const tpoznamka> notes);

// What reading a notes file tells of where notes go and how its texts are
// kept, as NotesInsertion reads it.
struct TNotesShape {
  std::size_t insertAt = 0;  // a line start, or the end of the text
  bool cp1250Texts = false;  // some text is not UTF-8, so read as Windows-1250
  bool utf8Texts = false;    // some text is UTF-8 beyond ASCII
};

// What the text `text`, read as a note's text line ending at `lineEnd` of
// `bytes`, tells of how texts are kept; and where notes go when the notes
// end at `notesEnd`, after which nothing could be read as a note.
void TakeTextKind(std::string_view bytes, std::size_t lineEnd, std::string_view text,
                  TNotesShape& shape);
std::size_t InsertionAfterNotes(std::string_view bytes, std::size_t notesEnd);

// Gives each note of `bytes` to `take` as ReadNoteLines reads them, with
// the offset just past its text line, and says the file's shape from the
// same pass: a merge reads each file once.
template <typename Take>
TNotesShape ReadNotesWithShape(std::string_view bytes, Take&& take) {
  TLineReader file(bytes);
  TNotesShape shape;
  auto notesEnd = static_cast<std::size_t>(file.Offset());
  ReadNoteLines(file, [&](TDay day, TMonth month, std::string_view text) {
    notesEnd = static_cast<std::size_t>(file.Offset());
    if (!shape.utf8Texts) TakeTextKind(bytes, notesEnd, text, shape);  // once UTF-8, decided
    take(day, month, text, notesEnd);
  });
  shape.insertAt = InsertionAfterNotes(bytes, notesEnd);
  return shape;
}

// NotesInsertion with the shape already read.
TNoteInsertion NotesInsertion(std::string_view bytes, const TNotesShape& shape,
                              std::span<const TNoteRef> notes);

// The bytes of the notes file with the notes added, as WithNotesAdded
// gives them, from the shape already read, given to `write` in pieces of
// at most 64 KiB (but a longer text): a merge's million notes need no
// buffer of them all.
void WriteWithNotesAdded(std::string_view bytes, const TNotesShape& shape,
                         std::span<const TNoteRef> notes,
                         const std::function<void(std::string_view)>& write);

// Adds the note to the notes file at the path `name`, rewriting it whole (RewriteFile) from the
// bytes it holds at that moment; a missing file is created with the note and a closing -1. Raises
// TFileError with a Czech message; the file is then as it was.
void AddNote(const std::string& name, const tpoznamka& note);

}  // namespace kalmora
