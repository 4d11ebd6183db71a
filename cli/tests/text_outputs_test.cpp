#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cli/argument_error.h"
#include "cli/ics_lines.h"
#include "cli/note_command.h"
#include "cli/output_table.h"
#include "daylist/day_list.h"
#include "testing/settings_file.h"
#include "testing/test_folder.h"

namespace kalmora {
namespace {

// Saturday 26 December 2026, in the afternoon.
const TMoment kSaturday = MakeDate(2026, 12, 26) + 0.6;

std::string Settings(int listDays, int pastDays = 2) {
  testing::TSettingsFile settings;
  settings.listDays = listDays;
  settings.pastDays = pastDays;
  return settings.Text();
}

// A name-day file of 372 lines with the given texts in their slots.
std::string NameDays(const std::map<std::pair<int, int>, std::string>& texts) {
  std::string file;
  for (int month = 1; month <= 12; ++month)
    for (int day = 1; day <= 31; ++day) {
      auto slot = texts.find({month, day});
      file += (slot == texts.end() ? "" : slot->second) + "\n";
    }
  return file;
}

// The output of the arguments, as the command parses them.
TOutputWrite Parsed(const std::vector<std::string>& arguments) {
  return ParseTextCommand(arguments);
}

struct TResult {
  int status;
  std::string out, err;
};

// Each test runs in a working folder of its own.
class TextOutputs : public ::testing::Test {
 protected:
  void SetUp() override { folder_.ShipFiles("12\n26\nKoledy\n12\n24\nŠtědrý den\n0\n1\nNájem\n"); }

  TResult Run(std::vector<std::string> arguments, TMoment now = kSaturday) {
    TResult result;
    TTextOut out(result.out), err(result.err);
    result.status =
        RunTextOutput(Parsed(arguments), {folder_.Root(), CzechConventions(), now}, out, err);
    return result;
  }

  testing::TTestFolder folder_;

