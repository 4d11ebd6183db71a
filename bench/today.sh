#!/bin/sh
# `kalmora --today`, what a status bar runs every minute, against a floor of
# a bare C++ program that reads the three files and prints one line, with
# hyperfine; the target is at most 3 times the floor's median.
#   bench/today.sh [build folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/data/svatky.ini" "$root/data/poznamky.ini" "$work/"
"$root/testing/settings-file" "$work/setup.ini"
hyperfine -N -w 20 -r 300 --export-json "$work/times.json" \
  -n floor "env -C $work $build/bench/today_floor" \
  -n today "env -C $work $build/bin/kalmora --folder . --today" >/dev/null
python3 - "$work/times.json" <<'PYTHON'
import json, sys
medians = {r["command"]: r["median"] * 1000 for r in json.load(open(sys.argv[1]))["results"]}
print(f"floor {medians['floor']:.2f} ms, kalmora --today {medians['today']:.2f} ms, "
      f"ratio {medians['today'] / medians['floor']:.2f} (target at most 3)")
PYTHON
