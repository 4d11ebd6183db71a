#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kalmora {

// Where the text outputs write: a descriptor, written in large blocks, or a
// function that takes each block (a string in the tests). Standard streams
// would cost a text output a fifth of its time to set up their locales
// before the first byte. A failed write keeps its error; what comes after it
// is dropped.
class TTextOut {
 public:
  explicit TTextOut(int descriptor);
  explicit TTextOut(std::function<void(std::string_view)> sink);
  // Every byte written goes to `text`, at the latest on Flush().
  explicit TTextOut(std::string& text);
  TTextOut(const TTextOut&) = delete;
  TTextOut& operator=(const TTextOut&) = delete;
  ~TTextOut();

  void Put(std::string_view text) {
    if (text.size() <= kBlock - used_) {
      text.copy(buffer_ + used_, text.size());
      used_ += text.size();
    } else {
      PutLong(text);
    }
  }
  void Put(char c) {
    if (used_ == kBlock) Flush();
    buffer_[used_++] = c;
  }
  TTextOut& operator<<(std::string_view text) {
    Put(text);
    return *this;
  }
  TTextOut& operator<<(char c) {
    Put(c);
    return *this;
  }
  // Hands what is held to the descriptor or the function.
  void Flush();
  // The file error code (TFileError) of the first write that failed, or 0.
  int Error() const { return error_; }

 private:
  static constexpr std::size_t kBlock = 1 << 16;

  void PutLong(std::string_view text);
  void WriteToDescriptor(std::string_view block);

  int descriptor_ = -1;
  std::function<void(std::string_view)> sink_;
  int error_ = 0;
  std::size_t used_ = 0;
  char buffer_[kBlock];
};

}  // namespace kalmora
