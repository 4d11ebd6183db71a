// The contacts' days in the rows every front end shows: after the notes,
// joined as notes are, and keeping a -start window open as notes do.
#include <gtest/gtest.h>

#include "daylist/day_list.h"
#include "people/celebrations.h"

namespace kalmora {
namespace {

// Saturday 26 December 2026; the list starts two days before.
const TMoment kToday = MakeDate(2026, 12, 26) + 0.5;

TNameDayTable NameDays() {
  TNameDayTable table;
  table.Slot(TDay{26}, TMonth{12}) = "Štěpán";
  table.Slot(TDay{20}, TMonth{1}) = "Ilona";
  return table;
}

TContact Person(std::string fn, std::string given, std::optional<TBirthday> birthday = {}) {
  return {.formattedName = std::move(fn),
          .givenName = std::move(given),
          .familyName = {},
          .nicknames = {},
          .birthday = birthday};
}

TEST(DayListWithPeople, ShowsTheirDaysAfterTheNotes) {
  TSettings settings;
  TNameDayTable nameDays = NameDays();
  TNoteList notes;
  notes.Append({.day = TDay{26}, .month = TMonth{12}, .text = "Koledy"});
  TCelebrations people(
      {Person("Štěpán Malý", "Stepan"), Person("Petr Novák", "Petr", TBirthday{1980, 12, 28})},
      nameDays);
  TDayListView rows(settings, nameDays, notes, kToday, &people);
  // Rows 2, 3 and 4 are 26, 27 and 28 December.
  EXPECT_EQ(rows.NotesOf(2), "Koledy | svátek: Štěpán Malý");
  EXPECT_EQ(rows.Row(2).notesText, "Koledy | svátek: Štěpán Malý");
  EXPECT_EQ(rows.NotesOf(3), "");
  EXPECT_FALSE(rows.HasNotes(3));
  EXPECT_EQ(rows.NotesOf(4), "narozeniny: Petr Novák (46)");
  EXPECT_TRUE(rows.HasNotes(4));
  std::string pieces;
  rows.ForEachNotesPiece(2, [&](std::string_view piece) { pieces += piece; });
  EXPECT_EQ(pieces, "Koledy | svátek: Štěpán Malý");
  EXPECT_EQ(rows.NotesOf(2, 12), "Koledy | sv");  // cut before a character
  EXPECT_EQ(rows.NotesOf(2, 13), "Koledy | svá");
}

TEST(DayListWithPeople, ABirthdayInTheWatchedRowsKeepsTheWindowOpen) {
  TSettings settings;  // 12 watched rows: 24 December to 4 January
  TNameDayTable nameDays = NameDays();
  TNoteList noNotes;
  const std::pair<TBirthday, bool> cases[] = {
      {{1990, 1, 4}, true},     // the last watched row
      {{1990, 1, 5}, false},    // the first row after them
      {{0, 12, 24}, true},      // the first row, without a year
      {{2030, 12, 28}, false},  // not born yet
  };
  for (const auto& [birthday, stayOpen] : cases) {
    TCelebrations people({Person("Eva", "", birthday)}, nameDays);
    EXPECT_EQ(TDayListView(settings, nameDays, noNotes, kToday, &people).StayOpen(), stayOpen)
        << birthday.month << "/" << birthday.day;
  }
  TCelebrations nameDayOnly({Person("Ilona Malá", "Ilona")}, nameDays);
  EXPECT_FALSE(TDayListView(settings, nameDays, noNotes, kToday, &nameDayOnly).StayOpen());
  EXPECT_FALSE(TDayListView(settings, nameDays, noNotes, kToday).StayOpen());
}

}  // namespace
}  // namespace kalmora
