// Each loader on a file holding the input, compared with the reference
// reading of the same bytes: the settings read value by value, the 372
// name-day slots line by line, the notes one by one and the texts they give
// each date, and the errors where the reading must stop. The settings target
// also creates a missing settings file now and then, and checks its bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>

#include "daylist/day_list.h"
#include "daylist/errors.h"
#include "files/file_error.h"
#include "files/loaders.h"
#include "fuzzing/fuzz_file.h"
#include "fuzzing/reference.h"
#include "testing/note_items.h"
#include "testing/settings_file.h"

using namespace kalmora;

namespace {

// Puts the input in a file, runs one loader on its path and walks the same bytes with
// reference::TLines, so each check must take lines from the reference in the order the file holds
// them. The build's macro picks which check the entry point calls, and the others stay unused. The
// fixed kNow keeps results repeatable, and its year must match the 2026 handed to the reference
// date reading, since both settle two-digit years by it.
const TMoment kNow = MakeDate(2026, 12, 22) + 0.5;

[[maybe_unused]] void CheckCreatedSettings() {
  // Made once per process and shared by later calls; mkdtemp fills in the X's in place, so pattern
  // then holds the real folder name.
  static const std::string folder = [] {
    std::string pattern = "/tmp/kalmora-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    std::atexit([] { ::rmdir(folder.c_str()); });
    return pattern;
  }();
  const std::string path = folder + "/setup.ini";
  TSettings settings{-1, -1, -1, -1, -1, -1, 0};
  LoadSettings(path, CzechConventions(), kNow, settings);
  // Read before the unlink below, which makes the path missing again so that the next call creates
  // the file anew.
  std::ifstream in(path, std::ios::binary);
  std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ::unlink(path.c_str());
  FUZZ_CHECK(written == testing::kDefaultSettingsFile);
  const TSettings defaults;
  FUZZ_CHECK(
      settings.listDays == defaults.listDays && settings.windowHeight == defaults.windowHeight &&
      settings.pastDays == defaults.pastDays && settings.watchDays == defaults.watchDays &&
      settings.notesColumnWidth == defaults.notesColumnWidth &&
      settings.autoCloseMs == defaults.autoCloseMs && settings.birthday == defaults.birthday);
}

[[maybe_unused]] void CheckSettings(const std::string& path, std::string_view bytes) {
  if (bytes.empty() || static_cast<unsigned char>(bytes[0]) == 0xFF) CheckCreatedSettings();
  // In file order: the loop below pairs each field with the next number line, so a swap here would
  // compare the wrong values.
  std::int32_t TSettings::*fields[] = {&TSettings::listDays,         &TSettings::windowHeight,
                                       &TSettings::pastDays,         &TSettings::watchDays,
                                       &TSettings::notesColumnWidth, &TSettings::autoCloseMs};
  // The -1 marks a field the loader never wrote, which the check after a bad number relies on.
  TSettings got{-1, -1, -1, -1, -1, -1, 0};
  bool numberError = false, dateError = false;
  std::string dateMessage;
  std::uint64_t errorLine = 0;
  try {
    LoadSettings(path, CzechConventions(), kNow, got);
  } catch (const TFileError& error) {
    FUZZ_CHECK(error.Code() == kInvalidNumericInput);
    numberError = true;
    errorLine = error.Line();
  } catch (const TDateError& error) {
    dateError = true;
    dateMessage = error.Message();
    errorLine = error.Line();
  }
  reference::TLines lines(bytes);
  for (auto field : fields) {
    lines.Skip();
    reference::TNumberLine value = lines.NumberLine();
    if (std::holds_alternative<reference::TNotANumber>(value)) {
      FUZZ_CHECK(numberError);
      FUZZ_CHECK(errorLine == std::get<reference::TNotANumber>(value).line);
      FUZZ_CHECK(got.*field == -1);  // this one and those after it keep their old values
      return;
    }
    // A file that ends early is no number error: each value still missing reads as 0. After "x"
    // and "12", listDays is 12 and the other five are 0.
    std::int32_t expected =
        std::holds_alternative<std::int32_t>(value) ? std::get<std::int32_t>(value) : 0;
    FUZZ_CHECK(got.*field == expected);
  }
  FUZZ_CHECK(!numberError);
  lines.Skip();
  // Taken before Text() moves the reading on to the next line.
  std::uint64_t birthdayLine = lines.AtEnd() ? 0 : lines.Line();  // past the end: on no line
  std::string birthday = reference::ToUtf8(lines.Text().value_or(""));
  std::optional<reference::TDate> date =
      reference::ParseDate(birthday, reference::TOrder::dayMonthYear, '.', 2026);
  if (date) {
    FUZZ_CHECK(!dateError);
    FUZZ_CHECK(got.birthday == MakeDate(date->year, date->month, date->day));
  } else {
    FUZZ_CHECK(dateError);
    FUZZ_CHECK(dateMessage == "'" + birthday + "' is not a valid date");
    FUZZ_CHECK(errorLine == birthdayLine);
  }
}

[[maybe_unused]] void CheckNameDays(const std::string& path, std::string_view bytes) {
  TNameDayTable table;
  LoadNameDays(path, table);
  reference::TLines lines(bytes);
  for (unsigned month = 1; month <= 12; ++month)
    for (unsigned day = 1; day <= 31; ++day)
      FUZZ_CHECK(table.Slot(TDay{day}, TMonth{month}) ==
                 reference::ToUtf8(lines.Text().value_or("")));
}

[[maybe_unused]] void CheckNotes(const std::string& path, std::string_view bytes) {
  TNoteList notes;
  bool numberError = false;
  try {
    LoadNotes(path, notes);
  } catch (const TFileError& error) {
    FUZZ_CHECK(error.Code() == kInvalidNumericInput);
    numberError = true;
  }
  // Month, day and text, until a negative month, the end, or a bad number.
  std::vector<reference::TNote> expected;
  reference::TLines lines(bytes);
  bool badNumber = false;
  for (;;) {
    reference::TNumberLine month = lines.NumberLine();
    if (std::holds_alternative<reference::TNotANumber>(month)) badNumber = true;
    // Month 0 goes on, as it stands for every month. The type is tested first because std::get
    // throws on the other alternatives.
    if (!std::holds_alternative<std::int32_t>(month) || std::get<std::int32_t>(month) < 0) break;
    reference::TNumberLine day = lines.NumberLine();
    if (std::holds_alternative<reference::TNotANumber>(day)) badNumber = true;
    // A note that lacks its day or text is dropped, while the notes before it stay, even when a
    // bad number stopped the reading.
    if (!std::holds_alternative<std::int32_t>(day)) break;
    std::optional<std::string> text = lines.Text();
    if (!text) break;
    // Only the low 16 bits are kept, so day 65552 becomes 16 and -65536 becomes 0, which matches
    // every day. A negative day does not end the list.
    expected.push_back({static_cast<std::uint16_t>(std::get<std::int32_t>(day)),
                        static_cast<std::uint16_t>(std::get<std::int32_t>(month)),
                        reference::ToUtf8(*text)});
  }
  FUZZ_CHECK(numberError == badNumber);
  // Must hold before the loop below, which indexes read by the length of expected.
  FUZZ_CHECK(notes.Count() == expected.size());
  std::vector<tpoznamka> read = NotesInFileOrder(notes);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const tpoznamka& note = read[i];
    FUZZ_CHECK(note.day == TDay{expected[i].day} && note.month == TMonth{expected[i].month} &&
               note.text == expected[i].text);
  }
  // The texts of the dates: all of them for a short list, a few for a long one.
  std::size_t step = expected.size() < 2000 ? 1 : 37;
  std::size_t cut = bytes.empty() ? 1 : static_cast<unsigned char>(bytes.back());
  // The start shifts with the input's size, so long lists of different sizes try different dates;
  // with step 1 it is 0 and no slot is missed.
  for (std::size_t slot = bytes.size() % step; slot < 12 * 31; slot += step) {
    std::uint16_t month = static_cast<std::uint16_t>(slot / 31 + 1);
    std::uint16_t day = static_cast<std::uint16_t>(slot % 31 + 1);
    // Slot 59 is 29 February, kept because 2024 is a leap year; slot 60 would be 30 February and
    // is passed over.
    if (day > reference::DaysInMonth(2024, month)) continue;
    TCalendarDate date{2024, month, day};
    std::string want = reference::NotesOn(expected, month, day);
    FUZZ_CHECK(NotesFor(date, notes) == want);
    // The cut counts bytes, from 0 to 255: 0 gives an empty text, and one past the end gives the
    // whole.
    FUZZ_CHECK(NotesFor(date, notes, cut) == want.substr(0, cut));
    // Notes whose texts are all empty count as none.
    FUZZ_CHECK(AnyNotesOn(date, notes) == !want.empty());
  }
  // The rows of a year from 1 January 2024, as every front end takes them:
  // the notes whole, cut, in pieces, and the stay-open answer of the first
  // rows.
  TSettings year;
  year.listDays = 366;
  year.pastDays = 0;
  // At most 39, so the watched rows below stay within the 366.
  year.watchDays = static_cast<std::int32_t>(cut % 40);
  TNameDayTable nameDays;
  TDayListView rows(year, nameDays, notes, MakeDate(2024, 1, 1) + 0.5);
  FUZZ_CHECK(rows.Count() == 366);
  bool watched = false;
  for (std::int64_t i = bytes.size() % step; i < rows.Count();
       i += static_cast<std::int64_t>(step)) {
    TCalendarDate date = SplitDate(rows.DateOf(i));
    std::string want = reference::NotesOn(expected, date.month, date.day);
    FUZZ_CHECK(rows.Row(i).notesText == want);
    FUZZ_CHECK(rows.Row(i, cut).notesText == want.substr(0, cut));
    std::string pieces;
    rows.ForEachNotesPiece(i, [&](std::string_view piece) { pieces += piece; });
    FUZZ_CHECK(pieces == want);
    FUZZ_CHECK(rows.HasNotes(i) == !want.empty());
  }
  // Goes through every watched row, unlike the sampled loop above, because a single note on any of
  // them decides the answer; with no watched days it must be false.
  for (std::int64_t i = 0; i < year.watchDays; ++i) {
    TCalendarDate date = SplitDate(rows.DateOf(i));
    watched = watched || !reference::NotesOn(expected, date.month, date.day).empty();
  }
  FUZZ_CHECK(rows.StayOpen() == watched);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::TInputFile input(data, size);
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
#if defined(FUZZ_SETTINGS)
  CheckSettings(input.Path(), bytes);
#elif defined(FUZZ_NAME_DAYS)
  CheckNameDays(input.Path(), bytes);
#else
  CheckNotes(input.Path(), bytes);
#endif
  return 0;
}
