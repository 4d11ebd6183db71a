// Adding a note to any notes file the reader accepts: the file afterwards
// reads as the same notes and then the new one, and holds every byte it held
// before, the new lines in one piece among them. A file the reader refuses
// is refused by the add too.
#include <algorithm>
#include <string>

#include "daylist/new_note.h"
#include "files/file_error.h"
#include "files/loaders.h"
#include "fuzz_file.h"
#include "testing/note_items.h"
#include "writing/note_adding.h"

namespace kalmora {
namespace {

// The note comes from the input's first bytes: its date, then a text of up
// to 15 bytes (a fixed one where those bytes are no text a note can have).
tpoznamka NoteOf(std::string_view& bytes) {
  auto take = [&] {
    unsigned char byte = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
    if (!bytes.empty()) bytes.remove_prefix(1);
    return byte;
  };
  tpoznamka note;
  note.month = TMonth{take() % 13u};
  note.day = TDay{take() % 32u};
  if (!IsPossibleNoteDate(note.day, note.month)) note.day = TDay{1};
  std::size_t length = std::min<std::size_t>(take() % 16, bytes.size());
  note.text = std::string(bytes.substr(0, length));
  bytes.remove_prefix(length);
  if (!IsValidNoteText(note.text)) note.text = "Štědrý den";
  return note;
}

bool ReadsAs(const std::string& bytes, TNoteList& notes) {
  fuzzing::TInputFile file(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  try {
    LoadNotes(file.Path(), notes);
    return true;
  } catch (const TFileError&) {
    return false;
  }
}

bool SameNote(const tpoznamka& a, const tpoznamka& b) {
  return a.day == b.day && a.month == b.month && a.text == b.text;
}

// The old bytes are the new ones with one run of bytes taken out.
bool KeepsEveryByte(const std::string& before, const std::string& after) {
  std::size_t prefix =
      std::mismatch(before.begin(), before.end(), after.begin()).first - before.begin();
  std::size_t suffix =
      std::mismatch(before.rbegin(), before.rend(), after.rbegin()).first - before.rbegin();
  return after.size() > before.size() && prefix + suffix >= before.size();
}

}  // namespace
}  // namespace kalmora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kalmora;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  tpoznamka note = NoteOf(input);
  std::string before(input);
  TNoteList old;
  if (!ReadsAs(before, old)) {
    bool refused = false;
    try {
      WithNoteAdded(before, note);
    } catch (const TFileError&) {
      refused = true;
    }
    FUZZ_CHECK(refused);
    return 0;
  }
  std::string after = WithNoteAdded(before, note);
  TNoteList added;
  FUZZ_CHECK(ReadsAs(after, added));
  FUZZ_CHECK(added.Count() == old.Count() + 1);
  std::vector<tpoznamka> addedNotes = NotesInFileOrder(added), oldNotes = NotesInFileOrder(old);
  for (std::size_t i = 0; i < old.Count(); ++i) FUZZ_CHECK(SameNote(addedNotes[i], oldNotes[i]));
  tpoznamka last = addedNotes[old.Count()];
  FUZZ_CHECK(last.month == note.month && last.day == note.day && last.text == note.text);
  FUZZ_CHECK(KeepsEveryByte(before, after));
  return 0;
}
