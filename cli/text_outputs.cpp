#include "cli/text_outputs.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <sstream>

#include "daylist/data_model.h"
#include "daylist/day_list.h"
#include "daylist/error_text.h"
#include "daylist/errors.h"
#include "files/file_error.h"
#include "files/loaders.h"
#include "files/working_folder.h"

namespace kalmora {
namespace {

// A name day wider than this does not widen the column for all the others.
constexpr std::size_t kWidestNameDayColumn = 32;

std::optional<std::int64_t> RowCount(const std::string& text) {
  std::int64_t count = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || end != text.data() + text.size() || count < 0) return std::nullopt;
  return count;
}

// Characters, not bytes: Czech letters take one column each.
std::size_t Columns(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string IsoDate(const TCalendarDate& date) {
  char text[24];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", unsigned{date.year}, unsigned{date.month},
                unsigned{date.day});
  return text;
}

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

struct TLoaded {
  TSettings settings;
  TNameDayTable nameDays;
  TNoteList notes;
};

// The working folder as the window loads it, but writing nothing.
void LoadAll(const TDateConventions& conventions, TMoment now, TLoaded& loaded) {
  LoadWorkingFolder(TSettingsAccess::saReadOnly, conventions, now, loaded.settings, loaded.nameDays,
                    loaded.notes);
}

// Calls `write` for each of the list's rows, or of its first `limit`, as far
// as the calendar goes, then fails where the window's list fails. A row's
// notes are not joined: `write` takes them from the view in pieces, so that
// no row's text is ever held whole, however long it is.
template <typename Write>
void ForEachRow(const TLoaded& loaded, TMoment today, std::optional<std::int64_t> limit,
                Write write) {
  TDayListView rows(loaded.settings, loaded.nameDays, loaded.notes, today);
  std::int64_t count = limit ? std::min(rows.Count(), *limit) : rows.Count();
  for (std::int64_t i = 0; i < count; ++i) write(rows, i, rows.Row(i, 0));
  if (!limit || *limit > rows.Count()) rows.ThrowIfCut();
}

void WriteToday(const TDateConventions& conventions, TMoment now, std::ostream& out) {
  TLoaded loaded;
  LoadAll(conventions, now, loaded);
  TCalendarDate today = SplitDate(now);
  out << ShownText(NameDayFor(today, loaded.nameDays)) << '\n';
  std::string notes = NotesFor(today, loaded.notes);
  if (!notes.empty()) out << ShownText(notes) << '\n';
}

void WriteFound(const std::string& text, std::ostream& out) {
  TNameDayTable nameDays;
  LoadNameDays(kNameDaysFile, nameDays);
  std::string wanted = SearchForm(text);
  for (std::uint16_t month = 1; month <= 12; ++month)
    for (std::uint16_t day = 1; day <= MonthLength(2024, month); ++day) {
      const std::string& names = nameDays.Slot(month, day);
      if (SearchForm(names).find(wanted) != std::string::npos)
        out << RowDateText(TCalendarDate{2024, month, day}) << ' ' << ShownText(names) << '\n';
    }
}

std::size_t NameDayColumn(const TNameDayTable& nameDays) {
  std::size_t widest = 0;
  for (int month = 1; month <= 12; ++month)
    for (int day = 1; day <= MonthLength(2024, month); ++day)
      widest = std::max(widest, Columns(nameDays.Slot(month, day)));
  return std::min(widest, kWidestNameDayColumn);
}

void WriteList(const TTextRequest& request, const TDateConventions& conventions, TMoment now,
               std::ostream& out) {
  TLoaded loaded;
  LoadAll(conventions, now, loaded);
  std::size_t nameColumn = NameDayColumn(loaded.nameDays);
  ForEachRow(
      loaded, now, request.rows, [&](const TDayListView& rows, std::int64_t i, const TDayRow& row) {
        if (request.tsv) {
          out << (row.marker == dmNone ? "" : MarkerText(row.marker)) << '\t'
              << IsoDate(SplitDate(row.date)) << '\t' << TsvField(row.nameDayText) << '\t';
          rows.ForEachNotesPiece(i, [&](std::string_view piece) { out << TsvField(piece); });
          out << '\n';
          return;
        }
        std::string nameDay = ShownText(row.nameDayText);
        out << MarkerText(row.marker) << ' ' << std::string(6 - row.dateText.size(), ' ')
            << row.dateText << "  " << nameDay;
        if (rows.HasNotes(i)) {
          out << std::string(nameColumn - std::min(nameColumn, Columns(nameDay)), ' ') << "  ";
          rows.ForEachNotesPiece(i, [&](std::string_view piece) { out << ShownText(piece); });
        }
        out << '\n';
      });
}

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
  add(row.nameDayText);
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
  if (row.nameDayText.empty() && !notes) return;
  TCalendarDate date = SplitDate(row.date);
  out << IcsLine("BEGIN:VEVENT") << IcsLine("UID:" + EventUid(rows, index, row))
      << IcsLine("DTSTAMP:" + stamp) << IcsLine("DTSTART;VALUE=DATE:" + CompactDate(date))
      << IcsLine(EventEnd(date));
  auto putNotes = [&](TIcsLine& line) {
    rows.ForEachNotesPiece(index, [&](std::string_view piece) { line.PutText(piece); });
  };
  TIcsLine summary(out, "SUMMARY:");
  if (row.nameDayText.empty()) {
    putNotes(summary);
  } else {
    summary.PutText("Svátek: ");
    summary.PutText(row.nameDayText);
  }
  summary.End();
  if (notes) {
    TIcsLine description(out, "DESCRIPTION:");
    putNotes(description);
    description.End();
  }
  out << IcsLine("TRANSP:TRANSPARENT") << IcsLine("END:VEVENT");
}

