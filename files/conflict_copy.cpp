#include "files/conflict_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <regex>
#include <string_view>

#include "files/file_error.h"
#include "files/file_names.h"

namespace kalmora {
namespace {

constexpr int kMostCopiesADay = 10000;

// The names that sync tools (and this program's rewrites) give the conflict
// copies of a file "STEM.EXT": the stem, what the tool puts between, and the
// extension. One line a tool; `between` is an ECMAScript regular expression.
struct TCopyPattern {
  std::string_view tool;
  std::string_view between;
};
constexpr TCopyPattern kCopyPatterns[] = {
    {"Kalmora", R"(\.kalmora-conflict-.+)"},
    {"Syncthing", R"(\.sync-conflict-\d{8}-\d{6}-[A-Z0-9]{7})"},
    {"Nextcloud", R"( \(conflicted copy \d{4}-\d{2}-\d{2} \d{6}\))"},
    {"Dropbox", R"( \([^()/]+'s conflicted copy \d{4}-\d{2}-\d{2}( \(\d+\))?\))"},
};

std::string RegexQuoted(std::string_view text) {
  std::string quoted;
  for (char c : text) {
    if (std::string_view(R"(\^$.|?*+()[]{}-)").find(c) != std::string_view::npos) quoted += '\\';
    quoted += c;
  }
  return quoted;
}

// The names of the conflict copies of `file`, by every tool's pattern.
std::regex CopyNamesOf(std::string_view file) {
  std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) dot = file.size();
  std::string alternatives;
  for (const TCopyPattern& pattern : kCopyPatterns)
    alternatives +=
        std::string(alternatives.empty() ? "" : "|") + "(?:" + std::string(pattern.between) + ")";
  return std::regex(RegexQuoted(file.substr(0, dot)) + "(?:" + alternatives + ")" +
                    RegexQuoted(file.substr(dot)));
}

// Tells the conflict copies of one file among names. Every pattern puts
// something between the stem and the extension, so a name without both
// around more is none; the regular expression, whose making costs far more
// than a text output's whole work, is made only for a name that could be.
class TCopyNames {
 public:
  explicit TCopyNames(std::string_view file) : file_(file) {
    std::size_t dot = file.rfind('.');
    stem_ = file.substr(0, dot);
    extension_ = dot == std::string_view::npos ? std::string_view() : file.substr(dot);
  }

  bool Matches(std::string_view name) {
    if (name.size() <= file_.size() || !name.starts_with(stem_) || !name.ends_with(extension_))
      return false;
    if (!pattern_) pattern_ = CopyNamesOf(file_);
    return std::regex_match(name.begin(), name.end(), *pattern_);
  }

 private:
  std::string_view file_, stem_, extension_;
  std::optional<std::regex> pattern_;
};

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

bool IsConflictCopyName(std::string_view file, std::string_view name) {
  return TCopyNames(file).Matches(name);
}

std::vector<std::vector<std::string>> FindConflictCopiesOf(
    const std::string& folder, std::initializer_list<std::string_view> files) {
  std::vector<std::vector<std::string>> copies(files.size());
  std::string listed = folder.empty() ? "." : folder;
  DIR* listing = ::opendir(listed.c_str());
  if (!listing) return copies;
  std::vector<TCopyNames> names(files.begin(), files.end());
  while (const dirent* entry = ::readdir(listing))
    for (std::size_t file = 0; file < names.size(); ++file)
      if (names[file].Matches(entry->d_name)) copies[file].push_back(listed + "/" + entry->d_name);
  ::closedir(listing);
  for (std::vector<std::string>& ofFile : copies) std::sort(ofFile.begin(), ofFile.end());
  return copies;
}

std::vector<std::string> FindConflictCopies(const std::string& folder, std::string_view file) {
  return std::move(FindConflictCopiesOf(folder, {file}).front());
}

std::vector<std::string> FindNotesCopies(const std::string& folder) {
  return FindConflictCopies(folder, kNotesFile);
}

std::vector<std::string> FindAllConflictCopies(const std::string& folder) {
  std::vector<std::string> copies;
  for (std::vector<std::string>& ofFile :
       FindConflictCopiesOf(folder, {kSettingsFile, kNameDaysFile, kNotesFile}))
    for (std::string& copy : ofFile) copies.push_back(std::move(copy));
  return copies;
}

namespace {
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }
}  // namespace

std::string UnmergedCopyText(const std::string& copy) {
  return "Ve složce je konfliktní kopie " + NameOf(copy) +
         " ze synchronizace; nelze ji sloučit, oba soubory zůstávají k porovnání";
}

std::string WaitingCopiesLine(const std::vector<std::string>& copies) {
  std::string names;
  for (const std::string& copy : copies) names += (names.empty() ? "" : ", ") + NameOf(copy);
  return "kalmora: ve složce čekají konfliktní kopie ze synchronizace (" + names +
         "); okno poznámky sloučí, ostatní ukáže";
}

}  // namespace kalmora
