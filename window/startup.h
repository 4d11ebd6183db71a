#pragma once

#include "window/error_box.h"

namespace kalmora {

// Kalmora's start-up, as `kalmora-window --folder FOLDER [-start]`: where
// that folder's window is open already, brings it to the front and ends;
// otherwise names the application, creates the main window (which loads the
// three files of the folder), shows it and runs the event loop until the
// window closes. Errors go to `errorBox`. A display that cannot be opened
// ends it with one line on standard error and status 1, arguments without
// the folder with one line and status 2.
int RunKalmora(int argc, char** argv, TErrorBox errorBox = ShowErrorBox);

}  // namespace kalmora
