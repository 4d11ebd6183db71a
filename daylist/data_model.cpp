/*
 * Finds the name day and the notes of a calendar day, and holds the one shared set of settings,
 * name days and notes. A note's text is joined into the slot of each day it selects when it is
 * appended, so the work is done before a date is looked up.
 */
#include "daylist/data_model.h"

#include <utility>

namespace kalmora {
namespace {

// The slots a note field selects: 0 selects all of them, a number outside
// the range selects none.
struct TSlotRange {
  int first, last;
};

TSlotRange Matching(std::uint16_t value, int count) {
  if (value == 0) return {1, count};
  // First above last is an empty range: a note for month 13 runs no loop in Append and reaches no
  // slot.
  if (value > count) return {1, 0};
  return {value, value};
}

void JoinInto(std::string& joined, const std::string& text) {
  if (joined.empty()) {
    joined = text;
  } else {
    joined += " | ";
    joined += text;
  }
}

}  // namespace

void TNoteList::Append(tpoznamka note) {
  TSlotRange months = Matching(note.month, 12);
  TSlotRange days = Matching(note.day, 31);
  // Each month has 31 slots, whatever its length, so 1 February is at (2 - 1) * 31 + 0 = 31. Month
  // 0 with day 24 fills twelve slots.
  for (int month = months.first; month <= months.last; ++month)
    for (int day = days.first; day <= days.last; ++day)
      JoinInto(joined_[(month - 1) * 31 + (day - 1)], note.text);
  if (months.first <= months.last && days.first <= days.last && !note.text.empty())
    anyTexts_ = true;
  // Moved only now, because the loops and the check above still read the text.
  items_.push_back(std::move(note));
}

const std::string& NameDayFor(TMoment date, const TNameDayTable& nameDays) {
  return NameDayFor(SplitDate(date), nameDays);
}

const std::string& NotesFor(TMoment date, const TNoteList& notes) {
  return NotesFor(SplitDate(date), notes);
}

const std::string& NameDayFor(const TCalendarDate& date, const TNameDayTable& nameDays) {
  return nameDays.Slot(date.month, date.day);
}

const std::string& NotesFor(const TCalendarDate& date, const TNoteList& notes) {
  return notes.JoinedTexts(date.month, date.day);
}

TSettings& Settings() {
  static TSettings settings;
  return settings;
}

TNameDayTable& NameDays() {
  static TNameDayTable table;
  return table;
}

TNoteList& Notes() {
  static TNoteList notes;
  return notes;
}

}  // namespace kalmora
