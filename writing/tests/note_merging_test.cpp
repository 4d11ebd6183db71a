#include "writing/note_merging.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "daylist/date_text.h"
#include "daylist/moment.h"
#include "files/conflict_copy.h"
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

// A note held 100,000 times by both files, as a rent on every day's list
// may be: the merge compares each with the few of its kind, not with all of
// them (which would take minutes), and adds only what is new.
TEST(MergeConflictCopy, ANoteHeldManyTimesIsComparedInStepsNotWithEveryOther) {
  std::string many;
  for (int i = 0; i < 100'000; ++i) many += "0\r\n1\r\nNájem\r\n";
  TTestFolder folder;
  folder.Write("poznamky.ini", many + "-1\r\n");
  folder.Write(kCopy, "2\r\n2\r\nJiná\r\n" + many + "3\r\n3\r\nNová\r\n-1\r\n");
  auto start = std::chrono::steady_clock::now();
  TCopyMerge merge =
      MergeConflictCopy(folder.Root() + "/poznamky.ini", folder.Root() + "/" + kCopy);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(merge.added, 2u);
  EXPECT_EQ(folder.Read("poznamky.ini"), many + "2\r\n2\r\nJiná\r\n3\r\n3\r\nNová\r\n-1\r\n");
}

// A copy that is the file's bytes but one, changed in a note's text: that
// note, and it alone, is added, wherever the byte stands, at the start, the
// end or across the blocks in which the two files are compared.
TEST(MergeConflictCopy, ACopyAlikeButOneByteAddsThatNote) {
  std::string notes;
  for (int i = 0; i < 50; ++i) notes += "1\n2\n" + std::string(40, 'a') + "\n";
  notes += "3\n4\n" + std::string(20'000, 'a') + "\n";  // across the blocks
  for (std::size_t changed :
       {std::size_t{4}, std::size_t{4095}, std::size_t{4096}, std::size_t{4097}, std::size_t{8191},
        std::size_t{8192}, notes.size() - 2}) {
    std::size_t lineStart = notes.rfind('\n', changed) + 1;
    ASSERT_EQ(notes.substr(lineStart, 4), "aaaa") << changed;  // within a text
    std::string copy = notes + "-1\n";
    copy[changed] = 'b';
    std::string text = copy.substr(lineStart, copy.find('\n', lineStart) - lineStart);
    TTestFolder folder;
    folder.Write("poznamky.ini", notes + "-1\n");
    folder.Write(kCopy, copy);
    TCopyMerge merge = MergeConflictCopy(folder.Path("poznamky.ini"), folder.Path(kCopy));
    EXPECT_EQ(merge.added, 1u) << changed;
    std::string numbers = changed < 2250 ? "1\n2\n" : "3\n4\n";
    EXPECT_TRUE(folder.Read("poznamky.ini") == notes + numbers + text + "\n-1\n") << changed;
  }
}

// Names by tool, written out by hand; and names that only look like them.
TEST(ConflictCopyNames, EachToolsCopiesOfEachFileAndNothingThatOnlyLooksAlike) {
  struct TNameCase {
    const char* file;
    const char* name;
    bool copy;
  };
  const TNameCase cases[] = {
      {"poznamky.ini", "poznamky.sync-conflict-20261226-101500-ABCDEFG.ini", true},
      {"poznamky.ini", "poznamky (conflicted copy 2026-12-26 101500).ini", true},
      {"poznamky.ini", "poznamky (Jana's conflicted copy 2026-12-26).ini", true},
      {"poznamky.ini", "poznamky (Jana's conflicted copy 2026-12-26 (1)).ini", true},
      {"poznamky.ini", "poznamky.kalmora-conflict-2026-12-26-1.ini", true},
      {"setup.ini", "setup.sync-conflict-20261226-101500-7QXZ2AB.ini", true},
      {"svatky.ini", "svatky (conflicted copy 2026-12-26 101500).ini", true},
      {"svatky.ini", "svatky (Petr Novák's conflicted copy 2026-12-26).ini", true},
      // look alike
      {"poznamky.ini", "poznamky.ini", false},
      {"poznamky.ini", "poznamky.sync-conflict-20261226-101500-ABCDEFG.ini.tmp", false},
      {"poznamky.ini", "poznamky.sync-conflict-2026-12-26-101500-ABCDEFG.ini", false},
      {"poznamky.ini", "poznamky.sync-conflict-20261226-101500-abcdefg.ini", false},
      {"poznamky.ini", "poznamky.sync-conflict-20261226-101500-ABCDEF.ini", false},
      {"poznamky.ini", "~syncthing~poznamky.ini.tmp", false},
      {"poznamky.ini", "poznamky (conflicted copy 2026-12-26).ini", false},
      {"poznamky.ini", "poznamky (conflicted copy 2026-12-26 101500).txt", false},
      {"poznamky.ini", "poznamky (Jana's copy 2026-12-26).ini", false},
      {"poznamky.ini", "poznamky (Jana's conflicted copy 26.12.2026).ini", false},
      {"poznamky.ini", "poznamkyXsync-conflict-20261226-101500-ABCDEFG.ini", false},
      {"poznamky.ini", "setup.sync-conflict-20261226-101500-ABCDEFG.ini", false},
      {"poznamky.ini", "stare poznamky (conflicted copy 2026-12-26 101500).ini", false},
      {"poznamky.ini", "poznamky.kalmora-merged-2026-12-26-1.ini", false},
      {"poznamky.ini", "poznamky.kalmora-conflict-.ini", false},
  };
  for (const TNameCase& c : cases)
    EXPECT_EQ(IsConflictCopyName(c.file, c.name), c.copy) << c.file << " / " << c.name;
}

// Every name one edit away from each tool's copy name (a character taken
// out, put in or changed for one that matters to the forms) is told as the
// tools' patterns, written as ECMAScript regular expressions, tell it.
TEST(ConflictCopyNames, OneEditAwayAsTheToolsPatternsTellIt) {
  const std::regex patterns(
      R"(poznamky(?:\.kalmora-conflict-.+|\.sync-conflict-\d{8}-\d{6}-[A-Z0-9]{7})"
      R"(| \(conflicted copy \d{4}-\d{2}-\d{2} \d{6}\))"
      R"(| \([^()/]+'s conflicted copy \d{4}-\d{2}-\d{2}( \(\d+\))?\))\.ini)");
  const std::string copies[] = {
      "poznamky.kalmora-conflict-2026-12-26-1.ini",
      "poznamky.sync-conflict-20261226-101500-AB3DEFG.ini",
      "poznamky (conflicted copy 2026-12-26 101500).ini",
      "poznamky (Jana's conflicted copy 2026-12-26).ini",
      "poznamky (Jana's conflicted copy 2026-12-26 (12)).ini",
      "poznamky (Jana's conflicted copy 2026-12-26 (1)).ini",
  };
  const std::string inserts = "0Aa()/ '.-\n\r\xc3";
  auto check = [&](const std::string& name) {
    EXPECT_EQ(IsConflictCopyName("poznamky.ini", name), std::regex_match(name, patterns)) << name;
  };
  for (const std::string& copy : copies) {
    check(copy);
    for (std::size_t at = 0; at <= copy.size(); ++at) {
      if (at < copy.size()) check(copy.substr(0, at) + copy.substr(at + 1));
      for (char c : inserts) {
        check(copy.substr(0, at) + c + copy.substr(at));
        if (at < copy.size()) check(copy.substr(0, at) + c + copy.substr(at + 1));
      }
    }
  }
}

// An independent reading of a notes file: month, day and text lines until
// a negative month, line ends "\r\n" or "\n", texts turned into UTF-8 by
// iconv where they are not UTF-8 already.
using TModelNote = std::tuple<int, int, std::string>;

std::string Recoded(const std::string& text, const char* from, const char* to) {
  iconv_t convert = ::iconv_open(to, from);
  std::string in = text, out(text.size() * 4 + 4, '\0');
  char* inAt = in.data();
  char* outAt = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  std::size_t done = ::iconv(convert, &inAt, &inLeft, &outAt, &outLeft);
  ::iconv_close(convert);
  EXPECT_NE(done, static_cast<std::size_t>(-1)) << text;
  out.resize(out.size() - outLeft);
  return out;
}

bool IsUtf8(const std::string& bytes) {
  iconv_t check = ::iconv_open("UTF-8", "UTF-8");
  std::string in = bytes, out(bytes.size() + 4, '\0');
  char* inAt = in.data();
  char* outAt = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  bool valid = ::iconv(check, &inAt, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1);
  ::iconv_close(check);
  return valid;
}

std::vector<TModelNote> ModelNotes(const std::string& bytes) {
  bool utf8 = IsUtf8(bytes);
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) {
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(line);
  }
  std::vector<TModelNote> notes;
  for (std::size_t at = 0; at + 2 < lines.size() && std::stoi(lines[at]) >= 0; at += 3)
    notes.emplace_back(std::stoi(lines[at]), std::stoi(lines[at + 1]),
                       utf8 ? lines[at + 2] : Recoded(lines[at + 2], "CP1250", "UTF-8"));
  return notes;
}

// Random folders of a notes file and two or three copies by different
// tools: notes in any order, some twice, Windows-1250 or UTF-8, now and then
// a copy that is broken, a copy that begins with the file's own bytes (its
// last note changed, now and then). After the load that merges, every note of a
// readable copy is there, none more often than in the file before (or once,
// where it was not there), and the file's bytes are all kept in place.
TEST(MergeConflictCopies, RandomCopiesAgainstAnIndependentMerge) {
  const char* const kTexts[] = {"čaj", "žába", "Ahoj", "Ahoj ", "Šárka Dvořáková", "x"};
  const char* const kCopyNames[] = {"poznamky.sync-conflict-20261226-101500-ABCDEFG.ini",
                                    "poznamky (conflicted copy 2026-12-26 101500).ini",
                                    "poznamky (Jana's conflicted copy 2026-12-26).ini"};
  std::mt19937 random(36);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto randomNotes = [&](std::vector<TModelNote>& notes) {
    for (int n = pick(6); n > 0; --n) {
      TModelNote note{1 + pick(2), 1 + pick(3), kTexts[pick(6)]};
      if (!notes.empty() && pick(4) == 0)
        note = notes[static_cast<std::size_t>(pick(static_cast<int>(notes.size())))];
      notes.push_back(note);
    }
  };
  auto fileOf = [](const std::vector<TModelNote>& notes, bool cp1250, const char* end) {
    std::string bytes;
    for (const auto& [month, day, text] : notes)
      bytes += std::to_string(month) + end + std::to_string(day) + end +
               (cp1250 ? Recoded(text, "UTF-8", "CP1250") : text) + end;
    return bytes + "-1" + end;
  };
  auto randomFile = [&](std::vector<TModelNote>& notes) {
    randomNotes(notes);
    return fileOf(notes, pick(2) == 0, pick(2) == 0 ? "\r\n" : "\n");
  };
  int folders = 0, lost = 0, doubled = 0, bytesMoved = 0;
  std::size_t notesSeen = 0;
  for (int round = 0; round < 300; ++round, ++folders) {
    TTestFolder folder;
    std::vector<TModelNote> before;
    bool cp1250 = pick(2) == 0;
    const char* end = pick(2) == 0 ? "\r\n" : "\n";
    randomNotes(before);
    std::string notesBytes = fileOf(before, cp1250, end);
    folder.Write("poznamky.ini", notesBytes);
    std::map<TModelNote, int> expected;
    for (const TModelNote& note : before) ++expected[note];
    int copies = 2 + pick(2);
    for (int c = 0; c < copies; ++c) {
      std::vector<TModelNote> copyNotes;
      std::string copy;
      if (pick(3) == 0) {  // the file's bytes and then more, as a sync tool's copy is
        copyNotes = before;
        if (!copyNotes.empty() && pick(2) == 0) std::get<2>(copyNotes.back()) += "x";
        randomNotes(copyNotes);
        copy = fileOf(copyNotes, cp1250, end);
      } else {
        copy = randomFile(copyNotes);
      }
      if (pick(8) == 0) {
        folder.Write(kCopyNames[c], "1\n1\nA\nden\n2\nB\n-1\n");  // broken: merges nothing
        continue;
      }
      folder.Write(kCopyNames[c], copy);
      for (const TModelNote& note : copyNotes) expected.try_emplace(note, 1);
    }
    MergeConflictCopies(folder.Root());
    std::string after = folder.Read("poznamky.ini");
    std::map<TModelNote, int> found;
    for (const TModelNote& note : ModelNotes(after)) ++found[note];
    for (const auto& [note, count] : expected) {
      notesSeen += static_cast<std::size_t>(count);
      if (found[note] < count) ++lost;
      if (found[note] > count) ++doubled;
    }
    for (const auto& [note, count] : found)
      if (!expected.contains(note)) ++doubled;
    std::size_t closing = notesBytes.rfind("-1");
    if (!after.starts_with(notesBytes.substr(0, closing)) ||
        !after.ends_with(notesBytes.substr(closing)))
      ++bytesMoved;
  }
  std::cout << "merge differential: folders " << folders << ", notes " << notesSeen << ", lost "
            << lost << ", doubled " << doubled << ", files whose bytes moved " << bytesMoved
            << "\n";
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(doubled, 0);
  EXPECT_EQ(bytesMoved, 0);
}

}  // namespace
}  // namespace kalmora
