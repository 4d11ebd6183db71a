// The line reader driven by the input: the first byte chooses how many of
// the following bytes are operations (read a number, a text, skip a line);
// the rest is the file.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/encoding.h"
#include "files/file_error.h"
#include "files/text_line_file.h"
#include "fuzzing/fuzz_file.h"

using namespace kalmora;

namespace {

// Plain decimal tokens, read independently: a value in the 32-bit range is
// taken exactly, anything beyond it refused.
void CheckDecimalToken(const std::string& token) {
  std::size_t first = !token.empty() && (token[0] == '+' || token[0] == '-') ? 1 : 0;
  if (first == token.size() || token.find_first_not_of("0123456789", first) != std::string::npos)
    return;
  errno = 0;
  long long expected = std::strtoll(token.c_str(), nullptr, 10);
  bool inRange = errno == 0 && expected >= INT32_MIN && expected <= INT32_MAX;
  std::optional<std::int32_t> value = ParseNumberToken(token);
  FUZZ_CHECK(value.has_value() == inRange);
  if (value) FUZZ_CHECK(*value == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t operations = std::min<std::size_t>(data[0] % 32, size - 1);
  const std::uint8_t* script = data + 1;
  CheckDecimalToken(std::string(script, script + std::min<std::size_t>(operations, 32)));
  fuzzing::TInputFile input(data + 1 + operations, size - 1 - operations);
  TTextLineFile file = TTextLineFile::OpenRead(input.Path());
  bool ended = false;
  for (std::size_t i = 0; i < operations; ++i) {
    switch (script[i] % 3) {
      case 0:
        try {
          std::optional<std::int32_t> number = file.ReadNumberLineOrEnd();
          FUZZ_CHECK(!(ended && number));
          if (!number) ended = true;
        } catch (const TFileError& error) {
          FUZZ_CHECK(error.Code() == kInvalidNumericInput);
          return 0;
        }
        break;
      case 1: {
        std::optional<std::string> line = file.ReadTextLineOrEnd();
        FUZZ_CHECK(!(ended && line));
        if (!line) ended = true;
        if (line) {
          FUZZ_CHECK(line->find_first_of("\r\n") == std::string::npos);
          FUZZ_CHECK(IsValidUtf8(ToUtf8(*line)));
        }
        break;
      }
      default:
        file.SkipLine();
    }
  }
  return 0;
}
