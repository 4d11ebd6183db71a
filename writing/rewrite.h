#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/whole_file.h"

namespace kalmora {

// Writes a new file from what the file holds: given its bytes (nothing when
// there is no file), writes the whole new file to `out` and says true, or
// says false to leave the file as it is. It may be asked again with newer
// bytes.
using TRewrite = std::function<bool(std::optional<std::string_view> old, TWholeFile& out)>;

// Rewrites the user's file at the path `name` from what it holds, losing nothing that anyone else
// writes meanwhile:
//   - in the writer lock of the file's folder, which another writer cannot
//     have at the same time;
//   - from bytes that nobody was writing: a file someone has open for
//     writing, or opens while the new file is made, is read again once they
//     are done (TReadGuard);
//   - the new file exchanged with the old one in one step and what came
//     out checked to be the file read: the file read, written in place
//     meanwhile, goes back to its name and is read again; a file that
//     another program saved by renaming it into place meanwhile is kept as
//     a conflict copy (files/conflict_copy.h), and the new file keeps the
//     name. Where the file system cannot exchange (FAT and exFAT through
//     FUSE), the old file is moved aside under a conflict copy's name just
//     after a last look at its writers, the new one renamed in, and what was
//     moved aside removed only if it is the file read, unchanged and
//     unwritten. Nothing displaced is removed but the file read.
// Through a symbolic link, the link's target is rewritten and the link
// stays. The new file keeps the old one's mode, group, ACL and user.*
// attributes; a missing file is created. Raises a refusal in Czech, changing
// nothing, for a folder, a special file, a dangling link, another user's
// file, a read-only file, a file of more than one hard link (which the new
// file would split), a file whose ACL or attributes cannot be given to the
// new one, and a file or a lock that others keep busy past the bound; other
// file errors as they arise, before anything changed. A refusal names the file by
// `noun`, as in "soubor poznámek je jen pro čtení".
void RewriteFile(const std::string& name, const std::string& noun, const TRewrite& rewrite);

}  // namespace kalmora
