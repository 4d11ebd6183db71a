// The vCard reader on cards as address books and phones write them, each
// expected field written out by hand, and on broken and hostile input.
#include "people/vcard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace kalmora {
namespace {

// Starts from an empty reading, so the counts in a test are those of its own bytes. The file name
// is only a label that comes back in the warnings; nothing is opened.
TCardReading Read(std::string_view bytes) {
  TCardReading reading;
  ReadCards(bytes, "lide/test.vcf", reading);
  return reading;
}

// One card and the fields it must give. A field the card lacks is expected as an empty string, an
// empty list or nullopt.
struct TCardCase {
  const char* what;
  std::string card;
  std::string fn;
  std::string given;
  std::string family;
  std::vector<std::string> nicknames;
  std::optional<TBirthday> birthday;
};

// Each card must give one contact and no warning. The folded case splits "á" between C3 and A1:
// the lines have to be joined as bytes before the charset is looked at, or both halves would be
// bad UTF-8. In the soft break case "Dvo=C5=99=" loses its last "=" and the next line follows at
// once. The AGENT card raises the depth to 2, so its FN is passed over and the outer card still
// takes "Eva Malá".
TEST(ReadCards, TakesNamesAndBirthdayInEveryVersion) {
  const TCardCase cases[] = {
      {"4.0 with LF",
       "BEGIN:VCARD\nVERSION:4.0\nFN:Jana Nováková\nN:Nováková;Jana;;;\n"
       "BDAY:19800524\nEND:VCARD\n",
       "Jana Nováková",
       "Jana",
       "Nováková",
       {},
       TBirthday{1980, 5, 24}},
      {"3.0 with CRLF, a group and a time",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nitem1.FN:Petr Novák\r\nN:Novák;Petr;;;\r\n"
       "item2.TEL;TYPE=CELL:+420 123\r\nBDAY:1980-05-24T00:00:00Z\r\nEND:VCARD\r\n",
       "Petr Novák",
       "Petr",
       "Novák",
       {},
       TBirthday{1980, 5, 24}},
      {"folded with a space and a tab, inside a character",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jana Nov\xC3\r\n \xA1kov\r\n\t\xC3\xA1\r\nEND:VCARD\r\n",
       "Jana Nováková",
       "",
       "",
       {},
       std::nullopt},
      {"escaped commas, semicolons, backslash and line break",
       "BEGIN:VCARD\nVERSION:4.0\nFN:Novák\\, Petr\\; ing.\\\\x\\nmladší\n"
       "N:Novák\\;st.;Petr;;;\nNICKNAME:Péťa,Pet\\,r\nEND:VCARD\n",
       "Novák, Petr; ing.\\x mladší",
       "Petr",
       "Novák;st.",
       {"Péťa", "Pet,r"},
       std::nullopt},
      {"2.1 quoted-printable UTF-8 with soft breaks",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Dvo=C5=99=\r\n"
       "=C3=A1kov=C3=A1;=C5=A0=C3=A1rka;;;\r\nFN;CHARSET=UTF-8;QUOTED-PRINTABLE:=C5=A0=C3=A1rka="
       "\r\n"
       " Dvo=C5=99=C3=A1kov=C3=A1\r\nEND:VCARD\r\n",
       "Šárka Dvořáková",
       "Šárka",
       "Dvořáková",
       {},
       std::nullopt},
      {"2.1 quoted-printable Windows-1250",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE;CHARSET=WINDOWS-1250:"
       "=8Aafr=E1nek;Ji=F8=ED\r\nBDAY:--0229\r\nEND:VCARD\r\n",
       "",
       "Jiří",
       "Šafránek",
       {},
       TBirthday{0, 2, 29}},
      {"2.1 bytes of Windows-1250 with no charset",
       "BEGIN:VCARD\nVERSION:2.1\nN:\x8A\xE1rka;\xC8\x65stm\xEDr\nEND:VCARD\n",
       "",
       "Čestmír",
       "Šárka",
       {},
       std::nullopt},
      {"a PHOTO of base64 lines and a 2.1 AGENT card inside",
       "BEGIN:VCARD\nVERSION:2.1\nPHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQ\n AAAA:;;\n\n"
       "AGENT:\nBEGIN:VCARD\nFN:Asistentka\nEND:VCARD\nFN:Eva Malá\nEND:VCARD\n",
       "Eva Malá",
       "",
       "",
       {},
       std::nullopt},
      {"quoted parameter with a colon, VALUE=text birthday",
       "BEGIN:VCARD\nVERSION:4.0\nFN;ALTID=\"a:b;c\":Adam\nBDAY;VALUE=text:circa 1800\n"
       "END:VCARD\n",
       "Adam",
       "",
       "",
       {},
       std::nullopt},
      {"lower case names, first of two FNs, yearless with dashes",
       "begin:vcard\nversion:3.0\nfn:Eva\nfn:Evička\nbday:--05-24\nend:vcard\n",
       "Eva",
       "",
       "",
       {},
       TBirthday{0, 5, 24}},
      {"control and bidi characters dropped, bad UTF-8 replaced",
       "BEGIN:VCARD\nVERSION:4.0\nFN;CHARSET=UTF-8:Ev\x1B[31ma \xE2\x80\xAEX\xC2\x85\n"
       "N;CHARSET=UTF-8:\xFF;Jan\nEND:VCARD\n",
       "Ev[31ma X",
       "Jan",
       "\xEF\xBF\xBD",
       {},
       std::nullopt},
  };
  for (const TCardCase& c : cases) {
    TCardReading reading = Read(c.card);
    // Ends the test on a wrong count, since the next lines index the first contact.
    ASSERT_EQ(reading.contacts.size(), 1u) << c.what;
    // Properties that are not read, such as TEL or PHOTO, and a birthday given as text must not
    // count as broken lines.
    EXPECT_TRUE(reading.warnings.empty()) << c.what;
    const TContact& contact = reading.contacts[0];
    EXPECT_EQ(contact.formattedName, c.fn) << c.what;
    EXPECT_EQ(contact.givenName, c.given) << c.what;
    EXPECT_EQ(contact.familyName, c.family) << c.what;
    EXPECT_EQ(contact.nicknames, c.nicknames) << c.what;
    EXPECT_EQ(contact.birthday, c.birthday) << c.what;
  }
}

// Names that are shown as written beside the nearest that are not: blanks
// at the ends or doubled, a no-break space, a letter past U+017F, a C1
// control, a cut character, an escape, a name too long, and the same bytes
// in Windows-1250.
TEST(ReadCards, ShowsANameAsWrittenOnlyWhereNothingNeedsCleaning) {
  // The parameters go between FN and the colon, so they carry their own leading semicolon.
  struct TNameCase {
    std::string parameters;
    std::string value;
    std::string shown;
  };
  // A name of just this length stays whole, and one byte more is cut. With "á" as the last letter
  // the value is also one byte too long, but the cut would fall inside the letter, so all of it
  // goes and one byte less than the limit remains.
  const std::string longest(kLongestContactName, 'a');
  // The bad UTF-8 cases name their charset, because without one the reader may take such bytes for
  // Windows-1250. In C5 C5 A0 only the first byte is replaced: the reader steps on by one byte and
  // finds "Š" whole. The last two cases show that a named charset wins even where the bytes C3 A1
  // would be a valid "á".
  const TNameCase cases[] = {
      {"", "Šárka Dvořáková", "Šárka Dvořáková"},
      {"", "Ÿvonne Ŀ ſ Àx", "Ÿvonne Ŀ ſ Àx"},
      {";CHARSET=UTF-8", "Jiří", "Jiří"},
      {"", " Jiří  Novák ", "Jiří Novák"},
      {"", "Jiří\xC2\xA0Novák", "Jiří Novák"},
      {"", "Jiří\tNovák", "Jiří Novák"},
      {"",
       "\xC7\x84"
       "an",
       "\xC7\x84"
       "an"},
      {"", "Eva\xC2\x85", "Eva"},
      {";CHARSET=UTF-8", "Eva\xC5", "Eva\xEF\xBF\xBD"},
      {";CHARSET=UTF-8", "Eva\xC5\xC5\xA0", "Eva\xEF\xBF\xBD\xC5\xA0"},
      {"", "Eva\\\\Malá", "Eva\\Malá"},
      {"", longest, longest},
      {"", longest + "b", longest},
      {"", longest.substr(1) + "á", longest.substr(1)},
      {";CHARSET=WINDOWS-1250", "\xC3\xA1", "\xC4\x82\xCB\x87"},
      {";CHARSET=ISO-8859-1", "\xC3\xA1", "\xC3\x83\xC2\xA1"},
  };
  // TextOf returns a plain name directly and sends others through unescaping, charset and
  // cleaning. Neighbouring cases fall on either side of that choice, so a shortcut that lets too
  // much through shows up here.
  for (const TNameCase& c : cases) {
    TCardReading reading =
        Read("BEGIN:VCARD\nVERSION:3.0\nFN" + c.parameters + ":" + c.value + "\nEND:VCARD\n");
    ASSERT_EQ(reading.contacts.size(), 1u) << c.value;
    EXPECT_EQ(reading.contacts[0].formattedName, c.shown) << c.parameters << c.value;
  }
}

// A time is cut off at the T, and then the length of the date picks its form: "1980-5-24" has 9
// characters and fits none. Without a year, February is measured in the leap year 2000, so
// "--0229" holds while "1999-02-29" does not.
TEST(CardBirthday, ReadsTheFormsOfTheVersions) {
  const std::pair<const char*, std::optional<TBirthday>> cases[] = {
      {"19800524", TBirthday{1980, 5, 24}},
      {"1980-05-24", TBirthday{1980, 5, 24}},
      {"1980-05-24T10:00:00+02:00", TBirthday{1980, 5, 24}},
      {"19800524T100000Z", TBirthday{1980, 5, 24}},
      {"--0524", TBirthday{0, 5, 24}},
      {"--05-24", TBirthday{0, 5, 24}},
      {"--0229", TBirthday{0, 2, 29}},
      {"2000-02-29", TBirthday{2000, 2, 29}},
      {"1999-02-29", std::nullopt},
      {"1980-13-01", std::nullopt},
      {"1980-04-31", std::nullopt},
      {"1980", std::nullopt},
      {"--05", std::nullopt},
      {"---24", std::nullopt},
      {"1980-5-24", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, birthday] : cases) EXPECT_EQ(CardBirthday(text), birthday) << text;
}

TEST(ReadCards, ReadsManyCardsAndSkipsOnlyTheBrokenOne) {
  TCardReading reading = Read(
      "BEGIN:VCARD\nVERSION:3.0\nFN:Adam\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:3.0\nFN:Zlý\nnot a property\nEND:VCARD\n"
      "junk between cards\n"
      "BEGIN:VCARD\nVERSION:3.0\nORG:Jen firma\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:3.0\nFN:Eva\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:3.0\nFN:Zlý druhý\n\x01\nEND:VCARD\n");
  ASSERT_EQ(reading.contacts.size(), 2u);
  EXPECT_EQ(reading.contacts[0].formattedName, "Adam");
  EXPECT_EQ(reading.contacts[1].formattedName, "Eva");
  ASSERT_EQ(reading.warnings.size(), 1u);  // one a file
  EXPECT_EQ(reading.warnings[0].line, 8u);
  EXPECT_EQ(CardWarningText(reading.warnings[0]),
            "Kontakt v souboru lide/test.vcf na řádku 8 nelze přečíst: řádek karty není "
            "vlastnost (chybí název nebo dvojtečka).");
  TCardReading unended = Read("BEGIN:VCARD\nFN:Adam\nEND:VCARD\nBEGIN:VCARD\nFN:Bez konce\n");
  ASSERT_EQ(unended.warnings.size(), 1u);
  EXPECT_EQ(unended.warnings[0].line, 4u);
  EXPECT_EQ(unended.warnings[0].reason, "karta nemá konec (END:VCARD)");
}

// Uses the steady clock, which a change of the system time does not move. The bound on contacts is
// passed here so that the test of many cards knows where reading stops.
double SecondsToRead(const std::string& bytes, TCardReading& reading) {
  auto start = std::chrono::steady_clock::now();
  ReadCards(bytes, "x.vcf", reading, 100'000);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Hostile files: each is read in time by its length, and keeps no more
// than its limits. The bound is loose (seconds for megabytes), so that a
// quadratic reading fails and a slow machine does not.
TEST(ReadCards, HostileInputCostsTimeByItsLength) {
  // One FN folded a million times and never ended. Once the joined line passes kLongestCardLine
  // nothing more is appended, though the remaining folds are still walked over.
  std::string endlessFold = "BEGIN:VCARD\nFN:A";
  for (int i = 0; i < 1'000'000; ++i) endlessFold += "\n b";
  // PHOTO is not a property the reader takes, so its folds are skipped without being joined:
  // neither their length nor the bytes 01 and FF may spoil the card.
  std::string endlessPhoto = "BEGIN:VCARD\nFN:B\nPHOTO;ENCODING=b:";
  for (int i = 0; i < 1'000'000; ++i) endlessPhoto += "\n AAAAAAAA\x01\xFF";
  endlessPhoto += "\nEND:VCARD\n";
  std::string manyCards;
  for (int i = 0; i < 1'000'000; ++i) manyCards += "BEGIN:VCARD\nFN:C\nEND:VCARD\n";
  // Each soft break adds the six characters "=C3=A1" to one logical line, which outgrows the limit
  // by this other way of continuing.
  std::string softBreaks = "BEGIN:VCARD\nFN;QUOTED-PRINTABLE:";
  for (int i = 0; i < 1'000'000; ++i) softBreaks += "=C3=A1=\n";
  softBreaks += "x\nEND:VCARD\n";

  // A reading for each input, as contacts left from one would use up the bound of the next.
  TCardReading fold, photo, many, soft;
  EXPECT_LT(SecondsToRead(endlessFold, fold), 2.0);
  // The card has no END:VCARD, so it is never added.
  EXPECT_TRUE(fold.contacts.empty());
  EXPECT_LT(SecondsToRead(endlessPhoto, photo), 2.0);
  ASSERT_EQ(photo.contacts.size(), 1u);
  EXPECT_EQ(photo.contacts[0].formattedName, "B");
  EXPECT_LT(SecondsToRead(manyCards, many), 2.0);
  // Reading stops at the bound exactly, with most of the million cards still ahead.
  EXPECT_EQ(many.contacts.size(), 100'000u);
  EXPECT_LT(SecondsToRead(softBreaks, soft), 2.0);
  ASSERT_EQ(soft.warnings.size(), 1u);
  EXPECT_EQ(soft.warnings[0].line, 2u);
}

}  // namespace
}  // namespace kalmora
