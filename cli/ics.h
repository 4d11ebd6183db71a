#pragma once

#include <string>

#include "cli/output_run.h"
#include "cli/rows.h"

namespace kalmora {

// The rows asked for as one iCalendar file (RFC 5545), an all-day event for
// each day with a name day or notes and one for each public holiday; with
// `alarmTrigger` not empty, an alarm of that trigger on each day with notes.
void WriteIcs(const TRowsRequest& request, const std::string& alarmTrigger,
              const TOutputSource& source, TTextOut& out);

}  // namespace kalmora
