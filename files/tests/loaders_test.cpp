/*
 * Tests the loaders of settings, name days and notes against real files: bytes are written into a
 * test folder, loaded, and compared by what came out, by the error's text or by what is left on
 * disk. Small helpers turn loaded objects and caught errors into strings, so that one comparison
 * covers many fields. Loads that need other rights, a resource limit or their own memory figure
 * run in a child process, whose outcome comes back as "ok", "skipped" or the error's text.
 */
#include "files/loaders.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "daylist/errors.h"
#include "daylist/tests/us_conventions.h"
#include "files/file_error.h"
#include "files/line_reader.h"
#include "files/note_lines.h"
#include "testing/note_items.h"
#include "testing/settings_file.h"
#include "testing/test_folder.h"

namespace kalmora {
namespace {

using testing::UsConventions;

using testing::DropRoot;
using testing::InChild;
using testing::TTestFolder;

const TMoment kNow = MakeDate(2026, 12, 22) + 0.5;

const std::string& kDefaultFile = testing::kDefaultSettingsFile;

// Fields start with values the default file does not hold, so one that a load left alone shows up
// as -1 or the year 1.
TSettings Scrambled() { return {-1, -1, -1, -1, -1, -1, MakeDate(1, 1, 1)}; }

std::string Values(const TSettings& s) {
  return std::to_string(s.listDays) + " " + std::to_string(s.windowHeight) + " " +
         std::to_string(s.pastDays) + " " + std::to_string(s.watchDays) + " " +
         std::to_string(s.notesColumnWidth) + " " + std::to_string(s.autoCloseMs);
}

// Only an exception of type Error, or derived from it, becomes text; one of another type passes
// through and fails the test. So the template argument checks the kind of error and the comparison
// its message.
template <typename Error>
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.what();
  }
  return "no error";
}

// The two loads take different paths: the first finds no file, writes the defaults and must return
// them too; the second parses what the first wrote and must leave its bytes as they were.
TEST(LoadSettings, CreatesTheDefaultFileAndReadsItBack) {
  TTestFolder folder;
  TSettings created = Scrambled();
  LoadSettings(folder.Path("setup.ini"), CzechConventions(), kNow, created);
  EXPECT_EQ(folder.Read("setup.ini"), kDefaultFile);
  EXPECT_EQ(folder.Listing(), "setup.ini");
  EXPECT_EQ(Values(created), "367 213 2 12 300 10000");
  EXPECT_EQ(created.birthday, MakeDate(2000, 1, 1));

  TSettings read = Scrambled();
  LoadSettings(folder.Path("setup.ini"), CzechConventions(), kNow, read);
  EXPECT_EQ(Values(read), Values(created));
  EXPECT_EQ(read.birthday, created.birthday);
  EXPECT_EQ(folder.Read("setup.ini"), kDefaultFile);
}

// Labels are skipped whatever they say, an empty line among them, and a number is the first word
// of its line after leading blanks. So "\n  400 dni" gives 400, "-3 a" under an empty label gives
// -3 and "$100" gives 256. The birthday's line needs no line end.
TEST(LoadSettings, ReadsValuesUnderAnyLabels) {
  TTestFolder folder;
  folder.Write("setup.ini",
               "\n  400 dni\nvyska\n\t250\nx\n0\n\n-3 a\nsirka\n$100\nms\n+0\nnarozeniny\n"
               "24.12.1980");
  TSettings settings = Scrambled();
  LoadSettings(folder.Path("setup.ini"), CzechConventions(), kNow, settings);
  EXPECT_EQ(Values(settings), "400 250 0 -3 256 0");
  EXPECT_EQ(settings.birthday, MakeDate(1980, 12, 24));
}

