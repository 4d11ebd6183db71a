/*
 * Turns the arguments into a TTextRequest, or raises an error at the first one that does not fit.
 * The first argument picks the output and so the rule for the rest: none, exactly one non-empty
 * text, or a list taken one by one, where the fields already filled in reveal a repeat.
 */
#include "cli/text_request.h"

#include <charconv>

#include "cli/argument_error.h"

namespace kalmora {
namespace {

std::optional<std::int64_t> RowCount(const std::string& text) {
  std::int64_t count = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  // Parsing stops at the first character that is no digit, so the end is checked too: "12x" reads
  // as 12 but is refused for the x. Empty text, "-1" and numbers beyond 64 bits are refused as
  // well; "0" is a valid count.
  if (error != std::errc() || end != text.data() + text.size() || count < 0) return std::nullopt;
  return count;
}

// A count of rows, or --tsv with --list, each once.
void TakeListArgument(const std::string& option, const std::string& argument,
                      TTextRequest& request) {
  if (argument == "--tsv" && request.output == TTextOutput::toIcs)
    throw TArgumentError("--tsv patří jen k --list");
  if (argument == "--tsv" && !request.tsv) {
    request.tsv = true;
  } else if (argument.starts_with("--") || request.rows) {
    // A second --tsv ends here, and so does the 7 of "--list 5 7", unparsed because rows already
    // holds 5.
    ThrowSurplusArgument(option, argument);
  } else if (std::optional<std::int64_t> count = RowCount(argument)) {
    request.rows = count;
  } else {
    throw TArgumentError(option + ": " + Named(argument) + " není počet řádků");
  }
}

}  // namespace

bool IsTextOption(std::string_view argument) {
  return argument == "--today" || argument == "--find" || argument == "--list" ||
         argument == "--ics";
}

TTextRequest ParseTextRequest(const std::vector<std::string>& arguments) {
  if (arguments.empty() || !IsTextOption(arguments[0]))
    throw TArgumentError("neznámá volba " + Named(arguments.empty() ? "" : arguments[0]));
  TTextRequest request;
  const std::string& option = arguments[0];
  std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (option == "--today") {
    request.output = TTextOutput::toToday;
    if (!rest.empty()) ThrowSurplusArgument(option, rest[0]);
  } else if (option == "--find") {
    request.output = TTextOutput::toFind;
    if (rest.empty() || rest[0].empty()) throw TArgumentError("--find: chybí hledaný text");
    if (rest.size() > 1) ThrowSurplusArgument(option, rest[1]);
    request.findText = rest[0];
  } else {
    request.output = option == "--list" ? TTextOutput::toList : TTextOutput::toIcs;
    for (const std::string& argument : rest) TakeListArgument(option, argument, request);
  }
  return request;
}

}  // namespace kalmora
