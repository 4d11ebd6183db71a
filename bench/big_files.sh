#!/bin/sh
# Start-up on big data files, offscreen, against the default start: a million
# notes for every day, a million notes on one day, and a name-day file of
# 100 MB. Prints hyperfine medians and /usr/bin/time peaks, each beside its
# budget: the default start's peak plus 4 times the files' size, and the
# default start's time plus 1 s per 100 MB of input.
#   bench/big_files.sh [build folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
kalmora=$build/bench/startup_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for case in default everyday oneday namedays; do
  mkdir -p "$work/$case"
  cp "$root/data/svatky.ini" "$root/data/poznamky.ini" "$work/$case/"
  "$root/testing/settings-file" "$work/$case/setup.ini"
done
awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "0\n0\npoznámka %d\n", i; print "-1" }' \
  > "$work/everyday/poznamky.ini"
awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "12\n24\npoznámka %d\n", i; print "-1" }' \
  > "$work/oneday/poznamky.ini"
line=$(head -c 268816 /dev/zero | tr '\0' 'x')
for i in $(seq 372); do printf '%s\n' "$line"; done > "$work/namedays/svatky.ini"

export QT_QPA_PLATFORM=offscreen
hyperfine -N -w 2 -r 15 --export-json "$work/times.json" \
  -n default "env -C $work/default $kalmora" \
  -n everyday "env -C $work/everyday $kalmora" \
  -n oneday "env -C $work/oneday $kalmora" \
  -n namedays "env -C $work/namedays $kalmora" >/dev/null
for case in default everyday oneday namedays; do
  env -C "$work/$case" /usr/bin/time -v "$kalmora" 2> "$work/$case.time" >/dev/null
  bytes=$(cat "$work/$case/svatky.ini" "$work/$case/poznamky.ini" | wc -c)
  peak=$(awk '/Maximum resident set size/ { print $NF }' "$work/$case.time")
  echo "$case $bytes $peak"
done > "$work/peaks"
python3 - "$work/times.json" "$work/peaks" <<'PYTHON'
import json, sys
medians = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
rows = {name: (int(size), int(peak)) for name, size, peak in (l.split() for l in open(sys.argv[2]))}
base_size, base_peak = rows["default"]
print(f"{'case':10} {'input MB':>9} {'median ms':>10} {'budget ms':>10} {'peak MiB':>9} {'budget MiB':>11}")
for name, (size, peak) in rows.items():
    extra = size - base_size
    time_budget = medians["default"] + extra / 100e6
    peak_budget = base_peak + 4 * extra / 1024
    print(f"{name:10} {size / 1e6:9.1f} {medians[name] * 1000:10.1f} {time_budget * 1000:10.1f} "
          f"{peak / 1024:9.1f} {peak_budget / 1024:11.1f}")
PYTHON