// The numbers go into the settings one by one: 100 and 200 are stored, "3x" throws, and the four
// fields from the third on keep their -1.
TEST(LoadSettings, KeepsTheValuesReadBeforeABadOne) {
  TTestFolder folder;
  folder.Write("setup.ini", "a\n100\nb\n200\nc\n3x\nd\n4\n");
  TSettings settings = Scrambled();
  EXPECT_EQ(ErrorOf<TFileError>([&] {
              LoadSettings(folder.Path("setup.ini"), CzechConventions(), kNow, settings);
            }),
            "Invalid numeric input");
  EXPECT_EQ(Values(settings), "100 200 -1 -1 -1 -1");
}

// Six pairs of label and number come before the birthday's label, and they must be stored before
// the date is judged. In an empty file each missing number reads as 0 and the missing date as an
// empty text, hence "0 0 0 0 0 0" and ''. The date is quoted with the blanks its line holds.
TEST(LoadSettings, ABadOrMissingBirthdayFailsAfterTheNumbers) {
  const std::string numbers = "a\n1\nb\n2\nc\n3\nd\n4\ne\n5\nf\n6\ng\n";
  const std::string longDigits(70000, '1');  // longer than a read's buffer
  struct Case {
    std::string bytes;
    const char* values;
    std::string message;
  } cases[] = {
      {"", "0 0 0 0 0 0", "'' is not a valid date"},
      {"a\n1\nb\n2\nc\n3\nd\n4\ne\n5\nf\n6\ng\n 31.2.2000 \n", "1 2 3 4 5 6",
       "' 31.2.2000 ' is not a valid date"},
      {"a\n1\nb\n2\nc\n3\nd\n4\ne\n5\nf\n6\ng\n\xE8"
       "ervenec\n",
       "1 2 3 4 5 6", "'červenec' is not a valid date"},  // a Windows-1250 text, shown as UTF-8
      {numbers + "\xE8" + longDigits + "\r\r\n", "1 2 3 4 5 6",
       "'č" + longDigits + "' is not a valid date"},  // its CRs dropped
  };
  for (const auto& c : cases) {
    TTestFolder folder;
    folder.Write("setup.ini", c.bytes);
    TSettings settings = Scrambled();
    EXPECT_EQ(ErrorOf<TDateError>([&] {
                LoadSettings(folder.Path("setup.ini"), CzechConventions(), kNow, settings);
              }),
              c.message);
    EXPECT_EQ(Values(settings), c.values);
    EXPECT_EQ(folder.Read("setup.ini"), c.bytes);  // never rewritten
  }
}

// Under a locale that writes dates otherwise (en_US: 12/24/1980), the file
// Kalmora writes reads back: the birthday is day.month.year, as its label says.
TEST(LoadSettings, CreatesAndReadsBackTheFileUnderALocaleOfAnotherDateForm) {
  TTestFolder folder;
  TSettings created = Scrambled();
  LoadSettings(folder.Path("setup.ini"), UsConventions(), kNow, created);
  EXPECT_EQ(folder.Read("setup.ini"), kDefaultFile);
  EXPECT_EQ(Values(created), "367 213 2 12 300 10000");
  EXPECT_EQ(created.birthday, MakeDate(2000, 1, 1));

  folder.Write("setup.ini", "a\n1\nb\n2\nc\n3\nd\n4\ne\n5\nf\n6\ng\n24.12.1980\n");
  TSettings read = Scrambled();
  LoadSettings(folder.Path("setup.ini"), UsConventions(), kNow, read);
  EXPECT_EQ(read.birthday, MakeDate(1980, 12, 24));
  TSettings readOnly = Scrambled();
  ReadSettingsOrDefaults(folder.Path("missing.ini"), UsConventions(), kNow, readOnly);
  EXPECT_EQ(readOnly.birthday, MakeDate(2000, 1, 1));
}

TEST(LoadSettings, RefusesAFolderOfThatNameWithoutTouchingIt) {
  TTestFolder folder;
  std::filesystem::create_directory(folder.Path("setup.ini"));
  TSettings settings = Scrambled();
  EXPECT_EQ(ErrorOf<TFileError>([&] {
              LoadSettings(folder.Path("setup.ini"), CzechConventions(), kNow, settings);
            }),
            "File access denied");
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path("setup.ini")));
}

