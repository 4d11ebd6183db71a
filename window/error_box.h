#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <string>

namespace kalmora {

// A message whose last byte comes after "." gains a full stop: one ending in
// a letter (accented letters too), a digit or "/" does, one ending in ".",
// a blank, "!", a quote or ")" does not.
std::string WithFullStop(std::string message);

// Where errors reach the user: a critical, application-modal box titled with
// the application's name. Tests and benchmarks put a recorder in its place.
using TErrorBox = std::function<void(const QString& text)>;
void SetErrorBox(TErrorBox box);

void ShowError(const std::string& message);

// Runs a handler and shows whatever error leaves it, so that no exception
// ever reaches Qt's event loop.
void RunGuarded(const std::function<void()>& handler);

}  // namespace kalmora
