#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QScreen>
#include <QWindow>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>

#include "daylist/day_list.h"
#include "daylist/errors.h"
#include "testing/test_folder.h"
#include "window/Unit1.h"
#include "window/error_box.h"
#include "window/tests/auto_close_probe.h"
#include "window/tests/form_fixture.h"

namespace kalmora {
namespace {

using testing::TTestFolder;

class FormTest : public FormFixture {};

// On Saturday 26 December 2026, at three in the afternoon.
TEST_F(FormTest, ShowsTheDefaultListInAFreshFolder) {
  ShipFiles("12\n24\nŠtědrý den\n");
  PinClock([] { return MakeDate(2026, 12, 26) + 15.0 / 24; });
  auto form = Open();

  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("|").toStdString();
  EXPECT_TRUE(std::filesystem::exists(folder_.Path("setup.ini")));
  EXPECT_EQ(form->windowTitle(), "Dnes je 26. prosinec 2026 - sobota, 2. svátek vánoční");
  // 9856 days from 1 January 2000, as Python's datetime counts them.
  EXPECT_EQ(form->StatusPanelText(),
            "Už jsi prožil 9856 dní, což je přibližně 236544 hodin nebo 14192640 minut");
  EXPECT_EQ(form->OuterSize(), QSize(505, 213));
  EXPECT_EQ(form->size(), QSize(505, 213));  // not shown yet, so not framed
  EXPECT_EQ(form->TextScale(), 1.0);         // Qt's default font
  for (int column : {0, 1, 2, 3})
    EXPECT_EQ(form->report->columnWidth(column), (std::array{15, 43, 120, 300})[column]);

  QAbstractItemModel* model = form->report->model();
  ASSERT_EQ(model->rowCount(), 367);
  EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Svátek");
  EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), "Poznámka");
  EXPECT_EQ(Cell(*form, 0, 1), "24.12.");
  EXPECT_EQ(Cell(*form, 2, 1), "26.12.");
  EXPECT_EQ(Cell(*form, 2, 2), "Štěpán");
  EXPECT_EQ(Cell(*form, 366, 1), "25.12.");  // 2027
  EXPECT_FALSE(model->index(2, 0).data(Qt::DecorationRole).isNull());
  EXPECT_EQ(model->index(2, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
            Qt::AlignRight);
  int christmasRow = -1;
  for (int row = 0; row < 367; ++row)
    if (Cell(*form, row, 1) == "24.12.") christmasRow = row;
  ASSERT_GE(christmasRow, 0);
  EXPECT_EQ(Cell(*form, christmasRow, 3), "Štědrý den");
  EXPECT_EQ(Cell(*form, christmasRow, 2), "Adam, Eva");
}

// A load that starts in the last millisecond of a day goes by that day
// throughout, however long it takes: the caption, the status text and the
// today marker name one day. The clock here moves on to the next day after
// its first reading.
TEST_F(FormTest, ALoadJustBeforeMidnightShowsOneDay) {
  ShipFiles();
  const TMoment lastMillisecond = MakeDate(2026, 12, 24) + (86400000.0 - 1) / 86400000.0;
  int readings = 0;
  PinClock([&] { return readings++ == 0 ? lastMillisecond : MakeDate(2026, 12, 25) + 0.00001; });
  auto form = Open();
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("|").toStdString();
  EXPECT_EQ(readings, 1);
  EXPECT_EQ(form->windowTitle(), "Dnes je 24. prosinec 2026 - čtvrtek, Štědrý den");
  // 1 January 2000 to 24 December 2026: 9854 days, times 24 and 1440.
  EXPECT_EQ(form->StatusPanelText(),
            "Už jsi prožil 9854 dní, což je přibližně 236496 hodin nebo 14189760 minut");
  EXPECT_EQ(Cell(*form, 2, 1), "24.12.");
  EXPECT_FALSE(form->report->model()->index(2, 0).data(Qt::DecorationRole).isNull());
  EXPECT_EQ(Cell(*form, 0, 1), "22.12.");
}

TEST_F(FormTest, ABadBirthdayLeavesTheWindowAsDesigned) {
  ShipFiles();
  TSettingsFile settings;
  settings.birthday = "31.2.2000";
  folder_.Write("setup.ini", settings.Text());
  auto form = Open(true);
  EXPECT_EQ(errors_, QStringList{"'31.2.2000' is not a valid date."});
  EXPECT_EQ(form->report->model()->rowCount(), 0);
  EXPECT_EQ(form->StatusPanelText(), "Dnes ti je");
  EXPECT_EQ(form->windowTitle(), "Kalmra");
  EXPECT_EQ(form->size(), QSize(647, 191));
  EXPECT_FALSE(Probe(*form->Timer1).Enabled());
  // The designed size is the client's: the frame comes on top of it.
  form->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(form->size(), QSize(647, 191));
}

TEST_F(FormTest, AMissingNameDayFileStopsTheLoadAfterTheSizes) {
  TSettingsFile settings;
  settings.notesColumnWidth = 100;
  settings.windowHeight = 300;
  folder_.Write("setup.ini", settings.Text());
  auto form = Open(true);
  EXPECT_EQ(errors_, QStringList{"File not found."});
  EXPECT_EQ(form->report->model()->rowCount(), 0);
  EXPECT_TRUE(form->StatusPanelText().startsWith("Už jsi prožil "));
  EXPECT_EQ(form->size(), QSize(305, 300));
  EXPECT_EQ(form->report->columnWidth(3), 100);
  EXPECT_EQ(form->windowTitle(), "Kalmra");
  EXPECT_FALSE(Probe(*form->Timer1).Enabled());
}

// What a window shows after its first load, as one text.
QString Shown(const TForm1& form, const QStringList& errors) {
  QStringList shown = errors;
  shown << form.windowTitle() << form.StatusPanelText() << QString::number(form.OuterSize().width())
        << QString::number(form.OuterSize().height())
        << QString::number(form.report->columnWidth(3))
        << QString::number(Probe(*form.Timer1).Enabled());
  const QAbstractItemModel& model = *form.report->model();
  for (int row = 0; row < model.rowCount(); ++row)
    for (int column = 0; column < model.columnCount(); ++column)
      shown << model.index(row, column).data().toString();
  return shown.join('|');
}

// The start reads the folder on a thread of its own while Qt starts; the
// window then shows what its own load would have shown, and stops where it
// would have stopped: settings made, the list, a file missing after the
// sizes, a bad birthday.
TEST_F(FormTest, AFirstLoadMadeBeforeTheWindowShowsWhatItsOwnWould) {
  PinClock([] { return MakeDate(2026, 12, 26) + 15.0 / 24; });
  TSettingsFile sized;
  sized.notesColumnWidth = 100;
  sized.windowHeight = 300;
  TSettingsFile badBirthday;
  badBirthday.birthday = "31.2.2000";
  const std::function<void(const TTestFolder&)> folders[] = {
      [](const TTestFolder& folder) { folder.ShipFiles("12\n24\nŠtědrý den\n0\n0\nDenně\n"); },
      [&](const TTestFolder& folder) { folder.Write("setup.ini", sized.Text()); },
      [&](const TTestFolder& folder) {
        folder.ShipFiles();
        folder.Write("setup.ini", badBirthday.Text());
      },
  };
  for (const auto& fill : folders) {
    TTestFolder own, preloaded;
    fill(own);
    fill(preloaded);
    auto form = OpenIn(own.Root(), true);
    QString expected = Shown(*form, errors_);
    errors_.clear();
    TFolderPreload preload(CzechConventions(), In(preloaded.Root()));
    TForm1 early(CzechConventions(), In(preloaded.Root()), true, nullptr, &preload);
    EXPECT_EQ(Shown(early, errors_), expected);
    EXPECT_EQ(preloaded.Listing(), own.Listing());
    errors_.clear();
  }
}

TEST_F(FormTest, TheSizesOfALoadCountTheFrame) {
  ShipFiles();
  auto form = Open();
  form->show();
  QCoreApplication::processEvents();
  QMargins frame = form->windowHandle()->frameMargins();
  ASSERT_FALSE(frame.isNull()) << "the offscreen platform frames its windows";
  EXPECT_EQ(form->frameGeometry().size(), QSize(505, 213));
  EXPECT_EQ(form->size(),
            QSize(505 - frame.left() - frame.right(), 213 - frame.top() - frame.bottom()));
}

// A window larger than the screen cannot be seen, and its buffer would cost
// gigabytes: the window stays within the screen's free area, and the notes
// column within the window.
TEST_F(FormTest, SizesTheScreenCannotHoldAreLimitedToIt) {
  ShipFiles();
  QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
  for (int size : {40000, 1048576, 16777215, 2147483647}) {
    TSettingsFile settings;
    settings.windowHeight = size;
    settings.notesColumnWidth = size;
    folder_.Write("setup.ini", settings.Text());
    auto form = Open();
    EXPECT_TRUE(errors_.isEmpty()) << size;
    EXPECT_EQ(form->OuterSize(), screen) << size;
    EXPECT_EQ(form->size(), screen) << size;  // not yet framed
    EXPECT_EQ(form->report->columnWidth(3), screen.width() - 205) << size;
    EXPECT_EQ(form->report->horizontalHeader()->sectionSize(3), screen.width() - 205) << size;
  }
  TSettingsFile settings;
  settings.windowHeight = -5;
  settings.notesColumnWidth = -300;
  folder_.Write("setup.ini", settings.Text());
  auto form = Open();
  EXPECT_EQ(form->OuterSize(), QSize(0, 0));
  EXPECT_EQ(form->report->columnWidth(3), 0);
}

TEST_F(FormTest, AnAbsurdListKeepsItsRowsUpToTheYear9999) {
  ShipFiles();
  TSettingsFile settings;
  settings.listDays = 2147483647;
  folder_.Write("setup.ini", settings.Text());
  PinClock([] { return MakeDate(2026, 12, 24) + 0.5; });
  auto form = Open();
  EXPECT_EQ(errors_, QStringList{"Invalid argument to date encode."});
  QAbstractItemModel* model = form->report->model();
  // 22 December 2026 to 31 December 9999, as Python's datetime counts them.
  EXPECT_EQ(model->rowCount(), 2912088);
  EXPECT_EQ(Cell(*form, model->rowCount() - 1, 1), "31.12.");
  EXPECT_TRUE(form->windowTitle().startsWith("Dnes je "));
}

TEST_F(FormTest, StartsTheTimerOnlyWithTheStartSwitchAndNothingComingUp) {
  struct Case {
    const char* name;
    bool startSwitch;
    std::string notes;
    int autoCloseMs;
    bool enabled, counting;
  } cases[] = {
      {"nothing coming up", true, "", 300, true, true},
      {"without the switch", false, "", 300, false, false},
      {"a note on the first, past row", true, "0\n0\nkaždý den\n", 300, false, false},
      {"a delay of 0", true, "", 0, true, false},
  };
  for (const auto& c : cases) {
    TTestFolder folder;
    folder.ShipFiles(c.notes);
    TSettingsFile settings;
    settings.autoCloseMs = c.autoCloseMs;
    folder.Write("setup.ini", settings.Text());
    auto form = OpenIn(folder.Root(), c.startSwitch);
    EXPECT_EQ(Probe(*form->Timer1).Enabled(), c.enabled) << c.name;
    EXPECT_EQ(Probe(*form->Timer1).Counting(), c.counting) << c.name;
    EXPECT_EQ(Probe(*form->Timer1).Interval(), static_cast<std::uint32_t>(c.autoCloseMs)) << c.name;
  }
  EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(FormTest, ANegativeDelayIsAnUnsignedInterval) {
  ShipFiles();
  TSettingsFile settings;
  settings.autoCloseMs = -1;
  folder_.Write("setup.ini", settings.Text());
  auto form = Open(true);
  EXPECT_EQ(Probe(*form->Timer1).Interval(), 4294967295u);
  EXPECT_TRUE(Probe(*form->Timer1).Counting());
}

TEST_F(FormTest, ReloadReadsTheFilesAgainAndLeavesTheCountdownAlone) {
  ShipFiles();
  auto form = Open(true);
  ASSERT_TRUE(Probe(*form->Timer1).Counting());
  auto deadline = Probe(*form->Timer1).Deadline();

  folder_.Write("poznamky.ini", "0\n0\nnová\n-1\n");
  form->Reload1->trigger();
  EXPECT_EQ(Cell(*form, 0, 3), "nová");
  EXPECT_TRUE(form->StayOpen());
  EXPECT_EQ(Probe(*form->Timer1).Deadline(), deadline);  // neither stopped nor restarted
  EXPECT_TRUE(Probe(*form->Timer1).Counting());

  std::filesystem::remove(folder_.Path("poznamky.ini"));
  form->Reload1->trigger();
  EXPECT_EQ(errors_, QStringList{"File not found."});
  EXPECT_EQ(form->report->model()->rowCount(), 0);
}

// After a Reload, as after the start, today's row is the current one, whose
// date Insert offers; the list's first row is a day that has passed.
TEST_F(FormTest, ReloadKeepsTodaysRowTheCurrentOne) {
  ShipFiles();
  PinClock([] { return MakeDate(2026, 12, 24) + 0.5; });
  auto form = Open();
  form->Reload1->trigger();
  form->Reload1->trigger();
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("|").toStdString();
  EXPECT_EQ(Cell(*form, 0, 1), "22.12.");
  EXPECT_EQ(Cell(*form, form->report->currentIndex().row(), 1).toStdString(), "24.12.");
}

TEST_F(FormTest, EditOpensTheNotesFileOfTheWorkingFolder) {
  ShipFiles();
  std::string odd = folder_.Path("my \"notes\" 'folder'");
  std::filesystem::create_directory(odd);
  auto form = OpenIn(odd);
  form->Edit1->trigger();
  QString expectedFolder = QString::fromStdString(odd) + "/";
  EXPECT_EQ(form->windowTitle(), expectedFolder);
  EXPECT_EQ(launched_, QStringList{expectedFolder + "poznamky.ini"});
  // Each item with its underlined letter.
  EXPECT_EQ(form->PopupMenu1->actions().size(), 4);
  EXPECT_EQ(form->PopupMenu1->actions()[0]->text(), "&Edit");
  EXPECT_EQ(form->PopupMenu1->actions()[1]->text(), "&Reload");
  EXPECT_EQ(form->PopupMenu1->actions()[2]->text(), "&Nová poznámka…");
  EXPECT_EQ(form->PopupMenu1->actions()[3]->text(), "N&arozeniny…");
}

// A folder named with its closing "/" is named so, not with a second one.
TEST_F(FormTest, EditAtTheRootAddsNoSecondSlash) {
  std::string root = folder_.Root() + "/";
  auto form = OpenIn(root);
  form->Edit1->trigger();
  EXPECT_EQ(form->windowTitle(), QString::fromStdString(root));
  EXPECT_EQ(launched_, QStringList{QString::fromStdString(root) + "poznamky.ini"});
}

int BlackPixels(const QImage& image, const QRect& cell) {
  int count = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x)
      if (image.pixelColor(x, y) == Qt::black) ++count;
  return count;
}

// On Thursday 24 December 2026: from Tuesday the 22nd, today the third row
// (Štědrý den, a public holiday), the holidays of Friday the 25th and
// Saturday the 26th with the flag, Sunday the 27th with the asterisk.
TEST_F(FormTest, PaintsTheArrowOnTodayTheFlagOnHolidaysAndTheAsteriskOnWeekends) {
  ShipFiles();
  PinClock([] { return MakeDate(2026, 12, 24) + 0.5; });
  auto form = Open();
  form->show();
  QImage image = form->report->viewport()->grab().toImage();
  QAbstractItemModel* model = form->report->model();
  const int arrow = 35, asterisk = 29, flag = 49;
  const int expected[] = {0, 0, arrow, flag, flag, asterisk, 0};
  int checked = 0;
  for (int row = 0; row < 7; ++row) {
    QRect cell = form->report->visualRect(model->index(row, 0));
    if (!form->report->viewport()->rect().contains(cell)) continue;
    EXPECT_EQ(BlackPixels(image, cell), expected[row]) << "row " << row;
    ++checked;
  }
  EXPECT_GE(checked, 5);
}

// Every file of the folder with its bytes and modification time.
std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> Snapshot(
    const TTestFolder& folder) {
  std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Root())) {
    std::string name = entry.path().filename().string();
    files[name] = {folder.Read(name), entry.last_write_time()};
  }
  return files;
}

