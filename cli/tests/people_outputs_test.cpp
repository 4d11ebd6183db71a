// The contacts of lide/ in the text outputs: the same texts as the window's
// notes column, after the notes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cli/output_table.h"
#include "testing/test_folder.h"

namespace kalmora {
namespace {

// Saturday 26 December 2026, in the afternoon.
const TMoment kSaturday = MakeDate(2026, 12, 26) + 0.6;

// Each card tests another shape: Štěpán has no birthday and can show only by name day, Petr's
// birthday has a year and so gives an age, and Eva has no FN and a birthday without a year, so no
// age.
const char* kCards =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Malý;Štěpán;;;\r\nFN:Štěpán Malý\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Petr Novák\r\nBDAY:19801228\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN:;Eva\r\nBDAY:--1227\r\nEND:VCARD\r\n";

class PeopleOutputs : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.ShipFiles("12\n26\nKoledy\n");
    ASSERT_EQ(::mkdir(folder_.Path("lide").c_str(), 0700), 0);
    folder_.Write("lide/kontakty.vcf", kCards);
  }

  std::string Run(std::vector<std::string> arguments) {
    std::string out, err;
    TTextOut outText(out), errText(err);
    // gtest's ASSERT macros need a void function, so a failed status is only recorded, with the
    // error text, and the test goes on.
    EXPECT_EQ(RunTextOutput(ParseTextCommand(arguments),
                            {folder_.Root(), CzechConventions(), kSaturday}, outText, errText),
              0)
        << err;
    return out;
  }

  testing::TTestFolder folder_;
};

TEST_F(PeopleOutputs, ListTodayAndTsvShowThemAfterTheNotes) {
  // Eva comes twice, by name on 24.12. and by birthday on 27.12.; Petr's 46 is 2026 less 1980.
  EXPECT_EQ(Run({"--list", "5"}),
            "* 24.12.  Adam, Eva                     svátek: Eva  [Štědrý den]\n"
            "* 25.12.  1. svátek vánoční\n"
            "> 26.12.  Štěpán                        Koledy | svátek: Štěpán Malý  [2. svátek "
            "vánoční]\n"
            "* 27.12.  Žaneta                        narozeniny: Eva\n"
            "  28.12.  Bohumila                      narozeniny: Petr Novák (46)\n");
  EXPECT_EQ(Run({"--today"}), "Štěpán\nKoledy | svátek: Štěpán Malý\n");
  std::string tsv = Run({"--list", "5", "--tsv"});
  EXPECT_NE(tsv.find("2026-12-28\tBohumila\tnarozeniny: Petr Novák (46)"), std::string::npos)
      << tsv;
}

TEST_F(PeopleOutputs, IcsDescribesThemWithUidsThatStay) {
  std::string ics = Run({"--ics", "5"});
  EXPECT_NE(ics.find("DESCRIPTION:narozeniny: Petr Novák (46)"), std::string::npos) << ics;
  // Joins the UID lines in their order, so a lost, added or moved event also makes the strings
  // differ.
  auto uids = [](const std::string& text) {
    std::string found;
    for (std::size_t at = text.find("UID:"); at != std::string::npos;
         at = text.find("UID:", at + 1))
      found += text.substr(at, text.find('\n', at) - at) + "\n";
    return found;
  };
  EXPECT_EQ(uids(Run({"--ics", "5"})), uids(ics));
}

TEST_F(PeopleOutputs, AMissingOrEmptyFolderChangesNothing) {
  std::string withPeople = Run({"--list", "5"});
  folder_.Write("lide/kontakty.vcf", "");
  std::string empty = Run({"--list", "5"});
  // rmdir takes only an empty folder, so the file must go first.
  ASSERT_EQ(::unlink(folder_.Path("lide/kontakty.vcf").c_str()), 0);
  ASSERT_EQ(::rmdir(folder_.Path("lide").c_str()), 0);
  EXPECT_EQ(Run({"--list", "5"}), empty);
  // The colon matters: "1. svátek vánoční" stays in the list without any contacts.
  EXPECT_EQ(empty.find("svátek:"), std::string::npos);
  // Without this the test would pass even if contacts were never shown.
  EXPECT_NE(withPeople, empty);
}

}  // namespace
}  // namespace kalmora
