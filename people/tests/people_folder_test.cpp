// The contacts of lide/: an export of many cards, a vdir of one card a file
// in a folder of its own and one linked from elsewhere, and what is not a
// card file.
#include "people/people_folder.h"

#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testing/test_folder.h"

namespace kalmora {
namespace {

std::string Card(const std::string& fn) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + fn + "\r\nEND:VCARD\r\n";
}

// The files as a minute old: the cache trusts no file changed within a
// second of its writing.
void AgeFiles(const std::string& root) {
  ::nftw(
      root.c_str(),
      [](const char* path, const struct stat*, int, struct FTW*) {
        struct timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT}, {}};
        ::clock_gettime(CLOCK_REALTIME, &times[1]);
        times[1].tv_sec -= 60;
        ::utimensat(AT_FDCWD, path, times, AT_SYMLINK_NOFOLLOW);
        return 0;
      },
      16, FTW_PHYS);
}

std::string Described(const TCardReading& reading) {
  std::string text;
  for (const TContact& contact : reading.contacts) text += contact.formattedName + "\n";
  for (const TCardWarning& warning : reading.warnings)
    text += warning.file + ":" + std::to_string(warning.line) + ": " + warning.reason + "\n";
  return text;
}

// Read without a cache, then with one as it is made and as it is used: the
// same each time.
TCardReading ReadEachWay(const testing::TTestFolder& folder, const std::string& lide) {
  AgeFiles(folder.Root());
  std::string cache = folder.Path("cache/kalmora");
  TCardReading reading = ReadPeopleFolder(lide);
  EXPECT_EQ(Described(ReadPeopleFolder(lide, cache)), Described(reading)) << "making the cache";
  EXPECT_EQ(Described(ReadPeopleFolder(lide, cache)), Described(reading)) << "from the cache";
  return reading;
}

std::vector<std::string> Names(const TCardReading& reading) {
  std::vector<std::string> names;
  for (const TContact& contact : reading.contacts) names.push_back(contact.formattedName);
  return names;
}

TEST(ReadPeopleFolder, ReadsExportsVdirsAndLinkedFolders) {
  testing::TTestFolder folder;
  std::string lide = folder.Path("lide");
  ASSERT_EQ(::mkdir(lide.c_str(), 0700), 0);
  folder.Write("lide/export.vcf", Card("Adam") + Card("Eva"));
  folder.Write("lide/ZALOHA.VCF", Card("Bára"));
  folder.Write("lide/notes.txt", Card("Not a card file"));
  folder.Write("lide/.tmp.vcf", Card("A temporary"));
  ASSERT_EQ(::mkdir(folder.Path("lide/kontakty").c_str(), 0700), 0);
  folder.Write("lide/kontakty/1.vcf", Card("Cyril"));
  ASSERT_EQ(::mkdir(folder.Path("lide/kontakty/deeper").c_str(), 0700), 0);
  folder.Write("lide/kontakty/deeper/2.vcf", Card("Too deep"));
  ASSERT_EQ(::mkdir(folder.Path("elsewhere").c_str(), 0700), 0);
  folder.Write("elsewhere/a.vcf", Card("Dana"));
  ASSERT_EQ(::symlink(folder.Path("elsewhere").c_str(), folder.Path("lide/phone").c_str()), 0);
  ASSERT_EQ(::mkfifo(folder.Path("lide/pipe.vcf").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("nowhere", folder.Path("lide/dangling.vcf").c_str()), 0);

  TCardReading reading = ReadEachWay(folder, lide);
  EXPECT_EQ(Names(reading), (std::vector<std::string>{"Bára", "Adam", "Eva", "Cyril", "Dana"}));
  ASSERT_EQ(reading.warnings.size(), 1u);  // the dangling link
  EXPECT_EQ(reading.warnings[0].file, lide + "/dangling.vcf");
  struct stat status {};
  ASSERT_EQ(::stat(lide.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700u);
}

// A vdir of thousands of files is read by a few threads at once: the
// contacts still come in the order of the names, a folder among the files
// in its place, and the warnings in theirs.
TEST(ReadPeopleFolder, ReadsALargeVdirInTheOrderOfItsNames) {
  testing::TTestFolder folder;
  std::string lide = folder.Path("lide");
  ASSERT_EQ(::mkdir(lide.c_str(), 0700), 0);
  std::vector<std::string> expected, dangling;
  char name[16];
  for (int i = 0; i < 3000; ++i) {
    std::snprintf(name, sizeof name, "%04d", i);
    if (i % 700 == 350) {
      ASSERT_EQ(::symlink("nowhere", (lide + "/" + name + ".vcf").c_str()), 0);
      dangling.push_back(lide + "/" + name + ".vcf");
      continue;
    }
    folder.Write("lide/" + std::string(name) + ".vcf", Card("C" + std::string(name)));
    expected.push_back("C" + std::string(name));
    if (i == 1500) {
      ASSERT_EQ(::mkdir(folder.Path("lide/1500x").c_str(), 0700), 0);
      folder.Write("lide/1500x/a.vcf", Card("In a folder"));
      expected.push_back("In a folder");
    }
  }
  TCardReading reading = ReadEachWay(folder, lide);
  EXPECT_EQ(Names(reading), expected);
  std::vector<std::string> warned;
  for (const TCardWarning& warning : reading.warnings) warned.push_back(warning.file);
  EXPECT_EQ(warned, dangling);
}

// The bound on contacts falls in the second file: it is read up to there,
// as one reading of the files in order would stop.
TEST(ReadPeopleFolder, StopsAtTheMostContactsInTheFileThatReachesIt) {
  testing::TTestFolder folder;
  ASSERT_EQ(::mkdir(folder.Path("lide").c_str(), 0700), 0);
  std::string many;
  for (std::size_t i = 0; i < kMostContacts - 10; ++i) many += Card("A");
  folder.Write("lide/0000.vcf", many);
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += Card("B" + std::to_string(i));
  folder.Write("lide/0001.vcf", twenty);
  for (int i = 2; i < 1100; ++i)
    folder.Write("lide/" + std::to_string(1000 + i) + ".vcf", Card("C"));
  TCardReading reading = ReadEachWay(folder, folder.Path("lide"));
  ASSERT_EQ(reading.contacts.size(), kMostContacts);
  EXPECT_EQ(reading.contacts.back().formattedName, "B9");
  ASSERT_EQ(reading.warnings.size(), 1u);
  EXPECT_EQ(reading.warnings[0].reason, "kontaktů je víc než 100 000, další se nečtou");
}

TEST(ReadPeopleFolder, AMissingFolderHoldsNoOne) {
  testing::TTestFolder folder;
  TCardReading reading = ReadEachWay(folder, folder.Path("lide"));
  EXPECT_TRUE(reading.contacts.empty());
  EXPECT_TRUE(reading.warnings.empty());
}

}  // namespace
}  // namespace kalmora
