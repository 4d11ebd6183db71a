// A long cell text is cut before it is shaped; what the cell shows, elided,
// must be what the whole text shows, under Qt's own elision.
#include "window/report_delegate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QString>

namespace kalmora {
namespace {

QString Repeated(const QString& piece, int times) {
  QString text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(TextForCell, ShowsWhatTheWholeTextShows) {
  const QString texts[] = {
      Repeated("poznámka 1, ", 400),
      Repeated("Šárka", 900),
      "a" + Repeated(QString::fromUtf8("\u0301"), 5000) + Repeated("b", 100),  // marks take no room
      Repeated(QString::fromUtf8("\U0001F382"), 3000),  // pairs of UTF-16 units
      Repeated(QString::fromUtf8("ﬁ ffi "), 800),
      Repeated(QString::fromUtf8("مرحبا "), 900),
      Repeated("W", 50),
      Repeated("i", 300) + Repeated("W", 900),  // narrow first: the first cut falls short
  };
  for (const QFont& font : {QApplication::font(), QFont("Monospace", 14)}) {
    QFontMetrics metrics(font);
    for (const QString& text : texts)
      for (int width : {1, 40, 150, 333, 700})
        EXPECT_EQ(metrics.elidedText(TextForCell(text, metrics, width), Qt::ElideRight, width),
                  metrics.elidedText(text, Qt::ElideRight, width))
            << text.left(20).toStdString() << " in " << width << " pixels";
  }
}

}  // namespace
}  // namespace kalmora
