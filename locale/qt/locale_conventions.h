#pragma once

#include <QLocale>

#include "daylist/date_text.h"

namespace kalmora {

// The date conventions of a Qt locale; the C locale, where nothing is
// configured, stands for Czech, the language of Kalmora's own texts.
TDateConventions ConventionsFromLocale(const QLocale& locale);

// The order and separator of a locale's short date, of the C locale too;
// without names.
TDateConventions ShortDateConventions(const QLocale& locale);

}  // namespace kalmora
