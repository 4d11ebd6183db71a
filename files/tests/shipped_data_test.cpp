#include <gtest/gtest.h>

#include "files/loaders.h"

namespace kalmora {
namespace {

const std::string kData = KALMORA_DATA_DIR;

TEST(ShippedNameDays, GiveATextForEveryDateOfALeapYear) {
  TNameDayTable table;
  LoadNameDays(kData + "/svatky.ini", table);
  for (int month = 1; month <= 12; ++month)
    for (int day = 1; day <= 31; ++day)
      EXPECT_EQ(table.Slot(month, day).empty(), day > MonthLength(2024, month))
          << day << "." << month << ".";
  EXPECT_EQ(table.Slot(1, 1), "Nový rok");
  EXPECT_EQ(table.Slot(2, 29), "Horymír");
  EXPECT_EQ(table.Slot(7, 5), "Cyril, Metoděj");
  EXPECT_EQ(table.Slot(12, 22), "Šimon");
  EXPECT_EQ(table.Slot(12, 24), "Adam, Eva");
}

TEST(ShippedNotes, ShowTheFormat) {
  TNoteList notes;
  LoadNotes(kData + "/poznamky.ini", notes);
  ASSERT_EQ(notes.Items().size(), 3u);
  EXPECT_EQ(NotesFor(MakeDate(2026, 12, 24), notes), "Štědrý den | Nakoupit dárky");
  EXPECT_EQ(NotesFor(MakeDate(2027, 3, 1), notes), "Zaplatit nájem a složenky");
  EXPECT_EQ(NotesFor(MakeDate(2027, 3, 2), notes), "");
}

}  // namespace
}  // namespace kalmora
