#!/bin/sh
# The peak memory of `kalmora --add` on a large notes file, beside the file's
# size: an add holds the file once and writes its copy straight to disk, so
# its peak stays within twice the file.
#   bench/add_note_memory.sh [build folder] [MiB, default 256]
# KALMORA=PROGRAM measures another build of the command instead.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
mib=${2:-256}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v bytes=$((mib * 1048576)) 'BEGIN {
  for (i = 0; written < bytes; i++) {
    line = sprintf("%d\r\n%d\r\nPoznámka číslo %d\r\n", i % 12 + 1, i % 28 + 1, i)
    printf "%s", line; written += length(line) }
  printf "-1\r\n" }' > "$work/poznamky.ini"
size=$(stat -c %s "$work/poznamky.ini")
for round in 1 2 3; do
  (cd "$work" && /usr/bin/time -f '%M' "${KALMORA:-$build/bin/kalmora}" --folder . --add 1.1. "Nová $round" 2>>"$work/peaks")
done
peak=$(sort -n "$work/peaks" | sed -n 2p)
awk -v peak="$peak" -v size="$size" 'BEGIN {
  printf "--add into %.0f MiB: median peak %.0f MiB, %.2f x the file (budget 2 x)\n",
    size / 1048576, peak / 1024, peak * 1024 / size }'