// A link to nothing: creating the file would put it wherever the link
// points, and taking the defaults silently would hide why nothing sticks.
TEST(LoadSettings, ADanglingLinkOfThatNameIsAnInvalidFilename) {
  TTestFolder folder, elsewhere;
  // The first target lies in an existing folder, where creating through the link would succeed;
  // the second in a missing one, where it would fail. Both must give the same error.
  for (std::string target : {elsewhere.Path("setup.ini"), std::string("missing/setup.ini")}) {
    std::filesystem::remove(folder.Path("setup.ini"));
    std::filesystem::create_symlink(target, folder.Path("setup.ini"));
    TSettings settings = Scrambled();
    EXPECT_EQ(ErrorOf<TFileError>([&] {
                LoadSettings(folder.Path("setup.ini"), CzechConventions(), kNow, settings);
              }),
              "Invalid filename")
        << target;
    EXPECT_EQ(Values(settings), Values(Scrambled())) << target;
    EXPECT_EQ(folder.Listing(), "setup.ini") << target;
    EXPECT_EQ(elsewhere.Listing(), "") << target;
  }
}

TEST(LoadSettings, NeverEmptiesAnUnreadableFile) {
  TTestFolder folder;
  ::chmod(folder.Root().c_str(), 0777);
  // Mode 0777 lets the child create and replace files in the folder, so the refusal comes from the
  // file's own mode 0, and unchanged bytes show that no new file was written over it.
  folder.Write("setup.ini", kDefaultFile);
  ::chmod(folder.Path("setup.ini").c_str(), 0);
  // Root passes over file modes, so the load runs as another user, and in a child because the
  // test's own process could not take root back.
  std::string result = InChild(DropRoot, [&] {
    TSettings settings;
    LoadSettings(folder.Path("setup.ini"), CzechConventions(), kNow, settings);
  });
  if (result == "skipped") GTEST_SKIP() << "cannot drop to an unprivileged user";
  EXPECT_EQ(result, "File access denied");
  ::chmod(folder.Path("setup.ini").c_str(), 0644);
  EXPECT_EQ(folder.Read("setup.ini"), kDefaultFile);
}

TEST(LoadSettings, CannotCreateTheFileInAFolderWithoutWriteAccess) {
  TTestFolder folder;
  ::chmod(folder.Root().c_str(), 0555);
  std::string result = InChild(DropRoot, [&] {
    TSettings settings;
    LoadSettings(folder.Path("setup.ini"), CzechConventions(), kNow, settings);
  });
  if (result == "skipped") GTEST_SKIP() << "cannot drop to an unprivileged user";
  EXPECT_EQ(result, "File access denied");
  EXPECT_EQ(folder.Listing(), "");
}

TEST(LoadSettings, AWriteThatFailsHalfWayLeavesNoFile) {
  TTestFolder folder;
  // The default file is longer than 100 bytes, so the limit cuts its write short. SIGXFSZ is
  // ignored because its default action would kill the child; with it ignored the write fails with
  // EFBIG, which the message carries on top of kSystemErrorBase.
  auto limitFileSize = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100, 100};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  };
  std::string result = InChild(limitFileSize, [&] {
    TSettings settings;
    LoadSettings(folder.Path("setup.ini"), CzechConventions(), kNow, settings);
  });
  EXPECT_EQ(result, "I/O error " + std::to_string(kSystemErrorBase + EFBIG));
  EXPECT_EQ(folder.Listing(), "");
}

std::string NameDayLines(int count) {
  std::string lines;
  for (int i = 1; i <= count; ++i) lines += "line " + std::to_string(i) + "\n";
  return lines;
}

