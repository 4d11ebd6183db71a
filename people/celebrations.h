#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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

 private:
  struct TBorn {
    std::uint32_t person;
    std::uint16_t year;  // 0: unknown
  };
  static std::size_t Index(TDay day, TMonth month) {
    return (unsigned{month} - 1) * 31 + (unsigned{day} - 1);
  }
  std::vector<TBorn> BornOn(const TCalendarDate& date) const;

  std::vector<std::string> names_;  // as shown, one a person
  std::array<std::vector<std::uint32_t>, TNameDayTable::kSlots> nameDays_;
  std::array<std::vector<TBorn>, TNameDayTable::kSlots> birthdays_;
};

}  // namespace kalmora
