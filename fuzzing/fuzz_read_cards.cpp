// The vCard reader on any bytes: it ends, and what it keeps is fit to show
// (UTF-8 by the reference's definition, no control or bidi character, within
// its length), a birthday is a date, a file gives one warning at most; and
// the same cards with every line ended by CR LF instead of LF read the same.
#include <string>

#include "daylist/moment.h"
#include "fuzzing/fuzz_file.h"
#include "fuzzing/reference.h"
#include "people/vcard.h"

using namespace kalmora;

namespace {

bool HasNoControlOrBidi(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0)
      return false;  // C1
    for (const char* bidi : {"\u061C", "\u200E", "\u200F", "\u202A", "\u202B", "\u202C", "\u202D",
                             "\u202E", "\u2066", "\u2067", "\u2068", "\u2069"})
      if (text.compare(i, std::char_traits<char>::length(bidi), bidi) == 0) return false;
  }
  return true;
}

void CheckShown(const std::string& text) {
  FUZZ_CHECK(reference::IsValidUtf8(text));
  FUZZ_CHECK(text.size() <= kLongestContactName);
  FUZZ_CHECK(HasNoControlOrBidi(text));
}

bool Same(const TContact& a, const TContact& b) {
  return a.formattedName == b.formattedName && a.givenName == b.givenName &&
         a.familyName == b.familyName && a.nicknames == b.nicknames && a.birthday == b.birthday;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  TCardReading reading;
  ReadCards(bytes, "f.vcf", reading);
  FUZZ_CHECK(reading.warnings.size() <= 1);
  for (const TContact& contact : reading.contacts) {
    CheckShown(contact.formattedName);
    CheckShown(contact.givenName);
    CheckShown(contact.familyName);
    for (const std::string& nickname : contact.nicknames) CheckShown(nickname);
    if (contact.birthday) {
      const TBirthday& b = *contact.birthday;
      FUZZ_CHECK(IsValidDate(b.year == 0 ? 2000 : b.year, b.month, b.day));
    }
  }
  if (bytes.find('\r') != std::string::npos) return 0;
  std::string crlf;
  for (char c : bytes) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  TCardReading again;
  ReadCards(crlf, "f.vcf", again);
  FUZZ_CHECK(again.contacts.size() == reading.contacts.size());
  for (std::size_t i = 0; i < again.contacts.size(); ++i)
    FUZZ_CHECK(Same(again.contacts[i], reading.contacts[i]));
  return 0;
}
