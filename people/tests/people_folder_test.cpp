// The contacts of lide/: an export of many cards, a vdir of one card a file
// in a folder of its own and one linked from elsewhere, and what is not a
// card file.
#include "people/people_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testing/test_folder.h"

namespace kalmora {
namespace {

std::string Card(const std::string& fn) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + fn + "\r\nEND:VCARD\r\n";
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

  TCardReading reading = ReadPeopleFolder(lide);
  EXPECT_EQ(Names(reading), (std::vector<std::string>{"Bára", "Adam", "Eva", "Cyril", "Dana"}));
  ASSERT_EQ(reading.warnings.size(), 1u);  // the dangling link
  EXPECT_EQ(reading.warnings[0].file, lide + "/dangling.vcf");
  struct stat status {};
  ASSERT_EQ(::stat(lide.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700u);
}

TEST(ReadPeopleFolder, AMissingFolderHoldsNoOne) {
  testing::TTestFolder folder;
  TCardReading reading = ReadPeopleFolder(folder.Path("lide"));
  EXPECT_TRUE(reading.contacts.empty());
  EXPECT_TRUE(reading.warnings.empty());
}

}  // namespace
}  // namespace kalmora
