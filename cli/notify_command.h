#pragma once

#include <string>
#include <vector>

#include "cli/text_out.h"
#include "daylist/date_text.h"
#include "daylist/moment.h"

namespace kalmora {

// kalmora --notify: one desktop notification of what the watched rows of
// the working folder `folder` bring, sent by the program `helper`
// (kalmora-notify, which alone speaks to the session bus) with the
// command line `open` that opens the window; nothing when nothing is
// coming, or when the same was told today already (the day and a digest of
// what was told are kept in the user's state folder, a file a working
// folder). Gives the exit status: 0, or 1 after an error, told on `err`.
int RunNotify(const std::string& folder, const TDateConventions& conventions, TMoment now,
              const std::string& helper, const std::vector<std::string>& open, TTextOut& err);

}  // namespace kalmora
