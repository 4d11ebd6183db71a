// kalmora --today --json read back by Qt's JSON parser, as a status bar
// would read it, for each kind of day and for texts that would break a
// hand-made JSON string.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/output_run.h"
#include "cli/output_table.h"
#include "testing/settings_file.h"
#include "testing/test_folder.h"

namespace kalmora {
namespace {

struct TParsed {
  QJsonObject object;
  std::string text, tooltip;
  std::vector<std::string> classes;
};

TParsed RunJson(const testing::TTestFolder& folder, TMoment now) {
  std::string out, err;
  {
    TTextOut output(out), errors(err);
    std::vector<std::string> arguments{"--today", "--json"};
    EXPECT_EQ(RunTextOutput(ParseTextCommand(arguments), {folder.Root(), CzechConventions(), now},
                            output, errors),
              0);
  }
  EXPECT_EQ(err, "");
  EXPECT_TRUE(out.ends_with("}\n")) << out;
  QJsonParseError error;
  QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << out;
  TParsed parsed{.object = document.object(),
                 .text = document["text"].toString().toStdString(),
                 .tooltip = document["tooltip"].toString().toStdString(),
                 .classes = {}};
  for (const QJsonValue& name : document["class"].toArray())
    parsed.classes.push_back(name.toString().toStdString());
  return parsed;
}

class TodayJson : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::TSettingsFile settings;
    settings.pastDays = 1;
    settings.watchDays = 3;
    folder_.ShipFiles("12\n23\nDárky \"pro\" \\ děti\tpak\x1b[2J\n12\n26\nKoledy\n");
    folder_.Write("setup.ini", settings.Text());
  }
  testing::TTestFolder folder_;
};

TEST_F(TodayJson, NamesTheDayAndItsKinds) {
  using Classes = std::vector<std::string>;
  struct Case {
    TMoment now;
    std::string text;
    Classes classes;
  } cases[] = {
      {MakeDate(2026, 12, 22) + 0.5, "Šimon", {}},                               // a Tuesday
      {MakeDate(2026, 12, 23) + 0.5, "Vlasta", {"note"}},                        // a note
      {MakeDate(2026, 12, 27) + 0.5, "Žaneta", {"weekend"}},                     // a Sunday
      {MakeDate(2026, 5, 1) + 0.5, "Svátek práce", {"holiday"}},                 // a Friday off
      {MakeDate(2026, 12, 26) + 0.5, "Štěpán", {"weekend", "holiday", "note"}},  // all three
      {MakeDate(2027, 3, 26) + 0.5, "Emanuel, Velký pátek", {"holiday"}},        // a movable one
  };
  for (const auto& c : cases) {
    TParsed parsed = RunJson(folder_, c.now);
    EXPECT_EQ(parsed.text, c.text);
    EXPECT_EQ(parsed.classes, c.classes) << c.text;
    EXPECT_EQ(parsed.object.keys(), QStringList({"class", "text", "tooltip"})) << c.text;
  }
}

// The watched rows from the list's top, yesterday included, one a line; the
// note's quotes, backslash and tab arrive as they are, its escape sequence
// cleaned as in every other output.
TEST_F(TodayJson, TooltipHoldsTheWatchedRowsWhateverTheirText) {
  EXPECT_EQ(RunJson(folder_, MakeDate(2026, 12, 22) + 0.5).tooltip,
            "21.12. Natálie\n"
            "22.12. Šimon\n"
            "23.12. Vlasta - Dárky \"pro\" \\ děti\tpak\uFFFD[2J");
  folder_.Write("svatky.ini",
                std::string(361, '\n') + "\"}\\u0000\x01\x1f\x7f\n" + std::string(10, '\n'));
  TParsed parsed = RunJson(folder_, MakeDate(2026, 12, 21) + 0.5);
  EXPECT_EQ(parsed.text, "\"}\\u0000\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(parsed.tooltip, "20.12.\n21.12. " + parsed.text + "\n22.12.");
}

}  // namespace
}  // namespace kalmora
