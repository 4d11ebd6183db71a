#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalmora {

// What Kalmora takes from a contact's vCard (2.1, 3.0 or 4.0): its names and
// its birthday. Every text is UTF-8 without control or bidi characters, at
// most kLongestContactName bytes, as the card spells it.

struct TBirthday {
  std::uint16_t year = 0;  // 0: the card gives none
  std::uint16_t month = 0;
  std::uint16_t day = 0;
  friend bool operator==(const TBirthday&, const TBirthday&) = default;
};

struct TContact {
  std::string formattedName;           // FN
  std::string givenName;               // N's given-name part
  std::string familyName;              // N's family-name part
  std::vector<std::string> nicknames;  // NICKNAME, each name of its list
  std::optional<TBirthday> birthday;   // BDAY, when it is a date
};

// A card that could not be read: where it is and why, in Czech.
struct TCardWarning {
  std::string file;
  std::size_t line = 0;
  std::string reason;
};

struct TCardReading {
  std::vector<TContact> contacts;
  std::vector<TCardWarning> warnings;
};

constexpr std::size_t kLongestContactName = 256;
// A property that Kalmora reads and that unfolds to more than this is no
// name or date: its card is skipped. Other properties (PHOTO) may be any
// length and are passed over without a copy.
constexpr std::size_t kLongestCardLine = 64 * 1024;

// The cards of one file's bytes, appended to `into` in file order, until it
// holds `maxContacts` contacts. A card that cannot be read is skipped with a
// warning naming `file` and the line. Time by the bytes' length; memory by
// the contacts kept.
void ReadCards(std::string_view bytes, std::string_view file, TCardReading& into,
               std::size_t maxContacts = SIZE_MAX);

// "19800524", "1980-05-24", "--0524", "--05-24", each with a time after "T"
// or not; nothing for anything else or a date that never comes.
std::optional<TBirthday> CardBirthday(std::string_view text);

// The warning as the user reads it: the file, the line and the reason.
std::string CardWarningText(const TCardWarning& warning);

}  // namespace kalmora
