#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QString>
#include <QStyledItemDelegate>

namespace kalmora {

// The part of a cell's text that its one line, `width` pixels wide, can
// show, elided as the whole would be: shaping kilobytes of text to show
// their first words is most of a paint.
QString TextForCell(const QString& text, const QFontMetrics& metrics, int width);

// A cell's tooltip: its whole text where the cell cuts it, wrapped as a
// paragraph, then the model's own tooltip; empty where neither has any.
QString CellToolTip(const QString& wholeText, bool cut, const QString& ownTip);

// Paints the day list's cells. The list keeps its own pale background under
// any colour scheme, so its cells keep their own text and selection colours
// too; and the marker image stands centred in its column, however wide the
// desktop's text makes that column.
class TReportDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  struct TColours {
    QColor text;
    QColor selection;
    QColor selectedText;
  };

  TReportDelegate(const TColours& colours, int markerColumn, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  // A cell whose text is cut shows the whole of it as its tooltip, above
  // what the list's model gives as the cell's tooltip.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  TColours colours_;
  int markerColumn_;
};

}  // namespace kalmora
