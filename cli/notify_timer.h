#pragma once

#include <string>

namespace kalmora {

// The systemd user timer that runs `kalmora --notify` daily just after
// midnight and at login (kalmora-notify.timer, installed disabled), turned
// on or off through `systemctl --user`, within a bound. Gives what went
// wrong, in Czech, or "" when it is done: where systemd is not the user's
// manager, that says so.
std::string SwitchNotifyTimer(bool enable);

// What the user can do instead of the timer: a line for crontab.
inline constexpr const char* kCronAlternative = "1 0 * * * kalmora --notify";

}  // namespace kalmora
