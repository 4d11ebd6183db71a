/*
 * Tells an unknown option from a surplus argument by looking it up among the common options, then
 * the outputs' table, and throws the matching error.
 */
#include "cli/argument_error.h"

#include <algorithm>
#include <array>

#include "cli/output_table.h"
#include "cli/terminal_text.h"
#include "files/encoding.h"

namespace kalmora {

bool IsKnownOption(std::string_view argument) {
  // The options of all, and those of the outputs' table.
  constexpr std::array<std::string_view, 8> kCommonOptions{
      "-start", "--folder", "--notify", "--enable-autostart", "--disable-autostart",
      "-h",     "--help",   "--version"};
  return std::find(kCommonOptions.begin(), kCommonOptions.end(), argument) !=
             kCommonOptions.end() ||
         IsTextCommandOption(argument);
}

std::string Named(const std::string& argument) { return ShownText(ToUtf8(argument)); }

void ThrowSurplusArgument(std::string_view option, const std::string& argument) {
  // Only a double dash can make an option unknown: after a complete `--find x`, `--bogus` is
  // unknown, while `-q`, `y` and the known `--help` are surplus.
  if (argument.starts_with("--") && !IsKnownOption(argument))
    throw TArgumentError("neznámá volba " + Named(argument));
  throw TArgumentError(std::string(option) + ": nadbytečný argument " + Named(argument));
}

}  // namespace kalmora
