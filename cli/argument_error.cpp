#include "cli/argument_error.h"

#include <algorithm>
#include <array>

#include "cli/terminal_text.h"
#include "files/encoding.h"

namespace kalmora {

bool IsKnownOption(std::string_view argument) {
  constexpr std::array<std::string_view, 13> kOptions{"-start",
                                                      "--today",
                                                      "--find",
                                                      "--list",
                                                      "--tsv",
                                                      "--ics",
                                                      "--add",
                                                      "--folder",
                                                      "--enable-autostart",
                                                      "--disable-autostart",
                                                      "-h",
                                                      "--help",
                                                      "--version"};
  return std::find(kOptions.begin(), kOptions.end(), argument) != kOptions.end();
}

std::string Named(const std::string& argument) { return ShownText(ToUtf8(argument)); }

void ThrowSurplusArgument(std::string_view option, const std::string& argument) {
  if (argument.starts_with("--") && !IsKnownOption(argument))
    throw TArgumentError("neznámá volba " + Named(argument));
  throw TArgumentError(std::string(option) + ": nadbytečný argument " + Named(argument));
}

}  // namespace kalmora
