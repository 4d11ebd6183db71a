#pragma once

#include <functional>
#include <string_view>

#include "daylist/moment.h"

namespace kalmora {

// Texts a date has besides the user's notes, which a row shows after them
// and which count as notes do: the days of the user's contacts.
class TDayTexts {
 public:
  virtual ~TDayTexts() = default;
  virtual bool AnyOn(const TCalendarDate& date) const = 0;
  // The date's texts in pieces; nothing on a date without any.
  virtual void ForEachPiece(const TCalendarDate& date,
                            const std::function<void(std::string_view)>& piece) const = 0;
};

}  // namespace kalmora
