// The line reader driven by the input and compared, step by step, with the
// reference reading of the same bytes: reading the file, and reading the
// same bytes in memory, which must pass the same bytes at every step. The
// first byte gives the number of
// operation bytes that follow; the second how often the rest, the file, is
// repeated (so that files pass the 64 KiB read buffer), and with its two top
// bits, that the file starts with empty lines up to just before the end of
// the first buffer, where a line end, a CR or a Ctrl-Z of the file is then
// read across the refill. Each operation byte reads a number, reads a text
// or skips a line, up to 64 times. At the end both read every line left.
#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>

#include "files/encoding.h"
#include "files/file_error.h"
#include "files/line_reader.h"
#include "files/text_line_file.h"
#include "fuzzing/fuzz_file.h"
#include "fuzzing/reference.h"

using namespace kalmora;

namespace {

constexpr std::size_t kLargestFile = 256 * 1024;

// The file's reader and the reader of the same bytes in memory, side by side.
struct TReaders {
  TTextLineFile& file;
  TLineReader& memory;
};

// Compares one number line of a reader; says whether reading may go on.
template <typename Reader>
bool SameNumberLine(Reader& reader, const reference::TNumberLine& want) {
  try {
    std::optional<std::int32_t> got = reader.ReadNumberLineOrEnd();
    if (std::holds_alternative<reference::TEnd>(want)) {
      FUZZ_CHECK(!got);
    } else {
      FUZZ_CHECK(std::holds_alternative<std::int32_t>(want));
      FUZZ_CHECK(got && *got == std::get<std::int32_t>(want));
    }
    return true;
  } catch (const TFileError& error) {
    FUZZ_CHECK(error.Code() == kInvalidNumericInput);
    FUZZ_CHECK(std::holds_alternative<reference::TNotANumber>(want));
    FUZZ_CHECK(error.Line() == std::get<reference::TNotANumber>(want).line);
    return false;
  }
}

bool SameNumberLine(TReaders& readers, reference::TLines& expected) {
  reference::TNumberLine want = expected.NumberLine();
  bool fileGoesOn = SameNumberLine(readers.file, want);
  FUZZ_CHECK(SameNumberLine(readers.memory, want) == fileGoesOn);
  return fileGoesOn;
}

void SameTextLine(TReaders& readers, reference::TLines& expected) {
  std::optional<std::string> want = expected.Text();
  std::optional<std::string> got = readers.file.ReadTextLineOrEnd();
  FUZZ_CHECK(got == want);
  FUZZ_CHECK(readers.memory.ReadTextLineOrEnd() == want);
  if (!got) return;
  // The program's UTF-8 check and Windows-1250 reading against the
  // reference's own.
  FUZZ_CHECK(IsValidUtf8(*got) == reference::IsValidUtf8(*got));
  FUZZ_CHECK(ToUtf8(*got) == reference::ToUtf8(*got));
  // How far it is UTF-8: a valid start, and none longer (a sequence is at
  // most four bytes).
  std::size_t valid = ValidUtf8Length(*got);
  FUZZ_CHECK(reference::IsValidUtf8(got->substr(0, valid)));
  for (std::size_t longer = valid + 1; longer <= std::min(valid + 4, got->size()); ++longer)
    FUZZ_CHECK(!reference::IsValidUtf8(got->substr(0, longer)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t operations = std::min<std::size_t>(data[0] % 64, size - 2);
  std::size_t repeats = 1 + data[1] % 64;
  const std::uint8_t* script = data + 2;
  std::string body(reinterpret_cast<const char*>(script + operations), size - 2 - operations);
  std::string bytes((data[1] & 0xC0) == 0xC0 ? 65536 - 1 - (data[1] & 3) : 0, '\n');
  for (std::size_t i = 0; i < repeats && bytes.size() + body.size() <= kLargestFile; ++i)
    bytes += body;

  fuzzing::TInputFile input(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  TTextLineFile file = TTextLineFile::OpenRead(input.Path());
  TLineReader memory(bytes);
  TReaders readers{file, memory};
  reference::TLines expected(bytes);
  for (std::size_t i = 0; i < operations; ++i) {
    for (int times = 1 + (script[i] >> 2); times > 0; --times) {
      switch (script[i] % 3) {
        case 0:
          if (!SameNumberLine(readers, expected)) return 0;
          break;
        case 1:
          SameTextLine(readers, expected);
          break;
        default:
          file.SkipLine();
          memory.SkipLine();
          expected.Skip();
      }
      FUZZ_CHECK(file.Offset() == memory.Offset());
    }
  }
  while (!expected.AtEnd()) SameTextLine(readers, expected);
  FUZZ_CHECK(!file.ReadTextLineOrEnd() && !memory.ReadTextLineOrEnd());
  return 0;
}
