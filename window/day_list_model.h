#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <cstdint>

#include "daylist/data_model.h"
#include "daylist/moment.h"

namespace kalmora {

// The day list as the window shows it. Every row is a pure function of
// today and its offset, so nothing is stored per row and its texts are made
// when the view asks for them: a list of millions of rows costs no more
// than a short one.
class TDayListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  TDayListModel(const TNameDayTable& nameDays, const TNoteList& notes, QObject* parent);

  void SetColumns(const QStringList& captions, const QList<Qt::Alignment>& alignments);
  void SetMarkers(const QList<QPixmap>& images);

  void Clear();
  // Shows `count` rows, from `firstOffset` days after `today` on.
  void ShowRows(std::int64_t firstOffset, int count, TMoment today);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QVariant Text(TMoment date, int column) const;

  const TNameDayTable& nameDays_;
  const TNoteList& notes_;
  QStringList captions_;
  QList<Qt::Alignment> alignments_;
  QList<QPixmap> markers_;
  std::int64_t firstOffset_ = 0;
  int count_ = 0;
  TMoment today_ = 0;
};

}  // namespace kalmora
