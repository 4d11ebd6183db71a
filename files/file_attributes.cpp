#include "files/file_attributes.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalmora {
namespace {

constexpr std::string_view kAccessAcl = "system.posix_acl_access";

bool Copied(std::string_view name) { return name == kAccessAcl || name.starts_with("user."); }

bool KeepsNone(int errnoValue) { return errnoValue == ENOTSUP || errnoValue == ENOSYS; }

// The names of the attributes of the file that are copied; none where the
// file system keeps no attributes, nothing at all where they cannot be
// listed. The list may grow between asking for its size and reading it.
std::optional<std::vector<std::string>> CopiedNames(int fd) {
  for (;;) {
    ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0 && KeepsNone(errno)) return std::vector<std::string>{};
    if (size < 0) return std::nullopt;
    std::string list(static_cast<std::size_t>(size), '\0');
    ssize_t got = size == 0 ? 0 : ::flistxattr(fd, list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return std::nullopt;
    list.resize(static_cast<std::size_t>(got));
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size();) {
      std::string name(list.c_str() + at);
      at += name.size() + 1;
      if (Copied(name)) names.push_back(std::move(name));
    }
    return names;
  }
}

std::optional<std::string> Value(int fd, const std::string& name) {
  for (;;) {
    ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    ssize_t got = size == 0 ? 0 : ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(got));
    return value;
  }
}

}  // namespace

bool CopyAccessAttributes(int from, int to) {
  std::optional<std::vector<std::string>> wanted = CopiedNames(from);
  std::optional<std::vector<std::string>> had = CopiedNames(to);
  if (!wanted || !had) return false;
  for (const std::string& name : *had)
    if (std::find(wanted->begin(), wanted->end(), name) == wanted->end() &&
        ::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA)
      return false;
  for (const std::string& name : *wanted) {
    std::optional<std::string> value = Value(from, name);
    // One removed since it was listed changed the file, which is then
    // read again.
    if (!value && errno == ENODATA) continue;
    if (!value || ::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) return false;
  }
  return true;
}

}  // namespace kalmora
