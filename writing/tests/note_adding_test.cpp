#include "writing/note_adding.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

#include "daylist/new_note.h"
#include "files/file_error.h"
#include "files/loaders.h"
#include "testing/test_folder.h"
#include "writing/note_merging.h"

namespace kalmora {
namespace {

using testing::DropRoot;
using testing::InChild;
using testing::TTestFolder;

// The bytes as views of literals: with strings, GCC 12 at -O3 warns that
// the array's notes may be used uninitialized where it destroys them.
struct TAddCase {
  const char* name;
  std::string_view before;
  tpoznamka note;
  std::string_view after;
};

// Each kind of file a user has, and the exact bytes after an add: the other
// bytes as they were, the note before the closing number, in the file's line
// ends and code page.
TEST(WithNoteAdded, PutsTheNoteInPlaceAndKeepsEveryOtherByte) {
  const TAddCase cases[] = {
      {"Windows-1250, CR LF, an explanation after -1",
       "12\r\n24\r\n\x8Atedr\xFD den\r\n-1\r\nVysv\xECtlen\xED.\r\n",
       {.day = TDay{1}, .month = TMonth{0}, .text = "Nájem"},
       "12\r\n24\r\n\x8Atedr\xFD den\r\n0\r\n1\r\nN\xE1jem\r\n-1\r\nVysv\xECtlen\xED.\r\n"},
      {"UTF-8 with a BOM, LF, no closing number",
       "\xEF\xBB\xBF"
       "12\n24\nŠtědrý den\n",
       {.day = TDay{31}, .month = TMonth{12}, .text = "Silvestr"},
       "\xEF\xBB\xBF"
       "12\n24\nŠtědrý den\n12\n31\nSilvestr\n"},
      {"no closing number, no line end after the last text",
       "1\n1\nNový rok",
       {.day = TDay{0}, .month = TMonth{0}, .text = "Každý den"},
       "1\n1\nNový rok\n0\n0\nKaždý den\n"},
      {"empty",
       "",
       {.day = TDay{1}, .month = TMonth{5}, .text = "Svátek práce"},
       "5\r\n1\r\nSvátek práce\r\n-1\r\n"},
      {"a BOM alone",
       "\xEF\xBB\xBF",
       {.day = TDay{1}, .month = TMonth{5}, .text = "x"},
       "\xEF\xBB\xBF"
       "5\r\n1\r\nx\r\n-1\r\n"},
      {"the closing number first",
       "-1\nVysvětlení\n",
       {.day = TDay{3}, .month = TMonth{2}, .text = "Ahoj"},
       "2\n3\nAhoj\n-1\nVysvětlení\n"},
      {"blank lines and blanks before the closing number",
       "1\n2\nA\n\n\n  -1 konec\n",
       {.day = TDay{4}, .month = TMonth{3}, .text = "B"},
       "1\n2\nA\n\n\n3\n4\nB\n  -1 konec\n"},
      {"a note cut off at the end stays after the new one",
       "1\n2\nA\n5\n",
       {.day = TDay{4}, .month = TMonth{3}, .text = "B"},
       "1\n2\nA\n3\n4\nB\n5\n"},
      {"Ctrl-Z closing the file stays last",
       "1\r\n2\r\nA\x1A",
       {.day = TDay{4}, .month = TMonth{3}, .text = "B"},
       "1\r\n2\r\nA\r\n3\r\n4\r\nB\r\n\x1A"},
      {"Windows-1250 file, a text the code page cannot write",
       "1\r\n2\r\n\x8A\r\n-1\r\n",
       {.day = TDay{4}, .month = TMonth{3}, .text = "日本"},
       "1\r\n2\r\n\x8A\r\n3\r\n4\r\n日本\r\n-1\r\n"},
      {"Windows-1250 file, a text whose bytes there would read as UTF-8",
       "1\r\n2\r\n\x8A\r\n-1\r\n",
       {.day = TDay{4}, .month = TMonth{3}, .text = "Ĺ•"},
       "1\r\n2\r\n\x8A\r\n3\r\n4\r\nĹ•\r\n-1\r\n"},
      {"texts of both kinds: UTF-8",
       "1\n2\n\x8A\n3\n4\nŽ\n-1\n",
       {.day = TDay{6}, .month = TMonth{5}, .text = "ř"},
       "1\n2\n\x8A\n3\n4\nŽ\n5\n6\nř\n-1\n"},
      {"numbers of one, two, three and five digits, CR LF",
       "9\r\n10\r\nA\r\n-1\r\n",
       {.day = TDay{100}, .month = TMonth{99}, .text = "B"},
       "9\r\n10\r\nA\r\n99\r\n100\r\nB\r\n-1\r\n"},
      {"numbers of five digits, LF",
       "-1\n",
       {.day = TDay{65535}, .month = TMonth{10000}, .text = "B"},
       "10000\n65535\nB\n-1\n"},
      {"a carriage return within a character, which the reader drops: UTF-8",
       "1\n2\n\x8A\n3\n4\n\xC5\r\xBD\n-1\n",
       {.day = TDay{6}, .month = TMonth{5}, .text = "ř"},
       "1\n2\n\x8A\n3\n4\n\xC5\r\xBD\n5\n6\nř\n-1\n"},
  };
  for (const TAddCase& c : cases) EXPECT_EQ(WithNoteAdded(c.before, c.note), c.after) << c.name;
}

// Several notes added at once are the notes added one by one, on every kind
// of file above: the first decides the code page of the next, and of an
// empty file only the first brings the closing number.
TEST(WithNotesAdded, IsTheNotesAddedOneByOne) {
  const std::vector<tpoznamka> notes = {
      {.day = TDay{1}, .month = TMonth{1}, .text = "Ahoj"},
      {.day = TDay{2}, .month = TMonth{2}, .text = "日本"},
      {.day = TDay{3}, .month = TMonth{3}, .text = "Šárka"},
      {.day = TDay{3}, .month = TMonth{3}, .text = "Ĺ•"},
  };
  for (const std::string_view before :
       {"12\r\n24\r\n\x8Atedr\xFD den\r\n-1\r\nVysv\xECtlen\xED.\r\n",
        "\xEF\xBB\xBF"
        "12\n24\nŠtědrý den\n",
        "1\n1\nNový rok", "", "\xEF\xBB\xBF", "-1\nVysvětlení\n", "1\n2\nA\n\n\n  -1 konec\n",
        "1\n2\nA\n5\n", "1\r\n2\r\nA\x1A", "1\r\n2\r\n\x8A\r\n-1\r\n", "1\n2\nA\n   "}) {
    for (std::size_t first = 0; first < notes.size(); ++first) {
      std::span<const tpoznamka> some(notes.begin() + static_cast<std::ptrdiff_t>(first),
                                      notes.end());
      std::string oneByOne(before);
      for (const tpoznamka& note : some) oneByOne = WithNoteAdded(oneByOne, note);
      EXPECT_EQ(WithNotesAdded(before, some), oneByOne) << before << " from note " << first;
    }
    EXPECT_EQ(WithNotesAdded(before, {}), before);
  }
}

// The shape a merge takes from its one pass over the notes is the one the
// insertion reads itself, on files where the two readings could part: a
// text the reader converts or puts together, what follows the last note,
// a byte-order mark, a Ctrl-Z. The notes given are the load's.
TEST(NotesInsertion, FromTheNotesPassAsFromItsOwnReading) {
  const std::vector<TNoteRef> notes = {
      {.day = TDay{3}, .month = TMonth{3}, .text = "Šárka"},
      {.day = TDay{1}, .month = TMonth{1}, .text = "Ahoj"},
  };

  for (const std::string_view bytes :
       {"12\r\n24\r\n\x8Atedr\xFD den\r\n-1\r\nVysv\xECtlen\xED.\r\n",
        "\xEF\xBB\xBF"
        "12\n24\nŠtědrý den\n",
        "\xEF\xBB\xBF-1\n",
        "1\n1\nNový rok",
        "",
        "\xEF\xBB\xBF",
        "-1\nVysvětlení\n",
        "1\n2\nA\n\n\n  -1 konec\n",
        "1\n2\nA\n5\n",
        "1\n2\nA\n5\n6\n",
        "1\r\n2\r\nA\x1A",
        "1\r\n2\r\nA\r\n\x1A",
        "1\n2\nA\n   ",
        "1\n2\nA\n \n\t\n",
        "1\r\n2\r\n\x8A\r\n-1\r\n",
        "1\n2\n\x8A\n3\n4\nŽ\n-1\n",
        "1\n2\nA\r\n3\n4\n\x8A\r\r\n-1\n",
        "1\n2\nA\rB\n3\n4\n\x8A\n-1\n",
        "1\n2\n\x8A\n3\n4\n\xC5\r\xBD\n-1\n",
        "1\n2\n\xC5\r\xBD\n3\n4\n\x8A\n-1\n",
        "1\n2\n\x8A\r\xE1\n-1\n"}) {
    std::vector<std::tuple<int, int, std::string>> passed, loaded;
    TNotesShape shape =
        ReadNotesWithShape(bytes, [&](TDay day, TMonth month, std::string_view text, std::size_t) {
          passed.emplace_back(unsigned{month}, unsigned{day}, std::string(text));
        });
    for (const tpoznamka& note : NotesOf(bytes))
      loaded.emplace_back(unsigned{note.month}, unsigned{note.day}, note.text);
    EXPECT_EQ(passed, loaded) << bytes;
    for (std::span<const TNoteRef> some :
         {std::span<const TNoteRef>(notes), std::span<const TNoteRef>(notes).subspan(1)}) {
      TNoteInsertion own = NotesInsertion(bytes, some);
      TNoteInsertion fromPass = NotesInsertion(bytes, shape, some);
      EXPECT_EQ(fromPass.at, own.at) << bytes;
      EXPECT_EQ(fromPass.lines, own.lines) << bytes;
      std::string written;
      WriteWithNotesAdded(bytes, shape, some, [&](std::string_view piece) { written += piece; });
      EXPECT_TRUE(written == std::string(bytes.substr(0, own.at)) + own.lines +
                                 std::string(bytes.substr(own.at)))
          << bytes << ", " << some.size() << " notes";
    }
  }
}

// A merge's notes are written out in pieces: notes across many pieces and
// texts longer than one come out as the lines written by hand.
TEST(WithNotesAdded, WrittenInPiecesAsTheLinesByHand) {
  const std::string longBytes(100'000, 'x'), longerBytes(200'000, 'y');
  const std::string_view longText = longBytes, longerText = longerBytes;
  std::vector<TNoteRef> notes;
  for (unsigned i = 0; i < 20'000; ++i) {
    std::string_view text = i == 3000 ? longText : i == 3001 ? longerText : i % 2 ? "Ahoj" : "";
    notes.push_back({.day = TDay{i % 32}, .month = TMonth{i % 13 * 1000 % 1013}, .text = text});
  }
  struct TFileCase {
    std::string_view before, after;  // the notes go between
    const char* lineEnd;
  };
  for (const TFileCase& c : {TFileCase{"1\r\n2\r\nA\r\n", "-1\r\nKonec\r\n", "\r\n"},
                             TFileCase{"1\n2\nA\n", "", "\n"}}) {
    std::string bytes = std::string(c.before) + std::string(c.after), byHand(c.before);
    for (const TNoteRef& note : notes)
      byHand += std::to_string(unsigned{note.month}) + c.lineEnd +
                std::to_string(unsigned{note.day}) + c.lineEnd + std::string(note.text) + c.lineEnd;
    byHand += c.after;
    std::string written;
    TNotesShape shape =
        ReadNotesWithShape(bytes, [](TDay, TMonth, std::string_view, std::size_t) {});
    WriteWithNotesAdded(bytes, shape, notes, [&](std::string_view piece) { written += piece; });
    EXPECT_TRUE(written == byHand) << c.before;
    TNoteInsertion insertion = NotesInsertion(bytes, notes);
    EXPECT_TRUE(bytes.substr(0, insertion.at) + insertion.lines + bytes.substr(insertion.at) ==
                byHand);
  }
}

TEST(WithNoteAdded, RefusesAFileTheReaderCannotRead) {
  try {
    WithNoteAdded("1\n2\nA\nx\n", {.day = TDay{4}, .month = TMonth{3}, .text = "B"});
    FAIL() << "no error";
  } catch (const TFileError& error) {
    EXPECT_EQ(error.Code(), kInvalidNumericInput);
  }
}

TEST(NoteDate, ReadsDayAndMonthWithZeroForEvery) {
  struct {
    const char* text;
    std::optional<std::pair<int, int>> dayMonth;
  } cases[] = {{"24.12.", {{24, 12}}}, {"1.0.", {{1, 0}}},   {"0.0.", {{0, 0}}}, {"0.2.", {{0, 2}}},
               {"29.2.", {{29, 2}}},   {"31.0.", {{31, 0}}}, {"30.2.", {}},      {"31.4.", {}},
               {"32.1.", {}},          {"1.13.", {}},        {"24.12", {}},      {"24.12.2026", {}},
               {"-1.1.", {}},          {"a.1.", {}},         {"", {}},           {"001.1.", {}}};
  for (const auto& c : cases) {
    std::optional<tpoznamka> note = NoteDateFromText(c.text);
    ASSERT_EQ(note.has_value(), c.dayMonth.has_value()) << c.text;
    if (note) {
      EXPECT_EQ(std::make_pair(int(unsigned{note->day}), int(unsigned{note->month})), *c.dayMonth)
          << c.text;
    }
  }
  for (const char* good : {"Štědrý den",
                           "a\xC2\xA0"
                           "b",
                           "\u202E obráceně", " x "})
    EXPECT_TRUE(IsValidNoteText(good)) << good;
  // Blanks alone, more than a line, not UTF-8, and the control characters:
  // C0 (the tab too), DEL and C1.
  for (const char* bad : {"", "   ", "dva\nřádky", "cr\r", "\xFF", "tab\there", "\x1B[2Jsmazáno",
                          "bell\x07", "del\x7F",
                          "csi\xC2\x9B"
                          "2J",
                          "\xC2\x80", "apc\xC2\x9F"})
    EXPECT_FALSE(IsValidNoteText(bad)) << bad;
}

TEST(AddNote, CreatesAMissingFileAndReplacesThroughALink) {
  TTestFolder folder;
  std::string missing = folder.Path("poznamky.ini");
  AddNote(missing, {.day = TDay{24}, .month = TMonth{12}, .text = "Dárky"});
  EXPECT_EQ(folder.Read("poznamky.ini"), "12\r\n24\r\nDárky\r\n-1\r\n");

  std::filesystem::create_directory(folder.Path("elsewhere"));
  folder.Write("elsewhere/real.ini", "1\n1\nA\n-1\n");
  ::chmod(folder.Path("elsewhere/real.ini").c_str(), 0640);
  std::filesystem::remove(missing);
  std::filesystem::create_symlink("elsewhere/real.ini", missing);
  AddNote(missing, {.day = TDay{2}, .month = TMonth{2}, .text = "B"});
  EXPECT_TRUE(std::filesystem::is_symlink(missing));
  EXPECT_EQ(folder.Read("elsewhere/real.ini"), "1\n1\nA\n2\n2\nB\n-1\n");
  struct stat status {};
  ::stat(folder.Path("elsewhere/real.ini").c_str(), &status);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(folder.Listing(), "elsewhere poznamky.ini");
  EXPECT_EQ(std::filesystem::directory_iterator(folder.Path("elsewhere"))->path().filename(),
            "real.ini");
}

// A notes file that a group shares (mode 0660, the group's) stays the
// group's after an add: its other members may still add to it.
TEST(AddNote, KeepsTheGroupAndModeOfASharedFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file another group";
  TTestFolder folder;
  std::string name = folder.Write("poznamky.ini", "1\n1\nA\n-1\n");
  ASSERT_EQ(::chown(name.c_str(), 0, 65534), 0);
  ::chmod(name.c_str(), 0660);
  AddNote(name, {.day = TDay{2}, .month = TMonth{2}, .text = "B"});
  struct stat status {};
  ASSERT_EQ(::stat(name.c_str(), &status), 0);
  EXPECT_EQ(status.st_gid, 65534u);
  EXPECT_EQ(status.st_mode & 07777, 0660u);
  EXPECT_EQ(folder.Read("poznamky.ini"), "1\n1\nA\n2\n2\nB\n-1\n");
}

// A file that another program keeps open for writing is not rewritten: the
// add gives up after 2 seconds and says so, and the file is as it was. The
// add runs in a child that an alarm ends after 10 s, should it wait on.
TEST(AddNote, RefusesAFileKeptOpenForWritingAfterTwoSeconds) {
  TTestFolder folder;
  const std::string bytes = "1\n1\nA\n-1\n";
  std::string name = folder.Write("poznamky.ini", bytes);
  int writer = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  auto start = std::chrono::steady_clock::now();
  std::string result = InChild(
      [writer] {
        ::close(writer);
        ::alarm(10);
        return true;
      },
      [&] { AddNote(name, {.day = TDay{2}, .month = TMonth{2}, .text = "B"}); });
  auto took = std::chrono::steady_clock::now() - start;
  ::close(writer);
  EXPECT_EQ(result,
            "Poznámku nelze přidat: soubor poznámek právě zapisuje jiný program; zkuste to znovu");
  EXPECT_GE(took, std::chrono::milliseconds(2000));
  EXPECT_LT(took, std::chrono::milliseconds(5000));
  EXPECT_EQ(folder.Read("poznamky.ini"), bytes);
  EXPECT_EQ(folder.Listing(), "poznamky.ini");
}

bool AsItIs() { return true; }

// What stops an add leaves the file byte for byte as it was, and nothing
// beside it: each case makes "poznamky.ini" in a folder of its own, and the
// add runs as `user` (nobody, as root).
TEST(AddNote, FailsWithACzechMessageAndChangesNothing) {
  const std::string bytes = "1\n1\nA\n-1\n";
  struct TCase {
    const char* name;
    std::function<void(const TTestFolder&)> make;
    bool (*user)();
    const char* message;
  } cases[] = {
      {"a folder the user cannot write",
       [&](const TTestFolder& folder) {
         ::chown(folder.Write("poznamky.ini", bytes).c_str(), 65534, 65534);
         ::chmod(folder.Root().c_str(), 0555);
       },
       DropRoot, "do souboru nebo do jeho složky nelze zapisovat"},
      {"another user's file in a folder anyone may write",
       [&](const TTestFolder& folder) {
         folder.Write("poznamky.ini", bytes);
         ::chmod(folder.Root().c_str(), 0777);
       },
       DropRoot, "soubor poznámek patří jinému uživateli"},
      {"a read-only file, root's too",
       [&](const TTestFolder& folder) {
         ::chmod(folder.Write("poznamky.ini", bytes).c_str(), 0444);
       },
       AsItIs, "soubor poznámek je jen pro čtení"},
      {"a folder",
       [](const TTestFolder& folder) {
         std::filesystem::create_directory(folder.Path("poznamky.ini"));
       },
       AsItIs, "soubor poznámek je složka"},
      {"a link to nothing",
       [](const TTestFolder& folder) {
         std::filesystem::create_symlink("nowhere", folder.Path("poznamky.ini"));
       },
       AsItIs, "odkaz na soubor poznámek nevede k žádnému souboru"},
      {"a pipe",
       [](const TTestFolder& folder) { ::mkfifo(folder.Path("poznamky.ini").c_str(), 0644); },
       AsItIs, "soubor poznámek není obyčejný soubor"},
  };
  for (const TCase& c : cases) {
    TTestFolder folder;
    c.make(folder);
    std::string name = folder.Path("poznamky.ini");
    std::string before = std::filesystem::is_regular_file(name) ? folder.Read("poznamky.ini") : "";
    std::string result =
        InChild(c.user, [&] { AddNote(name, {.day = TDay{2}, .month = TMonth{2}, .text = "B"}); });
    ::chmod(folder.Root().c_str(), 0755);
    EXPECT_EQ(result, std::string("Poznámku nelze přidat: ") + c.message) << c.name;
    if (std::filesystem::is_regular_file(name)) {
      EXPECT_EQ(folder.Read("poznamky.ini"), before) << c.name;
    }
    EXPECT_EQ(folder.Listing(), "poznamky.ini") << c.name;
  }
}

}  // namespace
}  // namespace kalmora
