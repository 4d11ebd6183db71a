#!/bin/sh
# Start-up benchmarks of the window, each side by side with the floor program
# in one hyperfine run, offscreen and under Xvfb:
#   kalmora   the default list
#   absurd    the list of listDays 2147483647, until its error
#   huge      windowHeight and notesColumnWidth of 2147483647, which the
#             screen limits
#   box       a bad birthday: start-up with the real error box, closed as
#             soon as it is painted
#   box10mb   the same with a birthday line of 10 MB
# then the peak memory of each.
#   bench/startup.sh [build folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
platform=${2:-}

if [ -z "$platform" ]; then
  "$0" "$build" offscreen
  xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" xcb
  exit 0
fi

floor=$build/bench/floor
kalmora=$build/bench/startup_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
settings() {  # listDays windowHeight notesColumnWidth birthday
  "$root/testing/settings-file" /dev/stdout listDays="$1" windowHeight="$2" notesColumnWidth="$3" \
    birthday="$4"
}
for list in default absurd huge box box10mb; do
  mkdir -p "$work/$list"
  cp "$root/data/svatky.ini" "$root/data/poznamky.ini" "$work/$list/"
done
settings 367 213 300 1.1.2000 > "$work/default/setup.ini"
settings 2147483647 213 300 1.1.2000 > "$work/absurd/setup.ini"
settings 367 2147483647 2147483647 1.1.2000 > "$work/huge/setup.ini"
settings 367 213 300 31.2.2000 > "$work/box/setup.ini"
head -c 10000000 /dev/zero | tr '\0' 'x' | settings 367 213 300 - > "$work/box10mb/setup.ini"

export QT_QPA_PLATFORM="$platform"
echo "== $platform"
hyperfine -N -w 5 -r 60 --export-json "$work/times.json" \
  -n floor "env -C $work/default $floor" \
  -n kalmora "env -C $work/default $kalmora" \
  -n absurd "env -C $work/absurd $kalmora" \
  -n huge "env -C $work/huge $kalmora" \
  -n box "env -C $work/box $kalmora --error-box" \
  -n box10mb "env -C $work/box10mb $kalmora --error-box"
if command -v python3 >/dev/null; then
  python3 - "$work/times.json" <<'PYTHON'
import json, sys
medians = {r["command"]: r["median"] * 1000 for r in json.load(open(sys.argv[1]))["results"]}
print("medians: " + ", ".join(f"{name} {ms:.1f} ms" for name, ms in medians.items()))
print(f"kalmora / floor {medians['kalmora'] / medians['floor']:.2f}, "
      f"absurd / kalmora {medians['absurd'] / medians['kalmora']:.2f}, "
      f"huge / kalmora {medians['huge'] / medians['kalmora']:.2f}, "
      f"box10mb / box {medians['box10mb'] / medians['box']:.2f}")
PYTHON
fi
for run in "floor default $floor" "kalmora default $kalmora" "absurd absurd $kalmora" \
           "huge huge $kalmora" "box box $kalmora --error-box" "box10mb box10mb $kalmora --error-box"; do
  set -- $run
  name=$1 folder=$2
  shift 2
  peak=$(env -C "$work/$folder" /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1)
  echo "$name peak: $peak KiB"
done
