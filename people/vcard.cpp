#include "people/vcard.h"

#include <algorithm>
#include <cstring>

#include "daylist/moment.h"
#include "daylist/text_limits.h"
#include "daylist/utf8.h"
#include "files/encoding.h"

namespace kalmora {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Upper(x) == Upper(y); });
}

bool ContainsLetters(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
    if (SameLetters(text.substr(i, word.size()), word)) return true;
  return false;
}

std::string_view Trimmed(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// ---- Physical and logical lines ------------------------------------------

// One line of the file and where the next begins; a line ends at CR LF, LF
// or a lone CR, as the exports of different systems end them.
struct TPhysicalLine {
  std::string_view text;
  std::size_t next = 0;
};

TPhysicalLine PhysicalLineAt(std::string_view bytes, std::size_t from) {
  // Two scans at the pace of memory: the LF, then a CR before it.
  const char* start = bytes.data() + from;
  std::size_t left = bytes.size() - from;
  auto* lf = static_cast<const char*>(std::memchr(start, '\n', left));
  std::size_t end = lf ? static_cast<std::size_t>(lf - bytes.data()) : bytes.size();
  if (auto* cr = static_cast<const char*>(std::memchr(start, '\r', end - from)))
    end = static_cast<std::size_t>(cr - bytes.data());
  std::size_t next = end;
  if (next < bytes.size())
    next += (bytes[next] == '\r' && next + 1 < bytes.size() && bytes[next + 1] == '\n') ? 2 : 1;
  return {bytes.substr(from, end - from), next};
}

// The properties Kalmora reads; every other one is passed over unread.
enum TPropertyKind { pkOther, pkBegin, pkEnd, pkVersion, pkFn, pkN, pkNickname, pkBirthday };

TPropertyKind KindOf(std::string_view name) {
  struct TKnown {
    std::string_view name;
    TPropertyKind kind;
  };
  static constexpr TKnown kKnown[] = {{"BEGIN", pkBegin},  {"END", pkEnd}, {"VERSION", pkVersion},
                                      {"FN", pkFn},        {"N", pkN},     {"NICKNAME", pkNickname},
                                      {"BDAY", pkBirthday}};
  for (const TKnown& known : kKnown)
    if (SameLetters(name, known.name)) return known.kind;
  return pkOther;
}

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// The property's name at the start of a line, past its group ("item1.TEL"),
// or nothing when the line does not start with one.
std::optional<std::string_view> PropertyName(std::string_view line, std::size_t& end) {
  std::size_t start = 0;
  for (;;) {
    end = start;
    while (end < line.size() && IsNameCharacter(line[end])) ++end;
    if (end == start) return std::nullopt;
    if (end < line.size() && line[end] == '.') {
      start = end + 1;
      continue;
    }
    return line.substr(start, end - start);
  }
}

// Where the parameters end and the value begins: the first colon outside
// a quoted parameter value.
std::size_t ValueColon(std::string_view line, std::size_t from) {
  bool quoted = false;
  for (std::size_t i = from; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) return i;
  }
  return std::string_view::npos;
}

// Whether a line's parameters say QUOTED-PRINTABLE, whose soft line breaks
// ("=" at the end of a line) continue the value on the next line.
bool QuotedPrintableLine(std::string_view line) {
  std::size_t colon = ValueColon(line, 0);
  return colon != std::string_view::npos &&
         ContainsLetters(line.substr(0, colon), "QUOTED-PRINTABLE");
}

// A logical line: the physical lines it was folded into, joined.
struct TLogicalLine {
  std::string_view text;
  std::size_t line = 0;  // its first physical line, from 1
  TPropertyKind kind = pkOther;
  bool tooLong = false;
};

class TLines {
 public:
  explicit TLines(std::string_view bytes) : bytes_(bytes) {}

