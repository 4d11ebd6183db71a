#include "writing/working_folder.h"

#include "files/conflict_copy.h"
#include "files/file_error.h"
#include "files/loaders.h"
#include "files/whole_file.h"

namespace kalmora {

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

void LoadWorkingFolder(const std::string& folder, TSettingsAccess access,
                       const TDateConventions& conventions, TMoment now, TLoadedFolder& loaded,
                       const std::function<void()>& settingsTaken,
                       std::optional<TCalendarDate> onlyNameDayOf) {
  // A file that a killed rewrite left aside is read where it is.
  std::string settings = ReadableName(InFolder(folder, kSettingsFile));
  if (access == TSettingsAccess::saCreateWhenMissing)
    LoadSettings(settings, conventions, now, loaded.settings);
  else
    ReadSettingsOrDefaults(settings, conventions, now, loaded.settings);
  if (settingsTaken) settingsTaken();
  LoadNameDays(ReadableName(InFolder(folder, kNameDaysFile)), loaded.nameDays, onlyNameDayOf);
  // One listing of the folder finds every file's copies: the merge, which
  // may write, lists it again itself.
  std::vector<std::vector<std::string>> copies =
      FindConflictCopiesOf(folder, {kSettingsFile, kNameDaysFile, kNotesFile});
  if (access == TSettingsAccess::saCreateWhenMissing) {
    loaded.copies = MergeConflictCopies(folder);
  } else {
    loaded.copies.clear();
    for (const std::string& copy : copies[2])
      loaded.copies.push_back({.copy = copy, .added = 0, .waits = true, .problem = {}});
  }
  loaded.unmergedCopies = std::move(copies[0]);
  for (std::string& copy : copies[1]) loaded.unmergedCopies.push_back(std::move(copy));
  LoadNotes(ReadableName(InFolder(folder, kNotesFile)), loaded.notes);
}

}  // namespace kalmora
