#include "cli/text_request.h"

#include <charconv>

namespace kalmora {
namespace {

std::optional<std::int64_t> RowCount(const std::string& text) {
  std::int64_t count = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || end != text.data() + text.size() || count < 0) return std::nullopt;
  return count;
}

}  // namespace

bool IsTextOption(std::string_view argument) {
  return argument == "--today" || argument == "--find" || argument == "--list" ||
         argument == "--ics";
}

std::optional<TTextRequest> ParseTextRequest(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::nullopt;
  TTextRequest request;
  const std::string& option = arguments[0];
  std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (option == "--today") {
    request.output = TTextOutput::toToday;
    if (!rest.empty()) return std::nullopt;
  } else if (option == "--find") {
    request.output = TTextOutput::toFind;
    if (rest.size() != 1 || rest[0].empty()) return std::nullopt;
    request.findText = rest[0];
  } else if (option == "--list" || option == "--ics") {
    request.output = option == "--list" ? TTextOutput::toList : TTextOutput::toIcs;
    for (const std::string& argument : rest) {
      if (argument == "--tsv" && request.output == TTextOutput::toList && !request.tsv) {
        request.tsv = true;
      } else if (std::optional<std::int64_t> count = RowCount(argument); count && !request.rows) {
        request.rows = count;
      } else {
        return std::nullopt;
      }
    }
  } else {
    return std::nullopt;
  }
  return request;
}

}  // namespace kalmora
