#pragma once

#include <optional>
#include <string>
#include <vector>

#include "daylist/note_list.h"

namespace kalmora {

// kalmora --add D.M. TEXT: adds a note to the notes file of the working
// folder, for scripts and for the keyboard.

// The note of the arguments after "--add": a date "D.M." (0 for every day
// or month) and one line of text; raises TArgumentError, saying what is
// wrong, for arguments that do not make one.
tpoznamka ParseAddRequest(const std::vector<std::string>& arguments);

}  // namespace kalmora
