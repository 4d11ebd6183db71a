#include "window/day_list_model.h"

#include "daylist/date_text.h"
#include "daylist/day_list.h"
#include "daylist/text_limits.h"

namespace kalmora {
namespace {

enum TColumn { kMarkerColumn, kDateColumn, kNameDayColumn, kNotesColumn, kColumnCount };

// The rest of a long text is never turned into a QString.
QString CellText(const std::string& text) {
  std::string_view shown = Utf8Prefix(text);
  return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

QString MarkerName(TDayMarker marker) {
  switch (marker) {
    case dmToday:
      return QStringLiteral("dnes");
    case dmWeekend:
      return QStringLiteral("víkend");
    default:
      return QString();
  }
}

}  // namespace

TDayListModel::TDayListModel(const TNameDayTable& nameDays, const TNoteList& notes,
                             QObject* parent)
    : QAbstractTableModel(parent), nameDays_(nameDays), notes_(notes) {}

void TDayListModel::SetColumns(const QStringList& captions,
                               const QList<Qt::Alignment>& alignments) {
  captions_ = captions;
  alignments_ = alignments;
  emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

void TDayListModel::SetMarkers(const QList<QPixmap>& images) { markers_ = images; }

void TDayListModel::Clear() { ShowRows(0, 0, today_); }

void TDayListModel::ShowRows(std::int64_t firstOffset, int count, TMoment today) {
  beginResetModel();
  firstOffset_ = firstOffset;
  count_ = count;
  today_ = today;
  endResetModel();
}

int TDayListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count_;
}

int TDayListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant TDayListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count_ || index.column() >= kColumnCount) return {};
  std::int64_t offset = firstOffset_ + index.row();
  switch (role) {
    case Qt::DisplayRole:
      return Text(DateAtOffset(offset, today_), index.column());
    case Qt::DecorationRole: {
      if (index.column() != kMarkerColumn) return {};
      TDayMarker marker = MarkerFor(offset, DateAtOffset(offset, today_));
      if (marker == dmNone || marker >= markers_.size()) return {};
      return markers_[marker];
    }
    case Qt::AccessibleTextRole:
      // What the marker image says, for a screen reader.
      if (index.column() != kMarkerColumn) return {};
      return MarkerName(MarkerFor(offset, DateAtOffset(offset, today_)));
    case Qt::TextAlignmentRole:
      if (index.column() < alignments_.size())
        return QVariant::fromValue(alignments_[index.column()] | Qt::AlignVCenter);
      return {};
    default:
      return {};
  }
}

QVariant TDayListModel::Text(TMoment date, int column) const {
  TCalendarDate split = SplitDate(date);
  switch (column) {
    case kDateColumn:
      return CellText(RowDateText(split));
    case kNameDayColumn:
      return CellText(NameDayFor(split, nameDays_));
    case kNotesColumn:
      // One byte more than a cell shows, to cut it between characters.
      return CellText(NotesFor(split, notes_, kLongestShownText + 1));
    default:
      return {};
  }
}

QVariant TDayListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
  if (role == Qt::DisplayRole && section < captions_.size()) return captions_[section];
  if (role == Qt::TextAlignmentRole && section < alignments_.size())
    return QVariant::fromValue(alignments_[section] | Qt::AlignVCenter);
  return {};
}

}  // namespace kalmora
