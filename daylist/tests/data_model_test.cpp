/*
 * Tests how notes and name days are stored and looked up by date. Notes go into a TNoteList and
 * come back in two ways: joined for a date through NotesFor, and one by one in file order through
 * the helpers of testing/note_items.h. The larger tests keep a plain vector of the same notes
 * beside the list and compare the two, with NaiveNotesFor as the model of the joining rule. The
 * name day tests write slots and read them through the const lookup.
 */
#include "daylist/data_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "testing/note_items.h"

namespace kalmora {
namespace {

TNoteList NotesOf(std::initializer_list<tpoznamka> notes) {
  TNoteList list;
  for (const auto& note : notes) list.Append(note);
  return list;
}

std::string On(const TNoteList& notes, int year, int month, int day) {
  // Noon rather than midnight, so that each lookup also shows that the time of day is ignored.
  return NotesFor(MakeDate(year, month, day) + 0.5, notes);
}

TEST(NotesFor, MatchesDaysMonthsAndWildcards) {
  TNoteList notes = NotesOf({{kEveryDay, kEveryMonth, "always"},
                             {kEveryDay, TMonth{12}, "December"},
                             {TDay{24}, kEveryMonth, "24th"},
                             {TDay{29}, TMonth{2}, "leap"},
                             {TDay{31}, TMonth{4}, "never"},
                             {TDay{5}, TMonth{13}, "month 13"},
                             {TDay{32}, TMonth{1}, "day 32"}});
  // Three kinds of index match here, and the texts follow the order of appending, not the kind of
  // date.
  EXPECT_EQ(On(notes, 2026, 12, 24), "always | December | 24th");
  EXPECT_EQ(On(notes, 2026, 12, 1), "always | December");
  EXPECT_EQ(On(notes, 2026, 3, 24), "always | 24th");
  EXPECT_EQ(On(notes, 2026, 3, 23), "always");
  EXPECT_EQ(On(notes, 2024, 2, 29), "always | leap");
  // The note of 31.4. has a slot of its own, which 30.4. must not read.
  EXPECT_EQ(On(notes, 2024, 4, 30), "always");
  // The 5th is chosen for the note of month 13: put through the plain slot formula, 12 * 31 + 4 is
  // 376, which is the index for the 5th of every month. Only the range check in IndexNumber keeps
  // that note from showing here.
  EXPECT_EQ(On(notes, 2026, 1, 5), "always");
  EXPECT_EQ(notes.Count(), 7u);  // notes that never show are kept
}

// A file's day or month past 255 is kept whole, and falls on no date: cut
// to 8 bits, 257 would be the 1st and 268 December.
TEST(NotesFor, KeepsDaysAndMonthsPastEightBitsAndShowsThemNowhere) {
  TNoteList notes = NotesOf({{TDay{257}, TMonth{12}, "day 257"},
                             {TDay{1}, TMonth{268}, "month 268"},
                             {TDay{65535}, kEveryMonth, "day 65535"}});
  EXPECT_EQ(NoteAt(notes, 0).day, TDay{257});
  EXPECT_EQ(NoteAt(notes, 1).month, TMonth{268});
  EXPECT_EQ(NoteAt(notes, 2).day, TDay{65535});
  EXPECT_EQ(On(notes, 2026, 12, 1), "");
  EXPECT_EQ(On(notes, 2026, 12, 31), "");
  // These notes have texts, but AnyTexts counts only notes that have an index, and dates outside
  // the calendar have none.
  EXPECT_FALSE(notes.AnyTexts());
}

TEST(NotesFor, JoinsInFileOrderKeepingEmptyTextRules) {
  struct Case {
    const char* first;
    const char* second;
    const char* joined;
  } cases[] = {
      {"A", "B", "A | B"}, {"", "B", "B"}, {"A", "", "A | "}, {"", "", ""}, {"A", "A", "A | A"}};
  for (auto c : cases) {
    // The two notes belong to different kinds of index, a date and every day of May, so each case
    // needs the merge. "A" with "" gives "A | " because the separator depends on what is joined so
    // far, not on the text that follows.
    TNoteList notes = NotesOf({{TDay{1}, TMonth{5}, c.first}, {kEveryDay, TMonth{5}, c.second}});
    EXPECT_EQ(On(notes, 2026, 5, 1), c.joined) << c.first << "," << c.second;
    EXPECT_EQ(notes.AnyTexts(), *c.joined != '\0');
  }
}

// The joining rule read straight from its definition: every note in file
// order, compared field by field.
std::string NaiveNotesFor(const std::vector<tpoznamka>& notes, unsigned month, unsigned day) {
  std::string joined;
  for (const auto& note : notes)
    if ((unsigned{note.day} == day || unsigned{note.day} == 0) &&
        (unsigned{note.month} == month || unsigned{note.month} == 0))
      joined = joined.empty() ? note.text : joined + " | " + note.text;
  return joined;
}

TEST(NotesFor, JoinsExactlyAsEveryNoteReadInFileOrderAndCutsOnlyWhereAsked) {
  // A fixed seed, so that a failure comes back with the same notes on the next run.
  std::mt19937 random(2412);
  // 0 is the wildcard, while month 13 and day 32 lie just past the calendar, so the random notes
  // cover the four kinds of index and the unshown ones.
  std::uniform_int_distribution<unsigned> month(0, 13), day(0, 32);
  std::uniform_int_distribution<int> text(0, 4);
  // The empty text stands twice, which makes about two notes in five empty and tries the separator
  // rule often.
  const char* texts[] = {"", "a", "Štědrý den", "x y", ""};
  std::vector<tpoznamka> notes;
  TNoteList list;
  for (int i = 0; i < 2000; ++i) {
    tpoznamka note{
        .day = TDay{day(random)}, .month = TMonth{month(random)}, .text = texts[text(random)]};
    notes.push_back(note);
    list.Append(note);
  }
  ASSERT_EQ(list.Count(), notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(NoteAt(list, i).day, notes[i].day);
    EXPECT_EQ(NoteAt(list, i).month, notes[i].month);
    EXPECT_EQ(NoteAt(list, i).text, notes[i].text);
  }
  // Goes through all 372 slots, 30.2. among them: the date is built directly, without MakeDate,
  // which would throw for it.
  for (std::uint16_t m = 1; m <= 12; ++m)
    for (std::uint16_t d = 1; d <= 31; ++d) {
      std::string expected = NaiveNotesFor(notes, m, d);
      TCalendarDate date{2024, m, d};
      ASSERT_EQ(NotesFor(date, list), expected) << d << "." << m << ".";
      EXPECT_EQ(AnyNotesOn(date, list), !expected.empty());
      // Limits count bytes, so a cut may fall inside a separator or a two-byte letter such as "Š";
      // the expected text is cut the same way.
      for (std::size_t limit : {0, 1, 2, 3, 100, 4097})
        EXPECT_EQ(NotesFor(date, list, limit), expected.substr(0, limit)) << limit;
      // The pieces put together must equal the joined text, separators included.
      std::string pieces;
      list.ForEachPiece(TDay{d}, TMonth{m}, [&](std::string_view piece) { pieces += piece; });
      EXPECT_EQ(pieces, expected) << d << "." << m << ".";
    }
}

// Texts are kept in blocks of their kind of date; texts of every length,
// up to ones longer than a block, come back whole and in file order, each
// byte its own, whichever kinds of date share a day.
TEST(NotesFor, KeepsTextsOfEveryLengthInFileOrderAcrossTheirBlocks) {
  // The lengths lie around the places where storing changes: CopyText uses two words of 4 bytes
  // for 4 to 7 and two of 8 for 8 to 16, and 4096 is the longest text kept within a block. From
  // 4097 on, the block holds only a pointer to the text.
  const std::size_t lengths[] = {0,  1,  2,  3,    4,    5,    6,     7,     8,    9,
                                 15, 16, 17, 4095, 4096, 4097, 60000, 65536, 70000};
  // One date for each of the four kinds of index, and 40.5., which no index takes.
  const std::pair<TDay, TMonth> dates[] = {{TDay{3}, TMonth{5}},
                                           {TDay{3}, kEveryMonth},
                                           {kEveryDay, TMonth{5}},
                                           {kEveryDay, kEveryMonth},
                                           {TDay{40}, TMonth{5}}};
  std::vector<tpoznamka> notes;
  TNoteList list;
  for (std::size_t i = 0; i < 300; ++i) {
    // Mixes kinds and lengths: note 7 takes date (21 + 1) % 5 = 2, every day of May, and length
    // number 35 % 19 = 16, which is 60000.
    auto [day, month] = dates[(i * 3 + i / 7) % std::size(dates)];
    tpoznamka note{.day = day, .month = month, .text = ""};
    // The first letter moves on with i, so neighbouring notes differ even where their lengths
    // agree, and a text read from the wrong place shows up.
    for (std::size_t k = 0; k < lengths[(i * 5 + i / 11) % std::size(lengths)]; ++k)
      note.text += static_cast<char>('a' + (i + k) % 26);
    notes.push_back(note);
    list.Append(note);
  }
  std::vector<tpoznamka> read = NotesInFileOrder(list);
  ASSERT_EQ(read.size(), notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const tpoznamka& kept = read[i];
    ASSERT_EQ(kept.text, notes[i].text) << i;
    ASSERT_EQ(kept.day, notes[i].day) << i;
    ASSERT_EQ(kept.month, notes[i].month) << i;
  }
  // 3.5. draws on all four kinds, 4.5. on every day of May and every day, 3.6. on the 3rd of every
  // month and every day, and 4.6. on every day alone.
  for (auto [month, day] : {std::pair{5u, 3u}, {5u, 4u}, {6u, 3u}, {6u, 4u}})
    EXPECT_EQ(NotesFor(TCalendarDate{2024, static_cast<std::uint16_t>(month),
                                     static_cast<std::uint16_t>(day)},
                       list),
              NaiveNotesFor(notes, month, day))
        << day << "." << month << ".";
}

// Some 20 MB of notes of one kind of date: the list's largest blocks, whole
// huge pages, filled to their ends and read across.
TEST(NotesFor, KeepsAMillionNotesInFileOrderAcrossTheLargestBlocks) {
  std::vector<tpoznamka> notes;
  TNoteList list;
  for (std::size_t i = 0; i < 1'000'000; ++i) {
    // Ten notes, 0, 100000 and so on to 900000, fall on 24.12.; the others show every day. Reading
    // Christmas Eve thus merges a very short index with a very long one.
    bool onADate = i % 100'000 == 0;
    notes.push_back({.day = onADate ? TDay{24} : kEveryDay,
                     .month = onADate ? TMonth{12} : kEveryMonth,
                     .text = "poznámka " + std::to_string(i)});
    list.Append(notes.back());
  }
  std::vector<tpoznamka> read = NotesInFileOrder(list);
  ASSERT_EQ(read.size(), notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    ASSERT_EQ(read[i].text, notes[i].text) << i;
    ASSERT_EQ(read[i].day, notes[i].day) << i;
  }
  std::string christmas;  // every note's text, in order, joined
  for (const tpoznamka& note : notes) christmas += (christmas.empty() ? "" : " | ") + note.text;
  EXPECT_EQ(NotesFor(TCalendarDate{2024, 12, 24}, list), christmas);
  // Note 0 belongs to the 24th alone, so the 25th starts with note 1. The "á" takes two bytes, so
  // each text has 11: three texts and two separators make 39, and byte 40 is the space that begins
  // the next separator.
  EXPECT_EQ(NotesFor(TCalendarDate{2024, 12, 25}, list, 40),
            "poznámka 1 | poznámka 2 | poznámka 3 ");
}

// A list keeps only the indexes that have notes: one moved away or cleared
// is a new list, and what it takes after leaves the other list as it was.
TEST(NotesFor, AListMovedOrClearedTakesNotesAsANewOne) {
  TNoteList first = NotesOf({{TDay{24}, TMonth{12}, "Vigilie"}, {kEveryDay, kEveryMonth, "denně"}});
  // Moving sets the source's index pointers back to null, so its next notes make new indexes
  // instead of being written into those that the second list now owns.
  TNoteList second = std::move(first);
  first.Append({TDay{24}, TMonth{12}, "jiná"});
  first.Append({TDay{1}, kEveryMonth, "prvního"});
  EXPECT_EQ(On(second, 2026, 12, 24), "Vigilie | denně");
  EXPECT_EQ(On(second, 2026, 3, 1), "denně");
  EXPECT_EQ(On(first, 2026, 12, 24), "jiná");
  EXPECT_EQ(On(first, 2026, 3, 1), "prvního");
  // The note for every day went with the move, so 2.3. has nothing left in the first list.
  EXPECT_FALSE(AnyNotesOn(TCalendarDate{2026, 3, 2}, first));
  second.Clear();
  second.Append({kEveryDay, TMonth{3}, "březen"});
  EXPECT_EQ(On(second, 2026, 12, 24), "");
  EXPECT_EQ(On(second, 2026, 3, 1), "březen");
  // Clear starts the count again, so the two notes from before are not in it.
  EXPECT_EQ(second.Count(), 1u);
  EXPECT_EQ(On(first, 2026, 3, 1), "prvního");
}

TEST(NotesFor, AnEmptyListAndAnUntouchedTableGiveEmptyTexts) {
  TNoteList notes;
  TNameDayTable nameDays;
  // 2024 is a leap year, so 29.2. is visited too. Whole days are exact in a double, so the steps
  // land on midnight and the loop stops right at 1.1.2025.
  for (TMoment date = MakeDate(2024, 1, 1); date < MakeDate(2025, 1, 1); date += 1) {
    EXPECT_EQ(NotesFor(date, notes), "");
    EXPECT_EQ(NameDayFor(date, nameDays), "");
  }
}

TEST(NameDayFor, LooksUpTheSlotOfMonthAndDay) {
  TNameDayTable nameDays;
  nameDays.Slot(TDay{1}, TMonth{1}) = "Nový rok";
  nameDays.Slot(TDay{29}, TMonth{2}) = " Horymír ";
  nameDays.Slot(TDay{31}, TMonth{12}) = "Silvestr";
  // The year and the time of day play no part: the slot is found by day and month alone.
  EXPECT_EQ(NameDayFor(MakeDate(2030, 1, 1) + 0.9, nameDays), "Nový rok");
  // The blanks around the name come back as written; the table trims nothing.
  EXPECT_EQ(NameDayFor(MakeDate(2024, 2, 29), nameDays), " Horymír ");
  EXPECT_EQ(NameDayFor(MakeDate(2023, 12, 31), nameDays), "Silvestr");
  // 29.2. is slot 59 and 1.3. slot 62, since February has 31 slots too, so the neighbouring name
  // is not read.
  EXPECT_EQ(NameDayFor(MakeDate(2023, 3, 1), nameDays), "");
}

// Slots written in any order, each while the texts of the others are held,
// read back each its own, in the table and in a copy of it.
TEST(NameDayFor, KeepsEverySlotWrittenInAnyOrder) {
  std::vector<std::pair<unsigned, unsigned>> slots;
  for (unsigned month = 1; month <= 12; ++month)
    for (unsigned day = 1; day <= 31; ++day) slots.emplace_back(day, month);
  std::shuffle(slots.begin(), slots.end(), std::mt19937(7));
  auto text = [](unsigned day, unsigned month) {
    return "Jméno " + std::to_string(day) + "." + std::to_string(month) + ".";
  };
  TNameDayTable nameDays;
  // Held while the other 371 slots are made. A deque keeps its elements in place when it grows at
  // the end, so the reference stays good; in a vector it could dangle.
  const std::string& first = nameDays.Slot(TDay{slots[0].first}, TMonth{slots[0].second});
  for (auto [day, month] : slots) nameDays.Slot(TDay{day}, TMonth{month}) = text(day, month);
  EXPECT_EQ(first, text(slots[0].first, slots[0].second));
  // The table refers to its texts by number, not by pointer, so the copy reads its own.
  const TNameDayTable copy = nameDays;
  for (auto [day, month] : slots) {
    // as_const selects the const lookup, which makes no slot: one that was lost would read as
    // empty.
    EXPECT_EQ(std::as_const(nameDays).Slot(TDay{day}, TMonth{month}), text(day, month));
    EXPECT_EQ(copy.Slot(TDay{day}, TMonth{month}), text(day, month));
  }
}

}  // namespace
}  // namespace kalmora
