#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <string>

#include "daylist/error_text.h"

namespace kalmora {

// Where errors reach the user: a critical, application-modal box titled with
// the application's name, with the error's text and, below it, the full path
// of the file a file error happened to (`file`, empty for other errors).
// Tests and benchmarks put a recorder in its place.
using TErrorBox = std::function<void(const QString& text, const QString& file)>;
void SetErrorBox(TErrorBox box);

// Runs a handler and shows whatever error leaves it, so that no exception
// ever reaches Qt's event loop.
void RunGuarded(const std::function<void()>& handler);

}  // namespace kalmora
