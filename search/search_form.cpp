#include "search/search_form.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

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

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes that start no well-formed character.
constexpr char32_t kNoUtf8 = 0xFFFFFFFF;

// How many bytes the character that `lead` starts takes; 1 for a byte that
// starts none, which stands alone.
std::size_t LengthOfLead(unsigned char lead) {
  return lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
}

// The character at `at` and its length, read as Qt reads UTF-8: a byte that
// starts no well-formed character (a stray, overlong, surrogate or cut-off
// sequence) is kNoUtf8 on its own, and reading goes on at the next byte.
char32_t DecodeAt(std::string_view text, std::size_t& at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return text[at++];
  std::size_t length = LengthOfLead(lead);
  if (length == 1 || at + length > text.size()) {
    ++at;
    return kNoUtf8;
  }
  char32_t c = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(byte(at + i))) {
      ++at;
      return kNoUtf8;
    }
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
  bool outside = (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF;
  if (overlong || outside) {
    ++at;
    return kNoUtf8;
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

bool IsReorderedMark(char32_t c) {
  std::span<const char32_t> marks = search_fold::ReorderedMarks();
  return std::binary_search(marks.begin(), marks.end(), c);
}

}  // namespace

// Folds character by character, or in reordering mode the text as a whole:
// the marks that stay and follow one another are put in the order of their
// combining classes, as decomposing a whole text puts them. The text comes
// in pieces; a character cut between two waits in `carry_` for the rest.
class TSearchFolder {
  static constexpr std::size_t kBlock = 4096;

 public:
  TSearchFolder(bool reordering, bool stopAtNoUtf8)
      : reordering_(reordering), stopAtNoUtf8_(stopAtNoUtf8) {}

  // A new text, in the room of the last.
  void Restart(bool reordering, bool stopAtNoUtf8) {
    reordering_ = reordering;
    stopAtNoUtf8_ = stopAtNoUtf8;
    stopped_ = metNoUtf8_ = false;
    first_ = true;
    carry_.clear();
    used_ = 0;
    marks_.clear();
  }

  void Feed(std::string_view text) {
    std::size_t at = carry_.empty() ? 0 : FeedCarry(text);
    if (first_ && at < text.size() && !stopped_) at = FeedOne(text, at);
    while (at < text.size() && !stopped_) {
      at = FeedFast(text, at, std::min(text.size(), at + kBlock));
      if (at < text.size() && !stopped_) at = FeedOne(text, at);
    }
  }

  // The text has ended: a character cut off at its end is no UTF-8.
  void End() {
    while (!carry_.empty() && !stopped_) {
      std::size_t at = 0;
      Add(DecodeAt(carry_, at));
      carry_.erase(0, at);
    }
    Starter();
  }

  // Stopped at a mark that stays (reading character by character), or at
  // bytes that are no UTF-8 where told to.
  bool Stopped() const { return stopped_; }
  bool MetNoUtf8() const { return metNoUtf8_; }

  std::string_view Folded() const { return {out_.data(), used_}; }
  // Keeps the last `length` bytes folded.
  void KeepLast(std::size_t length) {
    if (used_ <= length) return;
    std::memmove(out_.data(), out_.data() + used_ - length, length);
    used_ = length;
  }
  std::string Take() {
    out_.resize(used_);
    return std::move(out_);
  }

 private:
  char* Room(std::size_t length) {
    if (out_.size() - used_ < length) out_.resize(std::max(2 * out_.size(), used_ + length + 64));
    return out_.data() + used_;
  }
  void Append(std::string_view text) {
    std::memcpy(Room(text.size()), text.data(), text.size());
    used_ += text.size();
  }

  // The ASCII bytes from `at`, lowered into `to`, at least one and at most
  // eight, which `to` has room for; how many.
  static std::size_t AsciiAt(std::string_view text, std::size_t at, char* to) {
    if constexpr (std::endian::native == std::endian::little) {
      if (at + 8 <= text.size()) {
        // A byte from 0x80 on comes out wrong, and the bytes after it with
        // the carry of its addition, but none before it.
        std::uint64_t word = WordAt(text.data() + at);
        std::uint64_t lowered = LowerAsciiWord(word);
        std::memcpy(to, &lowered, sizeof lowered);
        std::uint64_t high = word & kHighBits;
        return high ? static_cast<std::size_t>(std::countr_zero(high)) / 8 : 8;
      }
    }
    char c = text[at];
    *to = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return 1;
  }

  // ASCII and the two-byte characters that are starters or dropped marks,
  // as long as no marks wait: ASCII folds to itself with its capitals made
  // small, eight bytes at a time where eight come. Stops at what the rest
  // must fold, or past `limit`, the room for it made at once.
  std::size_t FeedFast(std::string_view text, std::size_t at, std::size_t limit) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    char* to = Room(3 * (limit - at) + 16);
    if (!marks_.empty()) return at;  // none are added here
    while (at < limit) {
      unsigned char lead = bytes[at];
      if (lead < 0x80) {
        std::size_t ascii;
        do {
          ascii = AsciiAt(text, at, to);
          to += ascii;
          at += ascii;
        } while (ascii == 8 && at < limit && bytes[at] < 0x80);
        continue;
      }
      if (lead < 0xC2 || lead >= 0xE0 || at + 1 == text.size() || !IsContinuation(bytes[at + 1]))
        break;
      const auto& form = forms_[std::size_t(lead - 0xC2) * 64 + (bytes[at + 1] & 0x3F)];
      if (form.kind == search_fold::tkRecords) break;
      std::memcpy(to, form.text, sizeof form.text);
      to += form.length;  // a dropped mark's is 0
      at += 2;
    }
    used_ = static_cast<std::size_t>(to - out_.data());
    return at;
  }

  // One character, or the start of one that the next piece completes.
  std::size_t FeedOne(std::string_view text, std::size_t at) {
    auto lead = static_cast<unsigned char>(text[at]);
    if (at + LengthOfLead(lead) > text.size()) {
      carry_.assign(text.substr(at));
      return text.size();
    }
    Add(DecodeAt(text, at));
    return at;
  }

  // The carried bytes of a character, completed from the piece; how many of
  // the piece's bytes that took.
  std::size_t FeedCarry(std::string_view text) {
    std::size_t taken = 0;
    while (!carry_.empty() && !stopped_) {
      std::size_t length = LengthOfLead(static_cast<unsigned char>(carry_[0]));
      while (carry_.size() < length && taken < text.size()) carry_ += text[taken++];
      if (carry_.size() < length) break;
      std::size_t at = 0;
      Add(DecodeAt(carry_, at));
      carry_.erase(0, at);
    }
    return taken;
  }

  void Add(char32_t c) {
    bool first = std::exchange(first_, false);
    if (c == kNoUtf8) {
      metNoUtf8_ = true;
      if (stopAtNoUtf8_) {
        stopped_ = true;
        return;
      }
      c = kReplacement;
    }
    if (c == kZeroWidthNoBreakSpace && (first || !reordering_)) {
      // A byte order mark that starts the text is no character of it.
      // Character by character, a zero-width no-break space folds to
      // nothing anywhere: it is taken there for the byte order mark of a
      // text of its own.
      return;
    }
    if (c < 0x80) {
      Starter();
      char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
      Append({&lower, 1});
    } else if (IsHangulSyllable(c)) {
      Starter();
      AppendHangulLetters(c);
    } else if (!reordering_ && IsReorderedMark(c)) {
      stopped_ = true;  // the text is to be folded whole
    } else if (std::span<const TRecord> records = RecordsOf(c); !records.empty()) {
      for (const TRecord& record : records) AddPiece(record);
    } else {
      Starter();
      AppendCharacter(c);
    }
  }

  void AppendCharacter(char32_t c) {
    std::string utf8;
    AppendUtf8(utf8, c);
    Append(utf8);
  }

  // A Hangul syllable decomposes by rule into its two or three letters.
  void AppendHangulLetters(char32_t syllable) {
    char32_t index = syllable - 0xAC00;
    AppendCharacter(0x1100 + index / 588);
    AppendCharacter(0x1161 + index % 588 / 28);
    if (index % 28) AppendCharacter(0x11A7 + index % 28);
  }

  void AddPiece(const TRecord& record) {
    std::string_view text = TextOf(record);
    if (record.combiningClass == 0) {
      Starter();
      Append(text);
    } else if (!text.empty()) {
      if (reordering_)
        marks_.push_back(record);
      else
        Append(text);
    }
  }

  // A starter ends the marks before it.
  void Starter() {
    if (marks_.empty()) return;
    std::stable_sort(marks_.begin(), marks_.end(), [](const TRecord& a, const TRecord& b) {
      return a.combiningClass < b.combiningClass;
    });
    for (const TRecord& mark : marks_) Append(TextOf(mark));
    marks_.clear();
  }

  bool reordering_;
  bool stopAtNoUtf8_;
  bool stopped_ = false;
  bool metNoUtf8_ = false;
  bool first_ = true;
  const search_fold::TTwoByteForm* forms_ = search_fold::TwoByteForms().data();
  std::string carry_;
  std::string out_;  // the folded text in its first `used_` bytes
  std::size_t used_ = 0;
  std::vector<TRecord> marks_;
};

