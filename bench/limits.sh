#!/bin/sh
# Each text output and a start with large files side by side with the floor
# of its job or a peer, in one hyperfine run of three rounds in alternating
# order; the ratio is the median of the rounds' ratios of medians. Then the
# peak memory of each text output with a birthday line of 10 MB.
#   kalmora --today          a static C program that reads the two files and writes a line
#   kalmora --ics (367)      remind -q on a two-line reminder file
#   --find zbynek, 100 MB    grep -i zbynek on the same name-day file
#   --add into 20 MB         a static C program that reads, writes a temporary, fsyncs, renames
#   window, 10^5 / 10^6 notes  the bare Qt floor (367 rows), offscreen, until the first paint
#   bench/limits.sh [build folder]
set -eu
for tool in hyperfine remind python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool: apt-get install $tool"; exit 1; }
done
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
kalmora=$build/bin/kalmora
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

folder() {  # NAME: a working folder with the shipped files and the default settings
  mkdir -p "$work/$1"
  cp "$root/data/svatky.ini" "$root/data/poznamky.ini" "$work/$1/"
  "$root/testing/settings-file" "$work/$1/setup.ini"
}
folder default
printf 'REM Dec 24 MSG Štědrý den\nREM Jan 1 MSG Nový rok\n' > "$work/default/reminders"
# 100 MB of name days: 372 lines of 268,816 letters, a name at the end of one.
folder find
line=$(head -c 268816 /dev/zero | tr '\0' 'x')
for i in $(seq 372); do printf '%s\n' "$line"; done > "$work/find/svatky.ini"
sed -i '200s/$/ Zbyněk/' "$work/find/svatky.ini"
# 20 MB of notes, for --add and its floor, copied afresh before every run.
awk 'BEGIN { for (i = 0; written < 20971520; i++) {
               line = sprintf("%d\r\n%d\r\nPoznámka číslo %d\r\n", i % 12 + 1, i % 28 + 1, i)
               printf "%s", line; written += length(line) }
             printf "-1\r\n" }' > "$work/notes20mb.ini"
folder add
folder addfloor
# Notes for every day: 10^5 and 10^6 of them.
for notes in 100000 1000000; do
  folder "notes$notes"
  awk -v n="$notes" 'BEGIN { for (i = 0; i < n; i++) printf "0\n0\npoznámka %d\n", i; print "-1" }' \
    > "$work/notes$notes/poznamky.ini"
done

export QT_QPA_PLATFORM=offscreen
# The commands of a round, each as NAME then COMMAND; the second round runs
# them backwards, so that no command always follows the same one.
commands() {
  cat <<COMMANDS
today_floor	$build/bench/today_floor_c
today	$kalmora --folder . --today
remind	remind -q reminders
ics	$kalmora --folder . --ics
grep	grep -i zbynek $work/find/svatky.ini
find	$kalmora --folder $work/find --find zbynek
qt_floor	env -C $work/default $build/bench/floor
notes100000	env -C $work/notes100000 $build/bench/startup_bench
notes1000000	env -C $work/notes1000000 $build/bench/startup_bench
COMMANDS
}
round() {  # N: one round, in the order of its number
  number=$1
  if [ "$number" -eq 2 ]; then order="tac"; else order="cat"; fi
  set --
  tab=$(printf '\t')
  while IFS="$tab" read -r name command; do
    set -- "$@" -n "$name" "$command"
  done <<LIST
$(commands | $order)
LIST
  # In the default folder, so that the small jobs pay for no change of folder.
  (cd "$work/default" &&
    hyperfine -N -i -w 3 -r "${RUNS:-30}" --export-json "$work/round$number.json" "$@" \
      >"$work/hyperfine.log" 2>&1) || { tail -5 "$work/hyperfine.log"; exit 1; }
  # Each add on a fresh copy of the 20 MB notes.
  hyperfine -N -w 3 -r "${RUNS:-30}" --export-json "$work/adds$number.json" \
    --prepare "cp $work/notes20mb.ini $work/addfloor/poznamky.ini" \
    --prepare "cp $work/notes20mb.ini $work/add/poznamky.ini" \
    -n add_floor "env -C $work/addfloor $build/bench/add_floor" \
    -n add "$kalmora --folder $work/add --add 1.1. Nová" >/dev/null 2>&1
}
for n in 1 2 3; do round "$n"; done

python3 - "$work" <<'PYTHON'
import json, statistics, sys
rounds = []
for n in (1, 2, 3):
    results = json.load(open(f"{sys.argv[1]}/round{n}.json"))["results"]
    results += json.load(open(f"{sys.argv[1]}/adds{n}.json"))["results"]
    rounds.append({r["command"]: r["median"] * 1000 for r in results})
def row(job, name, floor, floor_name):
    ms = statistics.median(r[name] for r in rounds)
    ratios = [r[name] / r[floor] for r in rounds]
    print(f"| {job} | {ms:.2f} ms | {floor_name} {statistics.median(r[floor] for r in rounds):.2f} ms "
          f"| {statistics.median(ratios):.2f} × ({', '.join(f'{x:.2f}' for x in ratios)}) |")
print("| job | kalmora | floor or peer | ratio (rounds) |")
print("|---|---|---|---|")
row("`kalmora --today`", "today", "today_floor", "static C floor")
row("`kalmora --ics` (367 events)", "ics", "remind", "`remind -q`")
row("`--find zbynek`, 100 MB", "find", "grep", "`grep -i`")
row("`--add` into 20 MB", "add", "add_floor", "C floor")
row("window start, 10^5 notes", "notes100000", "qt_floor", "Qt floor")
row("window start, 10^6 notes", "notes1000000", "qt_floor", "Qt floor")
PYTHON

# A birthday line of 10 MB: the peak of each text output, against the
# default's and its input.
folder birthday
head -c 10000000 /dev/zero | tr '\0' '1' |
  "$root/testing/settings-file" "$work/birthday/setup.ini" birthday=-
for output in "--today" "--list" "--list --tsv" "--ics" "--find jan"; do
  # shellcheck disable=SC2086 # the output's words are the arguments
  plain=$(env -C "$work/default" /usr/bin/time -f %M "$kalmora" --folder . $output 2>&1 >/dev/null | tail -n 1)
  # shellcheck disable=SC2086
  big=$(env -C "$work/birthday" /usr/bin/time -f %M "$kalmora" --folder . $output 2>&1 >/dev/null | tail -n 1)
  echo "$output: peak $((plain / 1024)) MiB, with a 10 MB birthday line $((big / 1024)) MiB (budget $((plain / 1024 + 20)) MiB)"
done
