/*
 * Each structure is made at its first call and shared by later ones.
 */
#include "daylist/records.h"

namespace kalmora {

TSettings& Settings() {
  static TSettings settings;
  return settings;
}

TNameDayTable& NameDays() {
  static TNameDayTable table;
  return table;
}

TNoteList& Notes() {
  static TNoteList notes;
  return notes;
}

}  // namespace kalmora
