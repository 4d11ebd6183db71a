#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace kalmora {

// A user's line in /etc/passwd, read directly rather than through the name
// service, which a statically linked command cannot load; none where the
// user has no line there.
struct TPasswdEntry {
  std::string name;
  std::string home;
};
std::optional<TPasswdEntry> PasswdEntry(uid_t uid);

}  // namespace kalmora
