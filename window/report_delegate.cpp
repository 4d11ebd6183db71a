#include "window/report_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>
#include <algorithm>
#include <optional>

namespace kalmora {

namespace {

// The text's first `cut` characters, a UTF-16 pair kept whole, where they
// run past twice the cell's width: then the cut's shaping is far from
// what shows.
std::optional<QString> StartPastTwiceTheWidth(const QString& text, const QFontMetrics& metrics,
                                              int width, qsizetype cut) {
  if (text.size() <= cut) return std::nullopt;
  if (text[cut - 1].isHighSurrogate()) ++cut;
  QString start = text.first(cut);
  if (metrics.horizontalAdvance(start) > 2 * width) return start;
  return std::nullopt;
}

}  // namespace

// Most texts are of letters near the font's average width: a cut after
// three cells' worth of those is tried first, shaping a fraction of the
// second cut. A character that shows is a pixel wide or more: a cut after
// twice as many characters as the cell has pixels runs past twice its
// width unless it is of marks that take no room, and then the whole text
// is taken.
QString TextForCell(const QString& text, const QFontMetrics& metrics, int width) {
  if (width <= 0) return text;
  qsizetype widest = 2 * static_cast<qsizetype>(width) + 16;
  qsizetype likely =
      3 * static_cast<qsizetype>(width) / std::max(1, metrics.averageCharWidth()) + 16;
  if (likely < widest)
    if (std::optional<QString> start = StartPastTwiceTheWidth(text, metrics, width, likely))
      return *start;
  return StartPastTwiceTheWidth(text, metrics, width, widest).value_or(text);
}

QString CellToolTip(const QString& wholeText, bool cut, const QString& ownTip) {
  if (!cut) return ownTip;
  // Rich text, which a tooltip wraps, instead of one line as wide as the screen.
  QString tip = QStringLiteral("<p style='white-space:pre-wrap'>") + wholeText.toHtmlEscaped() +
                QStringLiteral("</p>");
  if (!ownTip.isEmpty())
    tip += QStringLiteral("<p>") + ownTip.toHtmlEscaped() + QStringLiteral("</p>");
  return tip;
}

TReportDelegate::TReportDelegate(const TColours& colours, int markerColumn, QObject* parent)
    : QStyledItemDelegate(parent), colours_(colours), markerColumn_(markerColumn) {}

void TReportDelegate::initStyleOption(QStyleOptionViewItem* option,
                                      const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  option->text = TextForCell(option->text, option->fontMetrics, option->rect.width());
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

// Whether the cell's one line elides its text: the text is wider than what
// the style lays it out in, less the margins the style keeps on each side.
namespace {

bool CutsItsText(const QStyleOptionViewItem& cell) {
  if (cell.text.isEmpty()) return false;
  QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
  QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, cell.widget);
  int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
  return cell.fontMetrics.horizontalAdvance(cell.text) > room.width() - 2 * margin;
}

}  // namespace

bool TReportDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid())
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  QStyleOptionViewItem cell(option);
  initStyleOption(&cell, index);
  QString tip = CellToolTip(index.data(Qt::DisplayRole).toString(), CutsItsText(cell),
                            index.data(Qt::ToolTipRole).toString());
  if (tip.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
  return true;
}

}  // namespace kalmora
