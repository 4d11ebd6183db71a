#include "locale/locale_table.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "locale/locale_parts.h"
#include "locale/locale_table_data.h"

namespace kalmora {
namespace {

using namespace locale_table;

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The part of a name before its first separator.
std::string_view TagAt(std::string_view name) {
  return name.substr(0, std::min(name.find_first_of("_-.@"), name.size()));
}

bool IsValidTag(std::string_view tag) {
  return !tag.empty() && std::all_of(tag.begin(), tag.end(), IsAsciiLetterOrDigit);
}

// A script is known by its four letters exactly as Qt writes them ("Latn"),
// found where a script's code starts.
bool IsScript(std::string_view tag) {
  if (tag.size() != 4) return false;
  std::size_t at = ScriptCodes().find(tag);
  return at != std::string_view::npos && at % 4 == 0;
}

struct TNameParts {
  std::string_view language, script, territory;
};

// Splits a name as Qt does: a language of two or three letters, then a
// script, a territory or both, each after one of "_-.@"; what follows, such
// as ".UTF-8" or "@euro", counts for nothing. False where no language starts
// the name.
bool SplitLocaleName(std::string_view name, TNameParts& parts) {
  enum { stNone, stLanguage, stScript, stTerritory } state = stLanguage;
  while (!name.empty() && state != stNone) {
    std::string_view tag = TagAt(name);
    if (!IsValidTag(tag)) break;
    name.remove_prefix(tag.size());
    bool separator = !name.empty();
    if (separator) name.remove_prefix(1);
    switch (state) {
      case stLanguage:
        if (tag.size() != 2 && tag.size() != 3) return false;
        parts.language = tag;
        state = separator ? stScript : stNone;
        break;
      case stScript:
        if (IsScript(tag)) {
          parts.script = tag;
          state = separator ? stTerritory : stNone;
          break;
        }
        [[fallthrough]];  // not a script: the territory
      case stTerritory:
        parts.territory = tag;
        state = stNone;
        break;
      case stNone:
        break;
    }
  }
  return state != stLanguage;
}

std::uint16_t IdOfCode(std::span<const TCode> codes, std::string_view code, char (*fold)(char)) {
  if (code.size() != 2 && code.size() != 3) return 0;
  std::string folded(code);
  std::transform(folded.begin(), folded.end(), folded.begin(), fold);
  auto found = std::lower_bound(codes.begin(), codes.end(), folded,
                                [](const TCode& entry, const std::string& wanted) {
                                  return std::string_view(entry.code) < wanted;
                                });
  return found != codes.end() && std::string_view(found->code) == folded ? found->id : 0;
}

// Qt's script numbers are the order of their codes; the case is Qt's own,
// as the name was split by it.
std::uint16_t IdOfScript(std::string_view code) {
  if (!IsScript(code)) return 0;
  return static_cast<std::uint16_t>(ScriptCodes().find(code) / 4);
}

const TRow* RowOf(std::uint16_t language, std::uint16_t script) {
  std::span<const TRow> rows = Rows();
  auto key = [](const TRow& row) { return std::make_pair(row.language, row.script); };
  auto found =
      std::lower_bound(rows.begin(), rows.end(), std::make_pair(language, script),
                       [&](const TRow& row, const auto& wanted) { return key(row) < wanted; });
  return found != rows.end() && key(*found) == std::make_pair(language, script) ? &*found : nullptr;
}

std::uint8_t ShortDateIndexOf(const TLocaleId& id) {
  if (id.language == kCLanguage || id.language == kAnyLanguage) return kCShortDate;
  const TRow* row = RowOf(id.language, id.script);
  if (!row) row = RowOf(id.language, 0);  // a script no locale of the language is written in
  if (!row) return kCShortDate;
  std::span<const TException> exceptions =
      Exceptions().subspan(row->firstException, row->exceptionCount);
  for (const TException& exception : exceptions)
    if (exception.territory == id.territory) return exception.shortDate;
  return row->shortDate;
}

std::string_view Variable(const TEnvironment& variable, const char* name) {
  const char* value = variable(name);
  return value ? std::string_view(value) : std::string_view();
}

// Whether the first entry of LANGUAGE names a locale the messages' name
// does not refine, so that Qt takes it instead.
bool Contradicts(std::string_view maybe, std::string_view known) {
  if (maybe.empty()) return false;
  TLocaleId maybeId = LocaleIdFromName(maybe);
  TLocaleId knownId = LocaleIdFromName(known);
  bool language = maybeId.language == 0 || maybeId.language == knownId.language;
  bool territory = maybeId.territory == 0 || maybeId.territory == knownId.territory;
  bool script = maybeId.script == 0 || maybeId.script == knownId.script;
  return !(language && territory && script);
}

}  // namespace

TLocaleId LocaleIdFromName(std::string_view name) {
  TNameParts parts;
  if (!SplitLocaleName(name, parts)) return {kCLanguage, 0, 0};
  std::uint16_t language = IdOfCode(LanguageCodes(), parts.language, Lower);
  if (language == kAnyLanguage) return {kCLanguage, 0, 0};
  return {language, IdOfScript(parts.script), IdOfCode(TerritoryCodes(), parts.territory, Upper)};
}

TShortDate ShortDateOfName(std::string_view name) {
  if (name == "C") return ShortDates()[kCShortDate];
  return ShortDates()[ShortDateIndexOf(LocaleIdFromName(name))];
}

// LC_ALL, else the category's own variable, else LANG, else "C" for the
// dates; the messages as Qt picks the language of the system locale.
TSystemLocaleNames SystemLocaleNames(const TEnvironment& variable) {
  std::string_view all = Variable(variable, "LC_ALL");
  std::string_view lang = Variable(variable, "LANG");
  std::string_view time = all.empty() ? Variable(variable, "LC_TIME") : all;
  if (time.empty()) time = lang.empty() ? "C" : lang;

  std::string_view messages = all.empty() ? Variable(variable, "LC_MESSAGES") : all;
  if (messages.empty()) messages = lang;
  if (!messages.empty() && messages != "C" && messages != "POSIX") {
    std::string_view language = Variable(variable, "LANGUAGE");
    language = language.substr(0, std::min(language.find(':'), language.size()));
    if (Contradicts(language, messages)) messages = language;
  }
  return {time, messages};
}

TDateConventions ConventionsFromEnvironment(const TEnvironment& variable) {
  TSystemLocaleNames names = SystemLocaleNames(variable);
  if (ShortDateOfName(names.messages).cLocale) return CzechConventions();
  TShortDate shortDate = ShortDateOfName(names.time);
  TDateConventions conventions;
  conventions.order = shortDate.order;
  conventions.separator = shortDate.separator;
  return conventions;
}

TDateConventions ConventionsFromEnvironment() {
  return ConventionsFromEnvironment([](const char* name) { return std::getenv(name); });
}

}  // namespace kalmora
