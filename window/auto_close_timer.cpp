/*
 * Keeps a deadline on the steady clock and lets a single-shot QTimer approach it in steps.
 * SetInterval and SetEnabled go through Restart when a value changes, which sets the deadline
 * anew; Step then arms the rest of the wait or begins the next period.
 */
#include "window/auto_close_timer.h"

#include <algorithm>

namespace kalmora {
namespace {

// A QTimer counts in int milliseconds; longer waits are made of steps.
constexpr std::chrono::milliseconds kLongestStep{1 << 30};

}  // namespace

TAutoCloseTimer::TAutoCloseTimer(QObject* parent) : QObject(parent) {
  step_.setSingleShot(true);
  step_.setTimerType(Qt::PreciseTimer);
  connect(&step_, &QTimer::timeout, this, &TAutoCloseTimer::Step);
}

void TAutoCloseTimer::SetInterval(std::uint32_t milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  Restart();
}

void TAutoCloseTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_ || stoppedForGood_) return;
  enabled_ = enabled;
  Restart();
}

void TAutoCloseTimer::StopForGood() {
  stoppedForGood_ = true;
  enabled_ = false;
  step_.stop();
}

void TAutoCloseTimer::Restart() {
  if (!enabled_ || interval_ == 0) {
    step_.stop();
    return;
  }
  deadline_ = TClock::now() + std::chrono::milliseconds(interval_);
  ArmStep();
}

void TAutoCloseTimer::ArmStep() {
  // Rounded up, so that a step does not end a fraction of a millisecond early; a deadline already
  // past gives 0.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - TClock::now());
  step_.start(std::clamp(left, std::chrono::milliseconds(0), kLongestStep));
}

void TAutoCloseTimer::Step() {
  if (TClock::now() < deadline_) {
    ArmStep();
    return;
  }
  // The next period is armed before the signal, so a slot that disables the timer has the last
  // word.
  deadline_ = TClock::now() + std::chrono::milliseconds(interval_);
  ArmStep();
  emit Timer();
}

}  // namespace kalmora
