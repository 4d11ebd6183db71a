#pragma once

#include <QObject>
#include <functional>
#include <string>

namespace kalmora {

// How the kalmora-editor helper ended.
enum TEditorEnd { eeStarted, eeNoEditor, eeNoAnswer };

// Starts the desktop's text editor (the default application for text/plain)
// on one file, without waiting for it: the kalmora-editor helper beside the
// window's program does it through GIO. The path goes to the editor as the
// exact bytes the file system has, whatever they are: never through a
// shell or a text encoding. The window learns of the helper's end from its
// event loop, as long as `context` lives: `ended` is called then, unless
// the helper started the editor. Says whether the helper was started.
bool OpenInTextEditor(const std::string& path, QObject* context,
                      std::function<void(TEditorEnd)> ended);

}  // namespace kalmora
