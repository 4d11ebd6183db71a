#!/bin/sh
# `kalmora --today` and `kalmora --version` against the terminal calendars a
# status bar or a prompt could run instead: `remind -q` on a two-line
# reminder file and `gcal -q CZ -n`, all in one hyperfine run of three rounds
# in alternating order. The target: each kalmora command's median of the
# per-round ratios to the faster of the two calendars at most 1.
#   bench/terminal_calendars.sh [build folder]
set -eu
for tool in hyperfine remind gcal; do
  command -v "$tool" >/dev/null || { echo "needs $tool: apt-get install $tool"; exit 1; }
done
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/data/svatky.ini" "$root/data/poznamky.ini" "$work/"
"$root/testing/settings-file" "$work/setup.ini"
printf 'REM Dec 24 MSG Štědrý den\nREM Jan 1 MSG Nový rok\n' > "$work/reminders"

remind="remind -q $work/reminders"
gcal="gcal -q CZ -n"
today="$build/bin/kalmora --folder . --today"
version="$build/bin/kalmora --version"
# Every command runs in the working folder, so that none pays for a change of folder.
cd "$work"
for round in 1 2 3; do
  if [ "$round" -eq 2 ]; then
    set -- -n version "$version" -n today "$today" -n gcal "$gcal" -n remind "$remind"
  else
    set -- -n remind "$remind" -n gcal "$gcal" -n today "$today" -n version "$version"
  fi
  hyperfine -N -w 20 -r 100 --export-json "$work/round$round.json" "$@" >/dev/null
done
python3 - "$work" <<'PYTHON'
import json, statistics, sys
rounds = []
for n in (1, 2, 3):
    results = json.load(open(f"{sys.argv[1]}/round{n}.json"))["results"]
    rounds.append({r["command"]: r["median"] * 1000 for r in results})
print("| round | remind -q | gcal -q CZ -n | kalmora --today | kalmora --version |")
print("|---|---|---|---|---|")
for n, m in enumerate(rounds, 1):
    print(f"| {n} | {m['remind']:.2f} ms | {m['gcal']:.2f} ms | {m['today']:.2f} ms | {m['version']:.2f} ms |")
for command in ("today", "version"):
    ratios = [m[command] / min(m["remind"], m["gcal"]) for m in rounds]
    print(f"kalmora {'--' + command}: median ratio to the faster calendar "
          f"{statistics.median(ratios):.2f} (rounds {', '.join(f'{r:.2f}' for r in ratios)}; target at most 1)")
PYTHON
