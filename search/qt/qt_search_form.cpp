#include "search/qt/qt_search_form.h"

#include <QChar>
#include <algorithm>
#include <unordered_map>

namespace kalmora::qt {
namespace {

// Qt decomposes a text in place, moving its rest at every character that
// grows, which takes time by the square of a long line's length. The
// decomposition of a text is that of its pieces joined, as long as each
// piece starts with a character that decomposes to a starter (combining
// class 0): marks are reordered only within a run of non-starters.
constexpr qsizetype kPieceLength = 1024;

// The character that starts at `at`, a surrogate pair taken whole.
char32_t CodePointAt(const QString& text, qsizetype at) {
  QChar unit = text[at];
  if (unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
    return QChar::surrogateToUcs4(unit, text[at + 1]);
  return unit.unicode();
}

bool StartsAPiece(const QString& text, qsizetype at) {
  if (text[at].isLowSurrogate()) return false;
  char32_t c = CodePointAt(text, at);
  if (QChar::combiningClass(c) != 0) return false;
  QString decomposed = QChar::decomposition(c);
  return decomposed.isEmpty() || QChar::combiningClass(CodePointAt(decomposed, 0)) == 0;
}

QString DecomposedKD(const QString& text) {
  QString decomposed;
  decomposed.reserve(text.size() + text.size() / 2);
  for (qsizetype start = 0; start < text.size();) {
    qsizetype end = std::min(start + kPieceLength, text.size());
    while (end < text.size() && !StartsAPiece(text, end)) ++end;
    decomposed += text.sliced(start, end - start).normalized(QString::NormalizationForm_KD);
    start = end;
  }
  return decomposed;
}

}  // namespace

std::string FoldedWhole(const QString& text) {
  QString decomposed = DecomposedKD(text);
  QString plain;
  plain.reserve(decomposed.size());
  // By characters, not UTF-16 units: a mark beyond the first plane is a
  // surrogate pair, and dropped as any other.
  for (qsizetype at = 0; at < decomposed.size();) {
    char32_t c = CodePointAt(decomposed, at);
    qsizetype units = QChar::requiresSurrogates(c) ? 2 : 1;
    if (QChar::category(c) != QChar::Mark_NonSpacing) plain += decomposed.sliced(at, units);
    at += units;
  }
  return plain.toCaseFolded().toStdString();
}

// Decomposing, dropping the marks and folding the case all go character by
// character, but for one thing: the marks that stay (spacing marks with a
// combining class, such as viramas) are reordered among themselves.
bool ReorderedWhenKept(char32_t c) {
  return QChar::combiningClass(c) != 0 && QChar::category(c) != QChar::Mark_NonSpacing;
}

namespace {

const std::string& MemoFoldedCharacter(char32_t c) {
  static std::unordered_map<char32_t, std::string> folded;
  auto [entry, added] = folded.try_emplace(c);
  if (added) entry->second = FoldedWhole(QString::fromUcs4(&c, 1));
  return entry->second;
}

}  // namespace

// Each character's folding is made once and then looked up, so that a file
// of any length is folded in a time by its length.
std::string SearchForm(std::string_view text) {
  QString utf16 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  std::string folded;
  folded.reserve(text.size());
  for (qsizetype i = 0; i < utf16.size(); ++i) {
    char16_t unit = utf16[i].unicode();
    if (unit < 0x80) {
      folded += unit >= 'A' && unit <= 'Z' ? static_cast<char>(unit - 'A' + 'a')
                                           : static_cast<char>(unit);
      continue;
    }
    char32_t c = CodePointAt(utf16, i);
    if (c > 0xFFFF) ++i;
    if (ReorderedWhenKept(c)) return FoldedWhole(utf16);
    folded += MemoFoldedCharacter(c);
  }
  return folded;
}

}  // namespace kalmora::qt
