#include "cli/note_command.h"

#include "cli/text_outputs.h"
#include "daylist/new_note.h"
#include "files/note_adding.h"
#include "files/working_folder.h"

namespace kalmora {

std::optional<tpoznamka> ParseAddRequest(const std::vector<std::string>& arguments) {
  if (arguments.size() != 2 || !IsValidNoteText(arguments[1])) return std::nullopt;
  std::optional<tpoznamka> note = NoteDateFromText(arguments[0]);
  if (note) note->text = arguments[1];
  return note;
}

int RunAddNote(const std::string& folder, const tpoznamka& note, TTextOut& err) {
  try {
    AddNote(InFolder(folder, kNotesFile), note);
    return 0;
  } catch (...) {
    WriteError(std::current_exception(), err);
    return 1;
  }
}

}  // namespace kalmora
