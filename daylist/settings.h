#pragma once

#include <cstdint>

#include "daylist/moment.h"

namespace kalmora {

// The seven settings, with the defaults that a new settings file is given.
struct TSettings {
  std::int32_t listDays = 367;
  std::int32_t windowHeight = 213;
  std::int32_t pastDays = 2;
  std::int32_t watchDays = 12;
  std::int32_t notesColumnWidth = 300;
  std::int32_t autoCloseMs = 10000;
  TMoment birthday = MakeDate(2000, 1, 1);
};

}  // namespace kalmora
