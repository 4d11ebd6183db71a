/*
 * Runs one text request through to its exit status. The request's output kind picks the writer,
 * and whatever that writer throws ends up as a message on the error stream and status 1.
 */
#include "cli/text_outputs.h"

#include "cli/outputs.h"
#include "cli/terminal_text.h"
#include "daylist/error_text.h"
#include "files/file_error.h"

namespace kalmora {

void WriteTextOutput(const TTextRequest& request, const std::string& folder,
                     const TDateConventions& conventions, TMoment now, std::ostream& out) {
  switch (request.output) {
    case TTextOutput::toToday:
      return WriteToday(folder, conventions, now, out);
    case TTextOutput::toFind:
      return WriteFound(request.findText, folder, out);
    case TTextOutput::toList:
      return WriteList(request, folder, conventions, now, out);
    case TTextOutput::toIcs:
      return WriteIcs(request, folder, conventions, now, out);
  }
}

int RunTextOutput(const TTextRequest& request, const std::string& folder,
                  const TDateConventions& conventions, TMoment now, std::ostream& out,
                  std::ostream& err) {
  try {
    WriteTextOutput(request, folder, conventions, now, out);
    out.flush();
    return 0;
  } catch (...) {
    // The rows made before the error go out first, so that they come ahead of the message when
    // both streams reach the same terminal.
    out.flush();
    WriteError(std::current_exception(), err);
    return 1;
  }
}

void WriteError(const std::exception_ptr& error, std::ostream& err) {
  err << ShownText(ErrorText(error)) << '\n';
  // An error that names no file gives the first line alone.
  if (std::string file = FileOfError(error); !file.empty())
    err << "Soubor: " << ShownText(file) << '\n';
}

}  // namespace kalmora
