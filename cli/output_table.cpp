// The one table of the text outputs and --add. A new output is a file of its
// own, which defines its Parse… function, and an entry here; the usage, the
// parser and the dispatch follow from it.
#include "cli/output_table.h"

#include <algorithm>
#include <iterator>

#include "cli/argument_error.h"
#include "cli/terminal_text.h"

namespace kalmora {

// Each defined in its output's file.
TOutputWrite ParseToday(TArguments arguments);
TOutputWrite ParseFind(TArguments arguments);
TOutputWrite ParseList(TArguments arguments);
TOutputWrite ParseIcs(TArguments arguments);
TOutputWrite ParseVdir(TArguments arguments);
TOutputWrite ParseAdd(TArguments arguments);

namespace {

// In the usage's order. Static and constant: the dispatch of --today, which
// a status bar runs every minute, costs a few comparisons.
constexpr TTextCommand kCommands[] = {
    {.option = "--today",
     .line = TSynopsisLine::slOutputs,
     .synopsis = "--today [--json]",
     .help = {{"--today",
               "dnešní jmeniny a na druhém řádku dnešní poznámky, jsou-li\n"
               "(pro stavový panel nebo výzvu shellu)"},
              {"--today --json",
               "totéž jako objekt JSON pro waybar: text (jmeniny),\n"
               "tooltip (sledované řádky) a class (weekend, holiday, note)"}},
     .alsoTakes = "--json",
     .parse = ParseToday},
    {.option = "--find",
     .line = TSynopsisLine::slOutputs,
     .synopsis = "--find TEXT",
     .help = {{"--find TEXT",
               "dny, jejichž jmeniny obsahují TEXT, bez ohledu na velikost\n"
               "písmen a diakritiku (sarka najde Šárka), jeden na řádek"}},
     .alsoTakes = "",
     .parse = ParseFind},
    {.option = "--list",
     .line = TSynopsisLine::slOutputs,
     .synopsis = "--list [N] [--tsv]",
     .help = {{"--list [N]",
               "prvních N řádků seznamu (bez N celý seznam): značka\n"
               "(> dnes, * víkend nebo státní svátek), datum, jmeniny,\n"
               "poznámky a [název svátku]"},
              {"--list [N] --tsv", "totéž, pole oddělená tabulátory, datum jako RRRR-MM-DD"}},
     .alsoTakes = "--tsv",
     .parse = ParseList},
    {.option = "--ics",
     .line = TSynopsisLine::slOwn,
     .synopsis = "--ics [N] [--alarm DOBA]",
     .help = {{"--ics [N]",
               "tytéž dny jako kalendář iCalendar (RFC 5545) pro import\n"
               "nebo odběr v kalendáři"},
              {"--alarm DOBA",
               "s --ics upozorní na poznámky DOBU před začátkem dne\n"
               "(1d, 6h, 30m, 0m o půlnoci)"}},
     .alsoTakes = "--alarm",
     .parse = ParseIcs},
    {.option = "--vdir",
     .line = TSynopsisLine::slOwn,
     .synopsis = "--vdir SLOŽKA [N]",
     .help = {{"--vdir SLOŽKA [N]",
               "tytéž události jako --ics, každá ve vlastním souboru\n"
               "UID.ics ve SLOŽCE (vdir pro vdirsyncer a CalDAV); zapíše\n"
               "jen změněné a smaže své, které už nejsou"}},
     .alsoTakes = "",
     .parse = ParseVdir},
    {.option = "--add",
     .line = TSynopsisLine::slOwn,
     .synopsis = "--add D.M. TEXT",
     .help = {{"--add D.M. TEXT",
               "přidá poznámku na den D. měsíce M. (0 = každý den nebo\n"
               "každý měsíc): --add 24.12. \"Štědrý den\", --add 1.0. \"Nájem\""}},
     .alsoTakes = "",
     .parse = ParseAdd},
};

// The column where a help text starts, counted from 0.
constexpr std::size_t kHelpColumn = 18;

// Pads the term with blanks so that its text starts at kHelpColumn, but with no fewer than two.
// "--list [N]" ends at column 12 and gets 6 blanks; "--today --json" ends at 16 and gets exactly
// 2; "--list [N] --tsv" ends at 18, so its text starts at 20. Columns counts characters, not
// bytes, so the Ž in "--vdir SLOŽKA [N]" takes one column.
void AppendHelpItem(std::string& usage, const THelpItem& item) {
  usage += "  ";
  usage += item.term;
  std::size_t column = 2 + Columns(item.term);
  usage.append(column + 2 <= kHelpColumn ? kHelpColumn - column : 2, ' ');
  std::string_view text = item.text;
  // Each turn copies one line with its '\n' and indents the next; the last line has no '\n' and is
  // added after the loop. A text ending in '\n' would leave a line of blanks, so the table's texts
  // do not end in one.
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
    usage.append(text.substr(0, end + 1)).append(kHelpColumn, ' ');
    text.remove_prefix(end + 1);
  }
  usage.append(text).append(1, '\n');
}

}  // namespace

// Compares the whole option: "--lis" finds nothing, and neither does "--tsv", which stands in the
// table only as an alsoTakes. The pointer leads into the static table, so it stays valid for the
// whole run.
const TTextCommand* FindTextCommand(std::string_view option) {
  auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                              [&](const TTextCommand& c) { return c.option == option; });
  return command == std::end(kCommands) ? nullptr : &*command;
}

bool IsTextCommandOption(std::string_view argument) {
  return std::any_of(std::begin(kCommands), std::end(kCommands), [&](const TTextCommand& c) {
    // An empty alsoTakes means that the command takes no further option; without this test an
    // empty argument would match the entry of --find.
    return c.option == argument || (!c.alsoTakes.empty() && c.alsoTakes == argument);
  });
}

TOutputWrite ParseTextCommand(TArguments arguments) {
  // No arguments and an unknown first one both give null and so the same error, with an empty name
  // in the first case.
  const TTextCommand* command = arguments.empty() ? nullptr : FindTextCommand(arguments[0]);
  if (!command)
    throw TArgumentError("neznámá volba " + Named(arguments.empty() ? "" : arguments[0]));
  // The command's own option is dropped, since parse expects only what follows it; the span still
  // views the caller's strings.
  return command->parse(arguments.subspan(1));
}

// Goes through the table twice. The first pass joins the slOutputs entries on one line: `between`
// is `start` before the first of them and " | " afterwards, which gives "--today [--json] | --find
// TEXT | --list [N] [--tsv]" after `start`. The second pass gives --ics, --vdir and --add a line
// each, in the table's order.
void AppendSynopses(std::string& usage, std::string_view start) {
  std::string_view between = start;
  for (const TTextCommand& command : kCommands) {
    if (command.line != TSynopsisLine::slOutputs) continue;
    usage.append(between).append(command.synopsis);
    between = " | ";
  }
  usage += '\n';
  for (const TTextCommand& command : kCommands)
    if (command.line == TSynopsisLine::slOwn)
      usage.append(start).append(command.synopsis).append(1, '\n');
}

void AppendHelp(std::string& usage) {
  // An entry with a single help item leaves the second one empty, and its empty term is what skips
  // it here.
  for (const TTextCommand& command : kCommands)
    for (const THelpItem& item : command.help)
      if (!item.term.empty()) AppendHelpItem(usage, item);
}

}  // namespace kalmora