  bool Next(TLogicalLine& out) {
    if (pos_ >= bytes_.size()) return false;
    TPhysicalLine first = PhysicalLineAt(bytes_, pos_);
    ++lineNumber_;
    out = {.text = first.text, .line = lineNumber_};
    pos_ = first.next;
    std::size_t nameEnd = 0;
    std::optional<std::string_view> name = PropertyName(first.text, nameEnd);
    // A name that runs to the end of the line may be folded: known once
    // the line is joined.
    bool nameFolded =
        !first.text.empty() && std::all_of(first.text.begin(), first.text.end(),
                                           [](char c) { return IsNameCharacter(c) || c == '.'; });
    out.kind = name && !nameFolded ? KindOf(*name) : pkOther;
    bool softBreaks = out.kind != pkOther && QuotedPrintableLine(first.text);
    if (!Continues(first.text, softBreaks)) return true;

    bool keep = out.kind != pkOther || nameFolded;
    if (keep) joined_.assign(first.text);
    std::string_view last = first.text;
    while (Continues(last, softBreaks)) {
      TPhysicalLine more = PhysicalLineAt(bytes_, pos_);
      ++lineNumber_;
      pos_ = more.next;
      bool soft = softBreaks && last.ends_with('=');
      if (keep && !out.tooLong) {
        if (soft) joined_.pop_back();
        joined_.append(soft ? more.text : more.text.substr(1));
        out.tooLong = joined_.size() > kLongestCardLine;
      }
      last = more.text;
    }
    if (!keep) return true;
    out.text = joined_;
    if (nameFolded && PropertyName(out.text, nameEnd) && nameEnd < out.text.size())
      out.kind = KindOf(*PropertyName(out.text, nameEnd));
    if (out.kind == pkOther) out.tooLong = false;  // its value is not read
    return true;
  }

 private:
  // Whether the next physical line continues this one: it starts with a
  // blank (folding), or this one ends a quoted-printable soft break.
  bool Continues(std::string_view line, bool softBreaks) const {
    if (pos_ >= bytes_.size()) return false;
    char next = bytes_[pos_];
    if (next == ' ' || next == '\t') return true;
    return softBreaks && line.ends_with('=') && next != '\r' && next != '\n';
  }

  std::string_view bytes_;
  std::size_t pos_ = 0;
  std::size_t lineNumber_ = 0;
  std::string joined_;
};

// ---- Parameters and values -----------------------------------------------

enum TEncoding { enNone, enQuotedPrintable, enBase64 };
enum TCharset { csDefault, csUtf8, csCp1250, csLatin1 };

struct TParameters {
  TEncoding encoding = enNone;
  TCharset charset = csDefault;
  bool textValue = false;  // VALUE=text
};

TCharset CharsetNamed(std::string_view name) {
  if (SameLetters(name, "UTF-8") || SameLetters(name, "UTF8")) return csUtf8;
  for (std::string_view cp1250 : {"WINDOWS-1250", "CP1250", "X-CP1250", "CP-1250"})
    if (SameLetters(name, cp1250)) return csCp1250;
  for (std::string_view latin1 : {"ISO-8859-1", "LATIN1", "US-ASCII", "ASCII"})
    if (SameLetters(name, latin1)) return csLatin1;
  return csDefault;
}

void ReadParameter(std::string_view parameter, TParameters& into) {
  std::size_t equals = parameter.find('=');
  std::string_view name = equals == std::string_view::npos ? "" : parameter.substr(0, equals);
  std::string_view value =
      equals == std::string_view::npos ? parameter : parameter.substr(equals + 1);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  bool encoding = name.empty() || SameLetters(name, "ENCODING");
  if (encoding && SameLetters(value, "QUOTED-PRINTABLE")) into.encoding = enQuotedPrintable;
  if (encoding && (SameLetters(value, "B") || SameLetters(value, "BASE64")))
    into.encoding = enBase64;
  if (SameLetters(name, "CHARSET")) into.charset = CharsetNamed(value);
  if (SameLetters(name, "VALUE") && SameLetters(value, "TEXT")) into.textValue = true;
}

