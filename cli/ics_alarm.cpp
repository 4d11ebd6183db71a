/*
 * Turns a count and a unit letter into an iCalendar duration, refusing text that is not wholly
 * used up.
 */
#include "cli/ics_alarm.h"

#include <charconv>

namespace kalmora {

std::optional<std::string> AlarmTrigger(const std::string& time) {
  if (time.size() < 2) return std::nullopt;
  char unit = time.back();
  unsigned count = 0;
  const char* end = time.data() + time.size() - 1;
  // An unsigned count takes no sign, so "-1d" fails, as does "1xd", where parsing stops early.
  auto [stop, error] = std::from_chars(time.data(), end, count);
  if (error != std::errc() || stop != end) return std::nullopt;
  // A year ahead is as far as the list usually reaches.
  unsigned mostInUnit = unit == 'd'   ? 366
                        : unit == 'h' ? 366 * 24
                        : unit == 'm' ? 366 * 24 * 60
                                      : 0;
  if (count > mostInUnit) return std::nullopt;
  if (count == 0) return "PT0S";
  std::string digits = std::to_string(count);
  if (unit == 'd') return "-P" + digits + "D";
  // Units are not converted: "48h" gives "-PT48H".
  return "-PT" + digits + (unit == 'h' ? "H" : "M");
}

}  // namespace kalmora
