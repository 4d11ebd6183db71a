#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QSocketNotifier>
#include <cstdint>
#include <functional>
#include <optional>

#include "daylist/moment.h"

namespace kalmora {

// Tells when the local date is no longer the one it last saw: at local
// midnight, after the wall clock was set or the machine woke from suspend,
// and after the time zone changed. It costs nothing in between: one timer on
// the wall clock (a timerfd) armed to the next local midnight, which the
// kernel also ends when the clock is set, and a watch on the zone file.
class TDayTurnWatcher : public QObject {
  Q_OBJECT

 public:
  // `clock` gives the local date and time that the window shows.
  explicit TDayTurnWatcher(std::function<TMoment()> clock, QObject* parent = nullptr);
  ~TDayTurnWatcher() override;

  // The window shows the date of `now`; until it shows one, no day turns.
  void ShowsDayOf(TMoment now) { day_ = DayNumber(now); }
  // Ends the watch of the time zone, for the program's end (see
  // TFolderWatcher::Stop).
  void Stop();

 signals:
  void DayTurned();

 private:
  void ArmToNextMidnight();
  void TimerWoke();
  void ZoneMayHaveChanged();
  void CheckDay();

  std::function<TMoment()> clock_;
  std::optional<std::int64_t> day_;
  int timer_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  QFileSystemWatcher zone_;
};

}  // namespace kalmora
