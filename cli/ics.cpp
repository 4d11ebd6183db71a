// kalmora --ics [N]: the rows as an iCalendar file (RFC 5545), an all-day event a day.
#include "cli/ics.h"

#include <chrono>

#include "cli/argument_error.h"
#include "cli/date_digits.h"
#include "cli/ics_alarm.h"
#include "cli/ics_lines.h"
#include "cli/output_run.h"
#include "cli/rows.h"

namespace kalmora {
namespace {

// FNV-1a (64 bits) of `text` after `hash`. The hash is a local of its own:
// through the reference, every byte read (a char may alias it) would store
// and load it again.
std::uint64_t Fnv1a(std::uint64_t hash, std::string_view text) {
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// The same day and texts give the same UID on every run (FNV-1a, 64 bits).
std::string EventUid(const TDayListView& rows, std::int64_t index, const TDayRow& row) {
  std::uint64_t hash = 14695981039346656037ull;
  auto add = [&](std::string_view text) { hash = Fnv1a(hash, text); };
  auto end = [&] { hash = Fnv1a(hash, "\xFF"); };  // a byte no UTF-8 text holds
  std::string date = IsoDate(SplitDate(row.date));
  add(date);
  end();
  row.ForEachNameDayPiece(add);
  end();
  rows.ForEachNotesPiece(index, add);
  end();
  char hex[16];
  for (int i = 15; i >= 0; --i, hash >>= 4) hex[i] = "0123456789abcdef"[hash & 0xF];
  return date.append(1, '-').append(hex, sizeof hex).append("@kalmora");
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
  char clock[8];
  char* at = clock;
  *at++ = 'T';
  at = PutDigits(at, static_cast<unsigned>(time.hours().count()), 2);
  at = PutDigits(at, static_cast<unsigned>(time.minutes().count()), 2);
  at = PutDigits(at, static_cast<unsigned>(time.seconds().count()), 2);
  *at = 'Z';
  TCalendarDate day{static_cast<std::uint16_t>(int{date.year()}),
                    static_cast<std::uint16_t>(unsigned{date.month()}),
                    static_cast<std::uint16_t>(unsigned{date.day()})};
  return CompactDate(day).append(clock, sizeof clock);
}

// A row as an all-day event, when it has a name day or notes: the name day
// or else the notes as its summary, the notes as its description.
// The alarm the user asked for, on a day with notes: a reminder of them.
void WriteAlarm(const TDayListView& rows, std::int64_t index, const std::string& trigger,
                TTextOut& out) {
  PutIcsLine(out, "BEGIN:VALARM");
  PutIcsLine(out, "ACTION:DISPLAY");
  PutIcsLine(out, "TRIGGER:" + trigger);
  TIcsLine description(out, "DESCRIPTION:");
  rows.ForEachNotesPiece(index, [&](std::string_view piece) { description.PutText(piece); });
  description.End();
  PutIcsLine(out, "END:VALARM");
}

void WriteEvent(const TDayListView& rows, std::int64_t index, const TDayRow& row,
                const std::string& stamp, const std::string& alarmTrigger, TTextOut& out) {
  bool notes = rows.HasNotes(index);
  if (!row.HasNameDay() && !notes) return;
  TCalendarDate date = SplitDate(row.date);
  PutIcsLine(out, "BEGIN:VEVENT");
  PutIcsLine(out, "UID:" + EventUid(rows, index, row));
  PutIcsLine(out, "DTSTAMP:" + stamp);
  PutIcsLine(out, "DTSTART;VALUE=DATE:" + CompactDate(date));
  PutIcsLine(out, EventEnd(date));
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
  PutIcsLine(out, "TRANSP:TRANSPARENT");
  if (notes && !alarmTrigger.empty()) WriteAlarm(rows, index, alarmTrigger, out);
  PutIcsLine(out, "END:VEVENT");
}

// A public holiday as an event of its own, beside the day's name-day event,
// whose text and UID stay as they were: one holiday a day, so the date
// alone makes its UID.
void WriteHolidayEvent(const TDayRow& row, const std::string& stamp, TTextOut& out) {
  if (!row.publicHoliday.IsDayOff()) return;
  TCalendarDate date = SplitDate(row.date);
  PutIcsLine(out, "BEGIN:VEVENT");
  PutIcsLine(out, "UID:" + IsoDate(date) + "-holiday@kalmora");
  PutIcsLine(out, "DTSTAMP:" + stamp);
  PutIcsLine(out, "DTSTART;VALUE=DATE:" + CompactDate(date));
  PutIcsLine(out, EventEnd(date));
  TIcsLine summary(out, "SUMMARY:");
  summary.PutText(HolidayName(row.publicHoliday));
  summary.End();
  TIcsLine description(out, "DESCRIPTION:");
  description.PutText(row.publicHoliday.stateName.empty() ? "Ostatní svátek" : "Státní svátek");
  description.PutText(", den pracovního klidu");
  description.End();
  PutIcsLine(out, "TRANSP:TRANSPARENT");
  PutIcsLine(out, "END:VEVENT");
}

}  // namespace

void WriteIcs(const TRowsRequest& request, const std::string& alarmTrigger,
              const TOutputSource& source, TTextOut& out) {
  TLoadedFolder loaded;
  LoadAll(source.folder, source.conventions, source.now, loaded);
  std::string stamp = UtcStamp();
  for (std::string_view line :
       {"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Kalmora//Kalmora " KALMORA_VERSION "//CS",
        "CALSCALE:GREGORIAN", "X-WR-CALNAME:Kalmora",
        // A subscribing calendar fetches it again each day (RFC 7986, and
        // the older property others read).
        "REFRESH-INTERVAL;VALUE=DURATION:P1D", "X-PUBLISHED-TTL:P1D"})
    PutIcsLine(out, line);
  // The calendar is closed also when the list ends in an error, so that what
  // was written stays a calendar.
  struct TCloser {
    TTextOut& out;
    ~TCloser() { PutIcsLine(out, "END:VCALENDAR"); }
  } closer{out};
  ForEachRow(loaded, source.now, request.rows,
             [&](const TDayListView& rows, std::int64_t i, const TDayRow& row) {
               WriteEvent(rows, i, row, stamp, alarmTrigger, out);
               WriteHolidayEvent(row, stamp, out);
             });
}

namespace {

// --alarm TIME, once, anywhere among the count of rows.
std::string TakeAlarm(TArguments arguments, std::size_t& i, const std::string& taken) {
  if (!taken.empty()) ThrowSurplusArgument("--ics", arguments[i]);
  if (i + 1 == arguments.size())
    throw TArgumentError("--alarm: chybí doba (například 1d, 6h, 30m)");
  std::optional<std::string> trigger = AlarmTrigger(arguments[++i]);
  if (!trigger)
    throw TArgumentError("--alarm: " + Named(arguments[i]) +
                         " není doba (počet dní, hodin nebo minut do jednoho roku: 1d, 6h, 30m)");
  return *trigger;
}

}  // namespace

TOutputWrite ParseIcs(TArguments arguments) {
  std::vector<std::string> rest;
  std::string alarmTrigger;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--alarm")
      alarmTrigger = TakeAlarm(arguments, i, alarmTrigger);
    else
      rest.push_back(arguments[i]);
  }
  TRowsRequest request = ParseRowsRequest("--ics", rest, false);
  return [request, alarmTrigger](const TOutputSource& source, TTextOut& out) {
    WriteIcs(request, alarmTrigger, source, out);
  };
}

}  // namespace kalmora
