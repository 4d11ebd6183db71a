// kalmora --list [N] [--tsv]: the list's rows in columns, or tab-separated;
// a public holiday's name comes last, after the notes.
#include <algorithm>

#include "cli/date_digits.h"
#include "cli/output_run.h"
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
    case dmHoliday:
      return "*";
    default:
      return " ";
  }
}

// Whether a piece goes into a field as it is: no tab, CR or other control
// byte, and no byte that starts a C1 control or a direction mark.
bool IsPlainPiece(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte != 0x7F && byte != 0xC2 && byte != 0xD8 && byte != 0xE2;
  });
}

// A field of a tab-separated line: no tab or CR of the text can split it.
// Most pieces are plain and go straight to the output, uncopied.
void WriteTsvField(std::string_view text, TTextOut& out) {
  if (IsPlainPiece(text)) {
    out << text;
    return;
  }
  std::string field(text);
  std::replace(field.begin(), field.end(), '\t', ' ');
  std::replace(field.begin(), field.end(), '\r', ' ');
  out << ShownText(field);
}

// The widest name-day field: the table's names, and the names beside a
// movable holiday in the years the list shows.
std::size_t NameDayColumn(const TDayListView& rows, const TNameDayTable& nameDays) {
  std::size_t widest = 0;
  for (unsigned month = 1; month <= 12; ++month)
    for (unsigned day = 1; day <= MonthLength(2024, TMonth{month}); ++day)
      widest = std::max(widest, Columns(nameDays.Slot(TDay{day}, TMonth{month})));
  if (rows.Count() > 0) {
    int first = SplitDate(rows.DateOf(0)).year;
    int last = SplitDate(rows.DateOf(rows.Count() - 1)).year;
    for (int year = std::max(first, 1583); year <= last; ++year) {
      TCalendarDate easter = EasterSunday(year);
      TMoment sunday = MakeDate(easter.year, easter.month, easter.day);
      for (int offset : {-2, 1}) {
        TCalendarDate date = SplitDate(DateAtOffset(offset, sunday));
        widest = std::max(widest, Columns(ShownText(NameDayFieldFor(date, nameDays))));
      }
    }
  }
  return std::min(widest, kWidestNameDayColumn);
}

void WriteTsvRow(const TDayListView& rows, std::int64_t i, const TDayRow& row, TTextOut& out) {
  out << (row.marker == dmNone ? "" : MarkerText(row.marker)) << '\t'
      << IsoDate(SplitDate(row.date)) << '\t';
  row.ForEachNameDayPiece([&](std::string_view piece) { WriteTsvField(piece, out); });
  out << '\t';
  rows.ForEachNotesPiece(i, [&](std::string_view piece) { WriteTsvField(piece, out); });
  out << '\t';
  WriteTsvField(HolidayName(row.publicHoliday), out);
  out << '\n';
}

// The notes start in one column; a holiday's name comes after them, in
// brackets, unless the name-day file already gives it.
void WriteColumnsRow(const TDayListView& rows, std::int64_t i, const TDayRow& row,
                     std::size_t nameColumn, TTextOut& out) {
  std::string nameDay = ShownText(row.NameDayField());
  out << MarkerText(row.marker) << ' ' << std::string(6 - row.dateText.size(), ' ') << row.dateText
      << "  " << nameDay;
  std::string holiday = ShownText(HolidayName(row.publicHoliday));
  if (nameDay.find(holiday) != std::string::npos) holiday.clear();
  bool notes = rows.HasNotes(i);
  if (notes || !holiday.empty())
    out << std::string(nameColumn - std::min(nameColumn, Columns(nameDay)), ' ') << "  ";
  if (notes) rows.ForEachNotesPiece(i, [&](std::string_view piece) { out << ShownText(piece); });
  if (!holiday.empty()) out << (notes ? "  [" : "[") << holiday << ']';
  out << '\n';
}

void WriteList(const TRowsRequest& request, const TOutputSource& source, TTextOut& out) {
  TLoadedFolder loaded;
  LoadAll(source.folder, source.conventions, source.now, loaded);
  std::size_t nameColumn = NameDayColumn(
      TDayListView(loaded.settings, loaded.nameDays, loaded.notes, source.now, loaded.people.get()),
      loaded.nameDays);
  ForEachRow(loaded, source.now, request.rows,
             [&](const TDayListView& rows, std::int64_t i, const TDayRow& row) {
               if (request.tsv)
                 WriteTsvRow(rows, i, row, out);
               else
                 WriteColumnsRow(rows, i, row, nameColumn, out);
             });
}

}  // namespace

TOutputWrite ParseList(TArguments arguments) {
  TRowsRequest request = ParseRowsRequest("--list", arguments, true);
  return [request](const TOutputSource& source, TTextOut& out) { WriteList(request, source, out); };
}

}  // namespace kalmora
