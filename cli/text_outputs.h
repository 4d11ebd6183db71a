#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "search/search_form.h"
#include "daylist/date_text.h"
#include "daylist/moment.h"

namespace kalmora {

// Kalmora's rows as text, for status bars, prompts, scripts and calendar
// programs, read from the three files of the working folder like the
// window's; nothing is written and no window is needed.
enum class TTextOutput { toToday, toFind, toList, toIcs };

struct TTextRequest {
  TTextOutput output = TTextOutput::toToday;
  std::string findText;              // --find
  std::optional<std::int64_t> rows;  // --list and --ics: the first N rows
  bool tsv = false;                  // --list: tab-separated fields
};

bool IsTextOption(std::string_view argument);

// The request of the arguments after the program's name, the first being a
// text option; nothing for arguments that do not make one.
std::optional<TTextRequest> ParseTextRequest(const std::vector<std::string>& arguments);

// Writes what the request asks for; `now` is today. Raises the errors of the
// files (TFileError, TDateError, TDateEncodeError) where the window would
// show them, after the rows made before.
void WriteTextOutput(const TTextRequest& request, const TDateConventions& conventions, TMoment now,
                     std::ostream& out);

// Runs a request: its output on `out`, an error as the error box's text on
// `err`. Gives the exit status: 0, or 1 after an error.
int RunTextOutput(const TTextRequest& request, const TDateConventions& conventions, TMoment now,
                  std::ostream& out, std::ostream& err);

// An error as the error box shows it: its text, then "Soubor: " and the file
// it happened to, each on a line.
void WriteError(const std::exception_ptr& error, std::ostream& err);

// The parts, for tests.

// A UTF-8 text as a terminal or a calendar may be given it: every control
// character but the tab (C0, DEL, C1) replaced by U+FFFD. Every format keeps
// a tab (RFC 5545 allows it) or puts a blank in its place (tab-separated).
std::string ShownText(std::string_view text);

// A calendar text value (RFC 5545): backslash, semicolon, comma and line ends
// escaped.
std::string IcsText(std::string_view text);

// A content line folded after at most 75 octets, never inside a UTF-8
// character, each line ended with CR LF.
std::string IcsLine(std::string_view line);

// A content line written as its parts come, folded as IcsLine folds, never
// inside a character or an escape: a property's text of any length is
// written without being held whole.
class TIcsLine {
 public:
  // Starts the line with the property's name and colon ("SUMMARY:").
  TIcsLine(std::ostream& out, std::string_view name);
  // Writes bytes as they stand.
  void Put(std::string_view text);
  // Writes a text value: control characters as U+FFFD, then escaped.
  void PutText(std::string_view text);
  void End();

 private:
  void Unit(std::string_view unit);

  std::ostream& out_;
  std::size_t used_ = 0;
  std::size_t room_ = 75;
};

}  // namespace kalmora
