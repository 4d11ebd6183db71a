// kalmora --today --json: today for a status bar's module that reads one
// JSON object (waybar's custom modules): the name day as its text, the
// watched rows as its tooltip, and what kind of day today is as its classes.
#include <string_view>

#include "cli/output_run.h"
#include "cli/rows.h"
#include "cli/terminal_text.h"
#include "cli/watched_rows.h"

namespace kalmora {
namespace {

// A JSON string (RFC 8259) of UTF-8 text: quotes, backslashes and control
// characters escaped, everything else as it is.
void PutJsonString(TTextOut& out, std::string_view text) {
  out << '"';
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out << '\\' << c;
    } else if (c == '\n' || c == '\t') {
      out << (c == '\n' ? "\\n" : "\\t");  // the tooltip's lines, readable
    } else if (byte < 0x20) {
      constexpr std::string_view kHex = "0123456789abcdef";
      out << "\\u00" << kHex[byte >> 4] << kHex[byte & 0xF];
    } else {
      out << c;
    }
  }
  out << '"';
}

std::string TooltipText(const TDayListView& rows, const TSettings& settings) {
  std::string tooltip;
  std::int64_t watched = WatchedRowCount(rows, settings);
  for (std::int64_t i = 0; i < watched; ++i) {
    if (i > 0) tooltip += '\n';
    tooltip += WatchedRowLine(rows, i);
  }
  return tooltip;
}

}  // namespace

void WriteTodayJson(const TOutputSource& source, TTextOut& out) {
  TLoadedFolder loaded;
  LoadAll(source.folder, source.conventions, source.now, loaded);
  KeepListedCopies(source, loaded);
  TMoment now = source.now;
  TDayListView rows(loaded.settings, loaded.nameDays, loaded.notes, now, loaded.people.get());
  TCalendarDate today = SplitDate(now);
  out << "{\"text\":";
  PutJsonString(out, ShownText(NameDayFieldFor(today, loaded.nameDays)));
  out << ",\"tooltip\":";
  PutJsonString(out, TooltipText(rows, loaded.settings));
  out << ",\"class\":[";
  std::string_view separator;
  auto putClass = [&](std::string_view name) {
    out << separator;
    PutJsonString(out, name);
    separator = ",";
  };
  if (IsWeekend(now)) putClass("weekend");
  if (HolidayOn(today).IsDayOff()) putClass("holiday");
  if (!NotesAndTextsFor(today, loaded.notes, loaded.people.get()).empty()) putClass("note");
  out << "]}\n";
}

}  // namespace kalmora
