#include "search/search_form.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "daylist/utf8.h"
#include "search/search_fold_data.h"

namespace kalmora {
namespace {

using search_fold::TRecord;

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kZeroWidthNoBreakSpace = 0xFEFF;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kOnes = 0x0101010101010101ull;

std::uint64_t WordAt(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Eight ASCII bytes with their capitals made small, all at once: a byte's
// top bit is set by adding where it is at least 'A', and by another addition
// where it is beyond 'Z'; where only the first is, 0x20 is added.
std::uint64_t LowerAsciiWord(std::uint64_t word) {
  std::uint64_t atLeastA = word + kOnes * (0x80 - 'A');
  std::uint64_t beyondZ = word + kOnes * (0x7F - 'Z');
  return word | ((atLeastA & ~beyondZ & kHighBits) >> 2);
}

void AppendLowerAscii(std::string& out, std::string_view run) {
  std::size_t start = out.size();
  out.resize(start + run.size());
  char* to = out.data() + start;
  std::size_t i = 0;
  for (; i + 8 <= run.size(); i += 8) {
    std::uint64_t word = LowerAsciiWord(WordAt(run.data() + i));
    std::memcpy(to + i, &word, sizeof word);
  }
  for (; i < run.size(); ++i)
    to[i] = run[i] >= 'A' && run[i] <= 'Z' ? char(run[i] - 'A' + 'a') : run[i];
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The character at `at` and its length, read as Qt reads UTF-8: a byte that
// starts no well-formed character (a stray, overlong, surrogate or cut-off
// sequence) is U+FFFD on its own, and reading goes on at the next byte.
char32_t DecodeAt(std::string_view text, std::size_t& at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  std::size_t length = lead < 0x80   ? 1
                       : lead < 0xC2 ? 0
                       : lead < 0xE0 ? 2
                       : lead < 0xF0 ? 3
                       : lead < 0xF5 ? 4
                                     : 0;
  if (length == 1) return text[at++];
  if (length == 0 || at + length > text.size()) {
    ++at;
    return kReplacement;
  }
  char32_t c = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(byte(at + i))) {
      ++at;
      return kReplacement;
    }
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
  bool outside = (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF;
  if (overlong || outside) {
    ++at;
    return kReplacement;
  }
  at += length;
  return c;
}

// The records of a character's pieces; none where it folds to itself.
std::span<const TRecord> RecordsOf(char32_t c) {
  std::span<const TRecord> records = search_fold::Records();
  auto after = std::upper_bound(
      records.begin(), records.end(), c,
      [](char32_t wanted, const TRecord& record) { return wanted < record.first; });
  if (after == records.begin() || (after - 1)->last < c) return {};
  auto first = after - 1;
  while (first != records.begin() && (first - 1)->first == first->first) --first;
  return {first, after};
}

std::string_view TextOf(const TRecord& record) {
  return search_fold::Texts().substr(record.offset, record.length);
}

bool IsHangulSyllable(char32_t c) { return c >= 0xAC00 && c <= 0xD7A3; }

// A Hangul syllable decomposes by rule into its two or three letters.
void AppendHangulLetters(std::string& out, char32_t syllable) {
  char32_t index = syllable - 0xAC00;
  AppendUtf8(out, 0x1100 + index / 588);
  AppendUtf8(out, 0x1161 + index % 588 / 28);
  if (index % 28) AppendUtf8(out, 0x11A7 + index % 28);
}

bool IsReorderedMark(char32_t c) {
  std::span<const char32_t> marks = search_fold::ReorderedMarks();
  return std::binary_search(marks.begin(), marks.end(), c);
}

// Folds character by character, or in reordering mode the text as a whole:
// the marks that stay and follow one another are put in the order of their
// combining classes, as decomposing a whole text puts them.
class TFolder {
 public:
  explicit TFolder(bool reordering) : reordering_(reordering) {}

  // ASCII folds to itself with its capitals made small.
  void AddAscii(std::string_view run) {
    Starter();
    AppendLowerAscii(out_, run);
  }

  void Add(char32_t c) {
    // Character by character, a zero-width no-break space folds to nothing:
    // it is taken there for the byte order mark of a text of its own.
    if (c == kZeroWidthNoBreakSpace && !reordering_) return;
    if (c < 0x80) {
      Starter();
      out_ += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
    } else if (IsHangulSyllable(c)) {
      Starter();
      AppendHangulLetters(out_, c);
    } else if (std::span<const TRecord> records = RecordsOf(c); !records.empty()) {
      for (const TRecord& record : records) AddPiece(record);
    } else {
      Starter();
      AppendUtf8(out_, c);
    }
  }

  std::string Finish() {
    Starter();
    return std::move(out_);
  }

 private:
  void AddPiece(const TRecord& record) {
    std::string_view text = TextOf(record);
    if (record.combiningClass == 0) {
      Starter();
      out_ += text;
    } else if (!text.empty()) {
      if (reordering_)
        marks_.push_back(record);
      else
        out_ += text;
    }
  }

  // A starter ends the marks before it.
  void Starter() {
    if (marks_.empty()) return;
    std::stable_sort(marks_.begin(), marks_.end(), [](const TRecord& a, const TRecord& b) {
      return a.combiningClass < b.combiningClass;
    });
    for (const TRecord& mark : marks_) out_ += TextOf(mark);
    marks_.clear();
  }

  bool reordering_;
  std::string out_;
  std::vector<TRecord> marks_;
};

std::size_t BomLength(std::string_view text) { return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; }

bool HoldsReorderedMark(std::string_view text) {
  for (std::size_t at = BomLength(text); at < text.size();) {
    at = PastAscii(text, at);
    if (at < text.size() && IsReorderedMark(DecodeAt(text, at))) return true;
  }
  return false;
}

}  // namespace

// A character's pieces are reordered with those of the characters around it
// only in a text that holds a mark that stays; any other text is folded
// character by character. A byte order mark that starts the text is no
// character of it.
std::string SearchForm(std::string_view text) {
  TFolder folder(HoldsReorderedMark(text));
  for (std::size_t at = BomLength(text); at < text.size();) {
    if (std::size_t ascii = PastAscii(text, at) - at; ascii > 1) {
      folder.AddAscii(text.substr(at, ascii));
      at += ascii;
    } else {
      folder.Add(DecodeAt(text, at));
    }
  }
  return folder.Finish();
}

}  // namespace kalmora
