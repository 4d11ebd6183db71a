// The window follows its files and its contacts: a change saved from
// outside shows within a second, the current row's date kept; a burst of
// changes gives one reload; other files of the folder give none; an open
// dialog holds it back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "window/columns.h"
#include "window/note_dialog.h"
#include "window/tests/form_fixture.h"

namespace kalmora {
namespace {

class FollowFilesTest : public FormFixture {
 protected:
  // On Saturday 26 December 2026 at noon; the current row is 31 December.
  std::unique_ptr<TForm1> OpenOnTheLastDay() {
    ShipFiles("12\n24\nŠtědrý den\n");
    PinClock([] { return MakeDate(2026, 12, 26) + 0.5; });
    auto form = Open();
    form->report->setCurrentIndex(form->report->model()->index(kLastDayRow, kDateColumn));
    QObject::connect(form->report->model(), &QAbstractItemModel::modelReset, form.get(),
                     [this] { ++resets_; });
    return form;
  }
  // A load empties the list and fills it: two resets.
  int Reloads() const { return resets_ / 2; }
  // How long until the last day's row shows `text`, at most 3 s.
  static qint64 MillisecondsUntilShown(const TForm1& form, const QString& text) {
    QElapsedTimer clock;
    clock.start();
    if (!QTest::qWaitFor([&] { return Cell(form, kLastDayRow, kNotesColumn) == text; }, 3000))
      return -1;
    return clock.elapsed();
  }

  static constexpr int kLastDayRow = 7;  // 31.12.
  int resets_ = 0;
};

void WriteInPlace(const std::string& path, const std::string& bytes) {
  int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(file);
}

// As editors and sync tools save: a new file beside it, renamed over it.
void WriteByRename(const std::string& path, const std::string& bytes) {
  std::string temporary = path + ".part~";
  WriteInPlace(temporary, bytes);
  ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
}

TEST_F(FollowFilesTest, EachWayOfSavingReloadsOnceWithinASecondKeepingTheRow) {
  const std::string newYearsEve = "12\n24\nŠtědrý den\n12\n31\nOhňostroj\n-1\n";
  struct {
    const char* how;
    std::function<void(const std::string& notes)> save;
  } ways[] = {
      {"in place", [&](const std::string& notes) { WriteInPlace(notes, newYearsEve); }},
      {"by rename", [&](const std::string& notes) { WriteByRename(notes, newYearsEve); }},
#ifdef KALMORA_COMMAND_PROGRAM
      {"kalmora --add",
       [&](const std::string&) {
         QProcess add;
         add.start(KALMORA_COMMAND_PROGRAM, {"--folder", QString::fromStdString(folder_.Root()),
                                             "--add", "31.12.", "Ohňostroj"});
         EXPECT_TRUE(add.waitForFinished(10000));
         EXPECT_EQ(add.exitCode(), 0) << add.readAllStandardError().toStdString();
       }},
#endif
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    resets_ = 0;
    auto form = OpenOnTheLastDay();
    way.save(folder_.Path("poznamky.ini"));
    qint64 took = MillisecondsUntilShown(*form, "Ohňostroj");
    std::printf("%s: shown after %lld ms\n", way.how, static_cast<long long>(took));
    EXPECT_GE(took, 0);
    EXPECT_LE(took, 1000);
    QTest::qWait(800);  // time for a second reload, which must not come
    EXPECT_EQ(Reloads(), 1);
    EXPECT_EQ(Cell(*form, form->report->currentIndex().row(), kDateColumn), "31.12.");
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("|").toStdString();
  }
}

// An editor that saves in several writes, then a rename, then the
// attributes; and Kalmora's own writes, which are no change: the settings
// file that the first load made, a lock and a temporary.
TEST_F(FollowFilesTest, ABurstGivesOneReloadAndOtherFilesNone) {
  auto form = OpenOnTheLastDay();
  folder_.Write(".poznamky.ini.lock", "");
  folder_.Write("poznamky.ini.kalmora-tmp", "12\n31\nNic\n-1\n");
  ::unlink(folder_.Path("poznamky.ini.kalmora-tmp").c_str());
  QTest::qWait(1000);
  EXPECT_EQ(Reloads(), 0);

  std::string notes = folder_.Path("poznamky.ini");
  WriteInPlace(notes, "12\n31\n");
  QTest::qWait(20);
  WriteInPlace(notes, "12\n31\nOhň");
  QTest::qWait(20);
  WriteByRename(notes, "12\n31\nOhňostroj\n-1\n");
  ::chmod(notes.c_str(), 0600);
  EXPECT_GE(MillisecondsUntilShown(*form, "Ohňostroj"), 0);
  QTest::qWait(800);
  EXPECT_EQ(Reloads(), 1);
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("|").toStdString();
}

// The name days count as the notes do; while a dialog or the error box is
// open nothing changes under it, and the reload follows its close.
TEST_F(FollowFilesTest, AnOpenDialogHoldsTheReloadUntilItCloses) {
  struct {
    const char* dialog;
    std::function<void(TForm1&)> open;
  } dialogs[] = {
      {"the note dialog", [](TForm1& form) { form.NewNote1->trigger(); }},
      {"the birthday dialog", [](TForm1& form) { form.Birthday1->trigger(); }},
      {"the error box",
       [](TForm1&) { RunGuarded(ShowErrorBox, [] { throw std::runtime_error("Zkouška"); }); }},
  };
  for (const auto& dialog : dialogs) {
    SCOPED_TRACE(dialog.dialog);
    resets_ = 0;
    auto form = OpenOnTheLastDay();
    form->show();
    QString shownWhileOpen;
    QTimer::singleShot(0, [&] {
      auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(open, nullptr);
      std::string names = folder_.Read("svatky.ini");
      std::string sylvester = "Silvestr";
      names.replace(names.find(sylvester), sylvester.size(), "Silvestr a Ohňostroj");
      WriteByRename(folder_.Path("svatky.ini"), names);
      QTest::qWait(1200);
      shownWhileOpen = Cell(*form, kLastDayRow, kNameDayColumn);
      open->reject();
    });
    dialog.open(*form);
    EXPECT_EQ(shownWhileOpen, "Silvestr");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Cell(*form, kLastDayRow, kNameDayColumn) == "Silvestr a Ohňostroj"; }, 1000));
    EXPECT_EQ(Reloads(), 1);
    EXPECT_EQ(Cell(*form, form->report->currentIndex().row(), kDateColumn), "31.12.");
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("|").toStdString();
  }
}

