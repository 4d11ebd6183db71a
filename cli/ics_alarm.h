#pragma once

#include <optional>
#include <string>

namespace kalmora {

// The TRIGGER of an alarm that --ics --alarm TIME asks for: TIME is a
// whole number of days, hours or minutes before the day begins ("1d",
// "6h", "30m"), given as RFC 5545's duration before the start ("-P1D",
// "-PT6H", "-PT30M"; "PT0S" for none at all). No value for a TIME that is
// not one, or is more than a year.
std::optional<std::string> AlarmTrigger(const std::string& time);

}  // namespace kalmora
