// Kalmora's own start-up, as main runs it, until the list's first paint.
// Errors go to the standard error stream instead of a box nobody would close;
// with --error-box as the first argument the real box shows and is closed as
// soon as it has been painted, to time the box itself.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "bench/box_closer.h"
#include "window/error_box.h"
#include "window/startup.h"

using kalmora::bench::TBoxCloser;

int main(int argc, char** argv) {
  kalmora::TStartupOptions options;
  options.quitAfterFirstPaint = true;
  if (argc > 1 && std::strcmp(argv[1], "--error-box") == 0) {
    argv[1] = argv[0];
    options.beforeWindow = [] { qApp->installEventFilter(new TBoxCloser(qApp)); };
    return kalmora::RunKalmora(argc - 1, argv + 1, options);
  }
  kalmora::SetErrorBox([](const QString& text, const QString&) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  });
  return kalmora::RunKalmora(argc, argv, options);
}
