#include "cli/text_outputs.h"

#include <QString>
#include <unordered_map>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "daylist/data_model.h"
#include "daylist/day_list.h"
#include "daylist/error_text.h"
#include "daylist/errors.h"
#include "files/file_error.h"
#include "files/loaders.h"

namespace kalmora {
namespace {

constexpr const char* kSettingsFile = "setup.ini";
constexpr const char* kNameDaysFile = "svatky.ini";
constexpr const char* kNotesFile = "poznamky.ini";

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
  return static_cast<std::size_t>(std::count_if(
      utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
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

// The three files in the order of the window's load sequence.
void LoadAll(const TDateConventions& conventions, TMoment now, TLoaded& loaded) {
  ReadSettingsOrDefaults(kSettingsFile, conventions, now, loaded.settings);
  LoadNameDays(kNameDaysFile, loaded.nameDays);
  LoadNotes(kNotesFile, loaded.notes);
}

struct TRow {
  TCalendarDate date;
  TDayMarker marker;
  const std::string& nameDay;
  std::string notes;
};

// Calls `write` for each of the list's rows, or of its first `limit`, as far
// as the calendar goes, then fails where the window's list fails.
template <typename Write>
void ForEachRow(const TLoaded& loaded, TMoment today, std::optional<std::int64_t> limit,
                Write write) {
  TRowRange range = RowOffsets(loaded.settings);
  if (limit) range.count = std::min(range.count, *limit);
  std::int64_t buildable = BuildableRowCount(range, today);
  for (std::int64_t i = 0; i < buildable; ++i) {
    std::int64_t offset = range.first + i;
    TMoment date = DateAtOffset(offset, today);
    TCalendarDate split = SplitDate(date);
    write(TRow{split, MarkerFor(offset, date), NameDayFor(split, loaded.nameDays),
               NotesFor(split, loaded.notes)});
  }
  if (buildable < range.count) throw TDateEncodeError();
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
  ForEachRow(loaded, now, request.rows, [&](const TRow& row) {
    if (request.tsv) {
      out << (row.marker == dmNone ? "" : MarkerText(row.marker)) << '\t' << IsoDate(row.date)
          << '\t' << TsvField(row.nameDay) << '\t' << TsvField(row.notes) << '\n';
      return;
    }
    std::string date = RowDateText(row.date);
    std::string nameDay = ShownText(row.nameDay);
    out << MarkerText(row.marker) << ' ' << std::string(6 - date.size(), ' ') << date << "  "
        << nameDay;
    if (!row.notes.empty())
      out << std::string(nameColumn - std::min(nameColumn, Columns(nameDay)), ' ') << "  "
          << ShownText(row.notes);
    out << '\n';
  });
}

// The same day and texts give the same UID on every run (FNV-1a, 64 bits).
std::string EventUid(const TRow& row) {
  std::uint64_t hash = 14695981039346656037ull;
  auto add = [&](std::string_view text) {
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    hash = (hash ^ 0xFF) * 1099511628211ull;  // a separator no UTF-8 text holds
  };
  add(IsoDate(row.date));
  add(row.nameDay);
  add(row.notes);
  char uid[64];
  std::snprintf(uid, sizeof uid, "%s-%016llx@kalmora", IsoDate(row.date).c_str(),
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
                unsigned{date.month()}, unsigned{date.day()}, static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
  return stamp;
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
  ForEachRow(loaded, now, request.rows, [&](const TRow& row) {
    if (row.nameDay.empty() && row.notes.empty()) return;
    std::string summary = row.nameDay.empty() ? row.notes : "Svátek: " + row.nameDay;
    out << IcsLine("BEGIN:VEVENT") << IcsLine("UID:" + EventUid(row))
        << IcsLine("DTSTAMP:" + stamp) << IcsLine("DTSTART;VALUE=DATE:" + CompactDate(row.date))
        << IcsLine(EventEnd(row.date)) << IcsLine("SUMMARY:" + IcsText(ShownText(summary)));
    if (!row.notes.empty())
      out << IcsLine("DESCRIPTION:" + IcsText(ShownText(row.notes)));
    out << IcsLine("TRANSP:TRANSPARENT") << IcsLine("END:VEVENT");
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
    std::exception_ptr error = std::current_exception();
    err << ShownText(ErrorText(error)) << '\n';
    if (std::string file = FileOfError(error); !file.empty())
      err << "Soubor: " << ShownText(file) << '\n';
    return 1;
  }
}

namespace {

// Qt decomposes a text in place, moving its rest at every character that
// grows, which takes time by the square of a long line's length. The
// decomposition of a text is that of its pieces joined, as long as each
// piece starts with a character that decomposes to a starter (combining
// class 0): marks are reordered only within a run of non-starters.
constexpr qsizetype kPieceLength = 1024;

// The character that starts at `at`, a surrogate pair taken whole.
char32_t CodePointAt(const QString& text, qsizetype at) {
  QChar unit = text[at];
  if (unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
    return QChar::surrogateToUcs4(unit, text[at + 1]);
  return unit.unicode();
}

bool StartsAPiece(const QString& text, qsizetype at) {
  if (text[at].isLowSurrogate()) return false;
  char32_t c = CodePointAt(text, at);
  if (QChar::combiningClass(c) != 0) return false;
  QString decomposed = QChar::decomposition(c);
  return decomposed.isEmpty() || QChar::combiningClass(CodePointAt(decomposed, 0)) == 0;
}

QString DecomposedKD(const QString& text) {
  QString decomposed;
  decomposed.reserve(text.size() + text.size() / 2);
  for (qsizetype start = 0; start < text.size();) {
    qsizetype end = std::min(start + kPieceLength, text.size());
    while (end < text.size() && !StartsAPiece(text, end)) ++end;
    decomposed += text.sliced(start, end - start).normalized(QString::NormalizationForm_KD);
    start = end;
  }
  return decomposed;
}

std::string FoldedWhole(const QString& text) {
  QString decomposed = DecomposedKD(text);
  QString plain;
  plain.reserve(decomposed.size());
  for (QChar c : decomposed)
    if (c.category() != QChar::Mark_NonSpacing) plain += c;
  return plain.toCaseFolded().toStdString();
}

// Decomposing, dropping the marks and folding the case all go character by
// character, but for one thing: the marks that stay (spacing marks with a
// combining class, such as viramas) are reordered among themselves.
bool ReorderedWhenKept(char32_t c) {
  return QChar::combiningClass(c) != 0 && QChar::category(c) != QChar::Mark_NonSpacing;
}

const std::string& FoldedCharacter(char32_t c) {
  static std::unordered_map<char32_t, std::string> folded;
  auto [entry, added] = folded.try_emplace(c);
  if (added) entry->second = FoldedWhole(QString::fromUcs4(&c, 1));
  return entry->second;
}

}  // namespace

// Each character's folding is made once and then looked up, so that a file
// of any length is folded in a time by its length.
std::string SearchForm(std::string_view text) {
  QString utf16 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  std::string folded;
  folded.reserve(text.size());
  for (qsizetype i = 0; i < utf16.size(); ++i) {
    char16_t unit = utf16[i].unicode();
    if (unit < 0x80) {
      folded += unit >= 'A' && unit <= 'Z' ? static_cast<char>(unit - 'A' + 'a')
                                           : static_cast<char>(unit);
      continue;
    }
    char32_t c = CodePointAt(utf16, i);
    if (c > 0xFFFF) ++i;
    if (ReorderedWhenKept(c)) return FoldedWhole(utf16);
    folded += FoldedCharacter(c);
  }
  return folded;
}

// Control characters would act on the terminal that shows them (ESC starts
// its commands, C1 0x9B too) or break the format: each stands as U+FFFD.
std::string ShownText(std::string_view text) {
  constexpr std::string_view kReplacement = "\uFFFD";
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    bool c0 = byte < 0x20 && byte != '\t';
    bool c1 = byte == 0xC2 && i + 1 < text.size() &&
              (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;  // U+0080-U+009F
    if (c0 || byte == 0x7F) {
      shown += kReplacement;
    } else if (c1) {
      shown += kReplacement;
      ++i;
    } else {
      shown += text[i];
    }
  }
  return shown;
}

std::string IcsText(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case ';': escaped += "\\;"; break;
      case ',': escaped += "\\,"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string IcsLine(std::string_view line) {
  std::string folded;
  std::size_t taken = 0;
  std::size_t room = 75;  // the first line; each further one starts with a blank
  while (line.size() - taken > room) {
    std::size_t cut = taken + room;
    while (cut > taken && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    folded.append(line.substr(taken, cut - taken));
    folded += "\r\n ";
    taken = cut;
    room = 74;
  }
  folded.append(line.substr(taken));
  folded += "\r\n";
  return folded;
}

}  // namespace kalmora