// The parameters between the name and the colon, each after a semicolon
// outside quotes.
TParameters ReadParameters(std::string_view list) {
  TParameters parameters;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= list.size(); ++i) {
    if (i < list.size() && list[i] == '"') quoted = !quoted;
    if (i == list.size() || (list[i] == ';' && !quoted)) {
      if (i > start) ReadParameter(list.substr(start, i - start), parameters);
      start = i + 1;
    }
  }
  return parameters;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Upper(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string FromQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else if (text[i] == '=' && i + 1 == text.size()) {
      // a soft break at the very end
    } else {
      out += text[i];
    }
  }
  return out;
}

// A value's bytes as UTF-8: what its charset says, and where it says
// nothing, UTF-8 where the bytes are, else Windows-1250, as Czech phones
// and Windows address books write.
std::string ToUtf8In(TCharset charset, std::string bytes) {
  if (IsAscii(bytes)) return bytes;
  std::string out;
  switch (charset) {
    case csDefault:
      return ToUtf8(std::move(bytes));
    case csCp1250:
      return FromCp1250(bytes);
    case csLatin1:
      for (char c : bytes) AppendUtf8(static_cast<unsigned char>(c), out);
      return out;
    case csUtf8:
      for (std::size_t i = 0; i < bytes.size();) {
        std::size_t length = Utf8SequenceLength(bytes, i);
        out += length ? std::string_view(bytes).substr(i, length) : kReplacement;
        i += length ? length : 1;
      }
      return out;
  }
  return out;
}

// The pieces of a value between unescaped `separator`s, still escaped.
std::vector<std::string_view> SplitValue(std::string_view value, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\') {
      ++i;
    } else if (value[i] == separator) {
      pieces.push_back(value.substr(start, i - start));
      start = i + 1;
    }
  }
  pieces.push_back(value.substr(start));
  return pieces;
}

std::string Unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    // The escapes of the standard; any other backslash stays as written.
    char next = text[++i];
    if (next == 'n' || next == 'N')
      out += '\n';
    else if (next == '\\' || next == ',' || next == ';')
      out += next;
    else
      out.append({'\\', next});
  }
  return out;
}

bool IsBidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// A name as it may be shown: valid UTF-8 (else the replacement character),
// no control or bidi character (a line break or tab becomes a space),
// blanks not doubled nor at the ends, cut to kLongestContactName bytes.
// Whether a text is printable ASCII with single blanks inside: as it is
// shown, which most names on cards are.
bool IsPlainAscii(std::string_view text) {
  if (text.empty() || text.front() == ' ' || text.back() == ' ') return text.empty();
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte >= 0x7F || (byte == ' ' && text[i - 1] == ' ')) return false;
  }
  return true;
}

