/*
 * Reads the row arguments of an output and loads the folder for it. ParseRowsRequest feeds the
 * arguments one by one into a single request, whose fields also record what was already given;
 * KeepListedCopies takes the conflict copies from what LoadAll has filled, so it comes after it.
 */
#include "cli/rows.h"

#include <charconv>

#include "cli/argument_error.h"
#include "people/people_folder.h"
#include "userfolder/user_folder.h"
#include "writing/working_folder.h"

namespace kalmora {
namespace {

std::optional<std::int64_t> RowCount(const std::string& text) {
  std::int64_t count = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  // The whole text must be a number: "12x" stops early, "-3" is negative and a number beyond 64
  // bits gives an error, so these are refused; "0" is a valid count.
  if (error != std::errc() || end != text.data() + text.size() || count < 0) return std::nullopt;
  return count;
}

// A count of rows, or --tsv where it is taken, each once.
void TakeRowsArgument(std::string_view option, bool takesTsv, const std::string& argument,
                      TRowsRequest& request) {
  if (argument == "--tsv" && !takesTsv) throw TArgumentError("--tsv patří jen k --list");
  // A second --tsv fails this test and falls to the next branch as surplus, where a second count
  // ends too.
  if (argument == "--tsv" && !request.tsv) {
    request.tsv = true;
  } else if (argument.starts_with("--") || request.rows) {
    ThrowSurplusArgument(option, argument);
  } else if (std::optional<std::int64_t> count = RowCount(argument)) {
    request.rows = count;
  } else {
    throw TArgumentError(std::string(option) + ": " + Named(argument) + " není počet řádků");
  }
}

}  // namespace

TRowsRequest ParseRowsRequest(std::string_view option, TArguments arguments, bool takesTsv) {
  TRowsRequest request;
  for (const std::string& argument : arguments)
    TakeRowsArgument(option, takesTsv, argument, request);
  return request;
}

void LoadAll(const std::string& folder, const TDateConventions& conventions, TMoment now,
             TLoadedFolder& loaded, std::optional<TCalendarDate> onlyNameDayOf) {
  LoadWorkingFolder(folder, TSettingsAccess::saReadOnly, conventions, now, loaded, {},
                    onlyNameDayOf);
  // Where only one day's name day is loaded, only that day's celebrations are asked.
  std::span<const TCalendarDate> onlyOn;
  // The span views the parameter itself, so it must not outlive this call.
  if (onlyNameDayOf) onlyOn = std::span(&*onlyNameDayOf, 1);
  LoadPeople(folder, loaded, UserCachePath(), onlyOn);
}

// Joins the unmerged copies and those in loaded.copies into one list, assigned even when empty,
// which tells RunTextOutput that the folder was already listed.
void KeepListedCopies(const TOutputSource& source, const TLoadedFolder& loaded) {
  if (!source.listedCopies) return;
  std::vector<std::string> copies = loaded.unmergedCopies;
  for (const TCopyMerge& copy : loaded.copies) copies.push_back(copy.copy);
  *source.listedCopies = std::move(copies);
}

}  // namespace kalmora