 private:
};

// What cannot be written is an error, whichever output it is: a user's
// script must not take a cut calendar for a whole one.
TEST_F(TextOutputs, AFullDiscIsAnErrorNotSuccess) {
  for (const char* output : {"--today", "--list", "--ics"}) {
    int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    std::string err;
    int status;
    {
      TTextOut out(full), errors(err);
      status = RunTextOutput(Parsed({output}), {folder_.Root(), CzechConventions(), kSaturday}, out,
                             errors);
    }
    ::close(full);
    EXPECT_EQ(status, 1) << output;
    EXPECT_EQ(err, "kalmora: výstup nelze zapsat: na disku není dost místa\n") << output;
  }
}

TEST_F(TextOutputs, TodayGivesTheNameDayAndTheNotes) {
  struct Case {
    TMoment now;
    std::string out;
  } cases[] = {
      {kSaturday, "Štěpán\nKoledy\n"},                   // a weekend day with a note
      {MakeDate(2026, 12, 22) + 0.1, "Šimon\n"},         // no note: one line
      {MakeDate(2027, 3, 1) + 0.9, "Bedřich\nNájem\n"},  // every first of a month
  };
  for (const auto& c : cases) {
    TResult result = Run({"--today"}, c.now);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
  }
  EXPECT_EQ(folder_.Listing(), "poznamky.ini svatky.ini");  // no setup.ini was made
}

// A sync tool's conflict copy: the outputs read the file as it is, merge
// nothing, and say on one line of standard error which copies wait.
TEST_F(TextOutputs, ConflictCopiesAreReadAroundAndSaidOnOneLine) {
  folder_.Write("poznamky.sync-conflict-20261226-101500-ABCDEFG.ini", "12\n26\nJinde\n-1\n");
  folder_.Write("setup (conflicted copy 2026-12-26 101500).ini", "");
  TResult result = Run({"--today"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Štěpán\nKoledy\n");
  EXPECT_EQ(result.err,
            "kalmora: ve složce čekají konfliktní kopie ze synchronizace (setup (conflicted copy "
            "2026-12-26 101500).ini, poznamky.sync-conflict-20261226-101500-ABCDEFG.ini); okno "
            "poznámky sloučí, ostatní ukáže\n");
  EXPECT_EQ(folder_.Read("poznamky.sync-conflict-20261226-101500-ABCDEFG.ini"),
            "12\n26\nJinde\n-1\n");
}

TEST_F(TextOutputs, FindIgnoresCaseAndDiacriticsInCalendarOrder) {
  folder_.Write("svatky.ini", NameDays({{{1, 2}, "Karina"},
                                        {{5, 3}, "Jan, Šárka"},
                                        {{10, 21}, "Šárka"},
                                        {{2, 29}, "Horymír"},
                                        {{2, 30}, "Šárka na 30. února"},
                                        {{7, 7}, "Ma\U000E0100rie"}}));
  struct Case {
    const char* text;
    const char* out;
  } cases[] = {
      {"sarka", "3.5. Jan, Šárka\n21.10. Šárka\n"},
      {"ŠÁRKA", "3.5. Jan, Šárka\n21.10. Šárka\n"},
      {"šárka", "3.5. Jan, Šárka\n21.10. Šárka\n"},
      {"horymir", "29.2. Horymír\n"},  // 29 February counts, 30 February does not
      {"n, s", "3.5. Jan, Šárka\n"},
      {"marie", "7.7. Ma\U000E0100rie\n"},  // a mark of another plane goes too
      {"Petr", ""},
  };
  for (const auto& c : cases) {
    TResult result = Run({"--find", c.text});
    EXPECT_EQ(result.status, 0) << c.text;
    EXPECT_EQ(result.out, c.out) << c.text;
  }
  std::filesystem::remove(folder_.Path("poznamky.ini"));  // --find needs no notes
  EXPECT_EQ(Run({"--find", "karina"}).out, "2.1. Karina\n");
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The public holidays as days off ("*"), each with the law's name in the
// last field, around Easter 2027 and 2026 and on 28.9. and 17.11.; the
// movable ones also by name in the name-day field, which the name-day file
// cannot hold; in 2015, before the law made it a holiday, Velký pátek is a
// working day and has no name.
TEST_F(TextOutputs, PublicHolidaysAreDaysOffWithTheirNames) {
  struct {
    TMoment now;
    const char* rows;
    std::vector<std::string> lines;
  } cases[] = {
      {MakeDate(2027, 3, 27) + 0.5,
       "6",
       {"\t2027-03-25\tMarián\t\t", "*\t2027-03-26\tEmanuel, Velký pátek\t\tVelký pátek",
        ">\t2027-03-27\tDita\t\t", "*\t2027-03-28\tSoňa\t\t",
        "*\t2027-03-29\tTaťána, Velikonoční pondělí\t\tVelikonoční pondělí",
        "\t2027-03-30\tArnošt\t\t"}},
      {MakeDate(2026, 4, 4) + 0.5,
       "6",
       {"\t2026-04-02\tErika\t\t", "*\t2026-04-03\tRichard, Velký pátek\t\tVelký pátek",
        ">\t2026-04-04\tIvana\t\t", "*\t2026-04-05\tMiroslava\t\t",
        "*\t2026-04-06\tVendula, Velikonoční pondělí\t\tVelikonoční pondělí",
        "\t2026-04-07\tHeřman, Hermína\t\t"}},
      {MakeDate(2015, 4, 4) + 0.5,
       "6",
       {"\t2015-04-02\tErika\t\t", "\t2015-04-03\tRichard\t\t", ">\t2015-04-04\tIvana\t\t",
        "*\t2015-04-05\tMiroslava\t\t",
        "*\t2015-04-06\tVendula, Velikonoční pondělí\t\tVelikonoční pondělí",
        "\t2015-04-07\tHeřman, Hermína\t\t"}},
      {MakeDate(2027, 9, 29) + 0.5,
       "3",
       {"\t2027-09-27\tJonáš\t\t", "*\t2027-09-28\tVáclav\t\tDen české státnosti",
        ">\t2027-09-29\tMichal\t\t"}},
      {MakeDate(2027, 11, 19) + 0.5,
       "3",
       {"*\t2027-11-17\tMahulena\t\tDen boje za svobodu a demokracii a Mezinárodní den "
        "studentstva",
        "\t2027-11-18\tRomana\t\t", ">\t2027-11-19\tAlžběta\t\t"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Lines(Run({"--list", "--tsv", c.rows}, c.now).out), c.lines) << c.lines[0];
  // --today: the name-day field as it was; the notes stay the second line.
  EXPECT_EQ(Run({"--today"}, MakeDate(2027, 3, 26) + 0.5).out, "Emanuel, Velký pátek\n");
  // --ics: the name-day event as it was, the movable name in its summary,
  // its comma escaped as RFC 5545 wants; each holiday an event of its own.
  std::string ics = Run({"--ics", "6"}, MakeDate(2027, 3, 27) + 0.5).out;
  EXPECT_NE(ics.find("SUMMARY:Svátek: Emanuel\\, Velký pátek\r\n"), std::string::npos) << ics;
  EXPECT_NE(ics.find("SUMMARY:Svátek: Taťána\\, Velikonoční pondělí\r\n"), std::string::npos);
  EXPECT_NE(ics.find("BEGIN:VEVENT\r\nUID:2027-03-29-holiday@kalmora\r\nDTSTAMP:"),
            std::string::npos);
  EXPECT_NE(ics.find("DTSTART;VALUE=DATE:20270329\r\nDTEND;VALUE=DATE:20270330\r\n"
                     "SUMMARY:Velikonoční pondělí\r\n"
                     "DESCRIPTION:Ostatní svátek\\, den pracovního klidu\r\n"),
            std::string::npos);
  std::string statehood = Run({"--ics", "3"}, MakeDate(2027, 9, 29) + 0.5).out;
  EXPECT_NE(statehood.find("SUMMARY:Den české státnosti\r\n"
                           "DESCRIPTION:Státní svátek\\, den pracovního klidu\r\n"),
            std::string::npos)
      << statehood;
  // --find searches the name days alone.
  EXPECT_EQ(Run({"--find", "velky patek"}).out, "");
}

// A day's UID is FNV-1a (64 bits) of its date, its name-day field and its
// joined notes, each ended by 0xFF: the same bytes on every run and in every
// version, so that a subscribed calendar keeps its events. The literals are
// the hash computed apart from the program.
TEST_F(TextOutputs, IcsUidsHashTheDateAndItsTexts) {
  folder_.ShipFiles("12\n26\nKoledy\n12\n24\nŠtědrý den\n0\n0\nDenně; a, b\\c " +
                    [] {
                      std::string accents;
                      for (int i = 0; i < 40; ++i) accents += "ž";
                      return accents;
                    }() +
                    std::string(50, 'x') + "\n");
  auto uids = [](const std::string& ics) {
    std::vector<std::string> found;
    for (std::size_t at = ics.find("\r\nUID:"); at != std::string::npos;
         at = ics.find("\r\nUID:", at + 1))
      found.push_back(ics.substr(at + 6, ics.find('\r', at + 2) - at - 6));
    return found;
  };
  EXPECT_EQ(uids(Run({"--ics", "3"}).out),
            (std::vector<std::string>{
                "2026-12-24-98c1f36881f54b48@kalmora", "2026-12-24-holiday@kalmora",
                "2026-12-25-7affb28c080becf9@kalmora", "2026-12-25-holiday@kalmora",
                "2026-12-26-5ccbbaba3aabc938@kalmora", "2026-12-26-holiday@kalmora"}));
  // A movable holiday's name is part of the name-day field.
  EXPECT_EQ(uids(Run({"--ics", "1"}, MakeDate(2027, 3, 28) + 0.5).out),
            (std::vector<std::string>{"2027-03-26-c7c411344bbc8fc8@kalmora",
                                      "2027-03-26-holiday@kalmora"}));
}

// Plain --list: the notes of every row start in one column, Easter's rows,
// whose name-day field carries a holiday, included; a holiday's name comes
// last, in brackets, unless the name-day file already gives it.
TEST_F(TextOutputs, ListKeepsItsColumnsOnHolidayRows) {
  folder_.Write("poznamky.ini", "3\n26\nPomlázka\n3\n29\nVýlet\n3\n30\nÚklid\n3\n28\nHody\n");
  std::vector<std::string> rows = Lines(Run({"--list", "6"}, MakeDate(2027, 3, 27) + 0.5).out);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], "   25.3.  Marián");
  EXPECT_TRUE(rows[1].starts_with("*  26.3.  Emanuel, Velký pátek  ")) << rows[1];
  EXPECT_TRUE(rows[1].ends_with("  Pomlázka")) << rows[1];  // no bracket: the field names it
  EXPECT_TRUE(rows[3].ends_with("  Hody")) << rows[3];
  EXPECT_TRUE(rows[4].ends_with("  Výlet")) << rows[4];
  EXPECT_TRUE(rows[5].ends_with("  Úklid")) << rows[5];
  // The column of a text on a row, in characters.
  auto columnOf = [](const std::string& row, const std::string& text) {
    std::string_view before = std::string_view(row).substr(0, row.rfind(text));
    return std::count_if(before.begin(), before.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  };
  long notes = columnOf(rows[5], "Úklid");
  EXPECT_EQ(columnOf(rows[1], "Pomlázka"), notes);
  EXPECT_EQ(columnOf(rows[3], "Hody"), notes);
  EXPECT_EQ(columnOf(rows[4], "Výlet"), notes);

  std::vector<std::string> autumn = Lines(Run({"--list", "3"}, MakeDate(2027, 9, 29) + 0.5).out);
  ASSERT_EQ(autumn.size(), 3u);
  EXPECT_TRUE(autumn[1].starts_with("*  28.9.  Václav  ")) << autumn[1];
  EXPECT_TRUE(autumn[1].ends_with("  [Den české státnosti]")) << autumn[1];
  EXPECT_EQ(columnOf(autumn[1], "[Den"), notes);  // without notes, in the notes' column
}

// A holiday whose name-day line is empty names its day alone, in every
// output: the row shows it, and --ics has the day's event as any named day
// has, beside the holiday's own; a day with neither a name nor a note has
// none.
TEST_F(TextOutputs, AHolidayOnAnEmptyNameDayLineIsNamedAndAnEvent) {
  folder_.Write("svatky.ini", NameDays({{{3, 25}, "Marián"}}));
  folder_.Write("poznamky.ini", "-1\n");
  const TMoment saturday = MakeDate(2027, 3, 27) + 0.5;
  EXPECT_EQ(Run({"--list", "--tsv", "3"}, saturday).out,
            "\t2027-03-25\tMarián\t\t\n*\t2027-03-26\tVelký pátek\t\tVelký pátek\n"
            ">\t2027-03-27\t\t\t\n");
  std::string ics = Run({"--ics", "3"}, saturday).out;
  // Each event's first day and summary.
  std::vector<std::string> events;
  for (std::size_t at = ics.find("DTSTART;VALUE=DATE:"); at != std::string::npos;
       at = ics.find("DTSTART;VALUE=DATE:", at + 1)) {
    std::size_t summary = ics.find("SUMMARY:", at) + 8;
    events.push_back(ics.substr(at + 19, 8) + " " +
                     ics.substr(summary, ics.find("\r\n", summary) - summary));
  }
  EXPECT_EQ(events,
            (std::vector<std::string>{"20270325 Svátek: Marián", "20270326 Svátek: Velký pátek",
                                      "20270326 Velký pátek"}))
      << ics;
}

TEST_F(TextOutputs, ListShowsTheWindowsRowsInColumns) {
  TResult result = Run({"--list", "5"});
  EXPECT_EQ(result.status, 0);
  std::vector<std::string> rows = Lines(result.out);
  ASSERT_EQ(rows.size(), 5u);
  // Two past days, public holidays both; today (a Saturday and a holiday:
  // the today marker wins); the weekend. The holiday's name comes after the
  // notes, unless the name-day file gives it.
  EXPECT_TRUE(rows[0].starts_with("* 24.12.  Adam, Eva  ")) << rows[0];
  EXPECT_EQ(rows[1], "* 25.12.  1. svátek vánoční");
  EXPECT_TRUE(rows[2].starts_with("> 26.12.  Štěpán  ")) << rows[2];
  EXPECT_TRUE(rows[0].ends_with("  Štědrý den  [Štědrý den]")) << rows[0];
  EXPECT_TRUE(rows[2].ends_with("  Koledy  [2. svátek vánoční]")) << rows[2];
  EXPECT_EQ(rows[3], "* 27.12.  Žaneta");
  EXPECT_EQ(rows[4], "  28.12.  Bohumila");
  // The notes of different rows start in one column.
  auto notesColumn = [](const std::string& row, const std::string& notes) {
    std::string_view before = std::string_view(row).substr(0, row.rfind(notes));
    return std::count_if(before.begin(), before.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  };
  EXPECT_EQ(notesColumn(rows[0], "Štědrý den  ["), notesColumn(rows[2], "Koledy"));

  TResult tsv = Run({"--list", "--tsv", "4"});
  EXPECT_EQ(Lines(tsv.out),
            (std::vector<std::string>{"*\t2026-12-24\tAdam, Eva\tŠtědrý den\tŠtědrý den",
                                      "*\t2026-12-25\t1. svátek vánoční\t\t1. svátek vánoční",
                                      ">\t2026-12-26\tŠtěpán\tKoledy\t2. svátek vánoční",
                                      "*\t2026-12-27\tŽaneta\t\t"}));
}

TEST_F(TextOutputs, ListTakesAnyCountAndTheSettingsOfTheFolder) {
  EXPECT_EQ(Run({"--list", "0"}).out, "");
  EXPECT_EQ(Lines(Run({"--list", "400"}).out).size(), 367u);  // beyond the list's end
  EXPECT_EQ(Lines(Run({"--list"}).out).size(), 367u);         // the defaults in memory
  folder_.Write("setup.ini", Settings(10, 0));
  std::vector<std::string> rows = Lines(Run({"--list"}).out);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_TRUE(rows[0].starts_with("> 26.12.  Štěpán")) << rows[0];  // today first
}

// Counts the lines written and keeps the last one, so that millions of rows
// need no memory.
struct TLastLine {
  long lines = 0;
  std::string last, current;

  void Take(std::string_view block) {
    for (char c : block) {
      if (c == '\n') {
        ++lines;
        last = current;
        current.clear();
      } else {
        current += c;
      }
    }
  }
};

TEST_F(TextOutputs, TheAbsurdListEndsWithTheWindowsErrorAfterItsRows) {
  folder_.Write("setup.ini", Settings(2147483647));
  TLastLine rows;
  TTextOut out([&rows](std::string_view block) { rows.Take(block); });
  std::string errText;
  TTextOut err(errText);
  int status =
      RunTextOutput(Parsed({"--list"}), {folder_.Root(), CzechConventions(), kSaturday}, out, err);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(errText, "Invalid argument to date encode.\n");
  EXPECT_EQ(rows.lines, BuildableRowCount({-2, 2147483647}, kSaturday));
  EXPECT_EQ(rows.last.substr(0, 9), "  31.12. ");
}

// The calendar's last day is an event too, though its next day is beyond
// any date; then the list fails as the window's does.
TEST_F(TextOutputs, TheLastDayOfTheCalendarLastsOneDay) {
  folder_.Write("setup.ini", Settings(5));
  TResult result = Run({"--ics"}, MakeDate(9999, 12, 30) + 0.5);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Invalid argument to date encode.\n");
  std::string last = result.out.substr(result.out.rfind("BEGIN:VEVENT"));
  EXPECT_NE(last.find("\r\nDTSTART;VALUE=DATE:99991231\r\nDURATION:P1D\r\n"), std::string::npos)
      << last;
  EXPECT_EQ(last.find("DTEND"), std::string::npos) << last;
  EXPECT_NE(last.find("SUMMARY:Svátek: Silvestr\r\n"), std::string::npos) << last;
  EXPECT_TRUE(result.out.ends_with("END:VEVENT\r\nEND:VCALENDAR\r\n"));
  EXPECT_NE(result.out.find("DTSTART;VALUE=DATE:99991230\r\nDTEND;VALUE=DATE:99991231\r\n"),
            std::string::npos);
}

TEST_F(TextOutputs, ErrorsAreTheBoxsTextsAndWriteNothing) {
  std::filesystem::remove(folder_.Path("poznamky.ini"));
  for (const char* option : {"--today", "--list", "--ics"}) {
    TResult result = Run({option});
    EXPECT_EQ(result.status, 1) << option;
    EXPECT_EQ(result.err, "File not found.\nSoubor: " + folder_.Path("poznamky.ini") + "\n")
        << option;
  }
  folder_.Write("poznamky.ini", "-1\n");
  folder_.Write("setup.ini", "a\n367\nb\n213\nc\n2\nd\n12\ne\n300\nf\n10000\ng\n31.2.2000\n");
  EXPECT_EQ(Run({"--today"}).err, "'31.2.2000' is not a valid date.\nSoubor: " +
                                      folder_.Path("setup.ini") + ", řádek 14\n");
  EXPECT_EQ(folder_.Listing(), "poznamky.ini setup.ini svatky.ini");
}

// A bad line is named on the second line, after its file.
TEST_F(TextOutputs, AnErrorOfALineNamesTheLine) {
  struct Case {
    const char* file;
    std::string bytes;
    const char* line;
  } cases[] = {
      {"setup.ini", "a\n367\nb\n213\nc\n2 dny\nd\ntucet\n", "8"},
      {"poznamky.ini", "12\n24\nŠtědrý den\n1227Z editoru12\n-1\n", "4"},
  };
  for (const auto& c : cases) {
    folder_.ShipFiles("-1\n");
    folder_.Write("setup.ini", Settings(367));
    std::string path = folder_.Write(c.file, c.bytes);
    TResult result = Run({"--today"});
    EXPECT_EQ(result.status, 1) << c.file;
    EXPECT_EQ(result.err, "Invalid numeric input.\nSoubor: " + path + ", řádek " + c.line + "\n")
        << c.file;
  }
}

// Whether a text holds a control character that a terminal or a calendar
// would act on: C0 but the line ends of `allowed` and the tab, DEL, and C1
// as UTF-8 (C2 80 to C2 9F).
bool HoldsControls(const std::string& text, std::string_view allowed) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\t' && allowed.find(text[i]) == std::string_view::npos) ||
        byte == 0x7F)
      return true;
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F)
      return true;
  }
  // The characters that turn the direction of what follows (Unicode's
  // Bidi_Control list), or end a line or a paragraph, where a terminal does
  // not expect it.
  for (std::string_view turning :
       {"\u061C", "\u200E", "\u200F", "\u202A", "\u202B", "\u202C", "\u202D", "\u202E", "\u2066",
        "\u2067", "\u2068", "\u2069", "\u2028", "\u2029"})
    if (text.find(turning) != std::string_view::npos) return true;
  return false;
}

TEST_F(TextOutputs, ControlAndDirectionCharactersOfTheFilesShowAsReplacementCharacters) {
  const std::string names = std::string(
                                "A\x1b[2JB\x01\x7F\tC\xC2\x9B"
                                "D\0E",
                                15) +
                            "\xC2\xA0"
                            "F\u202EG\u2066H\u2069\u2028I\u2029\u2027\u2065"
                            "J\u200EK\u200FL\u061CM\u200D\u061B";
  folder_.Write("svatky.ini", NameDays({{{12, 26}, names}, {{12, 27}, "Žaneta"}}));
  folder_.Write("poznamky.ini", "12\n26\nx\x1b]0;y\x07z\n-1\n");
  const std::string r = "\uFFFD";
  EXPECT_EQ(Run({"--today"}).out,
            "A" + r + "[2JB" + r + r + "\tC" + r + "D" + r +
                "E\xC2\xA0"
                "F" +
                r + "G" + r + "H" + r + r + "I" + r + "\u2027\u2065" +  // NBSP stays
                "J" + r + "K" + r + "L" + r + "M\u200D\u061B\n" +       // the joiner stays
                "x" + r + "]0;y" + r + "z\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string_view lineEnds;
  } cases[] = {{{"--today"}, "\n"},
               {{"--find", "b"}, "\n"},
               {{"--list", "3"}, "\n"},
               {{"--list", "3", "--tsv"}, "\n"},
               {{"--ics", "3"}, "\r\n"}};
  for (const auto& c : cases) {
    TResult result = Run(c.arguments);
    EXPECT_EQ(result.status, 0) << c.arguments[0];
    EXPECT_NE(result.out.find("[2J"), std::string::npos) << c.arguments[0];
    EXPECT_FALSE(HoldsControls(result.out, c.lineEnds)) << c.arguments[0] << ": " << result.out;
  }
  folder_.Write("setup.ini", "a\n367\nb\n213\nc\n2\nd\n12\ne\n300\nf\n10000\ng\n\x1b[2J\n");
  EXPECT_EQ(Run({"--today"}).err, "'" + r + "[2J' is not a valid date.\nSoubor: " +
                                      folder_.Path("setup.ini") + ", řádek 14\n");
}

// Each wrong argument is named, with what is wrong with it.
TEST(ParseTextCommand, NamesTheWrongArgument) {
  using Arguments = std::vector<std::string>;
  const std::string kAlarmTimes = "počet dní, hodin nebo minut do jednoho roku: 1d, 6h, 30m)";
  struct Case {
    Arguments arguments;
    std::string message;
  } cases[] = {
      {{"--today", "x"}, "--today: nadbytečný argument x"},
      {{"--today", "--json", "x"}, "--today: nadbytečný argument x"},
      {{"--today", "x", "--json"}, "--today: nadbytečný argument x"},
      {{"--find"}, "--find: chybí hledaný text"},
      {{"--find", ""}, "--find: chybí hledaný text"},
      {{"--find", "a", "b"}, "--find: nadbytečný argument b"},
      {{"--list", "abc"}, "--list: abc není počet řádků"},
      {{"--list", "-1"}, "--list: -1 není počet řádků"},
      {{"--list", "5x"}, "--list: 5x není počet řádků"},
      {{"--list", "99999999999999999999"}, "--list: 99999999999999999999 není počet řádků"},
      {{"--ics", "\x1b[2J"}, "--ics: \uFFFD[2J není počet řádků"},
      {{"--list", "1", "2"}, "--list: nadbytečný argument 2"},
      {{"--list", "--tsv", "--tsv"}, "--list: nadbytečný argument --tsv"},
      {{"--list", "--bogus"}, "neznámá volba --bogus"},
      {{"--ics", "--tsv"}, "--tsv patří jen k --list"},
      {{"--list", "--alarm", "1d"}, "--list: nadbytečný argument --alarm"},
      {{"--ics", "--alarm"}, "--alarm: chybí doba (například 1d, 6h, 30m)"},
      {{"--ics", "--alarm", "1d", "--alarm", "2d"}, "--ics: nadbytečný argument --alarm"},
      {{"--ics", "--alarm", "2w"}, "--alarm: 2w není doba (" + kAlarmTimes},
      {{"--ics", "--alarm", "d"}, "--alarm: d není doba (" + kAlarmTimes},
      {{"--ics", "--alarm", "-1d"}, "--alarm: -1d není doba (" + kAlarmTimes},
      {{"--ics", "--alarm", "367d"}, "--alarm: 367d není doba (" + kAlarmTimes},
      {{"--ics", "--alarm", "99999999999h"}, "--alarm: 99999999999h není doba (" + kAlarmTimes},
      {{"--other"}, "neznámá volba --other"},
  };
  for (const auto& c : cases) {
    try {
      Parsed(c.arguments);
      ADD_FAILURE() << c.message << ": taken";
    } catch (const TArgumentError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

TEST(ParseAddRequest, SaysWhatIsWrong) {
  using Arguments = std::vector<std::string>;
  struct Case {
    Arguments arguments;
    const char* message;
  } cases[] = {
      {{}, "--add: chybí datum a text poznámky"},
      {{"24.12."}, "--add: chybí text poznámky"},
      {{"30.2.", "x"}, "30.2. není den v roce"},
      {{"1.13.", "x"}, "1.13. není den v roce"},
      {{"24.12", "x"}, "--add: 24.12 není datum ve tvaru D.M. (například 24.12.)"},
      {{"zítra", "x"}, "--add: zítra není datum ve tvaru D.M. (například 24.12.)"},
      {{"24.12.", "Štědrý", "den"},
       "--add: nadbytečný argument den (text s mezerami patří do uvozovek)"},
      {{"24.12.", "  "}, "--add: text poznámky je prázdný"},
      {{"24.12.", "\xE8"}, "--add: text poznámky není v UTF-8"},
      {{"24.12.", "a\tb"}, "--add: text poznámky obsahuje řídicí znak"},
  };
  for (const auto& c : cases) {
    try {
      ParseAddRequest(c.arguments);
      ADD_FAILURE() << c.message << ": taken";
    } catch (const TArgumentError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  tpoznamka note = ParseAddRequest({"1.0.", "Nájem"});
  EXPECT_EQ(note.day, TDay{1});
  EXPECT_EQ(note.month, kEveryMonth);
  EXPECT_EQ(note.text, "Nájem");
}

// A notes file that cannot be read takes no note, and says where it fails.
TEST(AddCommand, NamesTheBadLineOfTheNotes) {
  testing::TTestFolder folder;
  const std::string bytes = "12\r\n24\r\nx\r\n\r\n1227Z editoru12\r\n-1\r\n";
  std::string path = folder.Write("poznamky.ini", bytes);
  std::string errText;
  TTextOut err(errText);
  std::string outText;
  TTextOut out(outText);
  EXPECT_EQ(RunTextOutput(Parsed({"--add", "1.1.", "Nový rok"}),
                          {folder.Root(), CzechConventions(), kSaturday}, out, err),
            1);
  EXPECT_EQ(outText, "");
  EXPECT_EQ(errText, "Invalid numeric input.\nSoubor: " + path + ", řádek 5\n");
  EXPECT_EQ(folder.Read("poznamky.ini"), bytes);
}

// Unfolds a folded content line, checking that every physical line is at
// most 75 octets and valid UTF-8 by itself.
std::string Unfolded(const std::string& folded) {
  std::string unfolded;
  std::istringstream in(folded);
  bool first = true;
  for (std::string part; std::getline(in, part); first = false) {
    EXPECT_FALSE(part.empty());
    EXPECT_EQ(part.back(), '\r');
    part.pop_back();
    EXPECT_LE(part.size(), 75u);
    QByteArray bytes(part.data(), static_cast<qsizetype>(part.size()));
    EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes) << "a line cut inside a character";
    unfolded += first ? part : part.substr(1);
  }
  return unfolded;
}

TEST(Ics, EscapesTextsAndFoldsLongLinesBetweenCharacters) {
  EXPECT_EQ(IcsText("a,b;c\\d"), "a\\,b\\;c\\\\d");
  for (std::size_t lead = 60; lead < 80; ++lead) {
    std::string line = "SUMMARY:" + std::string(lead, 'x') + "ščř€𝐀" + std::string(80, 'y');
    EXPECT_EQ(Unfolded(IcsLine(line)), line) << lead;
  }
  EXPECT_EQ(IcsLine("END:VEVENT"), "END:VEVENT\r\n");
}

// A text written in pieces as it comes is escaped and folded as one line:
// each line as full as 75 octets allow without cutting a character or an
// escape, the control character shown as U+FFFD, the tab kept.
TEST(Ics, WritesATextInPiecesAsTheWholeLine) {
  std::string text, escaped;
  for (int i = 0; i < 40; ++i) {
    text += "Šárka, ž;x\\\t\x1b" + std::string(i % 7, 'y');
    escaped += "Šárka\\, ž\\;x\\\\\t\uFFFD" + std::string(i % 7, 'y');
  }
  std::string streamed;
  TTextOut out(streamed);
  TIcsLine line(out, "DESCRIPTION:");
  for (std::size_t at = 0; at < text.size(); at += 13) {
    std::size_t end = std::min(text.size(), at + 13);
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    line.PutText(text.substr(at, end - at));
    at = end - 13;
  }
  line.End();
  out.Flush();
  EXPECT_EQ(Unfolded(streamed), "DESCRIPTION:" + escaped);
  // No fold between a backslash and the character it escapes.
  EXPECT_EQ(streamed.find("\\\r\n "), std::string::npos);
  // Folded no earlier than it must be: a line but the last lacks less than
  // the longest unit it cannot cut (U+FFFD, three octets) to 75 octets.
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = streamed.find("\r\n", at)) != std::string::npos;
       at = end + 2)
    lines.push_back(streamed.substr(at, end - at));
  ASSERT_GT(lines.size(), 10u);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_GE(lines[i].size(), 73u) << i;
}

// Pieces of every length at every place on the line come out as a greedy
// fold of the text's units would lay them: a unit goes on the line when its
// octets fit, else on the next. The model is built from the units as they
// are written (escapes, U+FFFD for a control), not by the writer.
TEST(Ics, PiecesAtEveryPlaceOnTheLineFoldAsTheirUnits) {
  const std::pair<std::string, std::string> units[] = {{"a", "a"},
                                                       {"ž", "ž"},
                                                       {"€", "€"},
                                                       {"𝐀", "𝐀"},
                                                       {"§", "§"},
                                                       {",", "\\,"},
                                                       {"b", "b"},
                                                       {"\x1b", "\uFFFD"},
                                                       {"\t", "\t"},
                                                       {"\u200E", "\uFFFD"},
                                                       {"\xC2\x9B", "\uFFFD"}};
  std::vector<std::size_t> starts;  // where each unit of the text starts
  std::string text, expected = "DESCRIPTION:";
  std::size_t used = expected.size(), room = 75;
  for (std::size_t i = 0; i < 600; ++i) {
    const auto& [in, shown] = units[(i * 7 + i / std::size(units)) % std::size(units)];
    starts.push_back(text.size());
    text += in;
    if (used + shown.size() > room) {
      expected += "\r\n ";
      used = 0;
      room = 74;
    }
    expected += shown;
    used += shown.size();
  }
  expected += "\r\n";
  for (std::size_t length = 1; length <= 90; ++length) {
    std::string streamed;
    TTextOut out(streamed);
    TIcsLine line(out, "DESCRIPTION:");
    for (std::size_t unit = 0; unit < starts.size(); unit += length) {
      std::size_t end = unit + length < starts.size() ? starts[unit + length] : text.size();
      line.PutText(std::string_view(text).substr(starts[unit], end - starts[unit]));
    }
    line.End();
    out.Flush();
    EXPECT_EQ(streamed, expected) << length << " units a piece";
  }
}

}  // namespace
}  // namespace kalmora
