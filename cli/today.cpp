// kalmora --today: today's name day, and today's notes on a second line.
#include "cli/outputs.h"
#include "cli/rows.h"
#include "cli/terminal_text.h"

namespace kalmora {

void WriteToday(const std::string& folder, const TDateConventions& conventions, TMoment now,
                TTextOut& out) {
  TLoadedFolder loaded;
  LoadAll(folder, conventions, now, loaded);
  TCalendarDate today = SplitDate(now);
  out << ShownText(NameDayFieldFor(today, loaded.nameDays)) << '\n';
  std::string notes = NotesFor(today, loaded.notes);
  if (!notes.empty()) out << ShownText(notes) << '\n';
}

}  // namespace kalmora
