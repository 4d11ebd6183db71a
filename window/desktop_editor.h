#pragma once

#include <string>

namespace kalmora {

// Starts the desktop's text editor (the default application for text/plain)
// on one file, without waiting for it: the kalmora-editor helper beside the
// window's program does it through GIO. The path goes to the editor as the
// exact bytes the file system has, whatever they are: never through a
// shell or a text encoding. Says whether the helper was started.
bool OpenInTextEditor(const std::string& path);

}  // namespace kalmora
