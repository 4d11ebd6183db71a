#include "window/report_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

namespace kalmora {

TReportDelegate::TReportDelegate(const TColours& colours, int markerColumn, QObject* parent)
    : QStyledItemDelegate(parent), colours_(colours), markerColumn_(markerColumn) {}

void TReportDelegate::initStyleOption(QStyleOptionViewItem* option,
                                      const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    option->palette.setColor(group, QPalette::Text, colours_.text);
    option->palette.setColor(group, QPalette::Highlight, colours_.selection);
    option->palette.setColor(group, QPalette::HighlightedText, colours_.selectedText);
  }
}

void TReportDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  if (index.column() != markerColumn_) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // The cell's background, selection and focus as the style draws them, then
  // the marker in the middle, in its own black whether selected or not.
  QStyleOptionViewItem cell(option);
  initStyleOption(&cell, index);
  QPixmap marker = cell.icon.pixmap(cell.decorationSize);
  cell.features &= ~QStyleOptionViewItem::HasDecoration;
  cell.icon = QIcon();
  QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);

  if (marker.isNull()) return;
  QSize size = marker.deviceIndependentSize().toSize();
  painter->drawPixmap(QStyle::alignedRect(cell.direction, Qt::AlignCenter, size, cell.rect),
                      marker);
}

}  // namespace kalmora
