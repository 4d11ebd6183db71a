#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <string>

#include "daylist/error_text.h"

namespace kalmora {

// Where errors reach the user: a critical, application-modal box titled with
// the application's name. Tests and benchmarks put a recorder in its place.
using TErrorBox = std::function<void(const QString& text)>;
void SetErrorBox(TErrorBox box);

// Runs a handler and shows whatever error leaves it, so that no exception
// ever reaches Qt's event loop.
void RunGuarded(const std::function<void()>& handler);

}  // namespace kalmora
