#pragma once

#include <functional>

namespace kalmora {

struct TStartupOptions {
  // For benchmarks: quit as soon as the list has been painted once.
  bool quitAfterFirstPaint = false;
  // For benchmarks: runs once the application exists, before the window.
  std::function<void()> beforeWindow;
};

// Kalmora's start-up: where the working folder's window is open already,
// brings it to the front and ends; otherwise names the application, creates
// the main window (which loads the three files of the working folder), shows
// it and runs the event loop until the window closes. A display that cannot
// be opened ends it with one line on standard error and status 1.
int RunKalmora(int argc, char** argv, const TStartupOptions& options = {});

}  // namespace kalmora
