// The window across midnight and across a jump of the wall clock, on a
// clock that runs: libfaketime, whose time the test sets through the file
// that FAKETIME_TIMESTAMP_FILE names. Without it these tests are skipped.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "daylist/date_text.h"
#include "daylist/day_list.h"
#include "window/columns.h"
#include "window/tests/auto_close_probe.h"
#include "window/tests/form_fixture.h"

namespace kalmora {
namespace {

class DayTurnTest : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    clockFile_ = qgetenv("FAKETIME_TIMESTAMP_FILE").toStdString();
    if (clockFile_.empty()) GTEST_SKIP() << "needs a clock of libfaketime";
    ShipFiles();
    folder_.Write("setup.ini", TSettingsFile().Text());
  }
  // The local time runs on from `time` (2026-12-26 23:59:57) from now on:
  // an offset from the machine's clock, which the raw system call reads past
  // libfaketime. It sees a new offset only in a file of a new second.
  void SetClockTo(int day, int hour, int minute, int second) {
    if (lastSet_.isValid() && lastSet_.elapsed() < 1100)
      QTest::qWait(static_cast<int>(1100 - lastSet_.elapsed()));
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    std::time_t wanted = std::mktime(&local);
    timespec machine{};
    ::syscall(SYS_clock_gettime, CLOCK_REALTIME, &machine);
    std::ofstream(clockFile_) << std::showpos << (wanted - machine.tv_sec) << "\n";
    lastSet_.start();
  }
  std::unique_ptr<TForm1> OpenShown(bool startSwitch = false) {
    auto form = Open(startSwitch);
    form->show();
    QApplication::setActiveWindow(form.get());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->report->setFocus();
    return form;
  }
  // How long until the caption names `day` (of December 2026), at most 10 s.
  static qint64 MillisecondsUntilCaption(const TForm1& form, const QString& caption) {
    QElapsedTimer clock;
    clock.start();
    if (!QTest::qWaitFor([&] { return form.windowTitle() == caption; }, 10000)) return -1;
    // The faked clock's time when the caption turned, for the record.
    std::printf("  the caption turned at %s\n",
                QDateTime::currentDateTime().toString("d.M. HH:mm:ss.zzz").toUtf8().constData());
    return clock.elapsed();
  }
  // What Reload would show on `day` December 2026: today current and marked,
  // two past days, the days lived since 1 January 2000.
  static void ExpectTheDayOf(const TForm1& form, int day) {
    QAbstractItemModel& model = *form.report->model();
    int current = form.report->currentIndex().row();
    EXPECT_EQ(current, 2);
    EXPECT_EQ(Cell(form, current, kDateColumn), QString("%1.12.").arg(day));
    EXPECT_FALSE(model.index(current, kMarkerColumn).data(Qt::DecorationRole).isNull());
    EXPECT_EQ(Cell(form, 0, kDateColumn), QString("%1.12.").arg(day - 2));
    using namespace std::chrono;
    auto lived = sys_days{2026y / 12 / std::chrono::day(static_cast<unsigned>(day))} -
                 sys_days{2000y / 1 / 1};
    EXPECT_EQ(form.StatusPanelText().toStdString(), StatusText(static_cast<int>(lived.count())));
  }

  std::string clockFile_;
  QElapsedTimer lastSet_;
};

// Insert then offers the new day, and the note lands on it.
TEST_F(DayTurnTest, AtMidnightTheWindowTurnsAsReloadWouldAndInsertOffersTheNewDay) {
  SetClockTo(26, 23, 59, 57);
  auto form = OpenShown();
  EXPECT_EQ(form->windowTitle(), "Dnes je 26. prosinec 2026 - sobota, 2. svátek vánoční");
  qint64 took = MillisecondsUntilCaption(*form, "Dnes je 27. prosinec 2026 - neděle");
  std::printf("midnight 3 s after the start: the new day shown after %lld ms\n",
              static_cast<long long>(took));
  EXPECT_GE(took, 0);
  EXPECT_LE(took, 3000 + 5000);
  ExpectTheDayOf(*form, 27);

  QTimer::singleShot(0, [] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->focusWidget(), "Po pulnoci");
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
  });
  QTest::keyClick(form->report, Qt::Key_Insert);
  EXPECT_EQ(folder_.Read("poznamky.ini"), "12\n27\nPo pulnoci\n-1\n");
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("|").toStdString();
}

