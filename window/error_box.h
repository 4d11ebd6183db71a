#pragma once

#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "daylist/error_text.h"

namespace kalmora {

// Where errors reach the user: `text`, the full path of the file a file
// error happened to (`file`, empty for other errors) and the line it was
// found on (`line`, 0 for none). The window's environment holds one; tests
// and benchmarks hand in a recorder.
using TErrorBox = std::function<void(const QString& text, const QString& file, std::uint64_t line)>;

// The real one: a critical, application-modal box titled with the
// application's name.
void ShowErrorBox(const QString& text, const QString& file, std::uint64_t line);

// The text below the error's own in the box: "Soubor: " and the file, and
// "řádek " and the line, each on a line of its own; empty when both are.
QString PlaceText(const QString& file, std::uint64_t line);

// Runs a handler and shows whatever error leaves it in `box`, so that no
// exception ever reaches Qt's event loop.
void RunGuarded(const TErrorBox& box, const std::function<void()>& handler);

}  // namespace kalmora