TEST(LoadNameDays, FillsTheSlotsInFileOrder) {
  TTestFolder folder;
  TNameDayTable table;
  LoadNameDays(folder.Write("svatky.ini", NameDayLines(372) + "line 373\n"), table);
  EXPECT_EQ(table.Slot(TDay{1}, TMonth{1}), "line 1");
  EXPECT_EQ(table.Slot(TDay{31}, TMonth{1}), "line 31");
  EXPECT_EQ(table.Slot(TDay{1}, TMonth{2}), "line 32");
  EXPECT_EQ(table.Slot(TDay{29}, TMonth{2}), "line 60");
  EXPECT_EQ(table.Slot(TDay{31}, TMonth{2}), "line 62");
  EXPECT_EQ(table.Slot(TDay{1}, TMonth{12}), "line 342");
  EXPECT_EQ(table.Slot(TDay{31}, TMonth{12}), "line 372");
}

TEST(LoadNameDays, EmptiesTheSlotsPastTheEndOfAShortFile) {
  TTestFolder folder;
  TNameDayTable table;
  table.Slot(TDay{31}, TMonth{12}) = "old";
  LoadNameDays(folder.Write("svatky.ini", NameDayLines(365)), table);
  EXPECT_EQ(table.Slot(TDay{29}, TMonth{2}),
            "line 60");  // a 365-line file shifts from 29 February on
  EXPECT_EQ(table.Slot(TDay{24}, TMonth{12}), "line 365");
  EXPECT_EQ(table.Slot(TDay{25}, TMonth{12}), "");
  EXPECT_EQ(table.Slot(TDay{31}, TMonth{12}), "");

  LoadNameDays(folder.Write("svatky.ini", ""), table);
  EXPECT_EQ(table.Slot(TDay{1}, TMonth{1}), "");
}

TEST(LoadNameDays, KeepsTheTableWhenTheFileIsMissing) {
  TTestFolder folder;
  TNameDayTable table;
  table.Slot(TDay{1}, TMonth{1}) = "old";
  EXPECT_EQ(ErrorOf<TFileError>([&] { LoadNameDays(folder.Path("svatky.ini"), table); }),
            "File not found");
  EXPECT_EQ(table.Slot(TDay{1}, TMonth{1}), "old");
}

// The encoding is settled line by line, so UTF-8 and Windows-1250 lines can share a file; the
// byte-order mark is not part of the first name.
TEST(LoadNameDays, ReadsUtf8AndWindows1250Lines) {
  TTestFolder folder;
  TNameDayTable table;
  LoadNameDays(folder.Write("svatky.ini",
                            "\xEF\xBB\xBFNový rok\r\n"  // UTF-8 with a byte-order mark
                            "  Karina \r\n"             // blanks are kept
                            "\x8At\xECp\xE1n, \x8E"
                            "eli\x9Aka\r\n"  // Windows-1250
                            "x\x81y\r\n"),   // a byte Windows-1250 lacks
               table);
  EXPECT_EQ(table.Slot(TDay{1}, TMonth{1}), "Nový rok");
  EXPECT_EQ(table.Slot(TDay{2}, TMonth{1}), "  Karina ");
  EXPECT_EQ(table.Slot(TDay{3}, TMonth{1}), "Štěpán, Želiška");
  EXPECT_EQ(table.Slot(TDay{4}, TMonth{1}), "x\xEF\xBF\xBDy");
}