// Two days on, as after a suspend: the window shows the day the clock
// landed on, not the day after the one it showed.
TEST_F(DayTurnTest, AJumpOfTwoDaysShowsTheDayTheClockLandedOn) {
  SetClockTo(26, 23, 59, 57);
  auto form = OpenShown();
  SetClockTo(28, 23, 59, 30);  // a second later, before midnight
  qint64 took = MillisecondsUntilCaption(*form, "Dnes je 28. prosinec 2026 - pondělí");
  std::printf("a jump of two days: the day it landed on shown after %lld ms\n",
              static_cast<long long>(took));
  EXPECT_GE(took, 0);
  EXPECT_LE(took, 5000);
  ExpectTheDayOf(*form, 28);
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("|").toStdString();
}

// Nothing moves under an open dialog; the day turns once it closes.
TEST_F(DayTurnTest, AnOpenDialogHoldsTheTurnUntilItCloses) {
  SetClockTo(26, 23, 59, 58);
  auto form = OpenShown();
  QString captionWhileOpen;
  QTimer::singleShot(0, [&] {
    QDialog* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    QTest::qWait(4000);  // two seconds past midnight
    captionWhileOpen = form->windowTitle();
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
  });
  QTest::keyClick(form->report, Qt::Key_Insert);
  EXPECT_EQ(captionWhileOpen, "Dnes je 26. prosinec 2026 - sobota, 2. svátek vánoční");
  qint64 took = MillisecondsUntilCaption(*form, "Dnes je 27. prosinec 2026 - neděle");
  EXPECT_GE(took, 0);
  EXPECT_LE(took, 1000);
  ExpectTheDayOf(*form, 27);
}

class TimeZoneTest : public DayTurnTest {
 protected:
  void SetUp() override {
    if (qgetenv("KALMORA_OWN_ETC").isEmpty()) GTEST_SKIP() << "needs a copy of /etc of its own";
    DayTurnTest::SetUp();
  }
  // As the desktop's settings set it: a new link renamed over the old.
  static void SetSystemZone(const std::string& zone) {
    std::string link = "/etc/localtime.kalmora-test";
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(("/usr/share/zoneinfo/" + zone).c_str(), link.c_str()), 0);
    ASSERT_EQ(std::rename(link.c_str(), "/etc/localtime"), 0);
  }
};

// Half past eleven in London is half past midnight in Prague.
TEST_F(TimeZoneTest, AChangeOfTheSystemsTimeZoneTurnsTheDay) {
  SetSystemZone("Europe/London");
  tzset();
  SetClockTo(26, 23, 30, 0);
  auto form = OpenShown();
  EXPECT_EQ(form->windowTitle(), "Dnes je 26. prosinec 2026 - sobota, 2. svátek vánoční");
  SetSystemZone("Europe/Prague");
  qint64 took = MillisecondsUntilCaption(*form, "Dnes je 27. prosinec 2026 - neděle");
  std::printf("a change of the time zone: the new day shown after %lld ms\n",
              static_cast<long long>(took));
  EXPECT_GE(took, 0);
  EXPECT_LE(took, 1000);
  ExpectTheDayOf(*form, 27);
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("|").toStdString();
}

// A -start window at midnight, its countdown running (the default twelve
// watched days reach 4.1. on the 26th, 5.1. on the 27th): a note that the
// new day brings in keeps it open and is named in the status line; a note
// still beyond the watched rows leaves the countdown as it ran.
TEST_F(DayTurnTest, ANoteTheNewDayBringsInKeepsAStartWindowOpen) {
  struct TCase {
    const char* notes;
    bool counting;
    const char* status;
  };
  const TCase cases[] = {
      {"1\n5\nTri kralove\n-1\n", false, "Nový den: blíží se 5.1. Tri kralove"},
      {"1\n6\nPozde\n-1\n", true, ""},
  };
  TSettingsFile settings;
  settings.autoCloseMs = 60000;
  folder_.Write("setup.ini", settings.Text());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.notes);
    folder_.Write("poznamky.ini", c.notes);
    SetClockTo(26, 23, 59, 57);
    auto form = OpenShown(true);
    ASSERT_TRUE(Probe(*form->Timer1).Counting());
    auto deadline = Probe(*form->Timer1).Deadline();
    EXPECT_GE(MillisecondsUntilCaption(*form, "Dnes je 27. prosinec 2026 - neděle"), 0);
    EXPECT_EQ(Probe(*form->Timer1).Counting(), c.counting);
    if (c.counting) {
      EXPECT_EQ(Probe(*form->Timer1).Deadline(), deadline);
    }
    EXPECT_EQ(form->StatusBar1->currentMessage().toStdString(), c.status);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("|").toStdString();
  }
}

}  // namespace
}  // namespace kalmora
