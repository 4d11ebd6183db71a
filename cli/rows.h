#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/output_run.h"
#include "daylist/data_model.h"
#include "daylist/date_text.h"
#include "daylist/day_list.h"
#include "daylist/moment.h"
#include "writing/working_folder.h"

namespace kalmora {

// What the outputs of the list's rows (--list, --ics) share.

// The arguments after --list or --ics: a count of rows, and --tsv where the
// output takes it, each once.
struct TRowsRequest {
  std::optional<std::int64_t> rows;  // the first N rows
  bool tsv = false;                  // --list: tab-separated fields
};
// Raises TArgumentError, naming the argument, for arguments that do not
// make one; `option` is the output's own, for the messages.
TRowsRequest ParseRowsRequest(std::string_view option, TArguments arguments, bool takesTsv);

// The working folder as the window loads it, but writing nothing: each text
// output keeps what it loaded; with `onlyNameDayOf`, only that day's name
// days and contacts' celebrations, for an output that shows no other.
void LoadAll(const std::string& folder, const TDateConventions& conventions, TMoment now,
             TLoadedFolder& loaded, std::optional<TCalendarDate> onlyNameDayOf = std::nullopt);

// Leaves the conflict copies that the load found for `source`'s run, in
// the order FindAllConflictCopies gives them: the settings', the name
// days', the notes'.
void KeepListedCopies(const TOutputSource& source, const TLoadedFolder& loaded);

// Calls `write` for each of the list's rows, or of its first `limit`, as far
// as the calendar goes, then fails where the window's list fails. A row's
// notes are not joined: `write` takes them from the view in pieces, so that
// no row's text is ever held whole, however long it is.
template <typename Write>
void ForEachRow(const TLoadedFolder& loaded, TMoment today, std::optional<std::int64_t> limit,
                Write write) {
  TDayListView rows(loaded.settings, loaded.nameDays, loaded.notes, today, loaded.people.get());
  std::int64_t count = limit ? std::min(rows.Count(), *limit) : rows.Count();
  for (std::int64_t i = 0; i < count; ++i) write(rows, i, rows.Row(i, 0));
  if (!limit || *limit > rows.Count()) rows.ThrowIfCut();
}

}  // namespace kalmora
