#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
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

// Whether `name` is the name of a conflict copy of the file `file`
// ("poznamky.ini"), as this program's rewrites, Syncthing, Nextcloud or
// Dropbox name them ("poznamky.sync-conflict-20261226-101500-ABCDEFG.ini",
// "poznamky (conflicted copy 2026-12-26 101500).ini",
// "poznamky (Jana's conflicted copy 2026-12-26).ini").
bool IsConflictCopyName(std::string_view file, std::string_view name);

// The conflict copies of `file` that wait in `folder` ("" the current one),
// by path, sorted; none where the folder cannot be listed.
std::vector<std::string> FindConflictCopies(const std::string& folder, std::string_view file);

// The same for each of `files`, from one listing of the folder.
std::vector<std::vector<std::string>> FindConflictCopiesOf(
    const std::string& folder, std::initializer_list<std::string_view> files);

// The conflict copies of the notes file.
std::vector<std::string> FindNotesCopies(const std::string& folder);

// The conflict copies of all three files.
std::vector<std::string> FindAllConflictCopies(const std::string& folder);

// For the window, in Czech: a copy of the settings or the name days, which
// cannot be merged line by line, waits beside its file and stays.
std::string UnmergedCopyText(const std::string& copy);

// For the text outputs' standard error, one line: which copies wait, and
// that they are merged (the notes) or shown (the others) by the window.
std::string WaitingCopiesLine(const std::vector<std::string>& copies);

}  // namespace kalmora