// Character by character first; a text that holds a mark that stays is
// folded again, whole.
std::string SearchForm(std::string_view text) {
  TSearchFolder byCharacter(false, false);
  byCharacter.Feed(text);
  byCharacter.End();
  if (!byCharacter.Stopped()) return byCharacter.Take();
  TSearchFolder whole(true, false);
  whole.Feed(text);
  whole.End();
  return whole.Take();
}

TFoldedSearch::TFoldedSearch(std::string wanted) : wanted_(std::move(wanted)) {}

TFoldedSearch::~TFoldedSearch() = default;

void TFoldedSearch::Begin(bool whole, bool stopAtNoUtf8) {
  if (folder_)
    folder_->Restart(whole, stopAtNoUtf8);
  else
    folder_ = std::make_unique<TSearchFolder>(whole, stopAtNoUtf8);
  found_ = wanted_.empty();
}

void TFoldedSearch::Add(std::string_view piece) {
  folder_->Feed(piece);
  Look();
}

void TFoldedSearch::End() {
  folder_->End();
  Look();
}

bool TFoldedSearch::Stopped() const { return folder_->Stopped(); }

bool TFoldedSearch::MetNoUtf8() const { return folder_->MetNoUtf8(); }

// What is folded so far, then only what a match that goes on could start in.
void TFoldedSearch::Look() {
  if (found_ || folder_->Stopped()) return;
  std::string_view folded = folder_->Folded();
  // glibc's memmem: linear however alike the texts are, where find() may
  // compare at every byte.
  found_ = ::memmem(folded.data(), folded.size(), wanted_.data(), wanted_.size()) != nullptr;
  folder_->KeepLast(wanted_.size() - 1);
}

}  // namespace kalmora
