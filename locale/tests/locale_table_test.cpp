// The table against Qt itself: every name a user can set gives what
// QLocale(name) gives, and every environment what QLocale::system() gives
// in a process started with it.
#include "locale/locale_table.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLocale>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "locale/locale_parts.h"
#include "locale/locale_table_data.h"
#include "locale/qt/locale_conventions.h"

namespace kalmora {

// GoogleTest finds PrintTo through the namespace of its argument, so it stands in kalmora and not
// in the unnamed namespace below. It makes a failed comparison show the order, separator and C
// mark in readable form.
void PrintTo(const TShortDate& shortDate, std::ostream* out) {
  *out << "{order " << int(shortDate.order) << ", '" << shortDate.separator << "'"
       << (shortDate.cLocale ? ", C" : "") << "}";
}

namespace {

// The expected answer, from Qt itself. The C mark is compared too, so a name that Qt falls back to
// the C locale for is told apart from a locale that merely has the same order and separator.
TShortDate QtShortDate(const std::string& name) {
  // Latin-1 turns each byte into one character, so names with "\xff" in them reach Qt whole
  // instead of failing to decode.
  QLocale locale(QString::fromLatin1(name.data(), qsizetype(name.size())));
  TDateConventions conventions = ShortDateConventions(locale);
  return {conventions.order, conventions.separator, locale.language() == QLocale::C};
}

// EXPECT and not ASSERT: the loops go on after a mismatch, and one run reports every name that
// differs.
void ExpectAsQt(const std::string& name) {
  EXPECT_EQ(ShortDateOfName(name), QtShortDate(name)) << "name \"" << name << "\"";
}

std::string Latin1(const QString& text) { return text.toLatin1().toStdString(); }

TEST(LocaleTable, EveryLocaleOfQtUnderEveryFormOfItsName) {
  QList<QLocale> locales =
      QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
  // Without a lower bound, an empty list from Qt would let the loop below pass without comparing
  // anything.
  ASSERT_GT(locales.size(), 500);
  for (const QLocale& locale : locales) {
    std::string name = Latin1(locale.name());
    // A name without '_', such as "C", is taken whole, because find then gives npos.
    std::string language = name.substr(0, name.find('_'));
    std::string script = Latin1(QLocale::scriptToCode(locale.script()));
    std::string territory = Latin1(QLocale::territoryToCode(locale.territory()));
    // For cs_CZ the forms include "cs_CZ.UTF-8", "cs_CZ.utf8@euro", "cs_CZ@latin", "cs_Latn_CZ",
    // "cs-Latn" and "cs.CZ". They cover both separators, the encoding and modifier endings, and a
    // territory standing where an encoding would.
    for (const std::string& form :
         {name, Latin1(locale.bcp47Name()), name + ".UTF-8", name + ".utf8@euro", name + "@latin",
          language + "_" + script + "_" + territory, language + "-" + script,
          language + "." + territory})
      ExpectAsQt(form);
  }
}

// Each language code with each territory code, and with each script: what
// Qt does with a pair for which it has no locale (it takes the language's
// likeliest), the table must do too.
TEST(LocaleTable, EveryLanguageWithEveryTerritoryAndScript) {
  std::string scripts(locale_table::ScriptCodes());
  for (const locale_table::TCode& language : locale_table::LanguageCodes()) {
    std::string code = language.code;
    ExpectAsQt(code);
    for (const locale_table::TCode& territory : locale_table::TerritoryCodes())
      ExpectAsQt(code + "_" + territory.code);
    // The codes stand four letters apiece with nothing between them. The first step tries "Zzzz",
    // the code of any script, as in "cs_Zzzz_CZ".
    for (std::size_t at = 0; at < scripts.size(); at += 4)
      ExpectAsQt(code + "_" + scripts.substr(at, 4) + "_CZ");
  }
}

// Names with odd case, separators, endings, unknown codes, three-letter codes or bytes outside
// ASCII. The list does not say what each should give, since Qt is asked for the answer; a further
// name needs only its own entry.
TEST(LocaleTable, OddNamesAsQtReadsThem) {
  for (const char* name : {"",
                           "C",
                           "POSIX",
                           "C.UTF-8",
                           "c",
                           "xx_CZ",
                           "und_CZ",
                           "und",
                           "cs",
                           "CS_cz",
                           "cS-Cz",
                           "cs_CZ.ISO-8859-2",
                           "cs_CZ@euro",
                           "de_DE.UTF-8@euro",
                           "sr_RS@latin",
                           "sr_Latn_RS",
                           "sr_latn_RS",
                           "sr-Cyrl",
                           "zh_Hant_TW",
                           "zh_TW",
                           "zh-Hant",
                           "zh_HK",
                           "en_US_POSIX",
                           "ja_JP.eucJP",
                           "e",
                           "english",
                           "en_",
                           "_US",
                           "en__US",
                           "en_1",
                           "es_419",
                           "es-419",
                           "en-150",
                           "en_GB.UTF-8",
                           "iw_IL",
                           "he_IL",
                           "no_NO",
                           "nb_NO",
                           "nn",
                           "ces_CZ",
                           "cze",
                           "eng_US",
                           "en_USA",
                           "en_gb",
                           "en.GB",
                           "en@GB",
                           "en_GB_x",
                           "tlh",
                           "qaa",
                           "en_ZZ",
                           "en_Zzzz",
                           "en_Zzzz_GB",
                           "en_zzzz_GB",
                           "\xff",
                           "cs_CZ\xff",
                           "cs\xff",
                           "en-GB-oed",
                           "sv_FI",
                           "fr_CA.UTF-8",
                           "pt_BR",
                           "ko_KR",
                           "hu_HU",
                           "lt_LT",
                           "fa_IR",
                           "ar_EG",
                           "hi_IN",
                           "th_TH",
                           "nds_DE",
                           "ber_MA",
                           "sr_ME",
                           "uz_UZ@cyrillic",
                           "uz_Cyrl",
                           "pa_PK",
                           "pa_Arab"})
    ExpectAsQt(name);
}

// Qt's system locale, as a process started with `environment` sees it.
std::string QtSystemLocale(const std::map<std::string, std::string>& environment) {
  std::vector<std::string> entries;
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  // The pointers are taken only once all entries are in place: a growing vector moves its strings,
  // and the text of a short string moves with it.
  for (std::string& entry : entries) envp.push_back(entry.data());
  // posix_spawn finds the end of the environment by this null. The child gets these entries alone
  // and nothing of the test's own environment.
  envp.push_back(nullptr);
  int output[2];
  EXPECT_EQ(::pipe(output), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The probe's standard output becomes the writing end of the pipe; its copy of the reading end
  // is closed.
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  // The argument list takes pointers to writable characters, so the path is copied into an array.
  char program[] = LOCALE_PROBE;
  char* argv[] = {program, nullptr};
  pid_t child = 0;
  EXPECT_EQ(::posix_spawn(&child, program, &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  std::string text;
  char buffer[256];
  // read returns 0 only when no writing end is open any more, so this process has to close its own
  // before the loop or it would wait forever. Reading to the end comes before waitpid, so that a
  // child with a full pipe could not block both.
  for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, std::size_t(got));
  ::close(output[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // If the probe did not start or printed nothing, the text is empty. It then differs from the
  // table's answer, which is always a line.
  return text;
}

// Gives the table's answer in the very line that locale_probe prints, so that the two compare as
// strings. The format here and the one there must change together.
std::string TableSystemLocale(const std::map<std::string, std::string>& environment) {
  TDateConventions conventions = ConventionsFromEnvironment([&](const char* name) {
    // An unset variable gives null and one set to nothing gives "", a difference the combinations
    // below try out. The pointers lead into the map, which outlives the call.
    auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  });
  // Month names are filled in only where Czech stands in for the C locale, so the first one tells
  // which rule was applied.
  bool czechRule = !conventions.monthNames[0].empty();
  char line[32];
  std::snprintf(line, sizeof line, "%d %c %s\n", int(conventions.order), conventions.separator,
                czechRule ? "C" : "-");
  return line;
}

// Every variable Qt reads, set or not, empty, C or a locale: LC_ALL beats
// LC_TIME for the dates and LC_MESSAGES for the language, LANG stands in for
// both, and the first entry of LANGUAGE counts where it says something the
// messages' locale does not.
TEST(LocaleTable, EveryEnvironmentAsQtSystemLocale) {
  using TValues = std::vector<std::optional<std::string>>;
  std::vector<std::pair<const char*, TValues>> variables = {
      {"LC_ALL", {std::nullopt, "", "en_US.UTF-8"}},
      {"LC_TIME", {std::nullopt, "sv_SE.UTF-8", "C"}},
      {"LC_MESSAGES", {std::nullopt, "cs_CZ.UTF-8", "POSIX"}},
      {"LANG", {std::nullopt, "", "C", "POSIX", "en_GB.UTF-8", "xx_CZ"}},
      {"LANGUAGE", {std::nullopt, "cs", "de:en", ":cs", "xx"}},
  };
  // 3 * 3 * 3 * 6 * 5 values make 810 combinations, each of which starts one probe.
  std::size_t combinations = 1;
  for (const auto& [name, values] : variables) combinations *= values.size();
  for (std::size_t combination = 0; combination < combinations; ++combination) {
    std::map<std::string, std::string> environment;
    // The combination's number is read as digits, one for each variable, in a base of that
    // variable's number of values. Number 5 gives LC_ALL 5 % 3 = 2, "en_US.UTF-8", and leaves 1;
    // LC_TIME takes 1, "sv_SE.UTF-8", and leaves 0, so the other three stay unset.
    std::size_t rest = combination;
    for (const auto& [name, values] : variables) {
      // A nullopt leaves the variable out of the environment, while an empty string is put in as a
      // variable with no value.
      if (const std::optional<std::string>& value = values[rest % values.size()])
        environment[name] = *value;
      rest /= values.size();
    }
    std::string described;
    for (const auto& [name, value] : environment) described += name + "=" + value + " ";
    // ASSERT ends the test at the first difference, with the environment that caused it in the
    // message.
    ASSERT_EQ(TableSystemLocale(environment), QtSystemLocale(environment)) << described;
  }
}

}  // namespace
}  // namespace kalmora
