// kalmora --list [N] [--tsv]: the list's rows in columns, or tab-separated.
#include <algorithm>

#include "cli/outputs.h"
#include "cli/rows.h"
#include "cli/terminal_text.h"

namespace kalmora {
namespace {

// A name day wider than this does not widen the column for all the others.
constexpr std::size_t kWidestNameDayColumn = 32;

const char* MarkerText(TDayMarker marker) {
  switch (marker) {
    case dmToday:
      return ">";
    case dmWeekend:
      return "*";
    default:
      return " ";
  }
}

// A field of a tab-separated line: no tab or CR of the text can split it.
std::string TsvField(std::string_view text) {
  std::string field(text);
  std::replace(field.begin(), field.end(), '\t', ' ');
  std::replace(field.begin(), field.end(), '\r', ' ');
  return ShownText(field);
}

std::size_t NameDayColumn(const TNameDayTable& nameDays) {
  std::size_t widest = 0;
  for (int month = 1; month <= 12; ++month)
    for (int day = 1; day <= MonthLength(2024, month); ++day)
      widest = std::max(widest, Columns(nameDays.Slot(month, day)));
  return std::min(widest, kWidestNameDayColumn);
}

}  // namespace

void WriteList(const TTextRequest& request, const std::string& folder,
               const TDateConventions& conventions, TMoment now, TTextOut& out) {
  TLoadedFolder loaded;
  LoadAll(folder, conventions, now, loaded);
  std::size_t nameColumn = NameDayColumn(loaded.nameDays);
  ForEachRow(
      loaded, now, request.rows, [&](const TDayListView& rows, std::int64_t i, const TDayRow& row) {
        if (request.tsv) {
          out << (row.marker == dmNone ? "" : MarkerText(row.marker)) << '\t'
              << IsoDate(SplitDate(row.date)) << '\t' << TsvField(row.NameDayField()) << '\t';
          rows.ForEachNotesPiece(i, [&](std::string_view piece) { out << TsvField(piece); });
          out << '\n';
          return;
        }
        std::string nameDay = ShownText(row.NameDayField());
        out << MarkerText(row.marker) << ' ' << std::string(6 - row.dateText.size(), ' ')
            << row.dateText << "  " << nameDay;
        if (rows.HasNotes(i)) {
          out << std::string(nameColumn - std::min(nameColumn, Columns(nameDay)), ' ') << "  ";
          rows.ForEachNotesPiece(i, [&](std::string_view piece) { out << ShownText(piece); });
        }
        out << '\n';
      });
}

}  // namespace kalmora
