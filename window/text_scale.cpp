#include "window/text_scale.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <cmath>

#include "daylist/date_text.h"

namespace kalmora {
namespace {

// The text the sizes were made for: Qt's default font on a Debian desktop,
// Noto Sans at 9 points and 96 dots per inch. Its line height, its widest
// date ("28.12.") and the captions of the first three columns, in pixels.
constexpr int kDesignedLineHeight = 17;
constexpr int kDesignedWidestDate = 34;
constexpr int kDesignedCaptionWidths[] = {0, 38, 37};  // "", "Datum", "Svátek"

QString WidestDate(const QFontMetrics& metrics) {
  QString widest;
  int widestAdvance = -1;
  for (unsigned month = 1; month <= 12; ++month)
    for (unsigned day = 1; day <= 31; ++day) {
      QString text = QString::fromStdString(
          RowDateText(TCalendarDate{2024, static_cast<std::uint16_t>(month),
                                    static_cast<std::uint16_t>(day)}));
      int advance = metrics.horizontalAdvance(text);
      if (advance > widestAdvance) widest = text, widestAdvance = advance;
    }
  return widest;
}

// The width a cell of the list needs to show `text` whole, in the list's
// style, its grid line included.
int CellWidthFor(const QTableView& report, const QString& text) {
  QStyleOptionViewItem option;
  option.initFrom(&report);
  option.font = report.font();
  option.fontMetrics = report.fontMetrics();
  option.text = text;
  option.features = QStyleOptionViewItem::HasDisplay;
  QSize size = report.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &report);
  return size.width() + (report.showGrid() ? 1 : 0);
}

double Ratio(int actual, int designed) { return static_cast<double>(actual) / designed; }

}  // namespace

double DesktopTextScale(const QTableView& report, int designedDateColumnWidth) {
  QFontMetrics cells = report.fontMetrics();
  QFontMetrics captions = report.horizontalHeader()->fontMetrics();
  QString widestDate = WidestDate(cells);
  double scale = 1.0;
  scale = std::max(scale, Ratio(cells.height(), kDesignedLineHeight));
  scale = std::max(scale, Ratio(cells.horizontalAdvance(widestDate), kDesignedWidestDate));
  scale = std::max(scale, Ratio(CellWidthFor(report, widestDate), designedDateColumnWidth));
  for (int column = 0; column < static_cast<int>(std::size(kDesignedCaptionWidths)); ++column) {
    if (kDesignedCaptionWidths[column] == 0) continue;
    QString caption = report.model()->headerData(column, Qt::Horizontal).toString();
    scale = std::max(scale, Ratio(captions.horizontalAdvance(caption),
                                  kDesignedCaptionWidths[column]));
  }
  return scale;
}

std::int64_t ScaledPixels(std::int64_t pixels, double scale) {
  if (scale == 1.0) return pixels;
  return std::llround(static_cast<double>(pixels) * scale);
}

}  // namespace kalmora