// Today's line alone, as --today reads it, against the same file read whole:
// each day of each file, where lines could be miscounted.
TEST(LoadNameDays, OneDayAloneIsThatDayOfTheWholeFile) {
  // The first case comes to 3 + 369 = 372 lines: the empty line counts and the stray CR ends none.
  // The 65,535 bytes with their line end fill 64 KiB exactly, so the line after them starts in a
  // new read.
  std::string lines = NameDayLines(372);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"CR LF and stray CRs", "a\r\nb\rc\r\n\r\n" + NameDayLines(369)},
      {"byte-order mark, Windows-1250", "\xEF\xBB\xBFjeden\n\x8At\xECp\xE1n\n" + lines},
      {"a line longer than the buffer",
       NameDayLines(40) + std::string(200'000, 'x') + "\n" + lines},
      {"a line split where the buffer ends", std::string(65'535, 'y') + "\n" + lines},
      {"short, closed by Ctrl-Z", NameDayLines(59) + "last\r\n\x1A"},
      {"short, no last line end", NameDayLines(100) + "last"},
      {"empty", ""},
  };
  TTestFolder folder;
  for (const Case& c : cases) {
    std::string path = folder.Write("svatky.ini", c.bytes);
    TNameDayTable whole;
    LoadNameDays(path, whole);
    for (unsigned month = 1; month <= 12; ++month)
      for (unsigned day = 1; day <= 31; ++day) {
        // A fresh table for each date, so that a name left by the date before cannot hide a slot
        // that was not filled.
        TNameDayTable one;
        TCalendarDate date{2026, static_cast<std::uint16_t>(month),
                           static_cast<std::uint16_t>(day)};
        LoadNameDays(path, one, date);
        ASSERT_EQ(one.Slot(TDay{day}, TMonth{month}), whole.Slot(TDay{day}, TMonth{month}))
            << c.name << ", " << day << "." << month << ".";
      }
  }
}

std::string NotesOf(const TNoteList& notes) {
  std::string text;
  for (std::size_t i = 0; i < notes.Count(); ++i) {
    tpoznamka note = NoteAt(notes, i);
    text += std::to_string(unsigned{note.month}) + "/" + std::to_string(unsigned{note.day}) + ":" +
            std::string(note.text) + ";";
  }
  return text;
}

// Blank lines are passed over before a number, yet the line after the day is the text even when
// empty. Numbers keep their low 16 bits: 65548 is 65536 + 12 and 65537 is 65536 + 1, so that note
// is 12/1, while 268 and 257, which 8 bits would turn into 12 and 1, stay as they are.
TEST(LoadNotes, ReadsMonthDayAndTextUpToTheClosingNumber) {
  struct Case {
    const char* name;
    const char* bytes;
    const char* notes;
  } cases[] = {
      {"one note", "12\n24\nŠtědrý den\n-1\n", "12/24:Štědrý den;"},
      {"every month", "0\n1\nnájem\n-1\n", "0/1:nájem;"},
      {"trailing words and blank lines", "12 prosinec\n\n24 den\nDárky\n\n\n-1 konec\n",
       "12/24:Dárky;"},
      {"empty text line", "1\n2\n\n3\n4\nB\n-1\n", "1/2:;3/4:B;"},
      {"month 13 is kept", "13\n1\nnikdy\n-5\n", "13/1:nikdy;"},
      {"low 16 bits", "65548\n65537\nx\n-1\n", "12/1:x;"},
      {"16 bits, not 8", "268\n257\nx\n-1\n", "268/257:x;"},  // never shown, not on 1.12.
      {"everything after the end ignored", "1\n1\na\n-1\n2\n2\nb\n", "1/1:a;"},
      {"only the closing number", "-1\n", ""},
      {"empty file", "", ""},
      {"no closing number", "1\n1\na\n2\n2\nb\n", "1/1:a;2/2:b;"},
      {"last text without a line end", "1\n1\na\n2\n2\nb", "1/1:a;2/2:b;"},
      {"cut off before the text", "1\n1\na\n2\n2\n", "1/1:a;"},
      {"cut off after the month", "1\n1\na\n2", "1/1:a;"},
      {"Windows-1250 text",
       "1\n1\n\xE8"
       "aj\r\n-1\r\n\x1A",
       "1/1:čaj;"},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "5\n6\nx\n-1\n",
       "5/6:x;"},
  };
  TTestFolder folder;
  for (const auto& c : cases) {
    TNoteList notes;
    LoadNotes(folder.Write("poznamky.ini", c.bytes), notes);
    EXPECT_EQ(NotesOf(notes), c.notes) << c.name;
  }
}

// Most notes are read in one step where all three lines stand in the read
// buffer in their usual form, and the text's UTF-8 is known from one check
// of the buffer; the rest line by line. Notes of every form, each put across
// the end of the first 64 KiB buffer at every byte, read as the literal list
// says, from the file and from the same bytes in memory.
TEST(LoadNotes, ReadsNotesOfEveryFormAcrossTheReadBuffersEnd) {
  const std::string body =
      "12\n24\nŠtědrý den\n"  // usual, two-byte letters
      "1\r\n2\r\nCR LF\r\n"   // CR LF line ends
      "3\n4\n\xE8"
      "aj\n"                                   // Windows-1250 after UTF-8
      "5\n6\nčaj\n"                            // UTF-8 after Windows-1250
      "7\n8\na\rb\n"                           // a CR inside the text
      "9\n10\nab\r\r\n"                        // two CRs at its end
      " 11\n12\nblank first\n"                 // a blank before the month
      "0000000013\n1\nten digits\n"            // a month of ten digits
      "$E\n2\nhex\n"                           // a hexadecimal month
      "1\n3\n\xE2\x82\xAC \xF0\x9F\x8E\x82\n"  // three and four bytes
      "1\n4\n\xC4\n"                           // a cut sequence: Windows-1250
      "1\n5\n\n"                               // an empty text
      "2\n6\nlast\n"
      "3\n7\nno closing number, no line end";
  const std::string expected =
      "12/24:Štědrý den;1/2:CR LF;3/4:čaj;5/6:čaj;7/8:ab;9/10:ab;11/12:blank first;"
      "13/1:ten digits;14/2:hex;1/3:€ \xF0\x9F\x8E\x82;1/4:Ä;1/5:;2/6:last;"
      "3/7:no closing number, no line end;";
  TTestFolder folder;
  // The first round puts the body's end 8 bytes before the 64 KiB mark and the last round its
  // beginning 8 bytes past it, so in between the mark falls on each byte of the body once.
  for (std::size_t before = 65536 - body.size() - 8; before <= 65536 + 8; ++before) {
    // Blank lines before the first number are read past.
    std::string bytes = std::string(before, '\n') + body;
    TNoteList notes;
    LoadNotes(folder.Write("poznamky.ini", bytes), notes);
    ASSERT_EQ(NotesOf(notes), expected) << before << " blank lines first";
    TNoteList inMemory;
    TLineReader reader(bytes);
    ReadNoteLines(reader, [&](TDay day, TMonth month, std::string_view text) {
      inMemory.Append(day, month, text);
    });
    ASSERT_EQ(NotesOf(inMemory), expected) << before << " blank lines first, in memory";
  }
}

// The list is emptied first, so "old" is gone. The second note fails at its day, "x", before it is
// handed over, so its month 3 leaves no trace.
TEST(LoadNotes, KeepsTheNotesReadBeforeABadNumber) {
  TTestFolder folder;
  TNoteList notes;
  notes.Append({.day = TDay{1}, .month = TMonth{1}, .text = "old"});
  EXPECT_EQ(ErrorOf<TFileError>(
                [&] { LoadNotes(folder.Write("poznamky.ini", "1\n2\na\n3\nx\nb\n-1\n"), notes); }),
            "Invalid numeric input");
  EXPECT_EQ(NotesOf(notes), "1/2:a;");
}

// An error of what a line says names the file and the line: the line the
// bad number starts on, wherever the value was expected, and the birthday's.
TEST(Loaders, AnErrorOfALineNamesItsLine) {
  std::string manyNotes;
  for (int i = 0; i < 20000; ++i) manyNotes += "1\n1\nx\n";  // well past the read buffer
  const std::string numbers = "a\n1\nb\n2\nc\n3\nd\n4\ne\n5\nf\n6\ng\n";
  struct Case {
    const char* name;
    std::string file, bytes, message;
    std::uint64_t line;  // 0: on no line, and so in no file either
  } cases[] = {
      {"a bad value", "setup.ini", "a\n100\nb\n200\nc\n3x\nd\n4\n", "Invalid numeric input", 6},
      {"a value taken from a later line", "setup.ini", "a\n1\nb\n\n\nc\n3\n",
       "Invalid numeric input", 6},
      {"CR LF and a byte-order mark", "setup.ini",
       "\xEF\xBB\xBF"
       "a\r\n1\r\nb\r\n2x\r\n",
       "Invalid numeric input", 4},
      {"a birthday", "setup.ini", numbers + "31.2.2000\n", "'31.2.2000' is not a valid date", 14},
      {"a birthday past the end", "setup.ini", numbers, "'' is not a valid date", 0},
      {"a number line with words", "poznamky.ini", "12\n24\nŠtědrý den\n1227Z editoru12\n-1\n",
       "Invalid numeric input", 4},
      {"a lone CR ends no line", "poznamky.ini", "0\r1\ra\nz\n", "Invalid numeric input", 2},
      {"far into the file", "poznamky.ini", manyNotes + "1\nq\n-1\n", "Invalid numeric input",
       60002},
  };
  for (const auto& c : cases) {
    TTestFolder folder;
    std::string path = folder.Write(c.file, c.bytes);
    TSettings settings;
    TNoteList notes;
    try {
      if (c.file == "setup.ini")
        LoadSettings(path, CzechConventions(), kNow, settings);
      else
        LoadNotes(path, notes);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const std::exception& error) {
      const auto* place = dynamic_cast<const TErrorPlace*>(&error);
      ASSERT_NE(place, nullptr) << c.name;
      EXPECT_EQ(error.what(), c.message) << c.name;
      EXPECT_EQ(place->Line(), c.line) << c.name;
      EXPECT_EQ(place->File(), c.line > 0 ? path : "") << c.name;
    }
  }
}

// Old notes must not outlive a failed load, so the list is emptied though nothing replaces it;
// LoadNameDays, by contrast, keeps its table when the file is missing.
TEST(LoadNotes, EmptiesTheListWhenTheFileIsMissing) {
  TTestFolder folder;
  TNoteList notes;
  notes.Append({.day = TDay{1}, .month = TMonth{1}, .text = "old"});
  EXPECT_EQ(ErrorOf<TFileError>([&] { LoadNotes(folder.Path("poznamky.ini"), notes); }),
            "File not found");
  EXPECT_EQ(NotesOf(notes), "");
  EXPECT_EQ(NotesFor(MakeDate(2026, 1, 1), notes), "");
}

// Opening a pipe to read waits for a writer, and /dev/zero never ends, so a loader that did not
// turn them away first would hang this test instead of failing it.
TEST(Loaders, RefuseFoldersPipesAndDevicesWithoutWaiting) {
  TTestFolder folder;
  std::filesystem::create_directory(folder.Path("folder"));
  ::mkfifo(folder.Path("pipe").c_str(), 0644);
  std::filesystem::create_symlink("/dev/zero", folder.Path("zero"));
  for (const char* name : {"folder", "pipe", "zero"}) {
    TSettings settings;
    TNameDayTable table;
    TNoteList notes;
    std::string path = folder.Path(name);
    EXPECT_EQ(ErrorOf<TFileError>([&] { LoadSettings(path, CzechConventions(), kNow, settings); }),
              "File access denied")
        << name;
    EXPECT_EQ(ErrorOf<TFileError>([&] { LoadNameDays(path, table); }), "File access denied")
        << name;
    EXPECT_EQ(ErrorOf<TFileError>([&] { LoadNotes(path, notes); }), "File access denied") << name;
  }
}

// On Linux ru_maxrss is in KiB and is the highest use so far, which does not fall when memory is
// freed, so the test takes the growth between two calls.
long PeakKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A note for every day is kept once, not once for each of the 372 dates
// it shows on: memory grows with the file.
TEST(LoadNotes, KeepsANoteForEveryDayOnce) {
  TTestFolder folder;
  {
    // Day and month 0 make each note show on every date. The stream closes at the end of this
    // block, which writes out its buffer before the file's size is taken.
    std::ofstream out(folder.Path("poznamky.ini"), std::ios::binary);
    for (int i = 0; i < 200000; ++i) out << "0\n0\npoznámka " << i << "\n";
    out << "-1\n";
  }
  long fileKilobytes =
      static_cast<long>(std::filesystem::file_size(folder.Path("poznamky.ini")) / 1024);
  // A child of its own keeps the peaks of earlier tests out of the figure; an exception thrown
  // there comes back as the result's text.
  std::string result =
      InChild([] { return true; },
              [&] {
                long before = PeakKilobytes();
                TNoteList notes;
                LoadNotes(folder.Path("poznamky.ini"), notes);
                // The file has about 3993 KiB, so the limit is 4 * 3993 + 49152 = 65124 KiB. Notes
                // kept once for each date would be 200000 * 372 = 74.4 million, over the limit
                // even at one byte each.
                long grown = PeakKilobytes() - before;
                // Four times the file, and room for a sanitizer's own bookkeeping.
                if (grown > 4 * fileKilobytes + 48 * 1024)
                  throw std::runtime_error(std::to_string(grown) + " KiB for a file of " +
                                           std::to_string(fileKilobytes) + " KiB");
                // The limit of 30 counts bytes: the expected text has 28 characters, and each of
                // its two "á" takes two bytes.
                if (NotesFor(SplitDate(MakeDate(2026, 12, 24)), notes, 30) !=
                    "poznámka 0 | poznámka 1 | po")
                  throw std::runtime_error("wrong notes");
              });
  EXPECT_EQ(result, "ok");
}

TEST(Loaders, ReadAHugeLineAndAMillionNotes) {
  TTestFolder folder;
  if (std::filesystem::space(folder.Root()).available < (1ull << 30))
    GTEST_SKIP() << "less than 1 GiB free for a 200 MiB file";
  {
    std::ofstream out(folder.Path("svatky.ini"), std::ios::binary);
    // No line end is written, so the 200 chunks of 1 MiB make one line that fills the first slot
    // whole and leaves the second empty.
    std::string chunk(1 << 20, 'x');
    for (int i = 0; i < 200; ++i) out << chunk;
  }
  TNameDayTable table;
  LoadNameDays(folder.Path("svatky.ini"), table);
  EXPECT_EQ(table.Slot(TDay{1}, TMonth{1}).size(), 200u << 20);
  EXPECT_EQ(table.Slot(TDay{2}, TMonth{1}), "");
  std::filesystem::remove(folder.Path("svatky.ini"));

  {
    std::ofstream out(folder.Path("poznamky.ini"), std::ios::binary);
    // Months repeat every 12 notes and days every 31, so 1 January comes back every 12 * 31 = 372
    // notes: first note 0, then note 372. The first 30 bytes of the joined text reach just past
    // the second separator.
    for (int i = 0; i < 1000000; ++i)
      out << i % 12 + 1 << "\n" << i % 31 + 1 << "\npoznámka " << i << "\n";
    out << "-1\n";
  }
  TNoteList notes;
  LoadNotes(folder.Path("poznamky.ini"), notes);
  ASSERT_EQ(notes.Count(), 1000000u);
  EXPECT_EQ(NotesFor(MakeDate(2026, 1, 1), notes).substr(0, 30), "poznámka 0 | poznámka 372 | ");
}

}  // namespace
}  // namespace kalmora
