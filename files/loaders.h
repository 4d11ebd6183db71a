#pragma once

#include <optional>
#include <string>

#include "daylist/data_model.h"
#include "daylist/date_text.h"

namespace kalmora {

// Reads the settings file, or creates it with the defaults when there is no
// such file. Raises TFileError or TDateError; the settings read before the
// failing value keep their new values.
void LoadSettings(const std::string& name, const TDateConventions& conventions, TMoment now,
                  TSettings& settings);

// Reads the settings file as LoadSettings does, but never creates it: without
// one, the defaults are taken in memory.
void ReadSettingsOrDefaults(const std::string& name, const TDateConventions& conventions,
                            TMoment now, TSettings& settings);

// The bytes of the settings file that Kalmora creates, with `birthday` as
// its birthday's text ("1.1.2000" for the defaults).
std::string SettingsFileText(const std::string& birthday);

// The label above the birthday in a settings file.
const char* BirthdayLabel();

// Overwrites all 372 slots in file order: 31 lines for every month. With
// `onlyOf`, only that day's slot, for an output that shows one day: the
// other lines are read past, as far as the end, unconverted.
void LoadNameDays(const std::string& name, TNameDayTable& table,
                  std::optional<TCalendarDate> onlyOf = std::nullopt);

// Replaces the note list by the notes of the file, up to its closing
// negative number or its end.
void LoadNotes(const std::string& name, TNoteList& notes);

}  // namespace kalmora
