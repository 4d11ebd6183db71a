#!/bin/sh
# Every C and C++ file that git tracks is as .clang-format lays it out: the
# check names each file that is not and shows how clang-format would change
# it. Build folders, whatever their names, hold nothing git tracks.
#   format_test.sh SOURCE_DIR
. "$(dirname "$0")/../../testing/preamble.sh"
source=$1
command -v clang-format >/dev/null || skip "clang-format is not installed"
cd "$source"
git rev-parse --git-dir >/dev/null 2>&1 || skip "$source is not a git clone"
git -c core.quotePath=false ls-files -- '*.cpp' '*.h' '*.c' | sort > "$stage/files"
[ -s "$stage/files" ] || fail "no C or C++ file tracked under $source"
unformatted=""
while read -r file; do
  [ -f "$file" ] || continue  # deleted, not yet committed
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    unformatted="$unformatted $file"
    clang-format "$file" | diff -u "$file" - | head -n 20
  fi
done < "$stage/files"
[ -z "$unformatted" ] || fail "not formatted as .clang-format says (clang-format -i):$unformatted"
echo "$(wc -l < "$stage/files") files formatted"
echo PASS
