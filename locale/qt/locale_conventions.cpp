/*
 * Turns a QLocale into the program's date conventions. The order and separator come out of Qt's
 * short format string, and the month and weekday names are added after them. ConventionsFromLocale
 * answers the C locale with Czech before it reads a format, while ShortDateConventions gives that
 * locale's own order and separator.
 */
#include "locale/qt/locale_conventions.h"

namespace kalmora {
namespace {

// Spaces are skipped, so "d. M. yyyy" gives '.'. A first separator outside ASCII does not fit in
// one char and becomes '/'.
char SeparatorOf(const QString& format) {
  for (QChar c : format) {
    if (c.isLetter() || c == u' ') continue;
    return c.unicode() < 128 ? static_cast<char>(c.unicode()) : '/';
  }
  return '/';
}

}  // namespace

TDateConventions ShortDateConventions(const QLocale& locale) {
  QString format = locale.dateFormat(QLocale::ShortFormat);
  TDateConventions conventions;
  conventions.order = DateOrderFromFormat(format.toStdString());
  conventions.separator = SeparatorOf(format);
  return conventions;
}

TDateConventions ConventionsFromLocale(const QLocale& locale) {
  if (locale.language() == QLocale::C) return CzechConventions();
  TDateConventions conventions = ShortDateConventions(locale);
  for (int month = 1; month <= 12; ++month)
    conventions.monthNames[month - 1] =
        locale.standaloneMonthName(month, QLocale::LongFormat).toStdString();
  // Qt counts weekdays from Monday (1) to Sunday (7).
  for (int weekday = 0; weekday < 7; ++weekday)
    conventions.weekdayNames[weekday] =
        locale.dayName(weekday == 0 ? 7 : weekday, QLocale::LongFormat).toStdString();
  return conventions;
}

}  // namespace kalmora
