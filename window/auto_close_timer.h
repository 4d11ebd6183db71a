#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>

namespace kalmora {

// A periodic timer with an unsigned 32-bit interval in milliseconds, longer
// than a QTimer can count (up to about 49.7 days). Setting the interval it
// already has leaves a running countdown alone, another one restarts it;
// enabling it while on changes nothing; an interval of 0 never fires. Once
// stopped for good, as when the user takes the window over, nothing starts it
// again.
class TAutoCloseTimer : public QObject {
  Q_OBJECT

 public:
  explicit TAutoCloseTimer(QObject* parent = nullptr);

  void SetInterval(std::uint32_t milliseconds);
  void SetEnabled(bool enabled);
  // Stops a countdown and keeps the timer off, whatever is asked of it later.
  void StopForGood();

 signals:
  void Timer();

 private:
  friend class TAutoCloseTimerProbe;  // the tests' view of its state

  using TClock = std::chrono::steady_clock;

  void Restart();
  void ArmStep();
  void Step();

  QTimer step_;
  TClock::time_point deadline_;
  std::uint32_t interval_ = 10000;
  bool enabled_ = false;
  bool stoppedForGood_ = false;
};

}  // namespace kalmora
