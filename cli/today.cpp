// kalmora --today: today's name day, and today's notes on a second line.
#include "cli/argument_error.h"
#include "cli/output_run.h"
#include "cli/rows.h"
#include "cli/terminal_text.h"

namespace kalmora {
namespace {

void WriteToday(const TOutputSource& source, TTextOut& out) {
  TLoadedFolder loaded;
  TCalendarDate today = SplitDate(source.now);
  LoadAll(source.folder, source.conventions, source.now, loaded, today);
  KeepListedCopies(source, loaded);
  // Written even when the name-day field is empty, so that notes, when there are some, stay on the
  // second line.
  out << ShownText(NameDayFieldFor(today, loaded.nameDays)) << '\n';
  std::string notes = NotesAndTextsFor(today, loaded.notes, loaded.people.get());
  if (!notes.empty()) out << ShownText(notes) << '\n';
}

}  // namespace

// --today --json, in today_json.cpp.
void WriteTodayJson(const TOutputSource& source, TTextOut& out);

TOutputWrite ParseToday(TArguments arguments) {
  bool json = !arguments.empty() && arguments[0] == "--json";
  // Also the index of the first surplus argument: "--json x" gives 1 and "x" alone gives 0, and
  // both name x in the error.
  std::size_t taken = json ? 1 : 0;
  if (arguments.size() > taken) ThrowSurplusArgument("--today", arguments[taken]);
  return json ? WriteTodayJson : WriteToday;
}

}  // namespace kalmora
