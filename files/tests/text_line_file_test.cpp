/*
 * Checks how text files are read line by line, how they are written on closing, and how the folder
 * lock behaves, against real files in a temporary folder. The reading tests write exact bytes,
 * open them and compare the results in order, since one read starts where the last one stopped.
 * Writing gathers text in memory, so a test sees the file only after Close. The error tests
 * compare the numeric code and text of TFileError, and the last test holds a competing lock
 * through a second descriptor.
 */
#include "files/text_line_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>

#include "files/file_error.h"
#include "testing/test_folder.h"

namespace kalmora {
namespace {

using testing::TTestFolder;

// Not INT_MIN itself, because two cases expect that as a real result; no case expects INT_MIN + 1.
constexpr int kFails = INT_MIN + 1;  // marks a case that must raise code 106

// Reading a number uses up its whole line, so "4 2\nnext" gives 4 and then "next". A token counts
// up to 32 characters: 31 zeros and "42" lose the 2 and give 4, while 30 zeros and "42" still fit.
// Hexadecimal fills 32 bits and wraps, so $FFFFFFFF is -1, but a ninth digit fails. The end of the
// file gives 0, not an error.
TEST(ReadNumberLine, FollowsTheNumberLineRules) {
  struct Case {
    const char* name;
    std::string bytes;
    std::int32_t value;
    // What ReadTextLine must return after the number. An empty string stands for the end of the
    // file too, and cases marked kFails don't compare it.
    const char* nextLine;
  } cases[] = {
      {"blanks before", "   42\nnext", 42, "next"},
      {"trailing word", "42 slov\nnext", 42, "next"},
      {"second number dropped", "4 2\nnext", 4, "next"},
      {"tab ends the number", "42\t9\nnext", 42, "next"},
      {"digit then letter", "42a\n", kFails, ""},
      {"letters only", "abc\n", kFails, ""},
      {"crosses empty lines", "\n\r\n\n7\nnext", 7, "next"},
      {"control characters skipped", "\x01\x1f\t 7\nnext", 7, "next"},
      {"end of file", "", 0, ""},
      {"only blank lines", " \n\n\t", 0, ""},
      {"no line end", "12", 12, ""},
      {"CR LF", "12\r\nnext\r\n", 12, "next"},
      {"plus sign", "+5\n", 5, ""},
      {"minus sign", "-5\n", -5, ""},
      {"minus zero", "-0\n", 0, ""},
      {"leading zeros", "007\n", 7, ""},
      {"bare plus", "+\n", kFails, ""},
      {"bare minus", "- 5\n", kFails, ""},
      {"two signs", "+-5\n", kFails, ""},
      {"largest", "2147483647\n", INT_MAX, ""},
      {"smallest", "-2147483648\n", INT_MIN, ""},
      {"one past largest", "2147483648\n", kFails, ""},
      {"one past smallest", "-2147483649\n", kFails, ""},
      {"dollar hex", "$1F\n", 31, ""},
      {"x hex", "x1f\n", 31, ""},
      {"X hex", "X1f\n", 31, ""},
      {"0x hex", "0x10\n", 16, ""},
      {"0X hex", "0X10\n", 16, ""},
      {"negative hex", "-$10\n", -16, ""},
      {"eight hex digits wrap", "$FFFFFFFF\n", -1, ""},
      {"hex sign bit", "$80000000\n", INT_MIN, ""},
      {"nine hex digits", "$100000000\n", kFails, ""},
      {"bare dollar", "$\n", kFails, ""},
      {"bare 0x", "0x\n", kFails, ""},
      {"bad hex digit", "$1G\n", kFails, ""},
      {"hex letters without prefix", "1F\n", kFails, ""},
      {"32-character token", std::string(30, '0') + "42\nnext", 42, "next"},
      {"33-character token is cut", std::string(31, '0') + "42\nnext", 4, "next"},
      {"long token of letters", std::string(40, 'a') + "\n", kFails, ""},
      {"byte above 127 in the number", "4\xC3\xA9\n", kFails, ""},
      {"byte above 127 alone", "\xA0 42\n", kFails, ""},
      {"Ctrl-Z at the end", "42\x1A", 42, ""},
      {"only Ctrl-Z", "\x1A", 0, ""},
      {"Ctrl-Z before a number",
       "\x1A"
       "7\nnext",
       7, "next"},
  };
  TTestFolder folder;
  for (const auto& c : cases) {
    // Write closes its stream before returning the path, so the bytes are on hand for the open.
    // The same name serves all cases, as Write replaces the old content.
    TTextLineFile file = TTextLineFile::OpenRead(folder.Write("n", c.bytes));
    if (c.value == kFails) {
      try {
        // Must throw; if it returns, the next line records the failure and the loop goes on to the
        // other cases.
        file.ReadNumberLine();
        ADD_FAILURE() << c.name;
      } catch (const TFileError& error) {
        EXPECT_EQ(error.Code(), 106) << c.name;
        EXPECT_STREQ(error.what(), "Invalid numeric input");
      }
    } else {
      EXPECT_EQ(file.ReadNumberLine(), c.value) << c.name;
      EXPECT_EQ(file.ReadTextLine(), c.nextLine) << c.name;
    }
  }
}

TEST(ReadTextLine, EndsLinesAtLfOrCrLfAndDropsLoneCr) {
  TTestFolder folder;
  TTextLineFile file = TTextLineFile::OpenRead(folder.Write("t", "a\nb\r\nc\rd\n\ne"));
  for (const char* expected : {"a", "b", "cd", "", "e"}) EXPECT_EQ(file.ReadTextLine(), expected);
  // Tells the end from an empty line, which ReadTextLine can't: it returned "" for the fourth line
  // and does so again here. Reading on past the end stays harmless, and a number read there is 0.
  EXPECT_FALSE(file.ReadTextLineOrEnd());
  EXPECT_EQ(file.ReadTextLine(), "");
  file.SkipLine();
  EXPECT_EQ(file.ReadNumberLine(), 0);
}

TEST(ReadTextLine, TakesCtrlZAsTheEndOnlyWhenItIsTheLastByte) {
  // Some literals below are split because a \x escape takes in all hex digits after it: unsplit,
  // the b would become part of the escape.
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\x1A", {"a"}},
      {"a\n\x1A", {"a"}},
      {"a\r\n\x1A", {"a"}},
      {"a\x1A"
       "b\n",
       {"a\x1A"
        "b"}},
      {"a\x1A\x1A", {"a\x1A"}},
      {"\x1A\n", {"\x1A"}},
  };
  TTestFolder folder;
  for (const auto& c : cases) {
    TTextLineFile file = TTextLineFile::OpenRead(folder.Write("z", c.bytes));
    for (const auto& line : c.lines) EXPECT_EQ(file.ReadTextLine(), line);
    // A dropped Ctrl-Z must not leave an extra empty line, so "a\n\x1A" ends right after "a".
    EXPECT_FALSE(file.ReadTextLineOrEnd()) << c.bytes;
  }
}

TEST(ReadTextLine, ReadsLongLinesWhole) {
  TTestFolder folder;
  std::string thousand(1000, 'x');
  std::string huge(300000, 'y');
  // A lone CR deep inside the line is dropped, which leaves 299999 of the 300000 characters.
  huge[123456] = '\r';
  TTextLineFile file =
      TTextLineFile::OpenRead(folder.Write("long", thousand + "\n" + huge + "\r\nend"));
  EXPECT_EQ(file.ReadTextLine(), thousand);
  EXPECT_EQ(file.ReadTextLine(), std::string(299999, 'y'));
  EXPECT_EQ(file.ReadTextLine(), "end");
}

// Reading goes by 64 KiB: a number, a line and a cut-off token where the
// buffer ends, at every offset around it.
TEST(ReadNumberLine, ReadsNumbersWhereTheBufferEnds) {
  TTestFolder folder;
  const std::size_t kBuffer = 64 * 1024;
  // `before` is the offset at which the number starts: before - 1 letters and a line feed. At
  // kBuffer - 40 the edge falls inside the long token, at kBuffer - 9 between the CR and LF after
  // the number, and at kBuffer the number opens the second block.
  for (std::size_t before = kBuffer - 40; before <= kBuffer + 2; ++before) {
    std::string first(before - 1, 'x');
    TTextLineFile file = TTextLineFile::OpenRead(
        folder.Write("n", first + "\n-1234567\r\n" + std::string(31, '0') + "42 x\nend"));
    EXPECT_EQ(file.ReadTextLine(), first);
    EXPECT_EQ(file.ReadNumberLine(), -1234567) << before;
    EXPECT_EQ(file.ReadNumberLine(), 4) << before;
    EXPECT_EQ(file.ReadTextLine(), "end") << before;
  }
}

// The mark's three bytes are dropped before the first number; the same bytes at the start of the
// second line remain text.
TEST(OpenRead, SkipsAByteOrderMarkAtTheStartOnly) {
  TTestFolder folder;
  TTextLineFile file = TTextLineFile::OpenRead(folder.Write("bom",
                                                            "\xEF\xBB\xBF"
                                                            "12\n\xEF\xBB\xBFx\n"));
  EXPECT_EQ(file.ReadNumberLine(), 12);
  EXPECT_EQ(file.ReadTextLine(), "\xEF\xBB\xBFx");
}

// Gives 0 when the open succeeds; the returned file is a temporary, closed at once.
int OpenErrorCode(const std::string& name) {
  try {
    TTextLineFile::OpenRead(name);
  } catch (const TFileError& error) {
    return error.Code();
  }
  return 0;
}

TEST(OpenRead, MapsSystemErrorsOntoFileErrorCodes) {
  TTestFolder folder;
  folder.Write("file", "x");
  std::filesystem::create_directory(folder.Path("folder"));
  ::mkfifo(folder.Path("pipe").c_str(), 0644);
  std::filesystem::create_symlink("/dev/zero", folder.Path("zero"));
  // The link names itself, so following it can't end and the open fails.
  std::filesystem::create_symlink("loop", folder.Path("loop"));

  EXPECT_EQ(OpenErrorCode(folder.Path("missing")), 2);
  EXPECT_EQ(OpenErrorCode(folder.Path("missing/x")), 2);
  EXPECT_EQ(OpenErrorCode(folder.Path("file/x")), 3);
  // 300 characters exceed the 255 that Linux file systems commonly allow for one name.
  EXPECT_EQ(OpenErrorCode(folder.Path(std::string(300, 'n'))), 3);
  EXPECT_EQ(OpenErrorCode(folder.Path("loop")), 3);
  EXPECT_EQ(OpenErrorCode(folder.Path("folder")), 5);
  EXPECT_EQ(OpenErrorCode(folder.Path("pipe")), 5);  // refused, not waited on
  // The link is followed to a device, which opens but is then refused as not being a regular file.
  EXPECT_EQ(OpenErrorCode(folder.Path("zero")), 5);
  EXPECT_EQ(OpenErrorCode(folder.Path("file")), 0);
}

// An errno without a code of its own becomes 1000 plus its value: EIO is 5 on Linux, hence 1005.
// The message for an unnamed code shows the number as given, so 32 stays 32.
TEST(FileError, NamesItsCodeAndKeepsOtherSystemErrorsApart) {
  struct Case {
    int errnoValue;
    int code;
    const char* message;
  } cases[] = {{ENOENT, 2, "File not found"},
               {ENOTDIR, 3, "Invalid filename"},
               {ENAMETOOLONG, 3, "Invalid filename"},
               {EMFILE, 4, "Too many open files"},
               {ENFILE, 4, "Too many open files"},
               {EACCES, 5, "File access denied"},
               {EPERM, 5, "File access denied"},
               {EROFS, 5, "File access denied"},
               {EISDIR, 5, "File access denied"},
               {ENOSPC, 101, "Disk full"},
               {EDQUOT, 101, "Disk full"},
               {EIO, 1005, "I/O error 1005"},
               {EFBIG, 1027, "I/O error 1027"}};
  for (auto c : cases) {
    TFileError error(FileErrorCode(c.errnoValue));
    EXPECT_EQ(error.Code(), c.code) << c.errnoValue;
    EXPECT_STREQ(error.what(), c.message);
  }
  EXPECT_STREQ(TFileError(100).what(), "Read beyond end of file");
  EXPECT_STREQ(TFileError(106).what(), "Invalid numeric input");
  EXPECT_STREQ(TFileError(32).what(), "I/O error 32");
}

TEST(Create, WritesCrLfLinesOnlyWhenClosed) {
  TTestFolder folder;
  TTextLineFile file = TTextLineFile::Create(folder.Path("out"));
  file.WriteTextLine("text");
  file.WriteNumberLine(-42);
  file.WriteNumberLine(0);
  file.WriteTextLine("");
  // Create only notes the name, so neither the file nor a temporary one exists yet.
  EXPECT_EQ(folder.Listing(), "");
  file.Close();
  EXPECT_EQ(folder.Read("out"), "text\r\n-42\r\n0\r\n\r\n");
  EXPECT_EQ(folder.Listing(), "out");
}

// The destructor doesn't write: text not followed by Close is dropped with the object.
TEST(Create, LeavesNothingBehindWhenNotClosed) {
  TTestFolder folder;
  {
    TTextLineFile file = TTextLineFile::Create(folder.Path("out"));
    file.WriteTextLine("half");
  }
  EXPECT_EQ(folder.Listing(), "");
}

TEST(Create, KeepsAFileThatAnotherStartCreatedMeanwhile) {
  TTestFolder folder;
  TTextLineFile file = TTextLineFile::Create(folder.Path("out"));
  file.WriteTextLine("mine");
  // Takes the name between Create and Close. Close then puts its file in place only if the name is
  // free, so it gives up "mine" without an error and leaves no temporary file.
  folder.Write("out", "theirs\r\n");
  file.Close();
  EXPECT_EQ(folder.Read("out"), "theirs\r\n");
  EXPECT_EQ(folder.Listing(), "out");
}

// Anyone who can read the folder can lock it, another user too: a reader
// shares the lock with other readers at once, and nobody waits for it much
// longer than kLockWaitMs before going on without it.
TEST(FolderLock, ReadersShareItAndNobodyWaitsLongForIt) {
  TTestFolder folder;
  folder.Write("setup.ini", "a\n1\n");
  struct Case {
    int held;  // the other holder's lock
    TFolderLock::TKind wanted;
    bool had;
  } cases[] = {{LOCK_SH, TFolderLock::lkShared, true},
               {LOCK_SH, TFolderLock::lkExclusive, false},
               {LOCK_EX, TFolderLock::lkShared, false}};
  for (const Case& c : cases) {
    // flock belongs to the open file, not the process, so this separate open competes with
    // TFolderLock as another program would.
    int other = ::open(folder.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(other, c.held), 0);
    auto start = std::chrono::steady_clock::now();
    TFolderLock lock(folder.Root(), c.wanted);
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
    EXPECT_EQ(lock.Held(), c.had) << c.held << " " << c.wanted;
    if (c.had) {
      EXPECT_LT(waited, TFolderLock::kLockWaitMs / 2);
    } else {
      // A refused lock is tried for the full wait, then the constructor returns without it instead
      // of throwing.
      EXPECT_GE(waited, TFolderLock::kLockWaitMs);
      EXPECT_LT(waited, 5 * TFolderLock::kLockWaitMs);  // a bound, not a measurement
    }
    ::close(other);
  }
  // The settings file is read all the same under another's exclusive lock.
  int other = ::open(folder.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  // Waits for the lock in vain, then opens the file without it.
  std::optional<TTextLineFile> file = TTextLineFile::OpenReadIfExists(folder.Path("setup.ini"));
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->ReadTextLine(), "a");
  ::close(other);
}

}  // namespace
}  // namespace kalmora
