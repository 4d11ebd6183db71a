#include "window/text_scale.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <cmath>

#include "daylist/date_text.h"
#include "window/columns.h"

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
      QString text = QString::fromStdString(RowDateText(
          TCalendarDate{2024, static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(day)}));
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

// The width a section of the list's header needs to show `caption` whole:
// the caption and the margins the style keeps around a section's label.
int SectionWidthFor(const QHeaderView& header, int section, const QString& caption) {
  QStyleOptionHeader option;
  option.initFrom(&header);
  option.rect = QRect(0, 0, 1000, header.sizeHint().height());
  option.section = section;
  option.orientation = Qt::Horizontal;
  option.position = QStyleOptionHeader::Middle;
  option.text = caption;
  QRect label = header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header);
  return header.fontMetrics().horizontalAdvance(caption) + option.rect.width() - label.width();
}

double Ratio(int actual, int designed) {
  return designed > 0 ? static_cast<double>(actual) / designed : 1.0;
}

}  // namespace

double DesktopTextScale(const QTableView& report, const QList<int>& designedWidths) {
  QFontMetrics cells = report.fontMetrics();
  const QHeaderView& header = *report.horizontalHeader();
  QString widestDate = WidestDate(cells);
  double scale = 1.0;
  scale = std::max(scale, Ratio(cells.height(), kDesignedLineHeight));
  scale = std::max(scale, Ratio(cells.horizontalAdvance(widestDate), kDesignedWidestDate));
  scale =
      std::max(scale, Ratio(CellWidthFor(report, widestDate), designedWidths.value(kDateColumn)));
  for (int column = 0; column < static_cast<int>(std::size(kDesignedCaptionWidths)); ++column) {
    if (kDesignedCaptionWidths[column] == 0) continue;
    QString caption = report.model()->headerData(column, Qt::Horizontal).toString();
    scale = std::max(scale, Ratio(header.fontMetrics().horizontalAdvance(caption),
                                  kDesignedCaptionWidths[column]));
    scale = std::max(scale,
                     Ratio(SectionWidthFor(header, column, caption), designedWidths.value(column)));
  }
  return scale;
}

std::int64_t ScaledPixels(std::int64_t pixels, double scale) {
  if (scale == 1.0) return pixels;
  return std::llround(static_cast<double>(pixels) * scale);
}

}  // namespace kalmora
