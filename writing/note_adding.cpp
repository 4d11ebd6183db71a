#include "writing/note_adding.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "daylist/utf8.h"
#include "files/encoding.h"
#include "files/file_error.h"
#include "files/line_reader.h"
#include "writing/rewrite.h"

namespace kalmora {
namespace {

// The start of the line that holds the first number after `from` (a line
// start): the reader skips blanks and line ends before a number.
std::size_t LineOfNumber(std::string_view bytes, std::size_t from) {
  std::size_t number = from;
  while (number < bytes.size() && static_cast<unsigned char>(bytes[number]) <= ' ') ++number;
  std::size_t lineEnd = bytes.rfind('\n', number == 0 ? 0 : number - 1);
  return lineEnd == std::string::npos || lineEnd < from ? from : lineEnd + 1;
}

std::size_t EndOfText(std::string_view bytes) {
  return !bytes.empty() && bytes.back() == kCtrlZ ? bytes.size() - 1 : bytes.size();
}

// What a text line tells of how texts are kept: the line as the reader
// gives it, without its carriage returns, which could otherwise split a
// character.
void NoteTextKind(std::string_view line, TNotesShape& shape) {
  if (IsAscii(line)) return;
  std::string withoutReturns;
  if (line.find('\r') != std::string_view::npos) {
    withoutReturns = line;
    std::erase(withoutReturns, '\r');
    line = withoutReturns;
  }
  if (!IsValidUtf8(line))
    shape.cp1250Texts = true;
  else
    shape.utf8Texts = true;
}

// Reads the bytes with the notes file's own reader, so that the place found
// is where that reader stops.
TNotesShape ShapeOf(std::string_view bytes) {
  TLineReader file(bytes);
  TNotesShape shape;
  for (;;) {
    std::size_t before = static_cast<std::size_t>(file.Offset());
    std::optional<std::int32_t> month = file.ReadNumberLineOrEnd();
    if (!month) {
      shape.insertAt = EndOfText(bytes);
      break;
    }
    std::optional<std::int32_t> day = *month >= 0 ? file.ReadNumberLineOrEnd() : std::nullopt;
    std::optional<std::string_view> text = day ? file.ReadLineBytesOrEnd() : std::nullopt;
    if (!text) {  // the closing number, or a note cut off by the end
      shape.insertAt = LineOfNumber(bytes, before);
      break;
    }
    if (!shape.utf8Texts) NoteTextKind(*text, shape);  // once one is UTF-8, that decides
  }
  return shape;
}

// A note's text as the file keeps its texts (in Windows-1250 where the
// file's texts are so, made in `cp1250`), with no string of its own where
// it stays as it is. The reader takes a text line that is not UTF-8 as
// Windows-1250, so one in Windows-1250 that happens to be UTF-8 stays UTF-8:
// it would read back as other letters.
std::string_view TextBytes(std::string_view text, const TNotesShape& shape,
                           std::optional<std::string>& cp1250) {
  if (shape.cp1250Texts && !shape.utf8Texts && !IsAscii(text)) cp1250 = ToCp1250(text);
  if (cp1250 && !IsValidUtf8(*cp1250)) return *cp1250;
  return text;
}

std::size_t ByteOrderMarkLength(std::string_view bytes) {
  return bytes.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

// Room for a note's month and day lines: five digits and a line end each.
constexpr std::size_t kNumberLinesRoom = 2 * (5 + 2);

// A number's line written at `at`; says where it ends. A million notes are
// two million numbers, most of one or two digits, for which a call to
// format and copy them costs more than the digits.
char* NumberLine(char* at, unsigned number, bool crLf) {
  if (number < 10) {
    *at++ = static_cast<char>('0' + number);
  } else if (number < 100) {
    *at++ = static_cast<char>('0' + number / 10);
    *at++ = static_cast<char>('0' + number % 10);
  } else {
    at = std::to_chars(at, at + 5, number).ptr;
  }
  if (crLf) *at++ = '\r';
  *at++ = '\n';
  return at;
}

// A note's month and day lines written in `room`; says their length.
std::size_t NumberLines(char* room, unsigned month, unsigned day, bool crLf) {
  return static_cast<std::size_t>(NumberLine(NumberLine(room, month, crLf), day, crLf) - room);
}

// The most a note of a text of `textSize` bytes takes in the lines.
constexpr std::size_t NoteRoom(std::size_t textSize) { return kNumberLinesRoom + textSize + 2; }

// The shape that the insertion works from: an empty file's notes go after
// its byte-order mark.
TNotesShape ShapeFor(std::string_view bytes, const std::optional<TNotesShape>& read) {
  std::size_t start = ByteOrderMarkLength(bytes);
  if (bytes.size() == start) return TNotesShape{start};
  return read ? *read : ShapeOf(bytes);
}

// Room for the lines of notes as they are written out, piece by piece: a
// million notes need no buffer of them all, and a piece stays in the cache.
constexpr std::size_t kPieceRoom = std::size_t{64} << 10;

// The notes' lines, to go at shape.insertAt in `bytes`, given to `write` in
// pieces of at most kPieceRoom bytes (but a longer text).
template <typename TNote, typename Write>
void WriteInsertionLines(std::string_view bytes, TNotesShape shape, std::span<const TNote> notes,
                         Write&& write) {
  if (notes.empty()) return;
  std::size_t start = ByteOrderMarkLength(bytes);
  std::string lineEnd = LineEndOf(bytes);
  if (shape.insertAt > start && bytes[shape.insertAt - 1] != '\n') write(lineEnd);
  // Each note goes after the one before, the last text the reader meets
  // before the closing number: so it alone can change how the next is kept.
  // The lines are written in place in the room: appended piece by piece, a
  // million notes would spend more on the appending than on the notes.
  bool crLf = lineEnd == "\r\n";
  std::unique_ptr<char[]> room(new char[kPieceRoom]);  // not zero-filled
  std::size_t used = 0;
  for (const TNote& note : notes) {
    std::optional<std::string> cp1250;
    bool mayConvert = shape.cp1250Texts && !shape.utf8Texts;  // TextBytes's first question
    std::string_view text = mayConvert ? TextBytes(note.text, shape, cp1250) : note.text;
    if (used > 0 && used + NoteRoom(text.size()) > kPieceRoom) {
      write(std::string_view(room.get(), used));
      used = 0;
    }
    if (NoteRoom(text.size()) > kPieceRoom) {  // a text longer than the room: pieces of its own
      used = NumberLines(room.get(), unsigned{note.month}, unsigned{note.day}, crLf);
      write(std::string_view(room.get(), used));
      write(text);
      write(lineEnd);
      used = 0;
    } else {
      char* at = room.get() + used;
      at += NumberLines(at, unsigned{note.month}, unsigned{note.day}, crLf);
      at = std::copy(text.begin(), text.end(), at);
      if (crLf) *at++ = '\r';
      *at++ = '\n';
      used = static_cast<std::size_t>(at - room.get());
    }
    if (!shape.utf8Texts) NoteTextKind(text, shape);
  }
  if (used > 0) write(std::string_view(room.get(), used));
  if (bytes.size() == start) write("-1" + lineEnd);
}

template <typename TNote>
TNoteInsertion InsertionOf(std::string_view bytes, const std::optional<TNotesShape>& read,
                           std::span<const TNote> notes) {
  TNotesShape shape = ShapeFor(bytes, read);
  TNoteInsertion insertion{shape.insertAt, ""};
  std::size_t size = 0;
  for (const TNote& note : notes) size += NoteRoom(note.text.size());
  insertion.lines.reserve(size);
  WriteInsertionLines(bytes, shape, notes,
                      [&](std::string_view piece) { insertion.lines += piece; });
  return insertion;
}

}  // namespace

TNoteInsertion NoteInsertion(std::string_view bytes, const tpoznamka& note) {
  return InsertionOf(bytes, std::nullopt, std::span<const tpoznamka>(&note, 1));
}

TNoteInsertion NotesInsertion(std::string_view bytes, std::span<const tpoznamka> notes) {
  return InsertionOf(bytes, std::nullopt, notes);
}

TNoteInsertion NotesInsertion(std::string_view bytes, std::span<const TNoteRef> notes) {
  return InsertionOf(bytes, std::nullopt, notes);
}

TNoteInsertion NotesInsertion(std::string_view bytes, const TNotesShape& shape,
                              std::span<const TNoteRef> notes) {
  return InsertionOf(bytes, shape, notes);
}

void WriteWithNotesAdded(std::string_view bytes, const TNotesShape& shape,
                         std::span<const TNoteRef> notes,
                         const std::function<void(std::string_view)>& write) {
  TNotesShape from = ShapeFor(bytes, shape);
  write(bytes.substr(0, from.insertAt));
  WriteInsertionLines(bytes, from, notes, write);
  write(bytes.substr(from.insertAt));
}

void TakeTextKind(std::string_view bytes, std::size_t lineEnd, std::string_view text,
                  TNotesShape& shape) {
  std::less<const char*> before;
  bool asInFile = !before(text.data(), bytes.data()) &&
                  !before(bytes.data() + bytes.size(), text.data() + text.size());
  if (asInFile) {  // the reader gave the line's own bytes: UTF-8, no CR inside
    if (!IsAscii(text)) shape.utf8Texts = true;
    return;
  }
  // Converted or put together: the line as it stands in the bytes tells.
  std::size_t end = lineEnd > 0 && bytes[lineEnd - 1] == '\n' ? lineEnd - 1 : lineEnd;
  std::size_t lineBefore = end == 0 ? std::string_view::npos : bytes.rfind('\n', end - 1);
  std::size_t start = lineBefore == std::string_view::npos ? 0 : lineBefore + 1;
  NoteTextKind(bytes.substr(start, end - start), shape);
}

std::size_t InsertionAfterNotes(std::string_view bytes, std::size_t notesEnd) {
  // Only blanks and line ends left: the reader met the end, not a number.
  bool atEnd = std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(notesEnd), bytes.end(),
                           [](char c) { return static_cast<unsigned char>(c) <= ' '; });
  return atEnd ? EndOfText(bytes) : LineOfNumber(bytes, notesEnd);
}

std::string WithNotesAdded(std::string_view bytes, std::span<const tpoznamka> notes) {
  if (notes.empty()) return std::string(bytes);
  TNoteInsertion insertion = NotesInsertion(bytes, notes);
  std::string added;
  added.reserve(bytes.size() + insertion.lines.size());
  added += bytes.substr(0, insertion.at);
  added += insertion.lines;
  added += bytes.substr(insertion.at);
  return added;
}

std::string WithNoteAdded(std::string_view bytes, const tpoznamka& note) {
  return WithNotesAdded(bytes, std::span<const tpoznamka>(&note, 1));
}

void AddNote(const std::string& name, const tpoznamka& note) {
  AboutFile(name, [&] {
    try {
      RewriteFile(name, "soubor poznámek",
                  [&](std::optional<std::string_view> old, TWholeFile& out) {
                    std::string_view bytes = old.value_or("");
                    TNoteInsertion insertion = NoteInsertion(bytes, note);
                    out.Write(bytes.substr(0, insertion.at));
                    out.Write(insertion.lines);
                    out.Write(bytes.substr(insertion.at));
                    return true;
                  });
    } catch (const TFileError& error) {
      throw InCzech(error, "Poznámku nelze přidat: ");
    }
  });
}

}  // namespace kalmora