void WriteIcs(const TTextRequest& request, const TDateConventions& conventions, TMoment now,
              std::ostream& out) {
  TLoaded loaded;
  LoadAll(conventions, now, loaded);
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

}  // namespace

bool IsTextOption(std::string_view argument) {
  return argument == "--today" || argument == "--find" || argument == "--list" ||
         argument == "--ics";
}

std::optional<TTextRequest> ParseTextRequest(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::nullopt;
  TTextRequest request;
  const std::string& option = arguments[0];
  std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (option == "--today") {
    request.output = TTextOutput::toToday;
    if (!rest.empty()) return std::nullopt;
  } else if (option == "--find") {
    request.output = TTextOutput::toFind;
    if (rest.size() != 1 || rest[0].empty()) return std::nullopt;
    request.findText = rest[0];
  } else if (option == "--list" || option == "--ics") {
    request.output = option == "--list" ? TTextOutput::toList : TTextOutput::toIcs;
    for (const std::string& argument : rest) {
      if (argument == "--tsv" && request.output == TTextOutput::toList && !request.tsv) {
        request.tsv = true;
      } else if (std::optional<std::int64_t> count = RowCount(argument); count && !request.rows) {
        request.rows = count;
      } else {
        return std::nullopt;
      }
    }
  } else {
    return std::nullopt;
  }
  return request;
}

void WriteTextOutput(const TTextRequest& request, const TDateConventions& conventions, TMoment now,
                     std::ostream& out) {
  switch (request.output) {
    case TTextOutput::toToday:
      return WriteToday(conventions, now, out);
    case TTextOutput::toFind:
      return WriteFound(request.findText, out);
    case TTextOutput::toList:
      return WriteList(request, conventions, now, out);
    case TTextOutput::toIcs:
      return WriteIcs(request, conventions, now, out);
  }
}

int RunTextOutput(const TTextRequest& request, const TDateConventions& conventions, TMoment now,
                  std::ostream& out, std::ostream& err) {
  try {
    WriteTextOutput(request, conventions, now, out);
    out.flush();
    return 0;
  } catch (...) {
    out.flush();
    WriteError(std::current_exception(), err);
    return 1;
  }
}

