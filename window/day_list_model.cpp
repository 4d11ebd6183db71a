/*
 * Serves a TDayListView to a Qt table, making texts, marker names and tooltips when a view asks
 * for a cell. ShowRows swaps the rows and their count inside a model reset, and lookups check a
 * row against that count before they read it. Rows stand for consecutive days, which lets
 * RowOfDate find a row by subtraction. Captions, alignments and marker images are set apart from
 * the rows and may be missing; a cell or header then gets an empty value.
 */
#include "window/day_list_model.h"

#include <algorithm>
#include <climits>

#include "daylist/day_list.h"
#include "daylist/text_limits.h"
#include "window/columns.h"

namespace kalmora {
namespace {

// The rest of a long text is never turned into a QString.
QString CellText(std::string_view text) {
  std::string_view shown = Utf8Prefix(text);
  return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What the marker image says: today, a weekend or which holiday.
QString MarkerName(TDayMarker marker, const THoliday& holiday) {
  QString day = FromUtf8(HolidayDescription(holiday));
  switch (marker) {
    case dmToday:
      // A row has one marker, and today's takes the place of a holiday's, so the holiday is named
      // after "dnes" here or the marker's text would lose it.
      return day.isEmpty() ? QStringLiteral("dnes") : QStringLiteral("dnes, ") + day;
    case dmWeekend:
      return QStringLiteral("víkend");
    case dmHoliday:
      return day;
    default:
      return QString();
  }
}

}  // namespace

TDayListModel::TDayListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TDayListModel::SetColumns(const QStringList& captions,
                               const QList<Qt::Alignment>& alignments) {
  captions_ = captions;
  alignments_ = alignments;
  emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

// No signal is emitted, so images set while rows are shown appear once the view asks for the cells
// again.
void TDayListModel::SetMarkers(const QList<QPixmap>& images) { markers_ = images; }

void TDayListModel::Clear() { ShowRows(TDayListView()); }

void TDayListModel::ShowRows(const TDayListView& rows) {
  beginResetModel();
  rows_ = rows;
  // The view counts in 64 bits and Qt in int: of 3,000,000,000 rows the first 2,147,483,647 are
  // shown.
  count_ = static_cast<int>(std::min<std::int64_t>(rows.Count(), INT_MAX));
  endResetModel();
}

std::optional<TMoment> TDayListModel::DateOfRow(int row) const {
  if (row < 0 || row >= count_) return std::nullopt;
  return rows_.DateOf(row);
}

std::optional<int> TDayListModel::RowOfDate(TMoment date) const {
  // An empty list has no first date to count from.
  if (count_ == 0) return std::nullopt;
  // With day 100 in row 0, day 103 gives row 3, while day 99 gives -1 and so nothing. The range is
  // checked in 64 bits, before the cast to int could cut a distant date down to a valid row.
  std::int64_t row = DayNumber(date) - DayNumber(rows_.DateOf(0));
  if (row < 0 || row >= count_) return std::nullopt;
  return static_cast<int>(row);
}

int TDayListModel::rowCount(const QModelIndex& parent) const {
  // Qt asks this for cells as parents too; a table's cells have no children, so they answer 0.
  return parent.isValid() ? 0 : count_;
}

int TDayListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant TDayListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count_ || index.column() >= kColumnCount) return {};
  switch (role) {
    case Qt::DisplayRole:
      return Text(index.row(), index.column());
    case Qt::DecorationRole: {
      if (index.column() != kMarkerColumn) return {};
      TDayMarker marker = rows_.MarkerOf(index.row());
      // The marker's value is the index into markers_, so the images must be in the order of
      // TDayMarker; a marker without an image leaves the cell bare.
      if (marker == dmNone || marker >= markers_.size()) return {};
      return markers_[marker];
    }
    case Qt::AccessibleTextRole:
      // What the marker image says, for a screen reader.
      if (index.column() != kMarkerColumn) return {};
      return MarkerName(rows_.MarkerOf(index.row()), rows_.HolidayOf(index.row()));
    case Qt::ToolTipRole:
      // The marker says what it means; the rest of a holiday's row names it.
      if (index.column() == kMarkerColumn)
        return MarkerName(rows_.MarkerOf(index.row()), rows_.HolidayOf(index.row()));
      return FromUtf8(HolidayDescription(rows_.HolidayOf(index.row())));
    case Qt::TextAlignmentRole:
      if (index.column() < alignments_.size())
        return QVariant::fromValue(alignments_[index.column()] | Qt::AlignVCenter);
      return {};
    default:
      return {};
  }
}

// Only the cell asked for is made.
QVariant TDayListModel::Text(int row, int column) const {
  switch (column) {
    case kDateColumn:
      return CellText(rows_.DateTextOf(row));
    case kNameDayColumn:
      return CellText(rows_.NameDayFieldOf(row, kLongestShownText + 1));
    case kNotesColumn:
      // One byte more than a cell shows, to cut them between characters.
      return CellText(rows_.NotesOf(row, kLongestShownText + 1));
    // The marker column has no text of its own: its meaning goes out through the image, the
    // accessible text and the tooltip.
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
