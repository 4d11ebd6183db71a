/*
 * Checks the list of days from its row arithmetic up to the finished view. RowOffsets turns the
 * settings into a first offset and a count, BuildableRowCount trims that count to the calendar,
 * and TDayListView serves the rows that remain, with offset 0 standing for today. The view tests
 * compare whole rows with the accessors for single fields, which have to agree. StayOpen is also
 * compared with a row-by-row check written here, so a change to the rule has to be made in both
 * places.
 */
#include "daylist/day_list.h"

#include <gtest/gtest.h>

#include <climits>

#include "daylist/errors.h"

namespace kalmora {
namespace {

const TMoment kNow = MakeDate(2026, 12, 22) + 0.6;  // a Tuesday
// A view reads the structures it was made from: they outlive it.
const TNameDayTable kNoNameDays;
const TNoteList kNoNotes;

// Fields not named here keep the defaults of TSettings.
TSettings With(std::int32_t listDays, std::int32_t pastDays, std::int32_t watchDays) {
  TSettings settings;
  settings.listDays = listDays;
  settings.pastDays = pastDays;
  settings.watchDays = watchDays;
  return settings;
}

TEST(StatusText, SpellsDaysHoursAndMinutes) {
  EXPECT_EQ(StatusText(0), "Už jsi prožil 0 dní, což je přibližně 0 hodin nebo 0 minut");
  // Both products start from the days: 9852 x 24 = 236448 and 9852 x 1440 = 14186880.
  EXPECT_EQ(StatusText(9852),
            "Už jsi prožil 9852 dní, což je přibližně 236448 hodin nebo 14186880 minut");
}

TEST(StatusText, ProductsWrapAroundLike32BitIntegers) {
  // 3000000 x 1440 = 4320000000, which is -2147483648 + ... past the 32-bit range.
  EXPECT_EQ(StatusText(3000000),
            "Už jsi prožil 3000000 dní, což je přibližně 72000000 hodin "
            "nebo 25032704 minut");
  // 2000000 x 1440 = 2880000000; less 4294967296 that is -1414967296. The hours, 48000000, still
  // fit, so only the minutes wrap.
  EXPECT_EQ(StatusText(2000000),
            "Už jsi prožil 2000000 dní, což je přibližně 48000000 hodin "
            "nebo -1414967296 minut");
}

// The first offset is pastDays negated, and a negative listDays counts as no rows. The offset
// needs 64 bits: INT_MIN negated is 2147483648, one more than a 32-bit integer holds.
TEST(RowOffsets, RunsFromMinusPastDaysForListDaysRows) {
  struct Case {
    std::int32_t listDays, pastDays;
    std::int64_t first, count;
  } cases[] = {{367, 2, -2, 367},
               {0, 2, -2, 0},
               {-5, 2, -2, 0},
               {10, 0, 0, 10},
               {3, 5, -5, 3},
               {3, -4, 4, 3},
               {INT_MAX, INT_MIN, 2147483648LL, INT_MAX},
               {INT_MAX, -5, 5, INT_MAX}};
  for (auto c : cases) {
    TRowRange range = RowOffsets(With(c.listDays, c.pastDays, 12));
    EXPECT_EQ(range.first, c.first) << c.listDays << "," << c.pastDays;
    EXPECT_EQ(range.count, c.count) << c.listDays << "," << c.pastDays;
  }
}

TEST(BuildableRowCount, StopsAtTheEndsOfTheCalendar) {
  std::int64_t toLast = kLastDayNumber - DayNumber(kNow);
  std::int64_t toFirst = kFirstDayNumber - DayNumber(kNow);
  EXPECT_EQ(BuildableRowCount({-2, 367}, kNow), 367);
  // Both ends count: from -2 to toLast there are toLast + 2 + 1 rows.
  EXPECT_EQ(BuildableRowCount({-2, INT_MAX}, kNow), toLast + 3);
  // The first row falls on the last day of the calendar, so one of the five can be built.
  EXPECT_EQ(BuildableRowCount({toLast, 5}, kNow), 1);
  EXPECT_EQ(BuildableRowCount({toLast + 1, 5}, kNow), 0);
  // Rows are counted from the first one up to the first that fails. The four days after this one
  // exist, yet the answer is 0, because a list cannot start with a gap.
  EXPECT_EQ(BuildableRowCount({toFirst - 1, 5}, kNow), 0);  // the first row already fails
  EXPECT_EQ(BuildableRowCount({toFirst, 5}, kNow), 5);
  EXPECT_EQ(BuildableRowCount({0, 0}, kNow), 0);
}

// The rule of staying open asked of one row, as the design words it: a
// row with notes among the first watchDays rows of the list, which starts
// pastDays before today. The list's own StayOpen is held against it.
bool CountsForStayOpen(const TDayRow& row, const TSettings& settings) {
  // Offset plus pastDays is the row's index from the top. With 2 past days, offset 9 is index 11
  // and inside a watch of 12, offset 10 is index 12 and outside. Widening pastDays first keeps the
  // sum in 64 bits.
  std::int64_t fromTop = row.offset + static_cast<std::int64_t>(settings.pastDays);
  return !row.notesText.empty() && fromTop < settings.watchDays;
}

TEST(CountsForStayOpen, WatchesTheFirstRowsOfTheList) {
  struct Case {
    std::int32_t pastDays, watchDays, offset;
    const char* notes;
    bool counts;
  } cases[] = {{2, 12, -2, "x", true},  {2, 12, 9, "x", true},
               {2, 12, 10, "x", false}, {2, 12, 0, "", false},
               {2, 0, -2, "x", false},  {2, -3, -2, "x", false},
               {0, 1, 0, "x", true},    {-3, 1, 3, "x", true},
               {-3, 1, 4, "x", false},  {INT_MIN, INT_MAX, 5, "x", true}};
  for (auto c : cases) {
    TDayRow row;
    row.offset = c.offset;
    row.notesText = c.notes;
    EXPECT_EQ(CountsForStayOpen(row, With(367, c.pastDays, c.watchDays)), c.counts)
        << c.pastDays << "," << c.watchDays << "," << c.offset;
  }
}

// The default settings give 367 rows from 20 December 2026, two days before today. Index i
// therefore has offset i - 2, and the last one, 366, is 21 December 2027.
TEST(DayListView, ShowsTheDefaultList) {
  TNameDayTable nameDays;
  nameDays.Slot(TDay{22}, TMonth{12}) = "Šimon";
  nameDays.Slot(TDay{20}, TMonth{12}) = "Dagmar";
  TNoteList notes;
  notes.Append({.day = TDay{1}, .month = TMonth{1}, .text = "Nový rok"});
  TSettings settings;
  TDayListView list(settings, nameDays, notes, kNow);

  EXPECT_EQ(CaptionText(kNow, CzechConventions()), "Dnes je 22. prosinec 2026 - úterý");
  ASSERT_EQ(list.Count(), 367);
  EXPECT_NO_THROW(list.ThrowIfCut());
  EXPECT_FALSE(list.StayOpen());  // 1 January is the 13th row, beyond the 12 watched

  TDayRow first = list.Row(0);
  EXPECT_EQ(first.offset, -2);
  EXPECT_EQ(first.dateText, "20.12.");
  EXPECT_EQ(first.marker, dmWeekend);  // a Sunday
  EXPECT_EQ(first.nameDayText, "Dagmar");

  TDayRow today = list.Row(2);
  EXPECT_EQ(today.offset, 0);
  EXPECT_EQ(today.marker, dmToday);
  // The row holds the bare day, without the 0.6 of the current moment.
  EXPECT_EQ(today.date, MakeDate(2026, 12, 22));
  EXPECT_EQ(today.nameDayText, "Šimon");

  EXPECT_EQ(list.Row(3).marker, dmNone);
  EXPECT_EQ(list.Row(12).notesText, "Nový rok");
  // In UTF-8 the ý takes two bytes, so a limit of 3 ends just before it.
  EXPECT_EQ(list.Row(12, 3).notesText, "Nov");  // bytes, cut by the front end
  EXPECT_EQ(list.Row(366).offset, 364);
  EXPECT_EQ(list.Row(366).dateText, "21.12.");
  // The sample takes in the first row, today, a plain day and the last row. An accessor that works
  // out its field apart from Row has to give the same answer here.
  for (std::int64_t i : {0, 2, 3, 366}) {
    EXPECT_EQ(list.MarkerOf(i), list.Row(i).marker) << i;
    EXPECT_EQ(list.DateOf(i), list.Row(i).date) << i;
    EXPECT_EQ(list.DateTextOf(i), list.Row(i).dateText) << i;
    EXPECT_EQ(NameDayFor(list.DateOf(i), nameDays), list.Row(i).nameDayText) << i;
    EXPECT_EQ(list.NotesOf(i), list.Row(i).notesText) << i;
    EXPECT_EQ(list.NotesOf(i, 3), list.Row(i, 3).notesText) << i;
  }
}

// The three rows are Saturday the 19th, Sunday the 20th and Monday the 21st. Today outranks the
// weekend, so the Sunday gets dmToday.
TEST(DayListView, TodaysRowKeepsTheArrowOnAWeekend) {
  TSettings settings = With(3, 1, 0);
  TDayListView list(settings, kNoNameDays, kNoNotes, MakeDate(2026, 12, 20));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Row(0).marker, dmWeekend);
  EXPECT_EQ(list.Row(1).marker, dmToday);
  EXPECT_EQ(list.Row(2).marker, dmNone);
}

TEST(DayListView, StayOpenFollowsTheWatchedRows) {
  TNoteList firstRowOnly;
  // With 2 past days the list starts on this very date. With 1 it starts a day later, and the note
  // returns only at index 364, far beyond the 12 watched. With 10 past days and 5 rows the list
  // ends on 16 December, before the note; with 4 the note is at index 2, outside a watch of 1.
  firstRowOnly.Append({.day = TDay{20}, .month = TMonth{12}, .text = "past"});
  TNameDayTable nameDays;
  struct Case {
    TSettings settings;
    bool stayOpen;
  } cases[] = {{With(367, 2, 12), true}, {With(367, 2, 0), false}, {With(367, 1, 12), false},
               {With(0, 2, 12), false},  {With(5, 10, 1), false},  {With(5, 4, 1), false},
               {With(5, 2, 1), true}};
  for (const auto& c : cases) {
    TDayListView list(c.settings, nameDays, firstRowOnly, kNow);
    EXPECT_EQ(list.StayOpen(), c.stayOpen) << c.settings.pastDays << "," << c.settings.watchDays;
    // The same answer as asking every row.
    bool anyRow = false;
    for (std::int64_t i = 0; i < list.Count(); ++i)
      anyRow = anyRow || CountsForStayOpen(list.Row(i), c.settings);
    EXPECT_EQ(anyRow, c.stayOpen);
  }
}

// Offset 0 is missing in each case: 5 past days give offsets -5 to -1, 6 give -6 to -2, and -3
// starts the list at 3.
TEST(DayListView, PastDaysBeyondTheListLeaveNoTodayRow) {
  for (std::int32_t pastDays : {5, 6, -3}) {
    TSettings settings = With(5, pastDays, 12);
    TDayListView list(settings, kNoNameDays, kNoNotes, kNow);
    ASSERT_EQ(list.Count(), 5);
    for (std::int64_t i = 0; i < list.Count(); ++i)
      EXPECT_NE(list.Row(i).marker, dmToday) << pastDays;
  }
}

// Ten rows are asked for from 28 December 9999, but just four days are left. The constructor
// accepts this and keeps the four; the error comes only when ThrowIfCut is called, so the
// shortened list can still be shown.
TEST(DayListView, KeepsTheRowsBeforeTheCalendarEnds) {
  TMoment nearTheEnd = MakeDate(9999, 12, 29) + 0.5;
  TSettings settings = With(10, 1, 12);
  TDayListView list(settings, kNoNameDays, kNoNotes, nearTheEnd);
  EXPECT_THROW(list.ThrowIfCut(), TDateEncodeError);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Row(3).dateText, "31.12.");
  EXPECT_EQ(CaptionText(nearTheEnd, CzechConventions()), "Dnes je 29. prosinec 9999 - středa");
}

