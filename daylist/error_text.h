#pragma once

#include <exception>
#include <string>

#include "daylist/errors.h"

namespace kalmora {

// A message whose last byte comes after "." gains a full stop: one ending in
// a letter (accented letters too), a digit or "/" does, one ending in ".",
// a blank, "!", a quote or ")" does not.
std::string WithFullStop(std::string message);

// What the user is told of an error that ended a load or a command, as the
// error box shows it: the error's message with the full-stop rule; a date
// error quoting at most the start of a long text; running out of memory in
// Czech.
std::string ErrorText(const std::exception_ptr& error);

// Where the error was found: its file and line where it names them, nothing
// for an error that does not.
TErrorPlace PlaceOfError(const std::exception_ptr& error);

}  // namespace kalmora
