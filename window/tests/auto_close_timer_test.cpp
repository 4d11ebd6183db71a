/*
 * Sets each timer up through its public setters, then reads its interval, deadline and countdown
 * through the probe. Whether it fires is checked by FiresWithin, which handles events itself, as
 * no event loop runs here otherwise. Each test has its own timer.
 */
#include "window/auto_close_timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "window/tests/auto_close_probe.h"

namespace kalmora {
namespace {

// Handles events until the timer has fired `count` times or `limitMs` passed.
int FiresWithin(TAutoCloseTimer& timer, int count, int limitMs) {
  int fired = 0;
  auto connection = QObject::connect(&timer, &TAutoCloseTimer::Timer, [&] { ++fired; });
  QElapsedTimer clock;
  clock.start();
  while (fired < count && clock.elapsed() < limitMs)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  // The lambda writes to the local `fired`, and the timer outlives this call.
  QObject::disconnect(connection);
  return fired;
}

TEST(AutoCloseTimer, StartsOffWithTheDesignedInterval) {
  TAutoCloseTimer timer;
  EXPECT_FALSE(Probe(timer).Enabled());
  EXPECT_FALSE(Probe(timer).Counting());
  EXPECT_EQ(Probe(timer).Interval(), 10000u);
}

TEST(AutoCloseTimer, KeepsItsCountdownUnlessTheIntervalChanges) {
  TAutoCloseTimer timer;
  timer.SetInterval(60000);
  timer.SetEnabled(true);
  auto deadline = Probe(timer).Deadline();
  // Setting the same values again must not restart the countdown, which would move the deadline.
  timer.SetInterval(60000);
  timer.SetEnabled(true);
  EXPECT_EQ(Probe(timer).Deadline(), deadline);
  timer.SetInterval(60001);
  EXPECT_GT(Probe(timer).Deadline(), deadline);
  EXPECT_TRUE(Probe(timer).Counting());
}

TEST(AutoCloseTimer, NeverFiresWithAnIntervalOfZero) {
  TAutoCloseTimer timer;
  timer.SetInterval(0);
  timer.SetEnabled(true);
  EXPECT_TRUE(Probe(timer).Enabled());
  EXPECT_FALSE(Probe(timer).Counting());
  EXPECT_EQ(FiresWithin(timer, 1, 100), 0);
}

TEST(AutoCloseTimer, CountsIntervalsLongerThanAQTimer) {
  TAutoCloseTimer timer;
  timer.SetEnabled(true);
  timer.SetInterval(4294967295u);  // an autoCloseMs of -1
  auto left = Probe(timer).Deadline() - std::chrono::steady_clock::now();
  // 4294967295 ms is about 49.7 days; a QTimer's int of milliseconds ends at about 24.8.
  EXPECT_GT(left, std::chrono::hours(24 * 49));
  EXPECT_TRUE(Probe(timer).Counting());
}

TEST(AutoCloseTimer, FiresAgainAndAgainUntilSwitchedOff) {
  TAutoCloseTimer timer;
  timer.SetInterval(20);
  timer.SetEnabled(true);
  // The second firing needs no new call to a setter; 5000 ms only bounds a failure.
  EXPECT_EQ(FiresWithin(timer, 2, 5000), 2);
  timer.SetEnabled(false);
  EXPECT_FALSE(Probe(timer).Counting());
  // Waits five intervals of 20 ms.
  EXPECT_EQ(FiresWithin(timer, 1, 100), 0);
}

}  // namespace
}  // namespace kalmora
