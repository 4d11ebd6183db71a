#include "files/conflict_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <string_view>

#include "files/file_error.h"
#include "files/file_names.h"

namespace kalmora {
namespace {

constexpr int kMostCopiesADay = 10000;

// The names that sync tools (and this program's rewrites) give the conflict
// copies of a file "STEM.EXT" put one of these between the stem and the
// extension, where D is an ASCII digit:
//   Kalmora    ".kalmora-conflict-" and one or more characters
//   Syncthing  ".sync-conflict-DDDDDDDD-DDDDDD-" and 7 of A–Z and 0–9
//   Nextcloud  " (conflicted copy DDDD-DD-DD DDDDDD)"
//   Dropbox    " (" a name without ( ) /, "'s conflicted copy DDDD-DD-DD",
//              optionally " (" one or more D ")", and ")"
// Matched by hand: a regular expression's making and the locale it pulls
// into the command cost more than a text output's whole work.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `text` is exactly `form`, where a '#' in the form is a digit and
// a '&' one of A–Z and 0–9.
bool IsOfForm(std::string_view text, std::string_view form) {
  if (text.size() != form.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool fits = form[i] == '#'   ? IsDigit(c)
                : form[i] == '&' ? IsDigit(c) || (c >= 'A' && c <= 'Z')
                                 : c == form[i];
    if (!fits) return false;
  }
  return true;
}

bool IsKalmoraBetween(std::string_view between) {
  constexpr std::string_view kStart = ".kalmora-conflict-";
  return between.size() > kStart.size() && between.starts_with(kStart) &&
         between.substr(kStart.size()).find_first_of("\n\r") == std::string_view::npos;
}

// Strips `suffix` from the end of `text` where it ends with it.
bool Stripped(std::string_view& text, std::string_view suffix) {
  if (!text.ends_with(suffix)) return false;
  text.remove_suffix(suffix.size());
  return true;
}

bool IsDropboxBetween(std::string_view between) {
  if (!between.starts_with(" (") || !Stripped(between, ")")) return false;
  between.remove_prefix(2);
  // The name holds no parenthesis, so one closing what is left is the count's.
  if (between.ends_with(')')) {
    std::size_t open = between.rfind(" (");
    if (open == std::string_view::npos) return false;
    std::string_view count = between.substr(open + 2, between.size() - open - 3);
    if (count.empty() || !std::all_of(count.begin(), count.end(), IsDigit)) return false;
    between = between.substr(0, open);
  }
  constexpr std::string_view kCopy = "'s conflicted copy ####-##-##";
  if (between.size() <= kCopy.size() ||
      !IsOfForm(between.substr(between.size() - kCopy.size()), kCopy))
    return false;
  std::string_view name = between.substr(0, between.size() - kCopy.size());
  return name.find_first_of("()/") == std::string_view::npos;
}

bool IsCopyBetween(std::string_view between) {
  return IsKalmoraBetween(between) || IsOfForm(between, ".sync-conflict-########-######-&&&&&&&") ||
         IsOfForm(between, " (conflicted copy ####-##-## ######)") || IsDropboxBetween(between);
}

// Tells the conflict copies of one file among names.
class TCopyNames {
 public:
  explicit TCopyNames(std::string_view file) : file_(file) {
    std::size_t dot = file.rfind('.');
    stem_ = file.substr(0, dot);
    extension_ = dot == std::string_view::npos ? std::string_view() : file.substr(dot);
  }

  bool Matches(std::string_view name) const {
    if (name.size() <= file_.size() || !name.starts_with(stem_) || !name.ends_with(extension_))
      return false;
    return IsCopyBetween(name.substr(stem_.size(), name.size() - file_.size()));
  }

 private:
  std::string_view file_, stem_, extension_;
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
