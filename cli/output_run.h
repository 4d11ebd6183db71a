#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/text_out.h"
#include "daylist/date_text.h"
#include "daylist/moment.h"

namespace kalmora {

// What a text output is made of, and how it runs. Each output (today.cpp,
// find.cpp, list.cpp, ics.cpp, vdir.cpp, and --add in note_command.cpp)
// checks its arguments first, before any folder is made, and then writes
// from the working folder; output_table.cpp lists them.

// The arguments after an output's option.
using TArguments = std::span<const std::string>;

// What an output reads: the working folder, the dates' conventions, and
// `now` as today.
struct TOutputSource {
  const std::string& folder;
  const TDateConventions& conventions;
  TMoment now;
  // Where the output has listed the folder's conflict copies itself, as
  // FindAllConflictCopies lists them, it leaves them here for RunTextOutput,
  // which then need not list the folder again.
  std::optional<std::vector<std::string>>* listedCopies = nullptr;
};

// An output with its arguments taken: writes to `out`, raising the files'
// errors (TFileError, TDateError, TDateEncodeError) where the window would
// show them, after what it wrote before.
using TOutputWrite = std::function<void(const TOutputSource& source, TTextOut& out)>;

// Runs an output: what it writes on `out`, an error as the error box's text
// on `err`, and then whether `out` took every byte. Gives the exit status:
// 0, or 1 after an error.
int RunTextOutput(const TOutputWrite& write, const TOutputSource& source, TTextOut& out,
                  TTextOut& err);

// An error as the error box shows it: its text, then "Soubor: " and the file
// it happened to, each on a line, and ", řádek " and the line where it names
// one.
void WriteError(const std::exception_ptr& error, TTextOut& err);

}  // namespace kalmora
