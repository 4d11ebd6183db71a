#include "window/error_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <stdexcept>

#include "daylist/errors.h"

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
  SetErrorBox([&](const QString& text) { shown << text; });
  RunGuarded([] { throw std::runtime_error("Invalid numeric input"); });
  RunGuarded([] {});
  RunGuarded([] { throw 42; });
  RunGuarded([] { throw TDateError(std::string("1.1.\0x", 6)); });
  SetErrorBox(nullptr);
  EXPECT_EQ(shown, (QStringList{"Invalid numeric input.", "Unknown error.",
                                QString::fromUtf8("'1.1.\0x' is not a valid date.", 29)}));
}

// A birthday line of megabytes would take the box a minute to lay out: it
// quotes the start of the text, cut between characters, and "…".
TEST(RunGuarded, QuotesAtMostTheStartOfALongText) {
  QStringList shown;
  SetErrorBox([&](const QString& text) { shown << text; });
  std::string exact(4096, '1');
  std::string cutInsideACharacter = std::string(4095, 'x') + "\u010D" + std::string(10'000'000, 'y');
  RunGuarded([&] { throw TDateError(exact); });
  RunGuarded([&] { throw TDateError(cutInsideACharacter); });
  SetErrorBox(nullptr);
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0], QString::fromStdString("'" + exact + "' is not a valid date."));
  EXPECT_EQ(shown[1], "'" + QString(4095, u'x') + "…' is not a valid date.");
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
        QTimer::singleShot(0, box, &QMessageBox::accept);
      }
    return false;
  }
  QStringList texts, titles;
  QList<bool> plain;
};

// A text from a file could look like markup; the box shows it as it stands.
TEST(ShowError, TheRealBoxShowsTheTextAsPlainText) {
  TBoxReader reader;
  qApp->installEventFilter(&reader);
  RunGuarded([] { throw TDateError("<b>1.1.</b>"); });
  qApp->removeEventFilter(&reader);
  EXPECT_EQ(reader.texts, QStringList{"'<b>1.1.</b>' is not a valid date."});
  EXPECT_EQ(reader.plain, QList<bool>{true});
  EXPECT_EQ(reader.titles, QStringList{"Kalmora"});
}

}  // namespace
}  // namespace kalmora
