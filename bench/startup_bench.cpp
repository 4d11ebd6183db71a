// Kalmora's own start-up, as main runs it, until the list's first paint.
// Errors go to the standard error stream instead of a box nobody would close.
#include <cstdio>

#include "window/error_box.h"
#include "window/startup.h"

int main(int argc, char** argv) {
  kalmora::SetErrorBox([](const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  });
  return kalmora::RunKalmora(argc, argv, {.quitAfterFirstPaint = true});
}