// The contacts of lide/ as a person's tools change them, on the window of
// Saturday 26 December 2026: rows 2 to 7 are the 26th to the 31st.
class FollowPeopleTest : public FollowFilesTest {
 protected:
  static std::string Card(const std::string& name, const std::string& birthday) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nBDAY:" + birthday +
           "\r\nEND:VCARD\r\n";
  }
  static bool WarningShownOf(const std::string& file) {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(widget);
          box && box->objectName() == "PeopleWarning" && box->isVisible() &&
          box->text().contains(QString::fromStdString(file)))
        return true;
    return false;
  }
  void MakeFolder(const std::string& name) {
    ASSERT_EQ(::mkdir(folder_.Path(name).c_str(), 0700), 0) << name;
  }
};

TEST_F(FollowPeopleTest, EachChangeOfTheContactsShowsOnceWithinASecond) {
  auto form = OpenOnTheLastDay();
  form->show();
  auto rowIs = [&](int row, const char* text) {
    return [&form, row, text] { return Cell(*form, row, kNotesColumn) == text; };
  };
  std::string people = folder_.Path("lide");
  struct {
    const char* how;
    std::function<void()> change;
    std::function<bool()> shown;
  } steps[] = {
      {"lide/ made, a card in it",
       [&] {
         MakeFolder("lide.new");
         folder_.Write("lide.new/petr.vcf", Card("Petr Novák", "19801228"));
         ASSERT_EQ(std::rename(folder_.Path("lide.new").c_str(), people.c_str()), 0);
       },
       rowIs(4, "narozeniny: Petr Novák (46)")},
      {"a card saved by rename",
       [&] { WriteByRename(people + "/eva.vcf", Card("Eva Malá", "--1229")); },
       rowIs(5, "narozeniny: Eva Malá")},
      {"a card edited in place, now a name day's",
       [&] { WriteInPlace(people + "/petr.vcf", Card("Silvestr Novák", "19801228")); },
       rowIs(7, "svátek: Silvestr Novák")},
      {"a vdir's folder made, a card saved into it",
       [&] {
         MakeFolder("lide/osobni");
         WriteByRename(people + "/osobni/jan.vcf", Card("Jan Dvořák", "--1230"));
       },
       rowIs(6, "narozeniny: Jan Dvořák")},
      {"a card of the vdir edited in place",
       [&] { WriteInPlace(people + "/osobni/jan.vcf", Card("Jan Dvořák", "--1227")); },
       rowIs(3, "narozeniny: Jan Dvořák")},
      {"a folder elsewhere linked in",
       [&] {
         MakeFolder("jinde");
         folder_.Write("jinde/alena.vcf", Card("Alena Veselá", "--1226"));
         ASSERT_EQ(::symlink(folder_.Path("jinde").c_str(), (people + "/jinde").c_str()), 0);
       },
       rowIs(2, "narozeniny: Alena Veselá")},
      {"a card of the linked folder edited in place",
       [&] { WriteInPlace(folder_.Path("jinde/alena.vcf"), Card("Alena Nová", "--1226")); },
       rowIs(2, "narozeniny: Alena Nová")},
      {"the link removed", [&] { ::unlink((people + "/jinde").c_str()); }, rowIs(2, "")},
      {"a card that cannot be read saved",
       [&] { WriteByRename(people + "/zly.vcf", "BEGIN:VCARD\nVERSION:3.0\n\x01\nEND:VCARD\n"); },
       [&] { return WarningShownOf(people + "/zly.vcf"); }},
      {"a card removed", [&] { ::unlink((people + "/eva.vcf").c_str()); }, rowIs(5, "")},
      {"lide/ removed", [&] { std::filesystem::remove_all(people); },
       [&] { return rowIs(4, "")() && rowIs(3, "")(); }},
  };
  int reloads = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.how);
    QElapsedTimer clock;
    clock.start();
    step.change();
    ASSERT_TRUE(QTest::qWaitFor(step.shown, 3000));
    std::printf("%s: shown after %lld ms\n", step.how, static_cast<long long>(clock.elapsed()));
    EXPECT_LE(clock.elapsed(), 1000);
    QTest::qWait(700);  // time for a second reload, which must not come
    EXPECT_EQ(Reloads(), ++reloads);
  }
  EXPECT_EQ(Cell(*form, form->report->currentIndex().row(), kDateColumn), "31.12.");
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("|").toStdString();
}

