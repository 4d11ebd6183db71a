#pragma once

#include <string>
#include <string_view>

#include "cli/output_run.h"

namespace kalmora {

// The text outputs and --add, declared once in output_table.cpp: the usage
// text, the parsing of their arguments and the dispatch are made from it.

// A line of the help for an option: its term ("--list [N]") and what it
// does, lines separated by '\n'.
struct THelpItem {
  std::string_view term;
  std::string_view text;
};

// Where the usage's synopsis shows an output: with the others on one line
// ("--today | --find TEXT | …"), or on a line of its own.
enum class TSynopsisLine { slOutputs, slOwn };

struct TTextCommand {
  std::string_view option;     // "--list"
  TSynopsisLine line;          // where the synopsis shows it
  std::string_view synopsis;   // "--list [N] [--tsv]"
  THelpItem help[2];           // its help, one item or two
  std::string_view alsoTakes;  // an option it takes after it ("--tsv"), or ""
  // Checks the arguments after the option, raising TArgumentError for a
  // wrong one, and gives the output that they ask for.
  TOutputWrite (*parse)(TArguments arguments);
};

// The command whose option is `option`, or null.
const TTextCommand* FindTextCommand(std::string_view option);

// Whether `argument` is an option of the table, or one that an option of
// it takes.
bool IsTextCommandOption(std::string_view argument);

// The output asked for by `arguments`, the first being the command's
// option; raises TArgumentError, naming the argument, for arguments that do
// not make one.
TOutputWrite ParseTextCommand(TArguments arguments);

// Appends the usage's synopsis lines of the table, each starting with
// `start` ("        kalmora [--folder SLOŽKA] ").
void AppendSynopses(std::string& usage, std::string_view start);

// Appends the help lines of the table: "  ", the term, the text from the
// 19th column (or two blanks after a longer term), its further lines
// indented as far.
void AppendHelp(std::string& usage);

}  // namespace kalmora
