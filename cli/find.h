#pragma once

#include <cstddef>
#include <string>

#include "cli/text_out.h"
#include "files/line_pieces.h"

namespace kalmora {

// Every date whose name day in the file holds `text`, folded, as a row of
// its date and its names, in calendar order. The file is read through a
// buffer of `bufferSize` bytes, and a line longer than that in pieces; the
// rows are written once the whole file has been read.
void WriteFound(const std::string& text, const std::string& nameDaysFile, TTextOut& out,
                std::size_t bufferSize = TLinePieces::kBufferSize);

}  // namespace kalmora
