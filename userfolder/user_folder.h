#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "files/passwd_entry.h"

namespace kalmora {

// The user's own working folder, where the installed program keeps the
// three files wherever it is started: made and filled on the first start
// from the files the package ships, which later versions may correct.

// Where it lies: $XDG_DATA_HOME/kalmora where XDG_DATA_HOME is an absolute
// path (the XDG rule: a relative one counts for nothing), else
// ~/.local/share/kalmora, the home folder from the user database where
// HOME is unset or relative. Raises a refusal in Czech where no home folder
// is known.
std::string UserFolderPath();

// The folder of the user's configuration the same way: $XDG_CONFIG_HOME,
// else ~/.config.
std::string UserConfigPath();

// Kalmora's own state, which no user edits and no sync tool should share:
// $XDG_STATE_HOME/kalmora, else ~/.local/state/kalmora. A state file is read
// whole (none where it is missing or unreadable) and written whole, the
// folder made (mode 0700) where missing; a write raises TFileError.
std::string UserStatePath();
// Kalmora's cache (what was read from the contacts' files), which may be
// deleted at any time: $XDG_CACHE_HOME/kalmora, else ~/.cache/kalmora;
// empty, so no cache, where no home folder is known.
std::string UserCachePath() noexcept;

std::optional<std::string> ReadStateFile(const std::string& name);
void WriteStateFile(const std::string& name, const std::string& bytes);

// Tells the user something that does not stop a start, in Czech.
using TTell = std::function<void(const std::string& message)>;

// Makes the folder, readable by the user alone (mode 0700; one that exists
// keeps its mode), and puts in copies of the shipped files (`shipped`
// holds them) that it lacks: the name days and the starter notes, whole,
// never over a file or a link of that name, a dangling link too. Name days
// that are exactly a file an earlier version shipped (their checksum is in
// svatky-shipped.sha256) are replaced by the shipped ones. The contacts'
// folder lide/ is made empty (0700) where there is none. What cannot be
// done is told and does not stop a start; raises a refusal only where the
// folder itself cannot be made.
void PrepareUserFolder(const std::string& folder, const std::string& shipped, const TTell& tell);

// Kalmora's start at every login, as the desktops start programs then: the
// shipped autostart entry copied into the user's autostart folder
// (UserConfigPath()/autostart), or removed from it. Each gives the entry's
// path, or raises TFileError.
// `notify`: the entry that runs `kalmora --notify` instead of the window.
std::string EnableAutostart(const std::string& shipped, bool notify = false);
std::string DisableAutostart();

// The SHA-256 of bytes, in lower-case hexadecimal.
std::string Sha256Hex(const std::string& bytes);

}  // namespace kalmora
