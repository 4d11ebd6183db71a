#!/bin/sh
# kalmora --find beside grep -i on two name-day files of about 100 MB: ASCII
# (372 lines of 268,816 letters, as bench/limits.sh makes it) and Czech
# (372 lines of 333,000 bytes of accented names), a name at the end of line
# 200 of each; hyperfine in turn, then the peak memory of each.
#   bench/find.sh [kalmora]
set -eu
kalmora=${1:-$(cd "$(dirname "$0")/.." && pwd)/build/bin/kalmora}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/ascii" "$work/czech"
line=$(head -c 268816 /dev/zero | tr '\0' 'x')
for i in $(seq 372); do printf '%s\n' "$line"; done > "$work/ascii/svatky.ini"
sed -i '200s/$/ Zbyněk/' "$work/ascii/svatky.ini"
python3 - "$work/czech/svatky.ini" <<'PYTHON'
import sys
unit = "Šárka, Štěpán, Žofie, Řehoř, Ludmila; ".encode()
line = unit * (333000 // len(unit))
with open(sys.argv[1], "wb") as out:
    for n in range(1, 373):
        out.write(line + (" Zbyněk".encode() if n == 200 else b"") + b"\n")
PYTHON
for kind in ascii czech; do
  hyperfine -N -i -w 2 -r "${RUNS:-10}" \
    -n "grep $kind" "grep -i zbynek $work/$kind/svatky.ini" \
    -n "find $kind" "$kalmora --folder $work/$kind --find zbynek"
  for command in "grep -i zbynek $work/$kind/svatky.ini" "$kalmora --folder $work/$kind --find zbynek"; do
    # shellcheck disable=SC2086 # the command's words
    echo "$kind peak: $(/usr/bin/time -f %M $command 2>&1 >/dev/null | tail -n 1) KiB: $command"
  done
done
