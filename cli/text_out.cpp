#include "cli/text_out.h"

#include "files/file_error.h"
#include "files/whole_file.h"

namespace kalmora {

TTextOut::TTextOut(int descriptor) : descriptor_(descriptor) {}

TTextOut::TTextOut(std::function<void(std::string_view)> sink) : sink_(std::move(sink)) {}

TTextOut::TTextOut(std::string& text)
    : sink_([&text](std::string_view block) { text.append(block); }) {}

TTextOut::~TTextOut() { Flush(); }

void TTextOut::Flush() {
  std::string_view block(buffer_, used_);
  used_ = 0;
  if (block.empty() || error_ != 0) return;
  if (sink_)
    sink_(block);
  else
    WriteToDescriptor(block);
}

// A text longer than the room left: what fills the block first, then the
// rest through the block or, when it is a block or more, straight on.
void TTextOut::PutLong(std::string_view text) {
  std::size_t room = kBlock - used_;
  Put(text.substr(0, room));
  Flush();
  text.remove_prefix(room);
  if (text.size() < kBlock) return Put(text);
  if (error_ != 0) return;
  if (sink_)
    sink_(text);
  else
    WriteToDescriptor(text);
}

void TTextOut::WriteToDescriptor(std::string_view block) {
  try {
    WriteAll(descriptor_, block);
  } catch (const TFileError& error) {
    error_ = error.Code();
  }
}

}  // namespace kalmora
