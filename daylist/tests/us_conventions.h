#pragma once

#include "daylist/date_text.h"

namespace kalmora::testing {

// A month/day/year convention with "/" and no names of its own.
inline TDateConventions UsConventions() {
  TDateConventions us;
  us.order = TDateOrder::doMonthDayYear;
  us.separator = '/';
  return us;
}

}  // namespace kalmora::testing
