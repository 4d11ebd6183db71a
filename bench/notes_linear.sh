#!/bin/sh
# Whether --ics and --list --tsv stay linear in the notes: each on 10^4, 10^5
# and 10^6 notes, in one hyperfine run, and the cost a note from 10^5 to
# 10^6 against that from 10^4 to 10^5 (at most 1.2 is linear). Two kinds of
# notes file: every note on every day ("0 0", as bench/limits.sh makes them:
# each of the 367 rows holds all of them), and notes spread over the 366
# dates in turn (each row holds its date's share).
#   bench/notes_linear.sh [build folder]      RUNS=N (5) runs of each command
set -eu
command -v hyperfine >/dev/null || { echo "needs hyperfine: apt-get install hyperfine"; exit 1; }
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
kalmora=$build/bin/kalmora
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for notes in 10000 100000 1000000; do
  for kind in everyday spread; do
    mkdir -p "$work/$kind$notes"
    cp "$root/data/svatky.ini" "$work/$kind$notes/"
    "$root/testing/settings-file" "$work/$kind$notes/setup.ini"
  done
  awk -v n="$notes" 'BEGIN { for (i = 0; i < n; i++) printf "0\n0\npoznámka %d\n", i; print "-1" }' \
    > "$work/everyday$notes/poznamky.ini"
  # Month first, then day, as the file holds them; 29 February included.
  awk -v n="$notes" 'BEGIN {
      split("31 29 31 30 31 30 31 31 30 31 30 31", length_of, " ")
      for (m = 1; m <= 12; m++) for (d = 1; d <= length_of[m]; d++) { month[dates] = m; day[dates++] = d }
      for (i = 0; i < n; i++) printf "%d\n%d\npoznámka %d\n", month[i % dates], day[i % dates], i
      print "-1" }' > "$work/spread$notes/poznamky.ini"
done

set --
for kind in everyday spread; do
  for output in ics tsv; do
    if [ "$output" = ics ]; then arguments="--ics"; else arguments="--list --tsv"; fi
    for notes in 10000 100000 1000000; do
      set -- "$@" -n "$kind $output $notes" "$kalmora --folder $work/$kind$notes $arguments"
    done
  done
done
hyperfine -N -w 1 -r "${RUNS:-5}" --export-json "$work/times.json" "$@" >"$work/hyperfine.log" 2>&1 ||
  { tail -5 "$work/hyperfine.log"; exit 1; }

python3 - "$work/times.json" <<'PYTHON'
import json, sys
ms = {r["command"]: r["median"] * 1000 for r in json.load(open(sys.argv[1]))["results"]}
print("| job | 10^4 | 10^5 | 10^6 | µs a note 10^4→10^5 | 10^5→10^6 | ratio (≤ 1.2) |")
print("|---|---|---|---|---|---|---|")
for kind in ("everyday", "spread"):
    for output, name in (("ics", "--ics"), ("tsv", "--list --tsv")):
        t4, t5, t6 = (ms[f"{kind} {output} {n}"] for n in (10000, 100000, 1000000))
        low, high = (t5 - t4) / 9e4 * 1000, (t6 - t5) / 9e5 * 1000
        print(f"| `{name}`, {kind} | {t4:.1f} ms | {t5:.1f} ms | {t6:.1f} ms "
              f"| {low:.3f} | {high:.3f} | {high / low:.2f} |")
PYTHON
