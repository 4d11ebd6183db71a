#pragma once

#include <chrono>
#include <cstdint>

#include "window/auto_close_timer.h"

namespace kalmora {

// What the tests read of an auto-close timer, which the window never asks.
class TAutoCloseTimerProbe {
 public:
  explicit TAutoCloseTimerProbe(const TAutoCloseTimer& timer) : timer_(timer) {}
  std::uint32_t Interval() const { return timer_.interval_; }
  bool Enabled() const { return timer_.enabled_; }
  // Whether a countdown runs, which is never the case for an interval of 0.
  bool Counting() const { return timer_.step_.isActive(); }
  std::chrono::steady_clock::time_point Deadline() const { return timer_.deadline_; }

 private:
  const TAutoCloseTimer& timer_;
};

inline TAutoCloseTimerProbe Probe(const TAutoCloseTimer& timer) {
  return TAutoCloseTimerProbe(timer);
}

}  // namespace kalmora
