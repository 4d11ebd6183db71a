#pragma once

#include "daylist/name_day_table.h"
#include "daylist/note_list.h"
#include "daylist/settings.h"

namespace kalmora {

// The process-wide structures that the loaders fill and the window shows.
TSettings& Settings();
TNameDayTable& NameDays();
TNoteList& Notes();

}  // namespace kalmora
