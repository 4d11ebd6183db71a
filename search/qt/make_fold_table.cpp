// Writes the table of folded characters that --find searches by
// (search_fold_data.cpp), from the Qt the build uses:
//   make_fold_table OUTPUT
// Each character's decomposition (NFKD) as Qt makes it, each piece with its
// combining class and its folded case, the non-spacing marks left empty.
#include <QChar>
#include <QList>
#include <QString>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "search/qt/qt_search_form.h"

namespace {

struct TPiece {
  int combiningClass;
  std::string text;
  bool operator==(const TPiece&) const = default;
};

// One character as a string; QString::fromUcs4 would take U+FEFF for a byte
// order mark and leave it out.
QString StringOf(char32_t c) {
  QString text;
  if (QChar::requiresSurrogates(c)) {
    text.append(QChar(QChar::highSurrogate(c)));
    text.append(QChar(QChar::lowSurrogate(c)));
  } else {
    text.append(QChar(char16_t(c)));
  }
  return text;
}

std::string Utf8(char32_t c) { return StringOf(c).toStdString(); }

bool IsHangulSyllable(char32_t c) { return c >= 0xAC00 && c <= 0xD7A3; }

// Non-spacing marks are dropped, of every plane.
bool Dropped(char32_t c) { return QChar::category(c) == QChar::Mark_NonSpacing; }

std::vector<TPiece> PiecesOf(char32_t c) {
  std::vector<TPiece> pieces;
  for (char32_t part : StringOf(c).normalized(QString::NormalizationForm_KD).toUcs4()) {
    TPiece piece{QChar::combiningClass(part),
                 Dropped(part) ? "" : StringOf(part).toCaseFolded().toStdString()};
    if (piece.combiningClass != 0 && piece.text.empty()) continue;  // nothing, and no boundary
    if (piece.combiningClass == 0 && !pieces.empty() && pieces.back().combiningClass == 0)
      pieces.back().text += piece.text;
    else
      pieces.push_back(piece);
  }
  if (pieces.empty())
    pieces.push_back({QChar::combiningClass(c) ? QChar::combiningClass(c) : 1, ""});
  return pieces;
}

// How a two-byte character folds, for the table that spares them the search
// of the records: a starter's text, nothing (a mark dropped), or as its
// records say (a mark that stays, or a text too long for the table).
struct TTwoByteData {
  const char* kind;
  std::string text;
};

TTwoByteData TwoByteFormOf(char32_t c, const std::vector<TPiece>& pieces) {
  if (kalmora::qt::ReorderedWhenKept(c)) return {"tkRecords", ""};
  if (pieces.size() == 1 && pieces[0].combiningClass == 0 && pieces[0].text.size() <= 6)
    return {"tkStarter", pieces[0].text};
  if (pieces.size() == 1 && pieces[0].combiningClass != 0 && pieces[0].text.empty())
    return {"tkDropped", ""};
  return {"tkRecords", ""};
}

struct TRecordData {
  char32_t first, last;
  TPiece piece;
};

class TTexts {
 public:
  std::size_t OffsetOf(const std::string& text) {
    std::size_t at = texts_.find(text);
    if (text.empty()) return 0;
    if (at != std::string::npos) return at;
    texts_ += text;
    return texts_.size() - text.size();
  }
  const std::string& Texts() const { return texts_; }

 private:
  std::string texts_;
};

void WriteEscaped(std::FILE* out, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i % 32 == 0) std::fprintf(out, "%s\"", i ? "\"\n      " : "");
    std::fprintf(out, "\\x%02x", static_cast<unsigned char>(text[i]));
  }
  std::fprintf(out, "\"");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fold_table OUTPUT\n");
    return 2;
  }
  std::vector<TRecordData> records;
  std::vector<char32_t> reordered;
  std::vector<TTwoByteData> twoByte;
  for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || IsHangulSyllable(c)) continue;  // Hangul: by rule
    if (kalmora::qt::ReorderedWhenKept(c)) reordered.push_back(c);
    std::vector<TPiece> pieces = PiecesOf(c);
    if (c < 0x800) twoByte.push_back(TwoByteFormOf(c, pieces));
    if (pieces == std::vector<TPiece>{{0, Utf8(c)}}) continue;
    if (pieces.size() == 1 && !records.empty() && records.back().last + 1 == c &&
        records.back().piece == pieces[0] &&
        (records.size() < 2 || records[records.size() - 2].first != records.back().first)) {
      records.back().last = c;
      continue;
    }
    for (const TPiece& piece : pieces) records.push_back({c, c, piece});
  }

  TTexts texts;
  std::vector<std::size_t> offsets;
  for (const TRecordData& record : records) offsets.push_back(texts.OffsetOf(record.piece.text));

  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "// Made by make_fold_table from Qt %s; the build makes it anew.\n"
               "#include \"search/search_fold_data.h\"\n\n"
               "namespace kalmora::search_fold {\n\n"
               "const char kQtVersion[] = \"%s\";\n\n"
               "std::span<const TRecord> Records() {\n"
               "  static constexpr TRecord records[] = {\n",
               qVersion(), qVersion());
  for (std::size_t i = 0; i < records.size(); ++i)
    std::fprintf(out, "      {0x%X, 0x%X, %zu, %zu, %d},\n", unsigned(records[i].first),
                 unsigned(records[i].last), offsets[i], records[i].piece.text.size(),
                 records[i].piece.combiningClass);
  std::fprintf(out, "  };\n  return records;\n}\n\nstd::string_view Texts() {\n  return ");
  WriteEscaped(out, texts.Texts());
  std::fprintf(out,
               ";\n}\n\nstd::span<const char32_t> ReorderedMarks() {\n"
               "  static constexpr char32_t marks[] = {");
  for (char32_t c : reordered) std::fprintf(out, "0x%X, ", unsigned(c));
  std::fprintf(out,
               "};\n  return marks;\n}\n\n"
               "std::span<const TTwoByteForm, kTwoByteForms> TwoByteForms() {\n"
               "  static constexpr TTwoByteForm forms[] = {\n");
  for (const TTwoByteData& form : twoByte) {
    std::fprintf(out, "      {%s, %zu, {", form.kind, form.text.size());
    for (char byte : form.text) std::fprintf(out, "'\\x%02x', ", static_cast<unsigned char>(byte));
    std::fprintf(out, "}},\n");
  }
  std::fprintf(out,
               "  };\n  return std::span<const TTwoByteForm, kTwoByteForms>(forms);\n}\n\n"
               "}  // namespace kalmora::search_fold\n");
  std::fprintf(stderr, "%zu records, %zu bytes of text\n", records.size(), texts.Texts().size());
  return std::fclose(out) == 0 ? 0 : 1;
}
