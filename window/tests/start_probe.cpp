// Starts Kalmora's window in the working folder on the offscreen platform,
// as a test's stand-in for a user's start: prints each error the box would
// show on standard error, then how many rows the list shows, and ends.
//   start_probe             Czech date conventions
//   start_probe --locale    the conventions of the user's locale, as a real
//                           start takes them; then a Reload, and the status
//                           text and rows after it
#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <cstring>

#include "daylist/date_text.h"
#include "window/Unit1.h"
#include "window/error_box.h"
#include "window/locale_conventions.h"

int main(int argc, char** argv) {
  bool userLocale = argc > 1 && std::strcmp(argv[1], "--locale") == 0;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Only the program's own errors go out, not Qt's notes about the test machine.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  QApplication application(argc, argv);
  QApplication::setApplicationName("Kalmora");
  int errors = 0;
  kalmora::SetErrorBox([&](const QString& text, const QString&) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    ++errors;
  });
  kalmora::TDateConventions conventions = userLocale
                                              ? kalmora::ConventionsFromLocale(QLocale::system())
                                              : kalmora::CzechConventions();
  kalmora::TForm1 form(conventions, false);
  std::fflush(stderr);
  std::printf("%d rows\n", form.report->model()->rowCount());
  if (userLocale) {
    kalmora::RunGuarded([&] { form.Reload1Click(); });
    std::fflush(stderr);
    std::printf("reloaded: %d rows\n%s\n", form.report->model()->rowCount(),
                form.StatusPanelText().toUtf8().constData());
  }
  return errors == 0 ? 0 : 1;
}
