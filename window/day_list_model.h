#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "daylist/day_list.h"

namespace kalmora {

// The day list as the window shows it: the rows of the core's view, whose
// texts are made when the list asks for them.
class TDayListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TDayListModel(QObject* parent);

  void SetColumns(const QStringList& captions, const QList<Qt::Alignment>& alignments);
  void SetMarkers(const QList<QPixmap>& images);

  void Clear();
  // Shows the rows of `rows`, at most as many as a list can hold.
  void ShowRows(const TDayListView& rows);

  // The date of a row the list shows; nothing for any other row.
  std::optional<TMoment> DateOfRow(int row) const;
  // The row that shows a date; nothing where the list does not show it.
  std::optional<int> RowOfDate(TMoment date) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QVariant Text(int row, int column) const;

  QStringList captions_;
  QList<Qt::Alignment> alignments_;
  QList<QPixmap> markers_;
  TDayListView rows_;
  int count_ = 0;
};

}  // namespace kalmora