void WriteError(const std::exception_ptr& error, std::ostream& err) {
  err << ShownText(ErrorText(error)) << '\n';
  if (std::string file = FileOfError(error); !file.empty())
    err << "Soubor: " << ShownText(file) << '\n';
}

namespace {

constexpr std::string_view kReplacement = "\uFFFD";

// The length of the control character at `at` (C0 but the tab, DEL, or C1
// as UTF-8: C2 80 to C2 9F), or of a character that turns the direction of
// what follows or ends a line where the terminal does not know it (U+202A
// to U+202E, U+2066 to U+2069, U+2028 and U+2029: E2 80 A8 to E2 80 AE and
// E2 81 A6 to E2 81 A9); 0 for any other.
std::size_t ControlLength(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  if ((byte(at) < 0x20 && byte(at) != '\t') || byte(at) == 0x7F) return 1;
  if (byte(at) == 0xC2 && at + 1 < text.size() && (byte(at + 1) & 0xE0) == 0x80) return 2;
  if (byte(at) == 0xE2 && at + 2 < text.size()) {
    unsigned char second = byte(at + 1), third = byte(at + 2);
    if ((second == 0x80 && third >= 0xA8 && third <= 0xAE) ||
        (second == 0x81 && third >= 0xA6 && third <= 0xA9))
      return 3;
  }
  return 0;
}

// The length of the UTF-8 character that starts at `at`; a stray byte alone.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  auto byte = static_cast<unsigned char>(text[at]);
  std::size_t length = byte < 0xC0 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
  return std::min(length, text.size() - at);
}

// How a text value of RFC 5545 writes a byte: escaped, left out (CR), or as
// it stands (nothing).
std::optional<std::string_view> IcsEscape(char c) {
  switch (c) {
    case '\\':
      return "\\\\";
    case ';':
      return "\\;";
    case ',':
      return "\\,";
    case '\n':
      return "\\n";
    case '\r':
      return "";
    default:
      return std::nullopt;
  }
}

}  // namespace

// Control characters would act on the terminal that shows them (ESC starts
// its commands, C1 0x9B too) or break the format: each stands as U+FFFD.
std::string ShownText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (std::size_t control = ControlLength(text, i)) {
      shown += kReplacement;
      i += control;
    } else {
      shown += text[i++];
    }
  }
  return shown;
}

std::string IcsText(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    if (std::optional<std::string_view> escape = IcsEscape(c))
      escaped += *escape;
    else
      escaped += c;
  }
  return escaped;
}

TIcsLine::TIcsLine(std::ostream& out, std::string_view name) : out_(out) { Put(name); }

void TIcsLine::Put(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = CharacterLength(text, i);
    Unit(text.substr(i, length));
    i += length;
  }
}

void TIcsLine::PutText(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (std::size_t control = ControlLength(text, i)) {
      Unit(kReplacement);
      i += control;
    } else if (std::optional<std::string_view> escape = IcsEscape(text[i])) {
      Unit(*escape);
      ++i;
    } else {
      std::size_t length = CharacterLength(text, i);
      Unit(text.substr(i, length));
      i += length;
    }
  }
}

void TIcsLine::End() { out_ << "\r\n"; }

// A unit is never cut: the line is folded before it when it would not fit.
void TIcsLine::Unit(std::string_view unit) {
  if (unit.empty()) return;
  if (used_ + unit.size() > room_) {
    out_ << "\r\n ";
    used_ = 0;
    room_ = 74;  // a further line starts with the blank
  }
  out_.write(unit.data(), static_cast<std::streamsize>(unit.size()));
  used_ += unit.size();
}

std::string IcsLine(std::string_view line) {
  std::ostringstream folded;
  TIcsLine writer(folded, line);
  writer.End();
  return std::move(folded).str();
}

}  // namespace kalmora
