#pragma once

#include <functional>
#include <string>

#include "daylist/moment.h"
#include "window/error_box.h"

namespace kalmora {

// Where a load reads the time.
using TClock = std::function<TMoment()>;

// Opens a file, named by its bytes, in the desktop's text editor without
// waiting.
using TEditorLauncher = std::function<void(const std::string& path)>;

// What the window finds outside itself, made once by its start-up and passed
// to the window and its first load; a test makes one of its own, so that no
// test leaves anything behind for the next.
struct TWindowEnvironment {
  // The working folder the window shows, as a path the file system takes.
  std::string folder;
  TClock clock = Now;
  // None: the desktop's editor, through the helper kalmora-editor, which
  // reports its failures in the error box.
  TEditorLauncher launcher;
  TErrorBox errorBox = ShowErrorBox;
  // The user's cache folder for what the contacts' files gave; none: no cache.
  std::string contactCache;
};

}  // namespace kalmora
