// The reader's fields of every card in the files named, one JSON object a
// line, for the comparison with another reader (differential_test.py).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "people/vcard.h"

namespace {

std::string Json(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    // Where char is signed, a byte from 0x80 up is negative: without the cast each byte of "á"
    // would be escaped as a control.
    if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Gives null without quotes for no birthday. Year 0 stands for a birthday without its year, so 29
// February comes out as "--02-29" and not as a date in year 0000.
std::string BirthdayJson(const kalmora::TContact& contact) {
  if (!contact.birthday) return "null";
  char text[32];
  const kalmora::TBirthday& b = *contact.birthday;
  if (b.year == 0)
    std::snprintf(text, sizeof text, "--%02u-%02u", unsigned(b.month), unsigned(b.day));
  else
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", unsigned(b.year), unsigned(b.month),
                  unsigned(b.day));
  return Json(text);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    // Binary keeps CR LF as it stands, since the reader itself decides where lines end.
    std::ifstream file(argv[i], std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    // A new reading for each file: ReadCards appends and counts its bound on contacts over what
    // the reading already holds.
    kalmora::TCardReading reading;
    kalmora::ReadCards(bytes.str(), argv[i], reading);
    for (const kalmora::TContact& contact : reading.contacts) {
      std::string nicknames;
      for (const std::string& nickname : contact.nicknames)
        nicknames += (nicknames.empty() ? "" : ",") + Json(nickname);
      std::cout << "{\"file\":" << Json(argv[i]) << ",\"fn\":" << Json(contact.formattedName)
                << ",\"given\":" << Json(contact.givenName)
                << ",\"family\":" << Json(contact.familyName) << ",\"nicknames\":[" << nicknames
                << "],\"bday\":" << BirthdayJson(contact) << "}\n";
    }
    for (const kalmora::TCardWarning& warning : reading.warnings)
      std::cout << "{\"file\":" << Json(argv[i]) << ",\"warning\":" << warning.line << "}\n";
  }
}
