#pragma once

#include <stdexcept>
#include <string>

namespace kalmora {

// A text that is not a date under the user's date convention. The text comes
// from a file and may hold any byte, a NUL included, which would end what();
// Message() keeps all of it.
class TDateError : public std::runtime_error {
 public:
  explicit TDateError(const std::string& text)
      : std::runtime_error(MessageFor(text)), text_(text), message_(MessageFor(text)) {}
  const std::string& Text() const { return text_; }
  const std::string& Message() const { return message_; }

  static std::string MessageFor(const std::string& text) {
    return "'" + text + "' is not a valid date";
  }

 private:
  std::string text_;
  std::string message_;
};

// A date outside the years 1 to 9999, or a month or day that does not exist.
class TDateEncodeError : public std::runtime_error {
 public:
  TDateEncodeError() : std::runtime_error("Invalid argument to date encode") {}
};

}  // namespace kalmora