std::string ShownName(std::string_view utf8) {
  if (utf8.size() <= kLongestContactName && IsPlainAscii(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(std::min(utf8.size(), kLongestContactName + 4));
  bool blank = false;
  for (std::size_t i = 0; i < utf8.size() && out.size() <= kLongestContactName;) {
    std::size_t length = Utf8SequenceLength(utf8, i);
    if (length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    char32_t c = Utf8CodePoint(utf8, i, length);
    bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0;
    bool control = c < 0x20 || (c >= 0x7F && c < 0xA0) || IsBidiControl(c);
    if (space) {
      blank = !out.empty();
    } else if (!control) {
      if (blank) out += ' ';
      blank = false;
      out.append(utf8.substr(i, length));
    }
    i += length;
  }
  return std::string(Utf8Prefix(out, kLongestContactName));
}

// ---- Cards -----------------------------------------------------------------

struct TCardInProgress {
  TContact contact;
  std::size_t beginLine = 0;
  std::size_t badLine = 0;  // the first line that could not be read
  std::string reason;
  bool hasFn = false, hasN = false, hasBirthday = false;
};

struct TProperty {
  TPropertyKind kind = pkOther;
  TParameters parameters;
  std::string_view value;
};

std::optional<TProperty> SplitProperty(const TLogicalLine& line) {
  std::size_t nameEnd = 0;
  if (!PropertyName(line.text, nameEnd)) return std::nullopt;
  std::size_t colon = ValueColon(line.text, nameEnd);
  if (colon == std::string_view::npos) return std::nullopt;
  if (line.text[nameEnd] != ':' && line.text[nameEnd] != ';') return std::nullopt;
  TProperty property{.kind = line.kind, .parameters = {}, .value = {}};
  if (colon > nameEnd)
    property.parameters = ReadParameters(line.text.substr(nameEnd + 1, colon - nameEnd - 1));
  property.value = line.text.substr(colon + 1);
  return property;
}

// The value's bytes after its transfer encoding, still escaped.
std::string DecodedValue(const TProperty& property) {
  if (property.parameters.encoding == enQuotedPrintable) return FromQuotedPrintable(property.value);
  return std::string(property.value);
}

// Whether a value is shown exactly as written: no escape, no blank at an
// end nor doubled, and nothing but printable ASCII and the letters of
// U+00C0-U+017F (two bytes led by C3-C5, every Czech letter), which hold no
// control, bidi or space character; at most kLongestContactName bytes.
bool IsShownAsWritten(std::string_view text) {
  if (text.size() > kLongestContactName || text.empty() || text.front() == ' ' ||
      text.back() == ' ')
    return text.empty();
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      if (byte == ' ' && text[i - 1] == ' ') return false;
      continue;
    }
    if (byte < 0xC3 || byte > 0xC5 || i + 1 == text.size()) return false;
    auto next = static_cast<unsigned char>(text[++i]);
    if (next < 0x80 || next > 0xBF) return false;
  }
  return true;
}

std::string TextOf(const TProperty& property, std::string_view escaped) {
  // Most names on cards: UTF-8 (or unsaid) and shown as they are, without
  // the copies of the unescaping, the charset and the cleaning.
  TCharset charset = property.parameters.charset;
  if ((charset == csDefault || charset == csUtf8) && IsShownAsWritten(escaped))
    return std::string(escaped);
  return ShownName(ToUtf8In(charset, Unescaped(escaped)));
}

void TakeProperty(const TProperty& property, TCardInProgress& card) {
  if (property.parameters.encoding == enBase64) return;
  TContact& contact = card.contact;
  switch (property.kind) {
    case pkFn:
      if (!card.hasFn) contact.formattedName = TextOf(property, DecodedValue(property));
      card.hasFn = true;
      break;
    case pkN: {
      if (card.hasN) break;
      card.hasN = true;
      std::string value = DecodedValue(property);
      std::vector<std::string_view> parts = SplitValue(value, ';');
      contact.familyName = TextOf(property, parts[0]);
      if (parts.size() > 1) contact.givenName = TextOf(property, parts[1]);
      break;
    }
    case pkNickname: {
      std::string value = DecodedValue(property);
      for (std::string_view piece : SplitValue(value, ',')) {
        std::string nickname = TextOf(property, piece);
        if (!nickname.empty()) contact.nicknames.push_back(std::move(nickname));
      }
      break;
    }
    case pkBirthday:
      if (card.hasBirthday || property.parameters.textValue) break;
      card.hasBirthday = true;
      contact.birthday = CardBirthday(Trimmed(DecodedValue(property)));
      break;
    default:
      break;
  }
}

bool IsCardMarker(const TLogicalLine& line, TPropertyKind kind) {
  if (line.kind != kind) return false;
  std::size_t colon = line.text.find(':');
  return colon != std::string_view::npos &&
         SameLetters(Trimmed(line.text.substr(colon + 1)), "VCARD");
}

bool HasName(const TContact& contact) {
  return !contact.formattedName.empty() || !contact.givenName.empty() ||
         !contact.familyName.empty();
}

int Digits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<TBirthday> CardBirthday(std::string_view text) {
  std::size_t timeAt = text.find_first_of("Tt");
  std::string_view date = text.substr(0, timeAt);
  int year = 0, month = -1, day = -1;
  if (date.starts_with("--")) {
    date.remove_prefix(2);
    if (date.size() == 4) month = Digits(date, 0, 2), day = Digits(date, 2, 2);
    if (date.size() == 5 && date[2] == '-') month = Digits(date, 0, 2), day = Digits(date, 3, 2);
  } else if (date.size() == 8) {
    year = Digits(date, 0, 4), month = Digits(date, 4, 2), day = Digits(date, 6, 2);
  } else if (date.size() == 10 && date[4] == '-' && date[7] == '-') {
    year = Digits(date, 0, 4), month = Digits(date, 5, 2), day = Digits(date, 8, 2);
  }
  if (year < 0 || month < 1 || month > 12 || day < 1) return std::nullopt;
  // A birthday without its year may be 29 February.
  if (static_cast<unsigned>(day) >
      MonthLength(year == 0 ? 2000 : year, TMonth{static_cast<unsigned>(month)}))
    return std::nullopt;
  return TBirthday{.year = static_cast<std::uint16_t>(year),
                   .month = static_cast<std::uint16_t>(month),
                   .day = static_cast<std::uint16_t>(day)};
}

void ReadCards(std::string_view bytes, std::string_view file, TCardReading& into,
               std::size_t maxContacts) {
  TLines lines(bytes);
  // One warning a file: a file of a million broken cards is one mistake.
  bool warned = false;
  auto warn = [&](std::size_t at, std::string reason) {
    if (!warned) into.warnings.push_back({std::string(file), at, std::move(reason)});
    warned = true;
  };
  TLogicalLine line;
  std::optional<TCardInProgress> card;
  int depth = 0;  // a 2.1 AGENT holds a card inside the card
  auto skip = [&](std::size_t at, std::string reason) {
    if (card && card->badLine == 0) card->badLine = at, card->reason = std::move(reason);
  };
  while (into.contacts.size() < maxContacts && lines.Next(line)) {
    if (IsCardMarker(line, pkBegin)) {
      if (depth++ == 0) card.emplace().beginLine = line.line;
      continue;
    }
    if (IsCardMarker(line, pkEnd)) {
      if (depth == 0) continue;
      if (--depth > 0) continue;
      if (card->badLine != 0)
        warn(card->badLine, std::move(card->reason));
      else if (HasName(card->contact))
        into.contacts.push_back(std::move(card->contact));
      card.reset();
      continue;
    }
    if (depth != 1 || Trimmed(line.text).empty()) continue;
    if (line.tooLong) {
      skip(line.line, "řádek karty je delší než 64 KiB");
      continue;
    }
    std::size_t nameEnd = 0;
    if (line.kind == pkOther && PropertyName(line.text, nameEnd) &&
        (line.text[nameEnd] == ';' || line.text[nameEnd] == ':'))
      continue;
    std::optional<TProperty> property = SplitProperty(line);
    if (!property) {
      skip(line.line, "řádek karty není vlastnost (chybí název nebo dvojtečka)");
      continue;
    }
    TakeProperty(*property, *card);
  }
  if (card && into.contacts.size() < maxContacts)
    warn(card->badLine ? card->badLine : card->beginLine,
         card->badLine ? std::move(card->reason) : "karta nemá konec (END:VCARD)");
}

std::string CardWarningText(const TCardWarning& warning) {
  std::string line = warning.line ? " na řádku " + std::to_string(warning.line) : "";
  return "Kontakt v souboru " + warning.file + line + " nelze přečíst: " + warning.reason + ".";
}

}  // namespace kalmora