TEST_F(FormTest, WritesNothingWhenTheSettingsFileExists) {
  ShipFiles("1\n1\nNový rok\n");
  TSettingsFile settings;
  folder_.Write("setup.ini", settings.Text());
  auto before = Snapshot(folder_);
  auto form = Open(true);
  form->Reload1->trigger();
  form->Edit1->trigger();
  EXPECT_TRUE(errors_.isEmpty());
  EXPECT_EQ(launched_.size(), 1);
  EXPECT_EQ(Snapshot(folder_), before);
}

TEST_F(FormTest, ShowsAtMostTheStartOfAHugeText) {
  // The cut would fall inside the two bytes of the "č".
  ShipFiles("0\n0\n" + std::string(4095, 'x') + "\u010D" + std::string(100000, 'y') + "\n");
  auto form = Open();
  EXPECT_EQ(Cell(*form, 0, 3), QString(4095, u'x'));
}

TEST_F(FormTest, ShowsTheFirst4096BytesOfALongPlainText) {
  ShipFiles("0\n0\n" + std::string(5000, 'n') + "\n");
  std::string nameDays;
  for (int slot = 0; slot < 372; ++slot) nameDays += std::string(5000, 'j') + "\n";
  folder_.Write("svatky.ini", nameDays);
  auto form = Open();
  EXPECT_EQ(Cell(*form, 0, 3), QString(4096, u'n'));
  EXPECT_EQ(Cell(*form, 0, 2), QString(4096, u'j'));
}

