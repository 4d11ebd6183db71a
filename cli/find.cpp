// kalmora --find TEXT: every date whose name day holds the text, folded.
#include "cli/find.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "cli/argument_error.h"
#include "cli/output_run.h"
#include "cli/terminal_text.h"
#include "daylist/date_text.h"
#include "daylist/moment.h"
#include "files/encoding.h"
#include "files/file_error.h"
#include "files/file_names.h"
#include "search/search_form.h"
#include "writing/working_folder.h"

namespace kalmora {
namespace {

// How a line reads: UTF-8 where it all is, else Windows-1250; character by
// character, or whole where it holds a mark that stays.
struct TReading {
  bool cp1250 = false;
  bool whole = false;
};

struct TMatch {
  TCalendarDate date;
  std::optional<std::uint64_t> lineStart;  // none past the file's end
  TReading reading;
};

// Searches the line begun, read again from its start until how it reads is
// settled: at most three times, and once for all but rare lines.
TReading SearchLine(TLinePieces& lines, TFoldedSearch& search) {
  TReading reading;
  std::string converted;
  for (;;) {
    search.Begin(reading.whole, !reading.cp1250);
    for (std::string_view piece; !search.Stopped() && !(piece = lines.Piece()).empty();)
      search.Add(reading.cp1250 ? (converted = FromCp1250(piece)) : piece);
    if (!search.Stopped()) search.End();
    if (!search.Stopped()) return reading;
    if (search.MetNoUtf8())
      reading = TReading{.cp1250 = true};
    else
      reading.whole = true;
    lines.ReadAgain(lines.LineStart());
  }
}

// How many bytes of a UTF-8 text are whole characters: all but a last one
// that its next piece completes.
std::size_t WholeCharacters(std::string_view text) {
  for (std::size_t back = 1; back <= std::min<std::size_t>(3, text.size()); ++back) {
    auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    return length > back ? text.size() - back : text.size();
  }
  return text.size();
}

// The line read again, piece by piece, as the terminal is given it.
void WriteRow(TLinePieces& lines, const TMatch& match, TTextOut& out) {
  out << RowDateText(match.date) << ' ';
  if (match.lineStart) {
    lines.ReadAgain(*match.lineStart);
    std::string text;
    for (std::string_view piece; !(piece = lines.Piece()).empty();) {
      if (match.reading.cp1250)
        text += FromCp1250(piece);
      else
        text += piece;
      std::size_t whole = WholeCharacters(text);
      out << ShownText(std::string_view(text).substr(0, whole));
      text.erase(0, whole);
    }
    out << ShownText(text);
  }
  out << '\n';
}

}  // namespace

// The 372 lines of the file, 31 a month; the days a month does not have are
// passed over, and the lines past the file's end are empty.
void WriteFound(const std::string& text, const std::string& nameDaysFile, TTextOut& out,
                std::size_t bufferSize) {
  AboutFile(nameDaysFile, [&] {
    TLinePieces lines(nameDaysFile, bufferSize);
    std::string wanted = SearchForm(text);
    bool everything = wanted.empty();
    TFoldedSearch search(std::move(wanted));
    std::vector<TMatch> matches;
    bool inFile = true;
    for (std::uint16_t month = 1; month <= 12; ++month)
      for (std::uint16_t day = 1; day <= 31; ++day) {
        inFile = inFile && lines.NextLine();
        if (day > MonthLength(2024, TMonth{month})) continue;
        TCalendarDate date{2024, month, day};
        if (!inFile) {
          if (everything) matches.push_back({date, std::nullopt, {}});
          continue;
        }
        TReading reading = SearchLine(lines, search);
        if (search.Found()) matches.push_back({date, lines.LineStart(), reading});
      }
    for (const TMatch& match : matches) WriteRow(lines, match, out);
  });
}

TOutputWrite ParseFind(TArguments arguments) {
  if (arguments.empty() || arguments[0].empty()) throw TArgumentError("--find: chybí hledaný text");
  if (arguments.size() > 1) ThrowSurplusArgument("--find", arguments[1]);
  return [text = arguments[0]](const TOutputSource& source, TTextOut& out) {
    WriteFound(text, InFolder(source.folder, kNameDaysFile), out);
  };
}

}  // namespace kalmora