TEST(DayListView, AnAbsurdListEndsWithTheYear9999) {
  TNoteList notes;
  notes.Append({.day = TDay{31}, .month = TMonth{12}, .text = "end"});
  // Both the length and the watch are at the 32-bit limit, so sums made from them must not
  // overflow. The note is found early, on 31 December 2026 at index 11.
  TSettings settings = With(INT_MAX, 2, INT_MAX);
  TDayListView list(settings, kNoNameDays, notes, kNow);
  EXPECT_THROW(list.ThrowIfCut(), TDateEncodeError);
  EXPECT_EQ(list.Count(), BuildableRowCount({-2, INT_MAX}, kNow));
  EXPECT_EQ(list.Row(list.Count() - 1).date, MakeDate(9999, 12, 31));
  EXPECT_TRUE(list.StayOpen());
}

TEST(DayListView, AnEmptyViewHasNoRows) {
  TDayListView list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.StayOpen());
  EXPECT_NO_THROW(list.ThrowIfCut());
}

// Around Easter 2027, from Thursday 25 March: Velký pátek and Velikonoční
// pondělí are days off with a marker of their own, named after the day's
// names; Easter Sunday is a weekend day only; holidays are no notes, and
// keep no window open.
TEST(DayListView, MarksThePublicHolidaysAndNamesTheMovableOnes) {
  TNameDayTable nameDays;
  nameDays.Slot(TDay{26}, TMonth{3}) = "Emanuel";
  nameDays.Slot(TDay{29}, TMonth{3}) = "Taťána";
  TSettings settings = With(6, 2, 12);
  // Today is the Saturday, so the six rows run from Thursday the 25th to Tuesday the 30th and
  // today's marker hides a weekend day. The watch of 12 covers all six rows, so the final StayOpen
  // check would fail if a holiday counted as a note.
  TDayListView list(settings, nameDays, kNoNotes, MakeDate(2027, 3, 27) + 0.5);
  struct {
    TDayMarker marker;
    const char* holiday;
    const char* field;
  } expected[] = {{dmNone, "", ""},
                  {dmHoliday, "Velký pátek", "Emanuel, Velký pátek"},
                  {dmToday, "", ""},
                  {dmWeekend, "", ""},
                  {dmHoliday, "Velikonoční pondělí", "Taťána, Velikonoční pondělí"},
                  {dmNone, "", ""}};
  ASSERT_EQ(list.Count(), 6);
  for (int i = 0; i < 6; ++i) {
    TDayRow row = list.Row(i);
    EXPECT_EQ(row.marker, expected[i].marker) << i;
    EXPECT_EQ(HolidayName(row.publicHoliday), expected[i].holiday) << i;
    EXPECT_EQ(HolidayName(list.HolidayOf(i)), expected[i].holiday) << i;
    EXPECT_EQ(row.NameDayField(), expected[i].field) << i;
    EXPECT_EQ(list.NameDayFieldOf(i), expected[i].field) << i;
    EXPECT_EQ(list.MarkerOf(i), expected[i].marker) << i;
  }
  EXPECT_FALSE(list.StayOpen());
}

// A holiday on a Saturday has the holiday's marker; on a holiday the caption
// names it after the designed text.
TEST(DayListView, AHolidayIsMarkedAndNamedOnAWeekendAndToday) {
  // The 25th is a holiday and today at once. Today's marker wins there, which leaves the caption
  // to name the holiday.
  TSettings settings = With(3, 1, 0);
  TMoment christmas = MakeDate(2026, 12, 25) + 0.5;
  TDayListView list(settings, kNoNameDays, kNoNotes, christmas);
  EXPECT_EQ(list.Row(0).marker, dmHoliday);  // Thursday the 24th
  EXPECT_EQ(list.Row(1).marker, dmToday);
  EXPECT_EQ(list.Row(2).marker, dmHoliday);  // Saturday the 26th
  EXPECT_EQ(CaptionText(christmas, CzechConventions()),
            "Dnes je 25. prosinec 2026 - pátek, 1. svátek vánoční");
  EXPECT_EQ(CaptionText(MakeDate(2026, 9, 28), CzechConventions()),
            "Dnes je 28. září 2026 - pondělí, Den české státnosti");
}

}  // namespace
}  // namespace kalmora
