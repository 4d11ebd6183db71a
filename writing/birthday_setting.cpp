#include "writing/birthday_setting.h"

#include <optional>

#include "files/file_error.h"
#include "files/line_reader.h"
#include "files/loaders.h"
#include "writing/rewrite.h"

namespace kalmora {
namespace {

constexpr int kNumberSettings = 6;

// Where the birthday's text stands: from `start` up to its line end (or
// the end of the text); `label` and `line` say what is missing at the end.
struct TBirthdayPlace {
  std::size_t start = 0;
  std::size_t end = 0;
  bool label = true;  // the label line is there
  bool line = true;   // the birthday line is there
};

// Whether only a closing Ctrl-Z, or nothing, stands at `at`.
bool AtEnd(std::string_view bytes, std::size_t at) {
  return at >= bytes.size() || (at + 1 == bytes.size() && bytes.back() == kCtrlZ);
}

// The place as the settings loader finds it: six labels with a number each,
// then the label and the birthday line.
TBirthdayPlace BirthdayPlace(std::string_view bytes) {
  TLineReader reader(bytes);
  for (int setting = 0; setting < kNumberSettings; ++setting) {
    reader.SkipLine();
    if (!reader.ReadNumberLineOrEnd())
      ThrowRefusal(kReadBeyondEnd,
                   "soubor nastavení končí dřív, než v něm jsou všechna čísla; opravte ho, "
                   "nebo ho smažte a Kalmora vytvoří nový");
  }
  TBirthdayPlace place;
  std::size_t afterNumbers = static_cast<std::size_t>(reader.Offset());
  reader.SkipLine();
  place.start = static_cast<std::size_t>(reader.Offset());
  place.label = !AtEnd(bytes, afterNumbers);
  place.line = place.label && !AtEnd(bytes, place.start);
  std::size_t lineEnd = place.line ? bytes.find('\n', place.start) : std::string_view::npos;
  place.end = lineEnd == std::string_view::npos ? bytes.size() : lineEnd;
  if (place.end > place.start && bytes[place.end - 1] == '\r') --place.end;
  if (lineEnd == std::string_view::npos && place.end > place.start &&
      bytes[place.end - 1] == kCtrlZ)
    --place.end;
  if (!place.line)
    place.start = place.end =
        std::min(place.label ? place.start : afterNumbers,
                 bytes.empty() || bytes.back() != kCtrlZ ? bytes.size() : bytes.size() - 1);
  return place;
}

}  // namespace

std::string BirthdayText(const TCalendarDate& birthday) {
  return std::to_string(birthday.day) + "." + std::to_string(birthday.month) + "." +
         std::to_string(birthday.year);
}

std::string WithBirthday(std::string_view bytes, const std::string& text) {
  TBirthdayPlace place = BirthdayPlace(bytes);
  std::string lineEnd = LineEndOf(bytes);
  std::string inserted = text;
  if (!place.line) {
    // What the file lacks at its end, after a line end of its last line.
    std::size_t end = place.start;
    bool closed = end > 0 && bytes[end - 1] == '\n';
    inserted =
        (closed ? "" : lineEnd) + (place.label ? "" : BirthdayLabel() + lineEnd) + text + lineEnd;
  }
  std::string result(bytes.substr(0, place.start));
  result += inserted;
  result += bytes.substr(place.end);
  return result;
}

void SetBirthday(const std::string& name, const TCalendarDate& birthday) {
  std::string text = BirthdayText(birthday);
  AboutFile(name, [&] {
    try {
      RewriteFile(name, "soubor nastavení",
                  [&](std::optional<std::string_view> old, TWholeFile& out) {
                    out.Write(old ? WithBirthday(*old, text) : SettingsFileText(text));
                    return true;
                  });
    } catch (const TFileError& error) {
      throw InCzech(error, "Narozeniny nelze uložit: ");
    }
  });
}

}  // namespace kalmora
