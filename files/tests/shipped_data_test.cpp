#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "files/loaders.h"
#include "testing/note_items.h"
#include "testing/test_folder.h"

namespace kalmora {
namespace {

using testing::kData;

TEST(ShippedNameDays, GiveATextForEveryDateOfALeapYear) {
  TNameDayTable table;
  LoadNameDays(kData + "/svatky.ini", table);
  for (unsigned month = 1; month <= 12; ++month)
    for (unsigned day = 1; day <= 31; ++day)
      EXPECT_EQ(table.Slot(TDay{day}, TMonth{month}).empty(),
                day > MonthLength(2024, TMonth{month}))
          << day << "." << month << ".";
  EXPECT_EQ(table.Slot(TDay{1}, TMonth{1}), "Nový rok");
  EXPECT_EQ(table.Slot(TDay{29}, TMonth{2}), "Horymír");
  EXPECT_EQ(table.Slot(TDay{5}, TMonth{7}), "Cyril, Metoděj");
  EXPECT_EQ(table.Slot(TDay{22}, TMonth{12}), "Šimon");
  EXPECT_EQ(table.Slot(TDay{24}, TMonth{12}), "Adam, Eva");
}

// The starter notes must let -start close the window on most days: every
// note has a date of its own, and the every-day and every-month forms are
// only explained, below the closing number.
TEST(ShippedNotes, FallOnFixedDatesAndExplainTheOtherForms) {
  TNoteList notes;
  LoadNotes(kData + "/poznamky.ini", notes);
  ASSERT_EQ(notes.Count(), 2u);
  for (std::size_t i = 0; i < notes.Count(); ++i) {
    tpoznamka note = NoteAt(notes, i);
    EXPECT_NE(note.day, kEveryDay) << note.text;
    EXPECT_NE(note.month, kEveryMonth) << note.text;
  }
  EXPECT_EQ(NotesFor(MakeDate(2026, 12, 24), notes), "Štědrý den");
  EXPECT_EQ(NotesFor(MakeDate(2026, 12, 31), notes), "Poslední den roku");
  EXPECT_EQ(NotesFor(MakeDate(2027, 3, 1), notes), "");

  // A note that only repeats its date's name day reads "Silvestr Silvestr".
  TNameDayTable nameDays;
  LoadNameDays(kData + "/svatky.ini", nameDays);
  for (std::size_t i = 0; i < notes.Count(); ++i) {
    tpoznamka note = NoteAt(notes, i);
    const std::string& names = nameDays.Slot(note.day, note.month);
    EXPECT_EQ(names.find(note.text), std::string::npos) << note.text << " beside " << names;
  }

  std::ifstream file(kData + "/poznamky.ini");
  std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string remarks = all.substr(all.find("\n-1\n"));
  for (const char* form : {"\n0\n1\n", "\n12\n0\n", "\n0\n0\n"})
    EXPECT_NE(remarks.find(form), std::string::npos) << form;
}

}  // namespace
}  // namespace kalmora
