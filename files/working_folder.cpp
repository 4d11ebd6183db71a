#include "files/working_folder.h"

#include "files/loaders.h"

namespace kalmora {

void LoadWorkingFolder(TSettingsAccess access, const TDateConventions& conventions, TMoment now,
                       TSettings& settings, TNameDayTable& nameDays, TNoteList& notes,
                       const std::function<void()>& settingsTaken) {
  if (access == TSettingsAccess::saCreateWhenMissing)
    LoadSettings(kSettingsFile, conventions, now, settings);
  else
    ReadSettingsOrDefaults(kSettingsFile, conventions, now, settings);
  if (settingsTaken) settingsTaken();
  LoadNameDays(kNameDaysFile, nameDays);
  LoadNotes(kNotesFile, notes);
}

}  // namespace kalmora
