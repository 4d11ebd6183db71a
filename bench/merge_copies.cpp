// The merge that the window's load runs on the notes' conflict copies, alone:
// every copy of poznamky.ini that waits in the folder given, merged into it
// as MergeConflictCopies does, then one line of what each merge did. For
// timing against `kalmora --add` with hyperfine, the files restored before
// each run (--prepare).
//   merge_copies FOLDER
#include <cstdio>
#include <exception>
#include <string>

#include "writing/note_merging.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: merge_copies FOLDER\n");
    return 2;
  }
  try {
    for (const kalmora::TCopyMerge& merge : kalmora::MergeConflictCopies(argv[1]))
      std::printf("%s: %zu added%s%s\n", merge.copy.c_str(), merge.added,
                  merge.waits ? ", waits" : "", merge.problem.c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
