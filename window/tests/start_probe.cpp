// Starts Kalmora's window in the working folder on the offscreen platform,
// as a test's stand-in for a user's start: prints each error the box would
// show on standard error, then how many rows the list shows, and ends.
#include <QApplication>
#include <cstdio>

#include "daylist/date_text.h"
#include "window/Unit1.h"
#include "window/error_box.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Only the program's own errors go out, not Qt's notes about the test machine.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  QApplication application(argc, argv);
  QApplication::setApplicationName("Kalmora");
  int errors = 0;
  kalmora::SetErrorBox([&](const QString& text) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    ++errors;
  });
  kalmora::TForm1 form(kalmora::CzechConventions(), false);
  std::fflush(stderr);
  std::printf("%d rows\n", form.report->model()->rowCount());
  return errors == 0 ? 0 : 1;
}
