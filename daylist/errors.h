#pragma once

#include <stdexcept>
#include <string>

namespace kalmora {

// A text that is not a date under the user's date convention.
class TDateError : public std::runtime_error {
 public:
  explicit TDateError(const std::string& text)
      : std::runtime_error("'" + text + "' is not a valid date") {}
};

// A date outside the years 1 to 9999, or a month or day that does not exist.
class TDateEncodeError : public std::runtime_error {
 public:
  TDateEncodeError() : std::runtime_error("Invalid argument to date encode") {}
};

}  // namespace kalmora
