#include "files/loaders.h"

#include <array>
#include <cstdint>
#include <new>

#include "files/encoding.h"
#include "files/file_error.h"
#include "files/note_lines.h"
#include "files/text_line_file.h"

namespace kalmora {
namespace {

struct TNumberSetting {
  const char* label;
  std::int32_t TSettings::*field;
};

constexpr std::array<TNumberSetting, 6> kNumberSettings{{
    {"pocet dnu v celem seznamu", &TSettings::listDays},
    {"vyska okna", &TSettings::windowHeight},
    {"pocet uplynulych dnu", &TSettings::pastDays},
    {"pocet dnu, ktere ktere aktivuji nevypnuti", &TSettings::watchDays},
    {"sirka sloupce pro poznamky", &TSettings::notesColumnWidth},
    {"cas automatickeho vypnuti bez poznamek [ms]", &TSettings::autoCloseMs},
}};
constexpr const char* kBirthdayLabel = "tvoje narozeniny DD.MM.RRRR";
constexpr const char* kDefaultBirthday = "1.1.2000";

// The birthday's default is read in the user's date convention, as the
// file's text would be.
void TakeDefaults(const TDateConventions& conventions, TMoment now, TSettings& settings) {
  const TSettings defaults{};
  for (const auto& setting : kNumberSettings) settings.*setting.field = defaults.*setting.field;
  settings.birthday = ParseDate(kDefaultBirthday, conventions, now);
}

}  // namespace

std::string SettingsFileText(const std::string& birthday) {
  const TSettings defaults{};
  std::string text;
  for (const auto& setting : kNumberSettings)
    text += std::string(setting.label) + "\r\n" + std::to_string(defaults.*setting.field) + "\r\n";
  return text + kBirthdayLabel + "\r\n" + birthday + "\r\n";
}

const char* BirthdayLabel() { return kBirthdayLabel; }

namespace {

// The whole file is on disk before any default is taken over. Its file
// errors are the load's own; a refusal to write is said in Czech.
void CreateSettings(const std::string& name, const TDateConventions& conventions, TMoment now,
                    TSettings& settings) {
  const TSettings defaults{};
  TTextLineFile file = TTextLineFile::Create(name);
  for (const auto& setting : kNumberSettings) {
    file.WriteTextLine(setting.label);
    file.WriteNumberLine(defaults.*setting.field);
  }
  file.WriteTextLine(kBirthdayLabel);
  file.WriteTextLine(kDefaultBirthday);
  try {
    file.Close();
  } catch (const TFileError& error) {
    if (error.Kind() != fkRefusal) throw;
    throw InCzech(error, "Soubor nastavení nelze vytvořit: ");
  }
  TakeDefaults(conventions, now, settings);
}

void ReadSettings(TTextLineFile& file, const TDateConventions& conventions, TMoment now,
                  TSettings& settings) {
  for (const auto& setting : kNumberSettings) {
    file.SkipLine();
    settings.*setting.field = file.ReadNumberLine();
  }
  file.SkipLine();
  std::uint64_t birthdayAt = file.Offset();
  // The line is seen where it is read, not copied: a line of megabytes is
  // held once here and once in the error's message.
  std::string room, converted;
  std::optional<std::string_view> birthday = file.ReadUtf8TextLineOrEnd(room, converted);
  try {
    // The text goes into the error message when it is not a date.
    settings.birthday = ParseDate(birthday.value_or(""), conventions, now);
  } catch (TDateError& error) {
    if (birthday) error.SetLine(file.LineAt(birthdayAt));  // past the end is on no line
    throw;
  }
  file.Close();
}

void ReadNotes(const std::string& name, TNoteList& notes) {
  TTextLineFile file = TTextLineFile::OpenRead(name);
  ReadNoteLines(
      file, [&](TDay day, TMonth month, std::string_view text) { notes.Append(day, month, text); });
  file.Close();
}

// Says whether there was a file to read.
bool ReadSettingsIfExists(const std::string& name, const TDateConventions& conventions, TMoment now,
                          TSettings& settings) {
  std::optional<TTextLineFile> file = TTextLineFile::OpenReadIfExists(name);
  if (file) ReadSettings(*file, conventions, now, settings);
  return file.has_value();
}

}  // namespace

void LoadSettings(const std::string& name, const TDateConventions& conventions, TMoment now,
                  TSettings& settings) {
  AboutFile(name, [&] {
    if (!ReadSettingsIfExists(name, conventions, now, settings))
      CreateSettings(name, conventions, now, settings);
  });
}

void ReadSettingsOrDefaults(const std::string& name, const TDateConventions& conventions,
                            TMoment now, TSettings& settings) {
  AboutFile(name, [&] {
    if (!ReadSettingsIfExists(name, conventions, now, settings))
      TakeDefaults(conventions, now, settings);
  });
}

namespace {

void ReadAllNameDays(TTextLineFile& file, TNameDayTable& table) {
  std::string room, converted;  // a line put together, a line made UTF-8
  for (unsigned month = 1; month <= 12; ++month)
    for (unsigned day = 1; day <= 31; ++day)
      table.Slot(TDay{day}, TMonth{month})
          .assign(file.ReadUtf8TextLineOrEnd(room, converted).value_or(""));
}

// The other lines are only counted, as far as the table's last, so that a
// read error there is still the load's, as when every line is read.
void ReadNameDayOf(TTextLineFile& file, TCalendarDate date, TNameDayTable& table) {
  std::string room, converted;
  TDay day{date.day};
  TMonth month{date.month};
  file.SkipLines(TNameDayTable::Index(day, month));
  table.Slot(day, month).assign(file.ReadUtf8TextLineOrEnd(room, converted).value_or(""));
  file.SkipLines(TNameDayTable::kSlots - 1 - TNameDayTable::Index(day, month));
}

}  // namespace

void LoadNameDays(const std::string& name, TNameDayTable& table,
                  std::optional<TCalendarDate> onlyOf) {
  AboutFile(name, [&] {
    TTextLineFile file = TTextLineFile::OpenRead(name);
    if (onlyOf)
      ReadNameDayOf(file, *onlyOf, table);
    else
      ReadAllNameDays(file, table);
    file.Close();
  });
}

void LoadNotes(const std::string& name, TNoteList& notes) {
  notes.Clear();
  try {
    AboutFile(name, [&] { ReadNotes(name, notes); });
  } catch (const std::bad_alloc&) {
    notes.Clear();  // what was read would leave the window no memory to run on
    throw;
  }
}

}  // namespace kalmora
