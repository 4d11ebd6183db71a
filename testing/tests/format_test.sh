#!/bin/sh
# Every C++ file of the sources is as .clang-format lays it out: the check
# names each file that is not and shows how clang-format would change it.
#   format_test.sh SOURCE_DIR
. "$(dirname "$0")/../../testing/preamble.sh"
source=$1
command -v clang-format >/dev/null || skip "clang-format is not installed"
cd "$source"
find . \( -name 'build*' -o -name .git -o -name dist \) -prune -o \
  \( -name '*.cpp' -o -name '*.h' \) -type f -print | sort > "$stage/files"
[ -s "$stage/files" ] || fail "no C++ file found under $source"
unformatted=""
while read -r file; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    unformatted="$unformatted $file"
    clang-format "$file" | diff -u "$file" - | head -n 20
  fi
done < "$stage/files"
[ -z "$unformatted" ] || fail "not formatted as .clang-format says (clang-format -i):$unformatted"
echo "$(wc -l < "$stage/files") files formatted"
echo PASS
