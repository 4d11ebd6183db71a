#pragma once

#include <functional>

#include "daylist/date_text.h"

namespace kalmora {

// The date conventions that Qt gives a program of the user's locale, found
// without Qt: the build writes Qt's conventions of every locale it knows into
// a table, and the locale's name is read as Qt reads it. The text outputs
// read the birthday as the window does, and start at the speed of a program
// that loads nothing but the C++ library.

// An environment variable's value, or nothing where it is unset.
using TEnvironment = std::function<const char*(const char*)>;

// The conventions of QLocale::system() as the window takes them: the short
// date's order and separator of the locale of LC_ALL, LC_TIME or LANG, and
// Czech, names too, where the locale of the messages (LC_ALL, LC_MESSAGES,
// LANG, LANGUAGE) is the C locale. The other names are left empty: the text
// outputs show no dates in words.
TDateConventions ConventionsFromEnvironment(const TEnvironment& variable);

// The same, of this process's environment.
TDateConventions ConventionsFromEnvironment();

}  // namespace kalmora
