#pragma once

#include <QColor>
#include <QStyledItemDelegate>

namespace kalmora {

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

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  TColours colours_;
  int markerColumn_;
};

}  // namespace kalmora
