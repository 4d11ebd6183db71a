#include "files/conflict_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string_view>

#include "files/file_error.h"

namespace kalmora {
namespace {

constexpr int kMostCopiesADay = 10000;

// The names that copies of the notes file have: a prefix and a suffix with
// anything between, by the program that makes them.
struct TCopyPattern {
  std::string_view prefix;
  std::string_view suffix;
};
constexpr TCopyPattern kNotesCopyPatterns[] = {
    {"poznamky.kalmora-conflict-", ".ini"},  // this program's, kept by a rewrite
};

bool Matches(std::string_view name, const TCopyPattern& pattern) {
  return name.size() > pattern.prefix.size() + pattern.suffix.size() &&
         name.starts_with(pattern.prefix) && name.ends_with(pattern.suffix);
}

std::string LocalDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[16] = "0000-00-00";
  if (::localtime_r(&now, &local)) std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

bool Exists(const std::string& name) {
  struct stat status {};
  return ::lstat(name.c_str(), &status) == 0;
}

// Renames without replacing; where the file system cannot refuse to replace
// (FUSE), looks first: the copy names are made in the writer lock alone.
bool RenameIfFree(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) ThrowSystemError(errno);
  if (Exists(to)) return false;
  if (::rename(from.c_str(), to.c_str()) != 0) ThrowSystemError(errno);
  return true;
}

}  // namespace

std::string CopyNameOf(const std::string& target, const std::string& tag, const std::string& date,
                       int n) {
  std::size_t slash = target.rfind('/');
  std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = target.rfind('.');
  if (dot == std::string::npos || dot <= nameStart) dot = target.size();
  return target.substr(0, dot) + ".kalmora-" + tag + "-" + date + "-" + std::to_string(n) +
         target.substr(dot);
}

std::optional<std::string> MoveToFreeCopyName(const std::string& from, const std::string& target,
                                              const std::string& tag) {
  std::string date = LocalDate();
  for (int n = 1; n <= kMostCopiesADay; ++n) {
    std::string copy = CopyNameOf(target, tag, date, n);
    try {
      if (RenameIfFree(from, copy)) return copy;
    } catch (const TFileError&) {
      if (!Exists(from)) return std::nullopt;
      throw;
    }
  }
  ThrowSystemError(EEXIST);
}

std::optional<std::string> KeepAsConflictCopy(const std::string& from, const std::string& target) {
  return MoveToFreeCopyName(from, target, "conflict");
}

std::vector<std::string> FindNotesCopies(const std::string& folder) {
  std::vector<std::string> copies;
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return copies;
  while (const dirent* entry = ::readdir(listing))
    for (const TCopyPattern& pattern : kNotesCopyPatterns)
      if (Matches(entry->d_name, pattern)) copies.push_back(folder + "/" + entry->d_name);
  ::closedir(listing);
  std::sort(copies.begin(), copies.end());
  return copies;
}

}  // namespace kalmora
