// Starts Kalmora's window in the working folder on the offscreen platform,
// as a test's stand-in for a user's start: prints each error the box would
// show on standard error, then how many rows the list shows, and ends.
//   start_probe             Czech date conventions
//   start_probe --locale [YYYY-MM-DD]
//                           the conventions of the user's locale, as a real
//                           start takes them; then a Reload, and the status
//                           text and rows after it; with a date, the clock
//                           stands at noon of that day
//   start_probe --status    on the platform of the environment (offscreen
//                           where none is named): the desktop's font, the
//                           status bar's height and whether its text shows
//                           whole, as a label with room for anything shows it
//   start_probe --status --through-start
//                           the same, of the window that Kalmora's own
//                           start-up makes, at the list's first paint
#include <QApplication>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "daylist/date_text.h"
#include "daylist/moment.h"
#include "locale/qt/locale_conventions.h"
#include "testing/first_paint.h"
#include "window/Unit1.h"
#include "window/day_list_model.h"
#include "window/error_box.h"
#include "window/startup.h"
#include "window/tests/ink.h"

namespace {

// How far apart the header's "Datum" (at the right of its section) and
// "Svátek" (at the left of the next) are: the header painted with its
// captions against the header painted without them.
int CaptionGap(kalmora::TForm1& form) {
  QHeaderView& header = *form.report->horizontalHeader();
  auto& model = dynamic_cast<kalmora::TDayListModel&>(*form.report->model());
  // Named references, not a structured binding: clang before 16 cannot
  // capture a binding in a lambda.
  std::pair<QImage, QImage> images =
      kalmora::testing::WithAndWithoutCaptions(model, [&] { return header.grab().toImage(); });
  const QImage& captioned = images.first;
  const QImage& blank = images.second;
  auto inkColumns = [&](int section) {
    int first = INT_MAX, last = -1;
    int start = header.sectionViewportPosition(section);
    for (int x = start; x < start + header.sectionSize(section); ++x)
      for (int y = 0; y < captioned.height(); ++y)
        if (captioned.pixel(x, y) != blank.pixel(x, y)) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
    return std::pair{first, last};
  };
  return inkColumns(2).first - inkColumns(1).second - 1;
}

void PrintStatusBar(kalmora::TForm1& form) {
  form.show();
  QApplication::processEvents();
  QHeaderView& header = *form.report->horizontalHeader();
  std::printf("captions %d px apart, a blank %d px\n", CaptionGap(form),
              header.fontMetrics().horizontalAdvance(' '));
  QLabel* panel = form.StatusBar1->findChild<QLabel*>();
  bool whole = kalmora::testing::ShowsItsTextWhole(*panel);
  // The family the font resolved to, which a missing family is not.
  QFontInfo font(QApplication::font());
  std::printf("font %s %d pt, status bar %d px, status text %s\n",
              font.family().toUtf8().constData(), font.pointSize(), form.StatusBar1->height(),
              whole ? "whole" : "cut");
}

// Qt calls the start-up function below without arguments: whether the
// start-up's window is the one to print is set here once, before the start.
bool throughStart = false;

// Prints the status bar's line of the start-up's window once the list has
// been painted for the first time, and quits.
void WatchTheStart() {
  if (throughStart)
    qApp->installEventFilter(new kalmora::testing::TAtFirstPaint(
        [](QWidget& window) {
          PrintStatusBar(dynamic_cast<kalmora::TForm1&>(window));
          QCoreApplication::quit();
        },
        qApp));
}
Q_COREAPP_STARTUP_FUNCTION(WatchTheStart)

int StatusThroughStart(char* program) {
  std::string folder = std::filesystem::current_path().native();
  char folderSwitch[] = "--folder";
  char* arguments[] = {program, folderSwitch, folder.data(), nullptr};
  int errors = 0;
  int status =
      kalmora::RunKalmora(3, arguments, [&](const QString& text, const QString&, std::uint64_t) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        ++errors;
      });
  return status == 0 && errors == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool userLocale = argc > 1 && std::strcmp(argv[1], "--locale") == 0;
  bool statusBar = argc > 1 && std::strcmp(argv[1], "--status") == 0;
  if (!statusBar || qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // Only the program's own errors go out, not Qt's notes about the test machine.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  throughStart = statusBar && argc > 2 && std::strcmp(argv[2], "--through-start") == 0;
  if (throughStart) return StatusThroughStart(argv[0]);
  QApplication application(argc, argv);
  QApplication::setApplicationName("Kalmora");
  int errors = 0;
  kalmora::TWindowEnvironment environment;
  // The probe runs in the folder it shows, as the tests start it.
  environment.folder = std::filesystem::current_path().native();
  environment.errorBox = [&](const QString& text, const QString&, std::uint64_t) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    ++errors;
  };
  int year = 0, month = 0, day = 0;
  if (userLocale && argc > 2 && std::sscanf(argv[2], "%d-%d-%d", &year, &month, &day) == 3)
    environment.clock = [=] { return kalmora::MakeDate(year, month, day) + 0.5; };
  kalmora::TDateConventions conventions =
      userLocale ? kalmora::ConventionsFromLocale(QLocale::system()) : kalmora::CzechConventions();
  kalmora::TForm1 form(conventions, environment, false);
  std::fflush(stderr);
  std::printf("%d rows\n", form.report->model()->rowCount());
  if (statusBar) PrintStatusBar(form);
  if (userLocale) {
    kalmora::RunGuarded(environment.errorBox, [&] { form.Reload1Click(); });
    std::fflush(stderr);
    std::printf("reloaded: %d rows\n%s\n", form.report->model()->rowCount(),
                form.StatusPanelText().toUtf8().constData());
  }
  return errors == 0 ? 0 : 1;
}
