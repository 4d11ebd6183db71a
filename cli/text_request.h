#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalmora {

// What the text outputs are asked for on the command line.
enum class TTextOutput { toToday, toFind, toList, toIcs };

struct TTextRequest {
  TTextOutput output = TTextOutput::toToday;
  std::string findText;              // --find
  std::optional<std::int64_t> rows;  // --list and --ics: the first N rows
  bool tsv = false;                  // --list: tab-separated fields
};

bool IsTextOption(std::string_view argument);

// The request of the arguments after the program's name, the first being a
// text option; raises TArgumentError, naming the argument, for arguments
// that do not make one.
TTextRequest ParseTextRequest(const std::vector<std::string>& arguments);

}  // namespace kalmora
