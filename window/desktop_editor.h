#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalmora {

// Starts the desktop's text editor (the default application for text/plain)
// on one file, without waiting for it. The path goes to the editor as the
// exact bytes the file system has, whatever they are: never through a
// shell, a text encoding or the desktop's opener script. Says whether an
// editor was found and started.
bool OpenInTextEditor(const std::string& path);

// The parts, for tests.

// The command of a desktop entry's Exec value for one file, by freedesktop.org's
// rules for desktop entries: quoting and escapes undone, %f and %F the path, %u and
// %U its file URL, %k the entry's own file, %% a per cent sign, the other
// field codes dropped; the path is added at the end when no field code asks
// for it. Nothing for a value that cannot be read.
std::optional<std::vector<std::string>> ExecArguments(std::string_view exec,
                                                      const std::string& path,
                                                      const std::string& entryFile);

// A file URL with every byte that is not unreserved percent-encoded.
std::string FileUrl(std::string_view path);

// The file of a desktop entry by its ID, looked up under
// $XDG_DATA_HOME/applications and each of $XDG_DATA_DIRS/applications, a
// "-" in the ID also standing for a subfolder.
std::optional<std::string> DesktopEntryFile(const std::string& id);

}  // namespace kalmora
