#!/bin/sh
# `kalmora --today`, what a status bar runs every minute, against its floor,
# a static C program that reads the two files and writes a line, with
# hyperfine in turn (three rounds, the order alternating), started in the
# folder itself, no wrapper: on `--folder .` and on the user's own folder
# (XDG_DATA_HOME), where the shipped name days are checked too, from an
# install of the build in a folder of its own. The goal is at most 1.2.
#   bench/today.sh [build folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/given" "$work/home"
cp "$root/data/svatky.ini" "$root/data/poznamky.ini" "$work/given/"
"$root/testing/settings-file" "$work/given/setup.ini"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
export HOME="$work/home" XDG_DATA_HOME="$work/home/data"
"$work/prefix/bin/kalmora" --today >/dev/null  # makes and fills the user's folder

pair() {  # FOLDER WHAT COMMAND: three rounds of the floor and COMMAND in FOLDER
  for round in 1 2 3; do
    if [ "$round" -eq 2 ]; then
      set -- "$1" "$2" "$3" -n today "$3" -n floor "$build/bench/today_floor_c"
    else
      set -- "$1" "$2" "$3" -n floor "$build/bench/today_floor_c" -n today "$3"
    fi
    (cd "$1" && shift 3 && hyperfine -N -w 30 -r 300 --export-json "$work/times.json" "$@" \
      >/dev/null 2>&1)
    python3 - "$work/times.json" "$2" "$round" <<'PYTHON'
import json, sys
medians = {r["command"]: r["median"] * 1000 for r in json.load(open(sys.argv[1]))["results"]}
print(f"{sys.argv[2]}, round {sys.argv[3]}: floor {medians['floor']:.2f} ms, "
      f"kalmora {medians['today']:.2f} ms, ratio {medians['today'] / medians['floor']:.2f}")
PYTHON
  done
}
pair "$work/given" "--folder . --today" "$build/bin/kalmora --folder . --today"
pair "$work/home/data/kalmora" "--today, the user's folder" "$work/prefix/bin/kalmora --today"
echo "goal: a ratio of at most 1.2"
