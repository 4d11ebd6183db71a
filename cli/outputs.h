#pragma once

#include <string>

#include "cli/text_out.h"
#include "cli/text_request.h"
#include "daylist/date_text.h"
#include "daylist/moment.h"

namespace kalmora {

// The text outputs, one a file: each loads what it shows from the working
// folder `folder` and writes it to `out`, raising the files' errors where
// the window would show them, after what was written before.

// --today: today's name day, and today's notes on a second line.
void WriteToday(const std::string& folder, const TDateConventions& conventions, TMoment now,
                TTextOut& out);
// --find TEXT: every date whose name day holds the text, folded.
void WriteFound(const std::string& text, const std::string& folder, TTextOut& out);
// --list [N] [--tsv]: the list's rows in columns, or tab-separated.
void WriteList(const TTextRequest& request, const std::string& folder,
               const TDateConventions& conventions, TMoment now, TTextOut& out);
// --ics [N]: the rows as an iCalendar file, an all-day event a day.
void WriteIcs(const TTextRequest& request, const std::string& folder,
              const TDateConventions& conventions, TMoment now, TTextOut& out);

}  // namespace kalmora
