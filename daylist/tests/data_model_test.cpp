#include "daylist/data_model.h"

#include <gtest/gtest.h>

namespace kalmora {
namespace {

TNoteList NotesOf(std::initializer_list<tpoznamka> notes) {
  TNoteList list;
  for (const auto& note : notes) list.Append(note);
  return list;
}

std::string On(const TNoteList& notes, int year, int month, int day) {
  return NotesFor(MakeDate(year, month, day) + 0.5, notes);
}

TEST(NotesFor, MatchesDaysMonthsAndWildcards) {
  TNoteList notes = NotesOf({{0, 0, "always"},
                             {0, 12, "December"},
                             {24, 0, "24th"},
                             {29, 2, "leap"},
                             {31, 4, "never"},
                             {5, 13, "month 13"},
                             {32, 1, "day 32"}});
  EXPECT_EQ(On(notes, 2026, 12, 24), "always | December | 24th");
  EXPECT_EQ(On(notes, 2026, 12, 1), "always | December");
  EXPECT_EQ(On(notes, 2026, 3, 24), "always | 24th");
  EXPECT_EQ(On(notes, 2026, 3, 23), "always");
  EXPECT_EQ(On(notes, 2024, 2, 29), "always | leap");
  EXPECT_EQ(On(notes, 2024, 4, 30), "always");
  EXPECT_EQ(On(notes, 2026, 1, 5), "always");
  EXPECT_EQ(notes.Count(), 7u);  // notes that never show are kept
}

TEST(NotesFor, JoinsInFileOrderKeepingEmptyTextRules) {
  struct Case {
    const char* first;
    const char* second;
    const char* joined;
  } cases[] = {{"A", "B", "A | B"}, {"", "B", "B"}, {"A", "", "A | "}, {"", "", ""},
               {"A", "A", "A | A"}};
  for (auto c : cases) {
    TNoteList notes = NotesOf({{1, 5, c.first}, {0, 5, c.second}});
    EXPECT_EQ(On(notes, 2026, 5, 1), c.joined) << c.first << "," << c.second;
    EXPECT_EQ(notes.AnyTexts(), *c.joined != '\0');
  }
}

TEST(NotesFor, AnEmptyListAndAnUntouchedTableGiveEmptyTexts) {
  TNoteList notes;
  TNameDayTable nameDays;
  for (TMoment date = MakeDate(2024, 1, 1); date < MakeDate(2025, 1, 1); date += 1) {
    EXPECT_EQ(NotesFor(date, notes), "");
    EXPECT_EQ(NameDayFor(date, nameDays), "");
  }
}

TEST(NameDayFor, LooksUpTheSlotOfMonthAndDay) {
  TNameDayTable nameDays;
  nameDays.Slot(1, 1) = "Nový rok";
  nameDays.Slot(2, 29) = " Horymír ";
  nameDays.Slot(12, 31) = "Silvestr";
  EXPECT_EQ(NameDayFor(MakeDate(2030, 1, 1) + 0.9, nameDays), "Nový rok");
  EXPECT_EQ(NameDayFor(MakeDate(2024, 2, 29), nameDays), " Horymír ");
  EXPECT_EQ(NameDayFor(MakeDate(2023, 12, 31), nameDays), "Silvestr");
  EXPECT_EQ(NameDayFor(MakeDate(2023, 3, 1), nameDays), "");
}

}  // namespace
}  // namespace kalmora
