#include "cli/rows.h"

#include <cstdio>

#include "files/working_folder.h"

namespace kalmora {

void LoadAll(const TDateConventions& conventions, TMoment now, TLoaded& loaded) {
  LoadWorkingFolder(TSettingsAccess::saReadOnly, conventions, now, loaded.settings, loaded.nameDays,
                    loaded.notes);
}

std::string IsoDate(const TCalendarDate& date) {
  char text[24];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", unsigned{date.year}, unsigned{date.month},
                unsigned{date.day});
  return text;
}

}  // namespace kalmora
