#include "window/error_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <stdexcept>

#include "daylist/errors.h"
#include "files/file_error.h"
#include "files/loaders.h"
#include "testing/test_folder.h"

namespace kalmora {
namespace {

TEST(WithFullStop, AddsAFullStopAfterCharactersBeyondIt) {
  struct Case {
    const char* message;
    const char* shown;
  } cases[] = {
      {"File not found", "File not found."},
      {"I/O error 1005", "I/O error 1005."},
      {"'1.1.' is not a valid date", "'1.1.' is not a valid date."},
      {"Invalid argument to date encode", "Invalid argument to date encode."},
      {"a/", "a/."},
      {"Chyba v souboru poznámky", "Chyba v souboru poznámky."},
      {"Done.", "Done."},
      {"Stop!", "Stop!"},
      {"ends with a blank ", "ends with a blank "},
      {"'quoted'", "'quoted'"},
      {"(aside)", "(aside)"},
      {"dash-", "dash-"},
      {"", ""},
  };
  for (auto c : cases) EXPECT_EQ(WithFullStop(c.message), c.shown) << c.message;
  // The last byte of an accented letter in UTF-8 lies above the full stop.
  EXPECT_EQ(WithFullStop("úterý"), "úterý.");
}

TEST(RunGuarded, ShowsEachErrorOnceAndCarriesOn) {
  QStringList shown;
  TErrorBox box = [&](const QString& text, const QString&, std::uint64_t) { shown << text; };
  RunGuarded(box, [] { throw std::runtime_error("Invalid numeric input"); });
  RunGuarded(box, [] {});
  RunGuarded(box, [] { throw 42; });
  RunGuarded(box, [] { throw TDateError(std::string("1.1.\0x", 6)); });
  EXPECT_EQ(shown, (QStringList{"Invalid numeric input.", "Unknown error.",
                                QString::fromUtf8("'1.1.\0x' is not a valid date.", 29)}));
}

// A birthday line of megabytes would take the box a minute to lay out: it
// quotes the start of the text, cut between characters, and "…".
TEST(RunGuarded, QuotesAtMostTheStartOfALongText) {
  QStringList shown;
  TErrorBox box = [&](const QString& text, const QString&, std::uint64_t) { shown << text; };
  std::string exact(4096, '1');
  std::string cutInsideACharacter =
      std::string(4095, 'x') + "\u010D" + std::string(10'000'000, 'y');
  RunGuarded(box, [&] { throw TDateError(exact); });
  RunGuarded(box, [&] { throw TDateError(cutInsideACharacter); });
  RunGuarded(box, [&] { throw TDateError(std::string(5000, '2')); });
  ASSERT_EQ(shown.size(), 3);
  EXPECT_EQ(shown[0], QString::fromStdString("'" + exact + "' is not a valid date."));
  EXPECT_EQ(shown[1], "'" + QString(4095, u'x') + "…' is not a valid date.");
  EXPECT_EQ(shown[2], "'" + QString(4096, u'2') + "…' is not a valid date.");
}

// A file error names its file by the full path, whichever file of the three
// it is; other errors name none.
TEST(RunGuarded, NamesTheFileOfAFileError) {
  testing::TTestFolder folder;
  folder.Write("setup.ini", "a\n1x\n");
  QStringList texts, files;
  TErrorBox box = [&](const QString& text, const QString& file, std::uint64_t) {
    texts << text;
    files << file;
  };
  TSettings settings;
  TNameDayTable nameDays;
  TNoteList notes;
  RunGuarded(box,
             [&] { LoadSettings(folder.Path("setup.ini"), CzechConventions(), Now(), settings); });
  RunGuarded(box, [&] { LoadNameDays(folder.Path("svatky.ini"), nameDays); });
  RunGuarded(box, [&] { LoadNotes(folder.Path("poznamky.ini"), notes); });
  RunGuarded(box, [] { throw TDateError("x"); });
  EXPECT_EQ(texts, (QStringList{"Invalid numeric input.", "File not found.", "File not found.",
                                "'x' is not a valid date."}));
  QString root = QString::fromStdString(folder.Root());
  EXPECT_EQ(files, (QStringList{root + "/setup.ini", root + "/svatky.ini", root + "/poznamky.ini",
                                QString()}));
}

// A bad line of either file that has numbers reaches the box with its line.
TEST(RunGuarded, NamesTheLineOfABadLine) {
  testing::TTestFolder folder;
  std::string setup = folder.Write("setup.ini", "a\n367\nb\n 2x\n");
  std::string notes = folder.Write("poznamky.ini", "1\n1\nNový rok\n\n\n1227Z editoru12\n");
  QStringList places;
  TErrorBox box = [&](const QString&, const QString& file, std::uint64_t line) {
    places << PlaceText(file, line);
  };
  TSettings settings;
  TNoteList list;
  RunGuarded(box, [&] { LoadSettings(setup, CzechConventions(), Now(), settings); });
  RunGuarded(box, [&] { LoadNotes(notes, list); });
  RunGuarded(box, [] { throw TDateError("x"); });
  EXPECT_EQ(places,
            (QStringList{QString::fromStdString("Soubor: " + setup + "\nřádek 4"),
                         QString::fromStdString("Soubor: " + notes + "\nřádek 6"), QString()}));
}

// Reads each message box that opens, then closes it.
class TBoxReader : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show)
      if (auto* box = qobject_cast<QMessageBox*>(watched)) {
        texts << box->text();
        plain << (box->textFormat() == Qt::PlainText);
        titles << box->windowTitle();
        roomForTitle << (box->width() >=
                         QFontMetrics(box->font()).horizontalAdvance(box->windowTitle()) +
                             8 * QFontMetrics(box->font()).height());
        QTimer::singleShot(0, box, &QMessageBox::accept);
      }
    return false;
  }
  QStringList texts, titles;
  QList<bool> plain, roomForTitle;
};

