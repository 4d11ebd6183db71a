// kalmora --vdir DIR [N]: the events of --ics as a vdir, a folder with one
// .ics file for each event, named after its UID, for a sync tool (vdirsyncer)
// to carry to a CalDAV server. Only what changed is written, so that a sync
// moves only that; the files of events that are gone are removed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/argument_error.h"
#include "cli/ics.h"
#include "cli/output_run.h"
#include "cli/rows.h"
#include "files/file_bytes.h"
#include "files/file_error.h"
#include "files/folder_lock.h"
#include "files/whole_file.h"

namespace kalmora {
namespace {

constexpr std::string_view kEventBegin = "BEGIN:VEVENT\r\n";
constexpr std::string_view kEventEnd = "END:VEVENT\r\n";
constexpr std::string_view kCalendarEnd = "END:VCALENDAR\r\n";
// Every UID that --ics makes ends so; a file named so is Kalmora's own.
constexpr std::string_view kOwnFileEnd = "@kalmora.ics";

struct TVdirEvent {
  std::string fileName;
  std::string bytes;  // a whole VCALENDAR with this one VEVENT
};

// The value of the first line of `text` that starts with `name`.
std::string_view LineValue(std::string_view text, std::string_view name) {
  std::size_t at = text.find(std::string("\r\n").append(name));
  if (at == std::string_view::npos) return {};
  at += 2 + name.size();
  return text.substr(at, text.find("\r\n", at) - at);
}

// A UID as a file name: characters other than letters, digits and "@._-"
// become '_'; --ics makes none such.
std::string FileNameOf(std::string_view uid) {
  std::string name;
  for (char c : uid) {
    bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '@' || c == '.' || c == '_' || c == '-';
    name += safe ? c : '_';
  }
  return name.append(".ics");
}

// The calendar split into its events, each with the calendar's head.
std::vector<TVdirEvent> SplitCalendar(std::string_view calendar) {
  std::vector<TVdirEvent> events;
  std::size_t begin = calendar.find(kEventBegin);
  std::string_view head = calendar.substr(0, begin);
  while (begin != std::string_view::npos) {
    std::size_t end = calendar.find(kEventEnd, begin) + kEventEnd.size();
    std::string_view event = calendar.substr(begin, end - begin);
    std::string bytes = std::string(head).append(event).append(kCalendarEnd);
    events.push_back({FileNameOf(LineValue(bytes, "UID:")), std::move(bytes)});
    begin = calendar.find(kEventBegin, end);
  }
  return events;
}

// Whether the file `old` holds the event `fresh` already: the same bytes but
// for the stamp, which says when the event was made, and so stays.
bool SameEvent(std::string_view old, std::string fresh) {
  std::string_view oldStamp = LineValue(old, "DTSTAMP:");
  std::string_view freshStamp = LineValue(fresh, "DTSTAMP:");
  if (oldStamp.size() != freshStamp.size()) return false;
  std::size_t at = fresh.find(freshStamp);
  fresh.replace(at, freshStamp.size(), oldStamp);
  return old == fresh;
}

// What the regular file `name` holds, or nothing where there is none.
std::string ReadOldEvent(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat file {};
  std::string bytes;
  if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode))
    bytes = std::string(ReadAll(fd, file.st_size).View());
  ::close(fd);
  return bytes;
}

void MakeFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST) return;
  TFileError error(kSystemErrorBase + errno);
  error.SetFile(folder);
  throw error;
}

// Writes the event unless its file holds it already; says whether it wrote.
bool WriteEventFile(const TWriterLock& lock, const std::string& folder, const TVdirEvent& event) {
  std::string name = folder + "/" + event.fileName;
  if (SameEvent(ReadOldEvent(name), event.bytes)) return false;
  TWholeFile file(lock, name);
  file.Write(event.bytes);
  file.Finish(NewFileMode(), ::getegid());
  file.Replace();
  return true;
}

// Removes the files of Kalmora's events that are no longer among `kept`;
// leaves every other file; says how many it removed.
int RemoveGoneEvents(const std::string& folder, const std::set<std::string>& kept) {
  int removed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (!name.ends_with(kOwnFileEnd) || name.starts_with('~') || kept.contains(name)) continue;
    if (!entry.is_regular_file()) continue;
    if (::unlink(entry.path().c_str()) == 0) ++removed;
  }
  return removed;
}

void WriteVdir(const std::string& folder, const TRowsRequest& request, const TOutputSource& source,
               TTextOut& out) {
  std::string calendar;
  {
    TTextOut text(calendar);
    WriteIcs(request, "", source, text);
  }
  std::vector<TVdirEvent> events = SplitCalendar(calendar);
  MakeFolder(folder);
  int written = 0;
  int removed = 0;
  std::set<std::string> kept;
  AboutFile(folder, [&] {
    TWriterLock lock(folder);
    TidyLeftTemporaries(folder);
    for (const TVdirEvent& event : events) {
      kept.insert(event.fileName);
      written += WriteEventFile(lock, folder, event) ? 1 : 0;
    }
    removed = RemoveGoneEvents(folder, kept);
    SyncFolder(folder);
  });
  out << "událostí " << std::to_string(events.size()) << ", zapsáno " << std::to_string(written)
      << ", odstraněno " << std::to_string(removed) << '\n';
}

}  // namespace

TOutputWrite ParseVdir(TArguments arguments) {
  if (arguments.empty() || arguments[0].empty() || arguments[0].starts_with("-"))
    throw TArgumentError("--vdir: chybí složka, do které se mají události zapsat");
  std::string folder = arguments[0];
  TRowsRequest request = ParseRowsRequest("--vdir", arguments.subspan(1), false);
  return [folder, request](const TOutputSource& source, TTextOut& out) {
    WriteVdir(folder, request, source, out);
  };
}

}  // namespace kalmora
