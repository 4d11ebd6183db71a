// Prints what Qt makes of this process's locale, as the window takes it:
// the short date's order and separator, and "C" where the system locale's
// language is the C locale (the window then reads dates the Czech way).
#include <QLocale>
#include <cstdio>

#include "locale/qt/locale_conventions.h"

int main() {
  QLocale system = QLocale::system();
  kalmora::TDateConventions conventions = kalmora::ConventionsFromLocale(system);
  std::printf("%d %c %s\n", static_cast<int>(conventions.order), conventions.separator,
              system.language() == QLocale::C ? "C" : "-");
  return 0;
}
