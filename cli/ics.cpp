// kalmora --ics [N]: the rows as an iCalendar file (RFC 5545), an all-day event a day.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "cli/ics_lines.h"
#include "cli/outputs.h"
#include "cli/rows.h"

namespace kalmora {
namespace {

// The same day and texts give the same UID on every run (FNV-1a, 64 bits).
std::string EventUid(const TDayListView& rows, std::int64_t index, const TDayRow& row) {
  std::uint64_t hash = 14695981039346656037ull;
  auto add = [&](std::string_view text) {
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  };
  auto end = [&] { hash = (hash ^ 0xFF) * 1099511628211ull; };  // a byte no UTF-8 text holds
  std::string date = IsoDate(SplitDate(row.date));
  add(date);
  end();
  row.ForEachNameDayPiece(add);
  end();
  rows.ForEachNotesPiece(index, add);
  end();
  char uid[64];
  std::snprintf(uid, sizeof uid, "%s-%016llx@kalmora", date.c_str(),
                static_cast<unsigned long long>(hash));
  return uid;
}

std::string CompactDate(const TCalendarDate& date) {
  std::string iso = IsoDate(date);
  iso.erase(std::remove(iso.begin(), iso.end(), '-'), iso.end());
  return iso;
}

// An all-day event ends the next day; the calendar's last day, whose next
// day no date can hold, lasts one day instead.
std::string EventEnd(const TCalendarDate& date) {
  if (date == TCalendarDate{kLastYear, 12, 31}) return "DURATION:P1D";
  TCalendarDate next = SplitDate(DateAtOffset(1, MakeDate(date.year, date.month, date.day)));
  return "DTEND;VALUE=DATE:" + CompactDate(next);
}

// When the calendar was made, as RFC 5545 wants it of every event.
std::string UtcStamp() {
  auto seconds = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  auto days = std::chrono::floor<std::chrono::days>(seconds);
  std::chrono::year_month_day date{days};
  std::chrono::hh_mm_ss time{seconds - days};
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02u%02uT%02d%02d%02dZ", int{date.year()},
                unsigned{date.month()}, unsigned{date.day()},
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return stamp;
}

// A row as an all-day event, when it has a name day or notes: the name day
// or else the notes as its summary, the notes as its description.
void WriteEvent(const TDayListView& rows, std::int64_t index, const TDayRow& row,
                const std::string& stamp, std::ostream& out) {
  bool notes = rows.HasNotes(index);
  if (!row.HasNameDay() && !notes) return;
  TCalendarDate date = SplitDate(row.date);
  out << IcsLine("BEGIN:VEVENT") << IcsLine("UID:" + EventUid(rows, index, row))
      << IcsLine("DTSTAMP:" + stamp) << IcsLine("DTSTART;VALUE=DATE:" + CompactDate(date))
      << IcsLine(EventEnd(date));
  auto putNotes = [&](TIcsLine& line) {
    rows.ForEachNotesPiece(index, [&](std::string_view piece) { line.PutText(piece); });
  };
  TIcsLine summary(out, "SUMMARY:");
  if (!row.HasNameDay()) {
    putNotes(summary);
  } else {
    summary.PutText("Svátek: ");
    row.ForEachNameDayPiece([&](std::string_view piece) { summary.PutText(piece); });
  }
  summary.End();
  if (notes) {
    TIcsLine description(out, "DESCRIPTION:");
    putNotes(description);
    description.End();
  }
  out << IcsLine("TRANSP:TRANSPARENT") << IcsLine("END:VEVENT");
}

}  // namespace

void WriteIcs(const TTextRequest& request, const std::string& folder,
              const TDateConventions& conventions, TMoment now, std::ostream& out) {
  TLoadedFolder loaded;
  LoadAll(folder, conventions, now, loaded);
  std::string stamp = UtcStamp();
  out << IcsLine("BEGIN:VCALENDAR") << IcsLine("VERSION:2.0")
      << IcsLine("PRODID:-//Kalmora//Kalmora " KALMORA_VERSION "//CS")
      << IcsLine("CALSCALE:GREGORIAN") << IcsLine("X-WR-CALNAME:Kalmora");
  // The calendar is closed also when the list ends in an error, so that what
  // was written stays a calendar.
  struct TCloser {
    std::ostream& out;
    ~TCloser() { out << IcsLine("END:VCALENDAR"); }
  } closer{out};
  ForEachRow(loaded, now, request.rows,
             [&](const TDayListView& rows, std::int64_t i, const TDayRow& row) {
               WriteEvent(rows, i, row, stamp, out);
             });
}

}  // namespace kalmora
