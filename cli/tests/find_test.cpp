// --find reads the name days through a buffer, a long line in pieces; its
// rows are held against the loader's whole lines folded by Qt, with buffers
// so small that every piece boundary falls inside names, characters, line
// ends and the readings a line is tried in.
#include "cli/find.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "cli/terminal_text.h"
#include "daylist/data_model.h"
#include "daylist/date_text.h"
#include "daylist/moment.h"
#include "files/file_error.h"
#include "files/loaders.h"
#include "search/qt/qt_search_form.h"
#include "testing/test_folder.h"

namespace kalmora {
namespace {

// The rows as the whole lines give them.
std::string RowsOfWholeLines(const std::string& file, const std::string& text) {
  TNameDayTable nameDays;
  LoadNameDays(file, nameDays);
  std::string wanted = qt::SearchForm(text), rows;
  for (std::uint16_t month = 1; month <= 12; ++month)
    for (std::uint16_t day = 1; day <= MonthLength(2024, TMonth{month}); ++day) {
      const std::string& names = nameDays.Slot(TDay{day}, TMonth{month});
      if (qt::SearchForm(names).find(wanted) != std::string::npos)
        rows += RowDateText(TCalendarDate{2024, month, day}) + ' ' + ShownText(names) + '\n';
    }
  return rows;
}

std::string Found(const std::string& file, const std::string& text, std::size_t bufferSize) {
  std::string rows;
  {
    TTextOut out(rows);
    WriteFound(text, file, out, bufferSize);
  }
  return rows;
}

// Lines numbered from 1, the others empty, up to `last`.
std::string Lines(const std::map<int, std::string>& texts, int last, const char* end = "\n") {
  std::string file;
  for (int line = 1; line <= last; ++line) {
    auto text = texts.find(line);
    file += (text == texts.end() ? "" : text->second) + end;
  }
  return file;
}

std::string Repeated(const std::string& unit, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += unit;
  return text;
}

TEST(Find, InPiecesFindsWhatTheWholeLinesHold) {
  const std::string czech = Repeated("Šárka, Štěpán; ", 12);
  const std::map<int, std::string> lines = {
      {1, "Karina"},
      {2, Repeated("x", 300) + "Zbyněk" + Repeated("y", 40)},
      {3, "Š\xC3\r\xA1rka\r, Jan"},                       // lone CRs, one inside a letter
      {4, czech + "Zbyn\xECk, \x8A\xE1rka"},              // Windows-1250, told late
      {5, czech + "Zbyněk a\U0001D16D\U0001D165\u0301"},  // a mark that stays, late
      {6, "\xEF\xBB\xBFZbyněk"},                          // a byte order mark starts the line
      {7, "Zbyněk\x1B[2J"},                               // a control character is shown replaced
      {8, "Zby\uFEFFněk, \u1E69\u0307 " + czech},         // dropped: a no-break space, marks
      {9, "Zby\x1Aněk"},                                  // a Ctrl-Z inside the file is text
      {10, czech + "\xE2\x82"},                           // a character cut off at the line's end
      {11, "\xEF\xBB\xBF\U0001D16D"},                     // and before a mark that stays
      {60, "Horymír, Zbyněk"},                            // 29 February
      {61, "Zbyněk na 30. února"},
      {372, "Silvestr, Zbyněk"},
  };
  testing::TTestFolder folder;
  const std::string files[] = {
      folder.Write("lf.ini", "\xEF\xBB\xBF" + Lines(lines, 372)),
      folder.Write("crlf.ini", Lines(lines, 372, "\r\n")),
      folder.Write("past.ini", Lines(lines, 380)),
      folder.Write("short.ini", Lines(lines, 9) + "Zbyněk\x1A"),
      folder.Write("closed.ini", Lines(lines, 10) + "\x1A"),
      folder.Write("empty.ini", ""),
  };
  const std::string texts[] = {"zbynek", "ZBYNĚK",
                               "sarka",  "xxxxZbyn",
                               "y",      "a\U0001D165\U0001D16D",
                               "\u0301", "\xEF\xBF\xBD",
                               "n, s",   "\u0301\uFEFF\U0001D16D"};
  const std::size_t buffers[] = {4, 5, 6, 7, 9, 11, 16, 31, 64, 257, TLinePieces::kBufferSize};
  for (const std::string& file : files)
    for (const std::string& text : texts) {
      std::string expected = RowsOfWholeLines(file, text);
      for (std::size_t buffer : buffers)
        ASSERT_EQ(Found(file, text, buffer), expected)
            << file << ", " << text << ", a buffer of " << buffer;
    }
}

// The errors of the loader, and no row before them.
TEST(Find, FailsAsTheLoaderDoes) {
  testing::TTestFolder folder;
  std::filesystem::create_directory(folder.Path("folder.ini"));
  for (std::string name : {"missing.ini", "folder.ini"}) {
    std::string file = folder.Path(name), rows;
    try {
      TNameDayTable nameDays;
      LoadNameDays(file, nameDays);
      FAIL() << name;
    } catch (const TFileError& loaderError) {
      try {
        TTextOut out(rows);
        WriteFound("a", file, out);
        FAIL() << name;
      } catch (const TFileError& error) {
        EXPECT_EQ(error.Code(), loaderError.Code()) << name;
        EXPECT_STREQ(error.what(), loaderError.what()) << name;
        EXPECT_EQ(error.File(), file) << name;
      }
    }
    EXPECT_EQ(rows, "") << name;
  }
}

}  // namespace
}  // namespace kalmora
