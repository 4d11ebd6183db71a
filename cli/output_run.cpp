/*
 * Runs one output and turns its outcome into messages and an exit status: an error, waiting
 * conflict copies and a failed write are each told on `err`.
 */
#include "cli/output_run.h"

#include "cli/terminal_text.h"
#include "daylist/error_text.h"
#include "files/conflict_copy.h"
#include "files/file_error.h"

namespace kalmora {

int RunTextOutput(const TOutputWrite& write, const TOutputSource& source, TTextOut& out,
                  TTextOut& err) {
  int status = 0;
  std::optional<std::vector<std::string>> listed;
  TOutputSource listing{source.folder, source.conventions, source.now, &listed};
  try {
    write(listing, out);
  } catch (...) {
    // What was written before the error goes out first, so that the message follows it where both
    // streams share a terminal.
    out.Flush();
    WriteError(std::current_exception(), err);
    status = 1;
  }
  out.Flush();
  // An empty list left by the output still counts as listed; only where none was left, as after an
  // early error, is the folder searched here.
  std::vector<std::string> copies =
      listed ? std::move(*listed) : FindAllConflictCopies(source.folder);
  if (!copies.empty()) err << ShownText(WaitingCopiesLine(copies)) << '\n';
  // A full disc or a closed pipe: what was asked for did not arrive whole.
  if (out.Error() != 0) {
    err << "kalmora: výstup nelze zapsat: " << CzechReason(out.Error()) << '\n';
    status = 1;
  }
  err.Flush();
  return status;
}

void WriteError(const std::exception_ptr& error, TTextOut& err) {
  err << ShownText(ErrorText(error)) << '\n';
  TErrorPlace place = PlaceOfError(error);
  if (!place.File().empty()) {
    err << "Soubor: " << ShownText(place.File());
    if (place.Line() > 0) err << ", řádek " << std::to_string(place.Line());
    err << '\n';
  }
  err.Flush();
}

}  // namespace kalmora
