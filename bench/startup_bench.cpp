// Kalmora's own start-up, as main runs it, on the current folder, until the
// list's first paint. Errors go to the standard error stream instead of a
// box nobody would close; with --error-box as the first argument the real
// box shows and is closed as soon as it has been painted, to time the box
// itself.
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/box_closer.h"
#include "testing/first_paint.h"
#include "window/error_box.h"
#include "window/startup.h"

using kalmora::bench::TBoxCloser;

namespace {

// Qt calls the start-up function below without arguments: whether the real
// box shows is set here once, before the start.
bool realErrorBox = false;

// Runs as the start-up makes its application, before the window: quits
// once the day list's rows have been painted for the first time.
void WatchTheStart() {
  qApp->installEventFilter(
      new kalmora::testing::TAtFirstPaint([](QWidget&) { QCoreApplication::quit(); }, qApp));
  if (realErrorBox) qApp->installEventFilter(new TBoxCloser(qApp));
}
Q_COREAPP_STARTUP_FUNCTION(WatchTheStart)

void PrintError(const QString& text, const QString&, std::uint64_t) {
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
  realErrorBox = argc > 1 && std::strcmp(argv[1], "--error-box") == 0;
  std::string folder = std::filesystem::current_path().native();
  std::vector<char*> arguments{argv[0], const_cast<char*>("--folder"), folder.data()};
  for (int i = realErrorBox ? 2 : 1; i < argc; ++i) arguments.push_back(argv[i]);
  arguments.push_back(nullptr);
  int count = static_cast<int>(arguments.size()) - 1;
  if (realErrorBox) return kalmora::RunKalmora(count, arguments.data());
  return kalmora::RunKalmora(count, arguments.data(), PrintError);
}