TEST(IsStartSwitch, TakesTheFirstArgumentByteForByte) {
  struct Case {
    std::vector<std::string> arguments;
    bool start;
  } cases[] = {{{"kalmora", "-start"}, true},
               {{"kalmora", "-start", "more"}, true},
               {{"kalmora"}, false},
               {{"kalmora", "-START"}, false},
               {{"kalmora", "-start "}, false},
               {{"kalmora", "x", "-start"}, false}};
  for (auto& c : cases) {
    std::vector<char*> argv;
    for (auto& argument : c.arguments) argv.push_back(argument.data());
    EXPECT_EQ(IsStartSwitch(static_cast<int>(argv.size()), argv.data()), c.start);
  }
}

// A conflict copy that an add kept: the load merges the note it has and the
// notes lack, removes the copy and says so once, in the status bar.
TEST_F(FormTest, ALoadMergesAConflictCopyAndSaysSoOnce) {
  ShipFiles("12\n24\nŠtědrý den\n");
  const std::string copy = "poznamky.kalmora-conflict-2026-12-25-1.ini";
  folder_.Write(copy, "12\r\n24\r\nŠtědrý den\r\n12\r\n25\r\nBoží hod\r\n-1\r\n");
  PinClock([] { return MakeDate(2026, 12, 26) + 15.0 / 24; });
  auto form = Open();
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("|").toStdString();
  EXPECT_TRUE(form->StatusBar1->currentMessage().contains(QString::fromStdString(copy)))
      << form->StatusBar1->currentMessage().toStdString();
  EXPECT_EQ(folder_.Read("poznamky.ini"), "12\n24\nŠtědrý den\n12\n25\nBoží hod\n-1\n");
  EXPECT_FALSE(std::filesystem::exists(folder_.Path(copy)));
  EXPECT_EQ(Cell(*form, 1, 3), "Boží hod");

  form->StatusBar1->clearMessage();
  form->Reload1Click();
  EXPECT_EQ(form->StatusBar1->currentMessage(), "");
  EXPECT_EQ(Cell(*form, 1, 3), "Boží hod");
}

// A sync tool's copy of the settings cannot be merged line by line: the
// window says which copy waits and leaves both files as they are.
TEST_F(FormTest, ACopyOfTheSettingsIsSaidAndLeftAlone) {
  ShipFiles("12\n24\nŠtědrý den\n");
  const std::string copy = "setup.sync-conflict-20261226-101500-ABCDEFG.ini";
  folder_.Write(copy, "[Setup]\n");
  PinClock([] { return MakeDate(2026, 12, 26) + 15.0 / 24; });
  auto form = Open();
  EXPECT_EQ(form->StatusBar1->currentMessage().toStdString(),
            "Ve složce je konfliktní kopie " + copy +
                " ze synchronizace; nelze ji sloučit, oba soubory zůstávají k porovnání");
  EXPECT_EQ(folder_.Read(copy), "[Setup]\n");
}

}  // namespace
}  // namespace kalmora
