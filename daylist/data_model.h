#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "daylist/moment.h"

namespace kalmora {

struct TSettings {
  std::int32_t listDays = 367;
  std::int32_t windowHeight = 213;
  std::int32_t pastDays = 2;
  std::int32_t watchDays = 12;
  std::int32_t notesColumnWidth = 300;
  std::int32_t autoCloseMs = 10000;
  TMoment birthday = MakeDate(2000, 1, 1);
};

// 12 x 31 texts, one per (month, day), also for dates no month has.
class TNameDayTable {
 public:
  static constexpr int kSlots = 12 * 31;

  std::string& Slot(int month, int day) { return slots_[Index(month, day)]; }
  const std::string& Slot(int month, int day) const { return slots_[Index(month, day)]; }

 private:
  static int Index(int month, int day) { return (month - 1) * 31 + (day - 1); }
  std::array<std::string, kSlots> slots_;
};

// One note: shown on `day` (0 = every day) of `month` (0 = every month).
struct tpoznamka {
  std::uint16_t day = 0;
  std::uint16_t month = 0;
  std::string text;
};

// The notes in file order. Appending a note also joins its text into every
// (month, day) slot it matches, so a row's notes cost one look-up.
class TNoteList {
 public:
  void Append(tpoznamka note);
  const std::vector<tpoznamka>& Items() const { return items_; }
  const std::string& JoinedTexts(int month, int day) const {
    return joined_[(month - 1) * 31 + (day - 1)];
  }
  bool AnyTexts() const { return anyTexts_; }

 private:
  std::vector<tpoznamka> items_;
  std::array<std::string, TNameDayTable::kSlots> joined_;
  bool anyTexts_ = false;
};

const std::string& NameDayFor(TMoment date, const TNameDayTable& nameDays);
const std::string& NotesFor(TMoment date, const TNoteList& notes);
const std::string& NameDayFor(const TCalendarDate& date, const TNameDayTable& nameDays);
const std::string& NotesFor(const TCalendarDate& date, const TNoteList& notes);

// The process-wide structures that the loaders fill and the window shows.
TSettings& Settings();
TNameDayTable& NameDays();
TNoteList& Notes();

}  // namespace kalmora
