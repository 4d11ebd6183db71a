/*
 * Checks the arguments of --add, date before text, and throws TArgumentError at the first fault.
 * The note is built without touching a file; the function ParseAdd returns writes it once it is
 * given a folder.
 */
#include "cli/note_command.h"

#include "cli/argument_error.h"
#include "cli/output_run.h"
#include "daylist/new_note.h"
#include "daylist/utf8.h"
#include "writing/note_adding.h"
#include "writing/working_folder.h"

namespace kalmora {

namespace {

// "D.M." in digits, whether or not such a day comes.
bool LooksLikeDayMonth(std::string_view text) {
  std::size_t dot = text.find('.');
  auto digits = [](std::string_view part) {
    return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // The size check needs a second dot: "24." fails here, before the length passed to substr could
  // wrap below zero.
  return dot != std::string_view::npos && text.ends_with('.') && text.size() > dot + 1 &&
         digits(text.substr(0, dot)) && digits(text.substr(dot + 1, text.size() - dot - 2));
}

tpoznamka NoteDate(const std::string& text) {
  if (std::optional<tpoznamka> note = NoteDateFromText(text)) return *note;
  if (LooksLikeDayMonth(text)) throw TArgumentError(Named(text) + " není den v roce");
  throw TArgumentError("--add: " + Named(text) + " není datum ve tvaru D.M. (například 24.12.)");
}

// Why a text is no note's text; the text itself may not be shown.
[[noreturn]] void ThrowWrongText(std::string_view text) {
  // Empty text lands here too. The order matters, as the last message is what remains once blank
  // text and bad UTF-8 are ruled out.
  if (text.find_first_not_of(' ') == std::string_view::npos)
    throw TArgumentError("--add: text poznámky je prázdný");
  if (!IsValidUtf8(text)) throw TArgumentError("--add: text poznámky není v UTF-8");
  throw TArgumentError("--add: text poznámky obsahuje řídicí znak");
}

}  // namespace

tpoznamka ParseAddRequest(const std::vector<std::string>& arguments) {
  if (arguments.empty()) throw TArgumentError("--add: chybí datum a text poznámky");
  // Read before the text is looked for, so a wrong date is reported even when the text is missing
  // too.
  tpoznamka note = NoteDate(arguments[0]);
  if (arguments.size() < 2) throw TArgumentError("--add: chybí text poznámky");
  if (arguments.size() > 2)
    throw TArgumentError("--add: nadbytečný argument " + Named(arguments[2]) +
                         " (text s mezerami patří do uvozovek)");
  if (!IsValidNoteText(arguments[1])) ThrowWrongText(arguments[1]);
  note.text = arguments[1];
  return note;
}

// Adds the note to the notes file of the working folder; prints nothing.
TOutputWrite ParseAdd(TArguments arguments) {
  // Parsed here, not in the returned function, so wrong arguments throw before anything is
  // written; the note is captured by value to outlive this call.
  tpoznamka note = ParseAddRequest(std::vector<std::string>(arguments.begin(), arguments.end()));
  return [note](const TOutputSource& source, TTextOut&) {
    AddNote(InFolder(source.folder, kNotesFile), note);
  };
}

}  // namespace kalmora
