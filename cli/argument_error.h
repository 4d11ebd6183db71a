#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kalmora {

// A wrong option or argument on the command line. Its message, in Czech,
// names what is wrong ("neznámá volba --bogus", "--list: abc není počet
// řádků"); the command says it on one line, with where the help is.
class TArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether the command knows the option, wherever it may stand.
bool IsKnownOption(std::string_view argument);

// An argument as a message names it: UTF-8, with no character that would
// act on the terminal.
std::string Named(const std::string& argument);

// The error of an argument that does not belong after `option`: an option
// the command does not know, or one too many.
[[noreturn]] void ThrowSurplusArgument(std::string_view option, const std::string& argument);

}  // namespace kalmora
