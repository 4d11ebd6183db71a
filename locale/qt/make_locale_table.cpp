// Writes the table of Qt's short dates that the text outputs look the user's
// locale up in (locale_table_data.cpp), from the Qt the build uses:
//   make_locale_table OUTPUT
// The table is Qt's own answer for every language code, script and
// territory that Qt reads, so that a name gives what QLocale(name) gives.
#include <QLocale>
#include <QString>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "locale/locale_parts.h"
#include "locale/qt/locale_conventions.h"

namespace {

using kalmora::TShortDate;

// One row of the table before it is written. Script 0 is the language with no script named, and
// the short dates are numbers given by TTable.
struct TRowData {
  int language;
  int script;
  int shortDate;
  std::vector<std::pair<int, int>> exceptions;  // territory, short date
};

// Numbers the distinct short dates in the order they are first met. The vector is written out in
// that same order, so the numbers kept in the rows, the exceptions and kCShortDate are indexes
// into the generated ShortDates(). Entries are only added, so a number once given stays good.
class TTable {
 public:
  int ShortDateOf(const QLocale& locale) {
    kalmora::TDateConventions conventions = kalmora::ShortDateConventions(locale);
    TShortDate shortDate{conventions.order, conventions.separator, locale.language() == QLocale::C};
    // The C locale is part of the key: it keeps an entry of its own even where another locale has
    // the same order and separator.
    auto key = std::make_tuple(int(shortDate.order), shortDate.separator, shortDate.cLocale);
    // The number offered is the vector's size before the push, so it is the place the new entry
    // then takes: 0 for the first, 1 for the second. A short date met before keeps its old number.
    auto [entry, added] = index_.try_emplace(key, int(shortDates_.size()));
    if (added) shortDates_.push_back(shortDate);
    return entry->second;
  }
  const std::vector<TShortDate>& ShortDates() const { return shortDates_; }

 private:
  std::map<std::tuple<int, char, bool>, int> index_;
  std::vector<TShortDate> shortDates_;
};

// Every code of two or three letters or digits that Qt takes for `id`.
template <typename Lookup>
std::map<std::string, int> Codes(const std::string& alphabet, Lookup lookup) {
  std::map<std::string, int> codes;
  auto probe = [&](const std::string& code) {
    // Qt answers 0, its "any" language or territory, for a code it does not know; such codes are
    // left out.
    int id = lookup(QString::fromLatin1(code.c_str()));
    if (id != 0) codes.emplace(code, id);
  };
  // With 36 characters this tries 1296 codes of two and 46656 of three.
  for (char a : alphabet)
    for (char b : alphabet) {
      probe({a, b});
      for (char c : alphabet) probe({a, b, c});
    }
  // A std::map runs in the order of its keys, which gives the order by code that the generated
  // tables promise.
  return codes;
}

// Joins the parts as Qt reads them and leaves out those that are 0: "sr" with Latin script and
// Serbia gives "sr_Latn_RS", without the script "sr_RS".
QString LocaleName(const QString& language, int script, int territory) {
  QString name = language;
  if (script) name += u'_' + QLocale::scriptToCode(QLocale::Script(script));
  if (territory) name += u'_' + QLocale::territoryToCode(QLocale::Territory(territory));
  return name;
}

// The row's own short date is the one Qt gives where no territory is named. Each territory is then
// asked for, and only those that differ are kept: if the row has short date 0 and territory 5
// gives 2, the exception is (5, 2). Counting upwards leaves the exceptions sorted by territory.
TRowData MakeRow(TTable& table, const QString& code, int language, int script) {
  TRowData row{language, script, table.ShortDateOf(QLocale(LocaleName(code, script, 0))), {}};
  for (int territory = 1; territory <= QLocale::LastTerritory; ++territory) {
    int shortDate = table.ShortDateOf(QLocale(LocaleName(code, script, territory)));
    if (shortDate != row.shortDate) row.exceptions.emplace_back(territory, shortDate);
  }
  return row;
}

// The scripts that some locale of the language is written in: any other
// script gives what no script gives.
std::set<int> ScriptsOf(int language) {
  std::set<int> scripts;
  for (const QLocale& locale : QLocale::matchingLocales(QLocale::Language(language),
                                                        QLocale::AnyScript, QLocale::AnyTerritory))
    if (locale.language() == language) scripts.insert(locale.script());
  // Script 0 stands for no script, and main makes that row for every language anyway.
  scripts.erase(0);
  return scripts;
}

// The names are pasted after "TDateOrder::" in the generated source, so they must be spelled
// exactly as the enumerators are.
const char* OrderName(kalmora::TDateOrder order) {
  switch (order) {
    case kalmora::TDateOrder::doDayMonthYear:
      return "doDayMonthYear";
    case kalmora::TDateOrder::doMonthDayYear:
      return "doMonthDayYear";
    case kalmora::TDateOrder::doYearMonthDay:
      return "doYearMonthDay";
  }
  // An order without a case would leave "TDateOrder::" bare in the output, which then does not
  // compile.
  return "";
}

// Writes the codes in the map's order, sorted by code. Three characters and the closing zero just
// fill TCode's char[4].
void WriteCodes(std::FILE* out, const char* function, const std::map<std::string, int>& codes) {
  std::fprintf(out, "std::span<const TCode> %s() {\n  static constexpr TCode codes[] = {\n",
               function);
  for (const auto& [code, id] : codes) std::fprintf(out, "      {\"%s\", %d},\n", code.c_str(), id);
  std::fprintf(out, "  };\n  return codes;\n}\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_locale_table OUTPUT\n");
    return 2;
  }
  std::map<std::string, int> languageCodes =
      Codes("abcdefghijklmnopqrstuvwxyz0123456789",
            [](const QString& code) { return int(QLocale::codeToLanguage(code)); });
  std::map<std::string, int> territoryCodes =
      Codes("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
            [](const QString& code) { return int(QLocale::codeToTerritory(code)); });
  std::map<int, std::string> codeOfLanguage;
  // Where several codes stand for one language, the first in sorted order is kept, as "ces" would
  // be before "cs". Any of them serves, since they all give the same language.
  for (const auto& [code, language] : languageCodes) codeOfLanguage.try_emplace(language, code);

