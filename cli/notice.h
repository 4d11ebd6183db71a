#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "daylist/moment.h"
#include "writing/working_folder.h"

namespace kalmora {

// What a desktop notification tells of the days ahead: what falls into the
// watched rows, each with its day in words.

// A day as the notification names it: "dnes", "zítra", "včera",
// "předevčírem", else its weekday and date ("v pondělí 29.12.").
std::string DayInWords(std::int64_t offset, TMoment date);

// One line for each watched row with notes or a contact's day: its day,
// ": ", its texts as the row shows them; none when nothing is coming.
std::vector<std::string> ComingLines(const TLoadedFolder& loaded, TMoment now);

struct TNotice {
  std::string summary;
  std::string body;  // lines joined by LF
};

// The notification of the lines: the first ones, and how many more there
// are, so that it stays readable.
TNotice NoticeOf(const std::vector<std::string>& lines);

}  // namespace kalmora
