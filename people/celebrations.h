#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "daylist/day_texts.h"
#include "daylist/moment.h"
#include "daylist/name_day_table.h"
#include "people/vcard.h"

namespace kalmora {

// Whose day a date is among the user's contacts: those whose given name
// (N's given part, else FN's first word) or a nickname is a whole name of
// the date's name-day list, compared as --find compares (case and
// diacritics folded), and those born that day, with the age they reach.
// 29 February's birthdays fall on 28 February in common years.
class TCelebrations : public TDayTexts {
 public:
  TCelebrations() = default;
  TCelebrations(const std::vector<TContact>& contacts, const TNameDayTable& nameDays);

  bool AnyOn(const TCalendarDate& date) const override;
  // "svátek: Jana Nováková, Jana Dvořáková | narozeniny: Petr Novák (46)",
  // in pieces as notes are (the " | " a piece of its own); nothing on a
  // day of no one's.
  void ForEachPiece(const TCalendarDate& date,
                    const std::function<void(std::string_view)>& piece) const override;
  std::string TextOn(const TCalendarDate& date) const;

  // A day's place among the name-day table's slots.
  static std::size_t Index(TDay day, TMonth month) {
    return (unsigned{month} - 1) * 31 + (unsigned{day} - 1);
  }

 private:
  struct TBorn {
    std::uint32_t person;
    std::uint16_t year;  // 0: unknown
  };
  std::vector<TBorn> BornOn(const TCalendarDate& date) const;

  std::vector<std::string> names_;  // as shown, one a person
  std::array<std::vector<std::uint32_t>, TNameDayTable::kSlots> nameDays_;
  std::array<std::vector<TBorn>, TNameDayTable::kSlots> birthdays_;
};

// A celebrated name's mark, as the contact cache keeps it beside a contact:
// one number for its fold, so equal folds have equal marks (and, seldom,
// two folds share one).
std::uint32_t NameMark(std::string_view name);

// The marks of the names a contact celebrates, each spelling folded once
// however many contacts share it; the contacts outlive the marker.
class TNameMarker {
 public:
  std::vector<std::uint32_t> MarksOf(const TContact& contact);

 private:
  std::unordered_map<std::string_view, std::uint32_t> marks_;
};

// Which contacts may celebrate on a few dates, told without their names:
// those born on one of the dates' days and those with a mark of one of
// the dates' names. It lets through every one who celebrates on them (and
// may let a few more, whom TCelebrations then passes over), so
// TCelebrations of what it lets through says on those dates what
// TCelebrations of all says.
class TContactSieve {
 public:
  TContactSieve(const TNameDayTable& nameDays, std::span<const TCalendarDate> dates);
  // Whether a contact born `born`, with `marks` marks (the i-th given by
  // `mark(i)`), may celebrate on one of the dates.
  template <typename MarkAt>
  bool Passes(std::optional<TBirthday> born, std::size_t marks, MarkAt mark) const {
    if (born && bornOn_[TCelebrations::Index(TDay{born->day}, TMonth{born->month})]) return true;
    for (std::size_t i = 0; i < marks; ++i)
      if (std::find(marks_.begin(), marks_.end(), mark(i)) != marks_.end()) return true;
    return false;
  }

 private:
  std::array<bool, TNameDayTable::kSlots> bornOn_{};
  std::vector<std::uint32_t> marks_;
};

}  // namespace kalmora
