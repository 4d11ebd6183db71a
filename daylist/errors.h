#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace kalmora {

// Where in a file an error was found, as far as it is known: the file, as
// its full path in the file system's bytes, once a loader knows it, and the
// line, counted from 1, for an error that comes from one (0 for any other).
class TErrorPlace {
 public:
  const std::string& File() const { return file_; }
  void SetFile(std::string path) { file_ = std::move(path); }
  std::uint64_t Line() const { return line_; }
  void SetLine(std::uint64_t line) { line_ = line; }

 private:
  std::string file_;
  std::uint64_t line_ = 0;
};

// A text that is not a date under the user's date convention. The text comes
// from a file and may hold any byte, a NUL included, which would end what();
// Message() keeps all of it. The text may be a line of megabytes: it is kept
// once, within the message. A date read from a file's line says where.
class TDateError : public std::runtime_error, public TErrorPlace {
 public:
  explicit TDateError(std::string_view text)
      : std::runtime_error(std::string()), message_(MessageFor(text)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  std::string_view Text() const {
    return std::string_view(message_).substr(1, message_.size() - Framing());
  }
  const std::string& Message() const { return message_; }

  static std::string MessageFor(std::string_view text) {
    std::string message;
    message.reserve(text.size() + Framing());
    message.append("'").append(text).append(kAfterText);
    return message;
  }

 private:
  static constexpr std::string_view kAfterText = "' is not a valid date";
  static constexpr std::size_t Framing() { return 1 + kAfterText.size(); }

  std::string message_;
};

// A date outside the years 1 to 9999, or a month or day that does not exist.
class TDateEncodeError : public std::runtime_error {
 public:
  TDateEncodeError() : std::runtime_error("Invalid argument to date encode") {}
};

}  // namespace kalmora
