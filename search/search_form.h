#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kalmora {

// A text made comparable for searching: case and diacritics folded away
// (decomposed by compatibility, the non-spacing marks dropped, the case
// folded), as Qt folds it, from a table the build makes with Qt. Time by the
// text's length.
std::string SearchForm(std::string_view text);

class TSearchFolder;

// Whether a text holds a search form once folded, as
// SearchForm(text).find(wanted) says, with the text given in pieces cut
// anywhere: it keeps only as much of the folded text as `wanted` is long
// (and the marks that wait to be reordered).
//
// A text is folded character by character, or whole where it holds a mark
// that stays; reading it so, the search stops at such a mark and asks for
// the text again from its start, whole (Begin(true)). It stops too, when
// told to, at bytes that are no UTF-8, which it otherwise takes as U+FFFD.
class TFoldedSearch {
 public:
  explicit TFoldedSearch(std::string wanted);
  ~TFoldedSearch();
  TFoldedSearch(const TFoldedSearch&) = delete;
  TFoldedSearch& operator=(const TFoldedSearch&) = delete;

  void Begin(bool whole, bool stopAtNoUtf8);
  void Add(std::string_view piece);
  // The text has ended.
  void End();
  bool Found() const { return found_; }
  // Nothing was decided: the text must be given again, from its start.
  bool Stopped() const;
  bool MetNoUtf8() const;

 private:
  void Look();

  std::string wanted_;
  std::unique_ptr<TSearchFolder> folder_;
  bool found_ = false;
};

}  // namespace kalmora
