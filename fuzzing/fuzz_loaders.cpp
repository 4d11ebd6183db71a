// Each loader on a file holding the input: it ends with its structure filled
// or with one of the errors it names, and it never changes the file.
#include <string>

#include "daylist/errors.h"
#include "files/encoding.h"
#include "files/file_error.h"
#include "files/loaders.h"
#include "fuzzing/fuzz_file.h"

using namespace kalmora;

namespace {

const TMoment kNow = MakeDate(2026, 12, 22) + 0.5;

bool IsScreenText(const std::string& text) {
  return IsValidUtf8(text) && text.find_first_of("\r\n") == std::string::npos;
}

[[maybe_unused]] void LoadSettingsFrom(const std::string& path) {
  TSettings settings;
  try {
    LoadSettings(path, CzechConventions(), kNow, settings);
    TCalendarDate birthday = SplitDate(settings.birthday);
    FUZZ_CHECK(MakeDate(birthday.year, birthday.month, birthday.day) == settings.birthday);
  } catch (const TFileError& error) {
    FUZZ_CHECK(error.Code() == kInvalidNumericInput);
  } catch (const TDateError& error) {
    FUZZ_CHECK(IsValidUtf8(error.Message()));
  }
}

[[maybe_unused]] void LoadNameDaysFrom(const std::string& path) {
  TNameDayTable table;
  LoadNameDays(path, table);
  for (int month = 1; month <= 12; ++month)
    for (int day = 1; day <= 31; ++day) FUZZ_CHECK(IsScreenText(table.Slot(month, day)));
}

[[maybe_unused]] void LoadNotesFrom(const std::string& path, std::size_t size) {
  TNoteList notes;
  try {
    LoadNotes(path, notes);
  } catch (const TFileError& error) {
    FUZZ_CHECK(error.Code() == kInvalidNumericInput);
  }
  // Every note takes at least its month and day digits and a line end.
  FUZZ_CHECK(notes.Count() * 3 <= size + 1);
  for (std::size_t i = 0; i < notes.Count(); ++i) FUZZ_CHECK(IsScreenText(notes.Item(i).text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::TInputFile input(data, size);
#if defined(FUZZ_SETTINGS)
  LoadSettingsFrom(input.Path());
#elif defined(FUZZ_NAME_DAYS)
  LoadNameDaysFrom(input.Path());
#else
  LoadNotesFrom(input.Path(), size);
#endif
  return 0;
}
