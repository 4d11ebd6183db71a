#!/bin/sh
# Start-up benchmarks of the window, each side by side with the floor program
# in one hyperfine run, offscreen and under Xvfb: the default list and the
# absurd list of listDays 2147483647 (until its error); then the peak memory
# of each.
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
settings() {
  printf 'a\n%s\nb\n213\nc\n2\nd\n12\ne\n300\nf\n10000\ng\n1.1.2000\n' "$1"
}
for list in default absurd; do
  mkdir -p "$work/$list"
  cp "$root/data/svatky.ini" "$root/data/poznamky.ini" "$work/$list/"
done
settings 367 > "$work/default/setup.ini"
settings 2147483647 > "$work/absurd/setup.ini"

export QT_QPA_PLATFORM="$platform"
echo "== $platform"
hyperfine -N -w 5 -r 60 --export-json "$work/times.json" \
  -n floor "env -C $work/default $floor" \
  -n kalmora "env -C $work/default $kalmora" \
  -n absurd "env -C $work/absurd $kalmora"
if command -v python3 >/dev/null; then
  python3 - "$work/times.json" <<'PYTHON'
import json, sys
medians = {r["command"]: r["median"] * 1000 for r in json.load(open(sys.argv[1]))["results"]}
print("medians: " + ", ".join(f"{name} {ms:.1f} ms" for name, ms in medians.items()))
print(f"kalmora / floor {medians['kalmora'] / medians['floor']:.2f}, "
      f"absurd / kalmora {medians['absurd'] / medians['kalmora']:.2f}")
PYTHON
fi
for run in "floor default $floor" "kalmora default $kalmora" "absurd absurd $kalmora"; do
  set -- $run
  peak=$(env -C "$work/$2" /usr/bin/time -f %M "$3" 2>&1 >/dev/null | tail -n 1)
  echo "$1 peak: $peak KiB"
done