  TTable table;
  // Asked for while the table is still empty, so the C locale's short date has index 0.
  int cShortDate = table.ShortDateOf(QLocale::c());
  std::vector<TRowData> rows;
  // The map runs by language number and ScriptsOf gives a sorted set, with the row of script 0
  // made first. This is the order by language, then script, that Rows() promises.
  for (const auto& [language, code] : codeOfLanguage) {
    QString name = QString::fromStdString(code);
    rows.push_back(MakeRow(table, name, language, 0));
    const TRowData& plain = rows.back();
    for (int script : ScriptsOf(language)) {
      TRowData row = MakeRow(table, name, language, script);
      if (row.shortDate != plain.shortDate || row.exceptions != plain.exceptions)
        rows.push_back(std::move(row));
    }
  }

  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "// Made by make_locale_table from Qt %s; the build makes it anew.\n"
               "#include \"locale/locale_table_data.h\"\n\n"
               "namespace kalmora::locale_table {\n\n"
               "const char kQtVersion[] = \"%s\";\n\n",
               qVersion(), qVersion());
  std::fprintf(out,
               "std::span<const TShortDate> ShortDates() {\n"
               "  static const TShortDate shortDates[] = {\n");
  // Written only after all rows are made, because making a row can still add short dates.
  for (const TShortDate& shortDate : table.ShortDates())
    std::fprintf(out, "      {TDateOrder::%s, '%c', %s},\n", OrderName(shortDate.order),
                 shortDate.separator, shortDate.cLocale ? "true" : "false");
  std::fprintf(out, "  };\n  return shortDates;\n}\n\n");
  std::fprintf(out, "const std::uint8_t kCShortDate = %d;\n\n", cShortDate);
  WriteCodes(out, "LanguageCodes", languageCodes);
  WriteCodes(out, "TerritoryCodes", territoryCodes);
  std::fprintf(out, "std::string_view ScriptCodes() {\n  return \"");
  // Qt names no script "Zzzz", but reads it as one: its code of "any script".
  std::fprintf(out, "Zzzz");
  // Every code has four letters, so that of script n starts at 4 * n: script 2 at 8, after the
  // "Zzzz" of script 0.
  for (int script = 1; script <= QLocale::LastScript; ++script)
    std::fprintf(out, "%s", QLocale::scriptToCode(QLocale::Script(script)).toLatin1().constData());
  std::fprintf(out, "\";\n}\n\n");
  std::fprintf(out, "std::span<const TRow> Rows() {\n  static constexpr TRow rows[] = {\n");
  // Counts the exceptions of the rows written so far, which is where the next row's begin. Rows
  // with 2, 0 and 3 exceptions start at 0, 2 and 2.
  int exception = 0;
  for (const TRowData& row : rows) {
    std::fprintf(out, "      {%d, %d, %d, %d, %d},\n", row.language, row.script, row.shortDate,
                 exception, int(row.exceptions.size()));
    exception += int(row.exceptions.size());
  }
  std::fprintf(out, "  };\n  return rows;\n}\n\n");
  std::fprintf(out,
               "std::span<const TException> Exceptions() {\n"
               "  static constexpr TException exceptions[] = {\n");
  // The rows must be walked in the same order as above, or the start of each row's exceptions
  // would point at those of another.
  for (const TRowData& row : rows)
    for (const auto& [territory, shortDate] : row.exceptions)
      std::fprintf(out, "      {%d, %d},\n", territory, shortDate);
  std::fprintf(out, "  };\n  return exceptions;\n}\n\n}  // namespace kalmora::locale_table\n");
  // Text still in the buffer reaches the file only here, so a failed close counts as a failed run.
  return std::fclose(out) == 0 ? 0 : 1;
}
