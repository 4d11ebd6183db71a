/*
 * Builds the paths of one folder's settings, name days and notes files and loads them in that
 * order, so a load that throws leaves the later ones undone.
 */
#include "files/working_folder.h"

#include "files/file_error.h"
#include "files/loaders.h"

namespace kalmora {

std::string InFolder(const std::string& folder, const std::string& name) {
  // Joining an empty folder with a slash would turn a relative name into one in the root
  // directory.
  if (folder.empty()) return name;
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

std::string CurrentFolder() {
  try {
    return WorkingFolder();
  } catch (const TFileError&) {
    return "";
  }
}

void LoadWorkingFolder(const std::string& folder, TSettingsAccess access,
                       const TDateConventions& conventions, TMoment now, TLoadedFolder& loaded,
                       const std::function<void()>& settingsTaken) {
  if (access == TSettingsAccess::saCreateWhenMissing)
    LoadSettings(InFolder(folder, kSettingsFile), conventions, now, loaded.settings);
  else
    ReadSettingsOrDefaults(InFolder(folder, kSettingsFile), conventions, now, loaded.settings);
  // Calling an empty std::function would throw std::bad_function_call.
  if (settingsTaken) settingsTaken();
  LoadNameDays(InFolder(folder, kNameDaysFile), loaded.nameDays);
  LoadNotes(InFolder(folder, kNotesFile), loaded.notes);
}

}  // namespace kalmora