// A text from a file could look like markup; the box shows it as it stands.
TEST(ShowError, TheRealBoxShowsTheTextAsPlainText) {
  TBoxReader reader;
  qApp->installEventFilter(&reader);
  RunGuarded(ShowErrorBox, [] { throw TDateError("<b>1.1.</b>"); });
  qApp->removeEventFilter(&reader);
  EXPECT_EQ(reader.texts, QStringList{"'<b>1.1.</b>' is not a valid date."});
  EXPECT_EQ(reader.plain, QList<bool>{true});
  EXPECT_EQ(reader.titles, QStringList{"Kalmora"});
}

// "File not found." alone makes a box too narrow for its title under some
// window managers (Openbox cut it to "Ka… a"); a file error says which file.
TEST(ShowError, TheRealBoxNamesTheFileAndHasRoomForItsTitle) {
  TBoxReader reader;
  qApp->installEventFilter(&reader);
  RunGuarded(ShowErrorBox, [] {
    TFileError error(kFileNotFound);
    error.SetFile("/home/eva/.local/share/kalmora/svatky.ini");
    throw error;
  });
  RunGuarded(ShowErrorBox, [] { throw TFileError(kDiskFull); });
  RunGuarded(ShowErrorBox, [] {
    TFileError error(kInvalidNumericInput);
    error.SetFile("/home/eva/.local/share/kalmora/poznamky.ini");
    error.SetLine(7);
    throw error;
  });
  qApp->removeEventFilter(&reader);
  EXPECT_EQ(reader.texts,
            (QStringList{"File not found.\n\nSoubor: /home/eva/.local/share/kalmora/svatky.ini",
                         "Disk full.",
                         "Invalid numeric input.\n\nSoubor: "
                         "/home/eva/.local/share/kalmora/poznamky.ini\nřádek 7"}));
  EXPECT_EQ(reader.roomForTitle, (QList<bool>{true, true, true}));
}

}  // namespace
}  // namespace kalmora
