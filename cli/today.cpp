// kalmora --today: today's name day, and today's notes on a second line.
#include "cli/argument_error.h"
#include "cli/output_run.h"
#include "cli/rows.h"
#include "cli/terminal_text.h"

namespace kalmora {
namespace {

void WriteToday(const TOutputSource& source, TTextOut& out) {
  TLoadedFolder loaded;
  LoadAll(source.folder, source.conventions, source.now, loaded);
  TCalendarDate today = SplitDate(source.now);
  out << ShownText(NameDayFieldFor(today, loaded.nameDays)) << '\n';
  std::string notes = NotesAndTextsFor(today, loaded.notes, loaded.people.get());
  if (!notes.empty()) out << ShownText(notes) << '\n';
}

}  // namespace

TOutputWrite ParseToday(TArguments arguments) {
  if (!arguments.empty()) ThrowSurplusArgument("--today", arguments[0]);
  return WriteToday;
}

}  // namespace kalmora
