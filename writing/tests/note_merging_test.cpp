#include "writing/note_merging.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <regex>
#include <string>

#include "daylist/date_text.h"
#include "daylist/moment.h"
#include "testing/test_folder.h"
#include "writing/rewrite.h"
#include "writing/working_folder.h"

namespace kalmora {
namespace {

using testing::TTestFolder;

constexpr const char* kCopy = "poznamky.kalmora-conflict-2026-12-24-1.ini";

// What is left of the copy after a merge.
enum TCopyFate { cfGone, cfStays, cfKeptAsMerged };

struct TMergeCase {
  const char* name;
  std::optional<std::string> notes;  // nothing: no notes file
  std::string copy;
  std::string notesAfter;  // written by hand, byte for byte
  std::size_t added;
  TCopyFate fate;
};

// "\xE8" is č, "\x9E" ž and "\xE1" á in Windows-1250.
const TMergeCase kMergeCases[] = {
    {"the missing ones in any order, before the closing line",
     "1\r\n1\r\nA\r\n2\r\n2\r\nB\r\n-1\r\nKonec\r\n",
     "3\r\n3\r\nC\r\n2\r\n2\r\nB\r\n1\r\n1\r\nA\r\n-1\r\n",
     "1\r\n1\r\nA\r\n2\r\n2\r\nB\r\n3\r\n3\r\nC\r\n-1\r\nKonec\r\n", 1, cfGone},
    {"compared as notes: month, day and text", "1\r\n2\r\nA\r\n-1\r\n",
     "2\r\n1\r\nA\r\n1 slovo\r\n2\r\nA\r\n1\r\n2\r\nA \r\n-1\r\n",
     "1\r\n2\r\nA\r\n2\r\n1\r\nA\r\n1\r\n2\r\nA \r\n-1\r\n", 2, cfGone},
    {"a note twice in the copy is added once, one the file has not at all", "1\r\n1\r\nA\r\n-1\r\n",
     "1\r\n1\r\nA\r\n1\r\n1\r\nA\r\n5\r\n5\r\nD\r\n5\r\n5\r\nD\r\n-1\r\n",
     "1\r\n1\r\nA\r\n5\r\n5\r\nD\r\n-1\r\n", 1, cfGone},
    {"Windows-1250 file, UTF-8 copy: the same text is the same note",
     "1\n1\n\xE8"
     "aj\n-1\n",
     "1\r\n1\r\nčaj\r\n5\r\n5\r\nžába\r\n-1\r\n",
     "1\n1\n\xE8"
     "aj\n5\n5\n\x9E\xE1"
     "ba\n-1\n",
     1, cfGone},
    {"UTF-8 file, Windows-1250 copy", "1\r\n1\r\nčaj\r\n-1\r\n",
     "1\r\n1\r\n\xE8"
     "aj\r\n2\r\n2\r\n\x9E\xE1"
     "ba\r\n-1\r\n",
     "1\r\n1\r\nčaj\r\n2\r\n2\r\nžába\r\n-1\r\n", 1, cfGone},
    {"nothing missing", "1\r\n1\r\nA\r\n-1\r\n", "1\r\n1\r\nA\r\n-1\r\n", "1\r\n1\r\nA\r\n-1\r\n",
     0, cfGone},
    {"a broken copy merges nothing and stays", "1\r\n1\r\nA\r\n-1\r\n",
     "2\r\n2\r\nB\r\nden\r\n3\r\nC\r\n-1\r\n", "1\r\n1\r\nA\r\n-1\r\n", 0, cfStays},
    {"no notes file: made with the copy's notes; the copy's other text kept", std::nullopt,
     "4\r\n4\r\nD\r\n-1\r\nVysvětlení\r\n", "4\r\n4\r\nD\r\n-1\r\n", 1, cfKeptAsMerged},
};

TEST(MergeConflictCopy, AddsTheNotesTheFileLacksAndKeepsEveryByte) {
  for (const TMergeCase& c : kMergeCases) {
    TTestFolder folder;
    if (c.notes) folder.Write("poznamky.ini", *c.notes);
    folder.Write(kCopy, c.copy);
    TCopyMerge merge = MergeConflictCopy(folder.Path("poznamky.ini"), folder.Path(kCopy));
    EXPECT_EQ(folder.Read("poznamky.ini"), c.notesAfter) << c.name;
    EXPECT_EQ(merge.added, c.added) << c.name;
    EXPECT_EQ(merge.problem.empty(), c.fate != cfStays) << c.name << ": " << merge.problem;
    std::string others = folder.Listing().substr(std::string("poznamky.ini").size());
    if (c.fate == cfGone) {
      EXPECT_EQ(others, "") << c.name;
    } else if (c.fate == cfStays) {
      EXPECT_EQ(others, std::string(" ") + kCopy) << c.name;
    } else {
      EXPECT_TRUE(std::regex_match(others, std::regex(R"( poznamky\.kalmora-merged-.*-1\.ini)")))
          << c.name << ":" << others;
      EXPECT_EQ(folder.Read(others.substr(1)), c.copy) << c.name;
    }
  }
}

// The window's load may write and merges; the text outputs' load finds the
// copy and leaves everything as it is.
TEST(MergeConflictCopy, TheLoadThatMayWriteMergesTheOtherOnlyFindsTheCopy) {
  TTestFolder folder;
  folder.ShipFiles("1\n1\nA\n");
  folder.Write(kCopy, "2\r\n2\r\nB\r\n-1\r\n");
  const TDateConventions& conventions = CzechConventions();
  TLoadedFolder readOnly;
  LoadWorkingFolder(folder.Root(), TSettingsAccess::saReadOnly, conventions, MakeDate(2026, 12, 24),
                    readOnly);
  ASSERT_EQ(readOnly.copies.size(), 1u);
  EXPECT_TRUE(readOnly.copies[0].waits);
  EXPECT_EQ(readOnly.notes.Count(), 1u);
  EXPECT_EQ(folder.Listing(), std::string("poznamky.ini ") + kCopy + " svatky.ini");

  TLoadedFolder loaded;
  LoadWorkingFolder(folder.Root(), TSettingsAccess::saCreateWhenMissing, conventions,
                    MakeDate(2026, 12, 24), loaded);
  ASSERT_EQ(loaded.copies.size(), 1u);
  EXPECT_EQ(loaded.copies[0].added, 1u);
  EXPECT_EQ(loaded.notes.Count(), 2u);
  EXPECT_EQ(folder.Listing(), "poznamky.ini setup.ini svatky.ini");
  EXPECT_NE(CopyMergeText(loaded.copies[0]).find(kCopy), std::string::npos);
}

}  // namespace
}  // namespace kalmora
