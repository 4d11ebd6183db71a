#include "cli/rows.h"

#include "files/working_folder.h"

namespace kalmora {

void LoadAll(const std::string& folder, const TDateConventions& conventions, TMoment now,
             TLoadedFolder& loaded) {
  LoadWorkingFolder(folder, TSettingsAccess::saReadOnly, conventions, now, loaded);
}

char* PutDigits(char* at, unsigned value, int width) {
  for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
  return at + width;
}

// Dates are formatted for every row of a calendar: by hand, which printf's
// parsing of its format would take five times as long for.
std::string IsoDate(const TCalendarDate& date) {
  char text[10];
  char* at = PutDigits(text, date.year, 4);
  *at++ = '-';
  at = PutDigits(at, date.month, 2);
  *at++ = '-';
  PutDigits(at, date.day, 2);
  return std::string(text, sizeof text);
}

std::string CompactDate(const TCalendarDate& date) {
  char text[8];
  PutDigits(PutDigits(PutDigits(text, date.year, 4), date.month, 2), date.day, 2);
  return std::string(text, sizeof text);
}

}  // namespace kalmora
