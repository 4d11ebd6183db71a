#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "daylist/error_text.h"

namespace kalmora {

// Where errors reach the user: a critical, application-modal box titled with
// the application's name, with the error's text and, below it, the full path
// of the file a file error happened to (`file`, empty for other errors) and
// the line it was found on (`line`, 0 for none). Tests and benchmarks put a
// recorder in its place, of the file alone or of the file and the line;
// nullptr puts the box back.
using TErrorBox = std::function<void(const QString& text, const QString& file)>;
using TErrorBoxWithLine =
    std::function<void(const QString& text, const QString& file, std::uint64_t line)>;
void SetErrorBox(TErrorBox box);
void SetErrorBox(TErrorBoxWithLine box);
void SetErrorBox(std::nullptr_t);

// The text below the error's own in the box: "Soubor: " and the file, and
// "řádek " and the line, each on a line of its own; empty when both are.
QString PlaceText(const QString& file, std::uint64_t line);

// Runs a handler and shows whatever error leaves it, so that no exception
// ever reaches Qt's event loop.
void RunGuarded(const std::function<void()>& handler);

}  // namespace kalmora
