#include "window/day_turn_watcher.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace kalmora {
namespace {

// The zone the C library reads when TZ names none. A zone named by TZ stays
// as the process was started with it, since the C library reads it once.
constexpr const char* kLocalZone = "/etc/localtime";
constexpr const char* kLocalZoneFolder = "/etc";

bool ZoneComesFromTheSystem() { return std::getenv("TZ") == nullptr; }

// The next local midnight as the wall clock counts it; mktime settles days
// of 23 or 25 hours and a midnight that a change to summer time skips.
std::time_t NextLocalMidnight() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_mday += 1;
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

}  // namespace

TDayTurnWatcher::TDayTurnWatcher(std::function<TMoment()> clock, QObject* parent)
    : QObject(parent), clock_(std::move(clock)) {
  timer_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (timer_ >= 0) {
    notifier_ = new QSocketNotifier(timer_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { TimerWoke(); });
    ArmToNextMidnight();
  }
  if (ZoneComesFromTheSystem()) {
    // The folder too: setting the zone replaces the link, which a watch on
    // the file itself does not see.
    zone_.addPath(kLocalZoneFolder);
    zone_.addPath(kLocalZone);
    connect(&zone_, &QFileSystemWatcher::directoryChanged, this, [this] { ZoneMayHaveChanged(); });
    connect(&zone_, &QFileSystemWatcher::fileChanged, this, [this] { ZoneMayHaveChanged(); });
  }
}

void TDayTurnWatcher::Stop() {
  QStringList watched = zone_.files() + zone_.directories();
  if (!watched.isEmpty()) zone_.removePaths(watched);
}

// The notifier goes before the descriptor it watches.
TDayTurnWatcher::~TDayTurnWatcher() {
  delete notifier_;
  if (timer_ >= 0) ::close(timer_);
}

// Absolute on the wall clock, so that a suspend across midnight ends it at
// the resume; cancelled by the kernel whenever the clock is set.
void TDayTurnWatcher::ArmToNextMidnight() {
  itimerspec midnight{};
  midnight.it_value.tv_sec = NextLocalMidnight();
  timerfd_settime(timer_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &midnight, nullptr);
}

// Either midnight came or the clock was set (the read fails with
// ECANCELED); both ways the date is read anew and the timer armed again.
void TDayTurnWatcher::TimerWoke() {
  std::uint64_t expirations = 0;
  if (::read(timer_, &expirations, sizeof expirations) < 0 && errno == EAGAIN) return;
  CheckDay();
  ArmToNextMidnight();
}

void TDayTurnWatcher::ZoneMayHaveChanged() {
  tzset();
  if (!zone_.files().contains(kLocalZone)) zone_.addPath(kLocalZone);
  CheckDay();
  if (timer_ >= 0) ArmToNextMidnight();
}

void TDayTurnWatcher::CheckDay() {
  if (!day_) return;
  std::int64_t today = DayNumber(clock_());
  if (today == *day_) return;
  day_ = today;
  emit DayTurned();
}

}  // namespace kalmora
