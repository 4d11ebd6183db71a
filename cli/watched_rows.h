#pragma once

#include <cstdint>
#include <string>

#include "daylist/day_list.h"
#include "daylist/settings.h"

namespace kalmora {

// How many rows from the list's top are watched: those whose notes keep the
// window open (setup.ini's watchDays), past rows included.
std::int64_t WatchedRowCount(const TDayListView& rows, const TSettings& settings);

// A row as the status bar's tooltip and the notification show it: its date,
// its name-day field, and its notes after " - " when it has any; control
// characters cleaned.
std::string WatchedRowLine(const TDayListView& rows, std::int64_t index);

}  // namespace kalmora
