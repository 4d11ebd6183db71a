#include "cli/rows.h"

#include <cstdio>

#include "files/working_folder.h"

namespace kalmora {

void LoadAll(const std::string& folder, const TDateConventions& conventions, TMoment now,
             TLoadedFolder& loaded) {
  LoadWorkingFolder(folder, TSettingsAccess::saReadOnly, conventions, now, loaded);
}

std::string IsoDate(const TCalendarDate& date) {
  char text[24];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", unsigned{date.year}, unsigned{date.month},
                unsigned{date.day});
  return text;
}

}  // namespace kalmora
