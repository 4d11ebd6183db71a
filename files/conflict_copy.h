#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kalmora {

// A file that a rewrite displaced and that is not the file it read: kept
// beside its target as a conflict copy, "STEM.kalmora-conflict-<date>-<n>.EXT"
// ("poznamky.kalmora-conflict-2026-12-26-1.ini"), <date> the local date,
// <n> the first number from 1 that no file has. A copy of the notes is
// merged into them at the next load that may write (MergeConflictCopy).

// The name of the copy `n` of the file `target` on `date` ("2026-12-26"),
// tagged `tag` ("conflict").
std::string CopyNameOf(const std::string& target, const std::string& tag, const std::string& date,
                       int n);

// Renames `from` to the first free copy name of `target` with `tag`, never
// over another file; says the new name, or nothing when `from` is gone.
// Raises TFileError for other file errors.
std::optional<std::string> MoveToFreeCopyName(const std::string& from, const std::string& target,
                                              const std::string& tag);

// The same with the tag "conflict": `from` kept as a conflict copy.
std::optional<std::string> KeepAsConflictCopy(const std::string& from, const std::string& target);

// The conflict copies of the notes file that wait in `folder`, by name; none
// where the folder cannot be listed. A copy is found by the pattern of the
// program that made it.
std::vector<std::string> FindNotesCopies(const std::string& folder);

}  // namespace kalmora
