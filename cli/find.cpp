// kalmora --find TEXT: every date whose name day holds the text, folded.
#include "cli/argument_error.h"
#include "cli/output_run.h"
#include "cli/terminal_text.h"
#include "daylist/data_model.h"
#include "daylist/day_list.h"
#include "files/loaders.h"
#include "search/search_form.h"
#include "writing/working_folder.h"

namespace kalmora {
namespace {

void WriteFound(const std::string& text, const std::string& folder, TTextOut& out) {
  TNameDayTable nameDays;
  LoadNameDays(InFolder(folder, kNameDaysFile), nameDays);
  std::string wanted = SearchForm(text);
  for (std::uint16_t month = 1; month <= 12; ++month)
    for (std::uint16_t day = 1; day <= MonthLength(2024, TMonth{month}); ++day) {
      const std::string& names = nameDays.Slot(TDay{day}, TMonth{month});
      if (SearchForm(names).find(wanted) != std::string::npos)
        out << RowDateText(TCalendarDate{2024, month, day}) << ' ' << ShownText(names) << '\n';
    }
}

}  // namespace

TOutputWrite ParseFind(TArguments arguments) {
  if (arguments.empty() || arguments[0].empty()) throw TArgumentError("--find: chybí hledaný text");
  if (arguments.size() > 1) ThrowSurplusArgument("--find", arguments[1]);
  return [text = arguments[0]](const TOutputSource& source, TTextOut& out) {
    WriteFound(text, source.folder, out);
  };
}

}  // namespace kalmora