// What the reading of the contacts passes over changes nothing: hidden
// files (an editor's swap file, a sync tool's temporary), files that are
// no cards, a folder inside a vdir's folder, and the load's own reading.
// The vdir's folder that was there at the start is followed.
TEST_F(FollowPeopleTest, WhatTheContactsDoNotHoldGivesNoReload) {
  MakeFolder("lide");
  MakeFolder("lide/osobni");
  folder_.Write("lide/osobni/jan.vcf", Card("Jan Dvořák", "--1230"));
  auto form = OpenOnTheLastDay();
  form->show();
  ASSERT_EQ(Cell(*form, 6, kNotesColumn), "narozeniny: Jan Dvořák");
  for (int save = 0; save < 3; ++save) {
    WriteInPlace(folder_.Path("lide/.jan.vcf.swp"), std::string(100 * (save + 1), 'x'));
    QTest::qWait(50);
  }
  WriteByRename(folder_.Path("lide/osobni/.vdirsyncer-tmp"), Card("Jan Dvořák", "--1227"));
  folder_.Write("lide/poznamky.txt", "Kdo je kdo\n");
  folder_.Write("lide/osobni/seznam.txt", "Jan\n");
  MakeFolder("lide/osobni/stare");
  folder_.Write("lide/osobni/stare/jan.vcf", Card("Jan Dvořák", "--1227"));
  QTest::qWait(1000);
  EXPECT_EQ(Reloads(), 0);

  WriteInPlace(folder_.Path("lide/osobni/jan.vcf"), Card("Jan Dvořák", "--1227"));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Cell(*form, 3, kNotesColumn) == "narozeniny: Jan Dvořák"; }, 1000));
  QTest::qWait(700);
  EXPECT_EQ(Reloads(), 1);
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("|").toStdString();
}

TEST_F(FollowPeopleTest, AnOpenDialogHoldsTheContactsUntilItCloses) {
  MakeFolder("lide");
  auto form = OpenOnTheLastDay();
  form->show();
  QString shownWhileOpen;
  QTimer::singleShot(0, [&] {
    auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(open, nullptr);
    WriteByRename(folder_.Path("lide/petr.vcf"), Card("Petr Novák", "19801228"));
    QTest::qWait(1200);
    shownWhileOpen = Cell(*form, 4, kNotesColumn);
    open->reject();
  });
  form->NewNote1->trigger();
  EXPECT_TRUE(shownWhileOpen.isEmpty()) << shownWhileOpen.toStdString();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return Cell(*form, 4, kNotesColumn) == "narozeniny: Petr Novák (46)"; }, 1000));
  EXPECT_EQ(Reloads(), 1);
  EXPECT_EQ(Cell(*form, form->report->currentIndex().row(), kDateColumn), "31.12.");
}

// The inotify watches this process holds, all its instances together.
int InotifyWatches() {
  int watches = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) != "anon_inode:inotify") continue;
    std::FILE* info =
        std::fopen(("/proc/self/fdinfo/" + entry.path().filename().string()).c_str(), "r");
    if (!info) continue;
    char line[512];
    while (std::fgets(line, sizeof line, info))
      if (std::string_view(line).starts_with("inotify wd:")) ++watches;
    std::fclose(info);
  }
  return watches;
}

// Each instance closed with watches left waits for a kernel grace period,
// so the window ends them all as the program quits, before its teardown.
TEST_F(FollowPeopleTest, QuittingEndsEveryWatchBeforeTheWindowGoes) {
  MakeFolder("lide");
  MakeFolder("lide/osobni");
  auto form = OpenOnTheLastDay();
  form->show();
  int watching = InotifyWatches();
  EXPECT_GE(watching, 4);  // the files, the folder, the contacts, the zone
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  QApplication::exec();
  EXPECT_EQ(InotifyWatches(), 0) << "of " << watching;
}

}  // namespace
}  // namespace kalmora
