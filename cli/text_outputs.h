#pragma once

#include <exception>
#include <string>

#include "cli/text_out.h"
#include "cli/text_request.h"
#include "daylist/date_text.h"
#include "daylist/moment.h"

namespace kalmora {

// Kalmora's rows as text, for status bars, prompts, scripts and calendar
// programs, read from the three files of the working folder like the
// window's; nothing is written and no window is needed. Each output is a
// file of its own (today.cpp, find.cpp, list.cpp, ics.cpp); what they share
// is in rows.h, terminal_text.h and ics_lines.h.

// Writes what the request asks for, of the working folder `folder` ("" for
// the current one); `now` is today. Raises the errors of the files
// (TFileError, TDateError, TDateEncodeError) where the window would show
// them, after the rows made before.
void WriteTextOutput(const TTextRequest& request, const std::string& folder,
                     const TDateConventions& conventions, TMoment now, TTextOut& out);

// Runs a request: its output on `out`, an error as the error box's text on
// `err`, and then whether `out` took every byte. Gives the exit status: 0,
// or 1 after an error.
int RunTextOutput(const TTextRequest& request, const std::string& folder,
                  const TDateConventions& conventions, TMoment now, TTextOut& out, TTextOut& err);

// An error as the error box shows it: its text, then "Soubor: " and the file
// it happened to, each on a line, and ", řádek " and the line where it names
// one.
void WriteError(const std::exception_ptr& error, TTextOut& err);

}  // namespace kalmora
