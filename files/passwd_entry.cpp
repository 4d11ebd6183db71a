/*
 * Scans /etc/passwd in file order, so that the first line with the uid wins, and copies its
 * strings because fgetpwent reuses their storage on the next call.
 */
#include "files/passwd_entry.h"

#include <pwd.h>

#include <cstdio>

namespace kalmora {

std::optional<TPasswdEntry> PasswdEntry(uid_t uid) {
  std::FILE* passwdFile = std::fopen("/etc/passwd", "re");
  if (!passwdFile) return std::nullopt;
  std::optional<TPasswdEntry> found;
  while (const passwd* entry = ::fgetpwent(passwdFile)) {
    if (entry->pw_uid != uid) continue;
    found = TPasswdEntry{.name = entry->pw_name ? entry->pw_name : "",
                         .home = entry->pw_dir ? entry->pw_dir : ""};
    break;
  }
  std::fclose(passwdFile);
  return found;
}

}  // namespace kalmora
