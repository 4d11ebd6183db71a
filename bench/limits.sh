#!/bin/sh
# Every figure of Kalmora's limits against its goal: each job beside the floor
# of what it has to do, or a peer, run by hyperfine without a shell (-N: fork
# and exec in the job's folder), in three rounds whose order alternates
# (A B, then B A, then A B); a figure is the median of the rounds' ratios.
#   --today                     a static C program that reads the two files,
#                               in the user's folder (an install of the build
#                               fills it) and with --folder .
#   --find zbynek, ASCII/Czech  grep -i on the same name-day file; and peaks
#   window 10^6 / 10^5 notes    the bare Qt window (bench/floor) to the first
#                               paint, offscreen and under Xvfb
#   --list --tsv, --ics         per note from 10^5 to 10^6 notes against the
#                               same from 10^4 to 10^5 (linear: about 1)
#   --ics a year                remind -s12
#   --add into 20 MB            a static C program that reads, writes, syncs, renames
#   default window              the bare Qt window
#   10 MB birthday line         the text outputs' peak memory
#   memory a note               the window's peak from 10^5 to 10^6 notes
#   10,000 contacts             what they add to a window start and to --today,
#                               as one export and as a file each; a file each
#                               also beside a static C listing and stat of them
#   --notify, nothing to say    --today
#   merge of 10 MB copies       --add into 20 MB (bench/merge_copies)
#   idle window                 its threads' wake-ups over a minute
# A program the build lacks (an older build) prints "–" in its row.
#   bench/limits.sh [--quick] [build folder]
# --quick: one round of two runs, files a tenth the size, 3 s idle: a smoke
# run. RUNS (default 20) and SLOW_RUNS (default 5) set the runs of a round.
set -eu
quick=false
if [ "${1:-}" = --quick ]; then quick=true; shift; fi
for tool in hyperfine remind python3 xvfb-run; do
  command -v "$tool" >/dev/null || { echo "needs $tool: apt-get install $tool"; exit 1; }
done
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
kalmora=$build/bin/kalmora
runs=${RUNS:-20} slow=${SLOW_RUNS:-5} rounds=3 idle=60 scale=1
if $quick; then runs=2 slow=2 rounds=1 idle=3 scale=10; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/state" "$work/cache" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
  XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"

# ---- the files
folder() {  # NAME: a working folder with the shipped files and the default settings
  mkdir -p "$work/$1"
  cp "$root/data/svatky.ini" "$root/data/poznamky.ini" "$work/$1/"
  "$root/testing/settings-file" "$work/$1/setup.ini"
}
notes() {  # BYTES LABEL [LAST]: notes of every month's days to BYTES, CR LF
  awk -v bytes="$1" -v label="$2" -v last="${3:-}" 'BEGIN {
    for (i = 0; written < bytes; i++) {
      line = sprintf("%d\r\n%d\r\n%s %d\r\n", i % 12 + 1, i % 28 + 1, label, i)
      printf "%s", line; written += length(line) }
    if (last != "") printf "1\r\n1\r\n%s\r\n", last
    printf "-1\r\n" }'
}
folder default
# The peer of --ics a year: remind writing a year of the same name days.
"$kalmora" --folder "$work/default" --list --tsv | awk -F '\t' '{
  split($2, date, "-"); split("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", month, " ")
  if ($3 != "") printf "REM %d %s MSG %s\n", date[3], month[date[2] + 0], $3 }' > "$work/default/reminders"
# Name days of 100 MB, ASCII and Czech: 372 lines, a name that grep finds
# too near the end of one (in the Czech ones, its Czech form on the line before).
python3 - "$work" "$scale" <<'PYTHON'
import sys
work, scale = sys.argv[1], int(sys.argv[2])
for file, piece, size in (("find_ascii", "x", 268816), ("find_czech", "Čeněk Šárka Řehoř Žofie ", 332600)):
    line = (piece * (size // len(piece.encode()) // scale + 1)).encode()
    with open(f"{work}/{file}.ini", "wb") as out:
        for number in range(1, 373):
            name = {199: " Zbyněk" if file == "find_czech" else "", 200: " Zbynek"}.get(number, "")
            out.write(line + name.encode() + b"\n")
PYTHON
for find in find_ascii find_czech; do
  folder "$find"
  mv "$work/$find.ini" "$work/$find/svatky.ini"
done
# Notes for every day (the window), and of every month's days (the outputs).
for n in 10000 100000 1000000; do
  count=$((n / scale))
  folder "every$n"
  awk -v n="$count" 'BEGIN { for (i = 0; i < n; i++) printf "0\n0\npoznámka %d\n", i; print "-1" }' \
    > "$work/every$n/poznamky.ini"
  folder "spread$n"
  awk -v n="$count" 'BEGIN { for (i = 0; i < n; i++) printf "%d\n%d\npoznámka %d\n", i % 12 + 1, i % 28 + 1, i
                             print "-1" }' > "$work/spread$n/poznamky.ini"
done
# 10,000 contacts in one export, as address books write them.
folder people
mkdir -p "$work/people/lide"
awk 'BEGIN { split("Jana Petr Šárka Jiří Eva Tomáš Lucie Martin Kateřina Jan Zdeněk Alena", given, " ")
             split("Novák Dvořáková Černý Procházková Kučera Veselá", family, " ")
             for (k = 0; k < 74; k++) base64 = base64 "A"
             for (i = 0; i < 10000; i++) {
               g = given[i % 12 + 1]; f = family[i % 6 + 1]
               printf "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%d\r\nN:%s;%s;;;\r\nFN:%s %s\r\n", i, f, g, g, f
               printf "TEL;TYPE=CELL:+420 6%d\r\nEMAIL:u%d@example.cz\r\n", 10000000 + i, i
               if (i % 10 < 7) printf "BDAY:%d-%02d-%02d\r\n", 1940 + i % 80, i % 12 + 1, i % 28 + 1
               if (i % 10 == 0) {  # a small photo for one in ten
                 printf "PHOTO;ENCODING=b;TYPE=JPEG:"
                 for (line = 0; line < 30; line++) printf "%s\r\n ", base64
                 printf "AAAA\r\n" }
               printf "END:VCARD\r\n" } }' > "$work/people/lide/kontakty.vcf"
# The same number of contacts as a vdir that a sync tool keeps: a file each.
folder people_vdir
python3 "$root/bench/make_people.py" "$work/people_vdir" vdir 10000
# Nothing to notify: no notes.
folder quiet
printf '%s\r\n' -1 > "$work/quiet/poznamky.ini"
# --add into 20 MB; the merge of a 10 MB copy into 10 MB of notes, the two
# sharing all but a note each, and sharing none. Each run on fresh copies.
mib=$((1048576 / scale))
notes $((20 * mib)) "Poznámka číslo" > "$work/notes20mb.ini"
for job in add addfloor merge_shared merge_apart; do folder "$job"; done
notes $((10 * mib)) "Poznámka číslo" "Jen tady" > "$work/merge_notes.ini"
notes $((10 * mib)) "Poznámka číslo" "Jen v kopii" > "$work/merge_shared.copy"
notes $((10 * mib)) "Poznámka z kopie" > "$work/merge_apart.copy"
copy_name=poznamky.kalmora-conflict-2026-12-26-1.ini
# A birthday line of 10 MB.
folder birthday
head -c $((10000000 / scale)) /dev/zero | tr '\0' '1' |
  "$root/testing/settings-file" "$work/birthday/setup.ini" birthday=-

# The user's own folder, as a status bar's `kalmora --today` reads it: an
# install of the build in a folder of its own fills it from the shipped files.
cmake --install "$build" --prefix "$work/prefix" >/dev/null 2>&1 &&
  "$work/prefix/bin/kalmora" --today >/dev/null 2>&1 || true
mkdir -p "$work/data/kalmora"

# ---- the jobs: "group NAME FOLDER RUNS PLATFORM" and then its jobs, each
# "NAME<tab>PREPARE or -<tab>COMMAND". A job whose program is missing, or
# that fails on a trial run, is left out, and its rows print "–".
restore() {  # FOLDER NOTES [COPY]: a shell command that lays the files afresh
  printf "sh -c 'cp %s %s/poznamky.ini%s'" "$2" "$work/$1" "${3:+; cp $3 $work/$1/$copy_name}"
}
jobs() {
  t=$(printf '\t')
  echo "group today default $runs offscreen"
  echo "today_floor$t-$t$build/bench/today_floor_c"
  echo "today$t-$t$kalmora --folder . --today"
  echo "ics_year$t-$t$kalmora --folder . --ics"
  echo "remind$t-${t}remind -s12 reminders"
  echo "today_people$t-$t$kalmora --folder $work/people --today"
  echo "today_people_vdir$t-$t$kalmora --folder $work/people_vdir --today"
  echo "stat_floor$t-$t$build/bench/stat_floor $work/people_vdir/lide/kontakty 8"
  echo "group today_user data/kalmora $runs offscreen"
  echo "today_user_floor$t-$t$build/bench/today_floor_c"
  echo "today_user$t-$t$work/prefix/bin/kalmora --today"
  echo "group notify quiet $runs offscreen"
  echo "notify_today$t-$t$kalmora --folder . --today"
  echo "notify$t-$t$kalmora --folder . --notify"
  echo "group find default $slow offscreen"
  echo "grep_ascii$t-${t}grep -i zbynek $work/find_ascii/svatky.ini"
  echo "find_ascii$t-$t$kalmora --folder $work/find_ascii --find zbynek"
  echo "grep_czech$t-${t}grep -i zbynek $work/find_czech/svatky.ini"
  echo "find_czech$t-$t$kalmora --folder $work/find_czech --find zbynek"
  echo "group outputs default $slow offscreen"
  for n in 10000 100000 1000000; do
    echo "tsv$n$t-$t$kalmora --folder $work/spread$n --list --tsv"
    echo "ics$n$t-$t$kalmora --folder $work/spread$n --ics"
  done
  echo "group writes default $slow offscreen"
  echo "add_floor$t$(restore addfloor "$work/notes20mb.ini")${t}env -C $work/addfloor $build/bench/add_floor"
  echo "add$t$(restore add "$work/notes20mb.ini")$t$kalmora --folder $work/add --add 1.1. Nová"
  echo "merge_shared$t$(restore merge_shared "$work/merge_notes.ini" "$work/merge_shared.copy")$t$build/bench/merge_copies $work/merge_shared"
  echo "merge_apart$t$(restore merge_apart "$work/merge_notes.ini" "$work/merge_apart.copy")$t$build/bench/merge_copies $work/merge_apart"
  for platform in offscreen xcb; do
    echo "group window_$platform default $runs $platform"
    echo "qt_floor_$platform$t-$t$build/bench/floor"
    echo "window_$platform$t-$t$build/bench/startup_bench"
    echo "window_people_$platform$t-${t}env -C $work/people $build/bench/startup_bench"
    echo "window_people_vdir_$platform$t-${t}env -C $work/people_vdir $build/bench/startup_bench"
    for n in 100000 1000000; do
      echo "window$n""_$platform$t-${t}env -C $work/every$n $build/bench/startup_bench"
    done
  done
}
under() {  # PLATFORM COMMAND…: the command with the window system of PLATFORM
  platform=$1
  shift
  if [ "$platform" = xcb ]; then
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
  else
    QT_QPA_PLATFORM=offscreen "$@"
  fi
}
works() {  # FOLDER PLATFORM PREPARE COMMAND: whether the job's program is there and runs
  program=${4%% *}
  [ "$program" = env ] && program=$(echo "$4" | awk '{ print $4 }')
  command -v "$program" >/dev/null 2>&1 || return 1
  [ "$3" = - ] || eval "$3"
  # shellcheck disable=SC2086 # the command's words are its arguments
  (cd "$work/$1" && under "$2" timeout 120 $4) >/dev/null 2>&1 </dev/null
}
jobs > "$work/jobs"
: > "$work/missing"
tab=$(printf '\t')
group=
while IFS="$tab" read -r name prepare command; do
  case $name in "group "*) group=$name; continue ;; esac
  # shellcheck disable=SC2086 # the group's words
  set -- $group
  works "$3" "$5" "$prepare" "$command" || echo "$name" >> "$work/missing"
done < "$work/jobs"

round() {  # N: every group once, its jobs forwards in odd rounds, backwards in even ones
  n=$1
  order="cat"
  [ $((n % 2)) -eq 0 ] && order=tac
  awk '/^group /' "$work/jobs" | while read -r _ group folder count platform; do
    set --
    while IFS="$tab" read -r name prepare command; do
      grep -qx "$name" "$work/missing" && continue
      [ "$prepare" != - ] && set -- "$@" --prepare "$prepare"
      [ "$prepare" = - ] && set -- "$@" --prepare true
      set -- "$@" -n "$name" "$command"
    done <<LIST
$(awk -v group="$group" '/^group / { inside = $2 == group; next } inside' "$work/jobs" | $order)
LIST
    [ $# -eq 0 ] && continue
    (cd "$work/$folder" && under "$platform" hyperfine -N -i -w 1 -r "$count" \
      --export-json "$work/round$n-$group.json" "$@" >"$work/hyperfine.log" 2>&1) ||
      { tail -5 "$work/hyperfine.log"; exit 1; }
  done
}
n=1
while [ "$n" -le "$rounds" ]; do round "$n"; n=$((n + 1)); done

# ---- peaks and wake-ups
peak() {  # FOLDER COMMAND…: the peak in KiB, or nothing where it fails
  folder=$1
  shift
  (cd "$work/$folder" && QT_QPA_PLATFORM=offscreen /usr/bin/time -f %M "$@" 2>&1 >/dev/null |
    tail -n 1) | grep -x '[0-9]*' || true
}
{
  echo "grep_ascii $(peak find_ascii grep -i zbynek svatky.ini)"
  echo "find_ascii $(peak find_ascii "$kalmora" --folder . --find zbynek)"
  echo "grep_czech $(peak find_czech grep -i zbynek svatky.ini)"
  echo "find_czech $(peak find_czech "$kalmora" --folder . --find zbynek)"
  for output in "--today" "--list" "--list --tsv" "--ics" "--find jan"; do
    label=$(echo "$output" | sed 's/ /_/g')
    # shellcheck disable=SC2086 # the output's words are the arguments
    echo "plain_$label $(peak default "$kalmora" --folder . $output)"
    # shellcheck disable=SC2086
    echo "birthday_$label $(peak birthday "$kalmora" --folder . $output)"
  done
  for n in 100000 1000000; do
    [ -x "$build/bench/startup_bench" ] && echo "window$n $(peak "every$n" "$build/bench/startup_bench")"
  done
} > "$work/peaks"
# The window shown under Xvfb, left alone: its threads' voluntary context
# switches (each a wake-up) while nothing changes, after a settling longer
# than Qt's pooled threads stay (30 s idle).
settle=40
$quick && settle=3
wakeups=
if [ -x "$build/bin/kalmora-window" ]; then
  QT_QPA_PLATFORM=xcb timeout $((settle + idle + 30)) xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
    switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk "/^voluntary_ctxt/ { n += \$2 } END { print n + 0 }"; }
    "$1" --folder "$2" & window=$!
    sleep "$3"
    before=$(switches "$window")
    sleep "$4"
    after=$(switches "$window")
    kill "$window"
    echo $((after - before)) > "$5"' sh "$build/bin/kalmora-window" "$work/default" "$settle" "$idle" \
    "$work/wakeups" >/dev/null 2>&1 || true
  [ -s "$work/wakeups" ] && wakeups=$(cat "$work/wakeups")
fi

python3 - "$work" "$rounds" "$scale" "$idle" "${wakeups:--}" <<'PYTHON'
import glob, json, statistics, sys
work, rounds, scale, idle, wakeups = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
times = [{} for _ in range(rounds)]
for n in range(rounds):
    for name in glob.glob(f"{work}/round{n + 1}-*.json"):
        for result in json.load(open(name))["results"]:
            times[n][result["command"]] = result["median"] * 1000
peaks = {}
for line in open(f"{work}/peaks"):
    words = line.split()
    if len(words) == 2: peaks[words[0]] = int(words[1]) / 1024

def have(*names): return all(name in t for t in times for name in names)
def per_round(f, *names): return [f(*(t[name] for name in names)) for t in times] if have(*names) else None
def ms(name): return f"{statistics.median(t[name] for t in times):.2f} ms" if have(name) else "–"
def mib(name): return f", {peaks[name]:.0f} MiB" if name in peaks else ""
print("| figure | Kalmora | reference | ratio (rounds) | goal | |")
print("|---|---|---|---|---|---|")
def row(figure, measured, reference, values, goal, unit="×"):
    if values is None:
        print(f"| {figure} | – | {reference} | – | ≤ {goal} {unit} | – |"); return
    value = statistics.median(values)
    rounds_text = f" ({', '.join(f'{v:.2f}' for v in values)})" if len(values) > 1 else ""
    print(f"| {figure} | {measured} | {reference} | {value:.2f} {unit}{rounds_text} | ≤ {goal} {unit} "
          f"| {'✓' if value <= goal else '✗'} |")
def ratio(figure, name, ref, ref_text, goal, peaks=False):
    extra = (lambda job: mib(job)) if peaks else (lambda job: "")
    row(figure, ms(name) + extra(name), f"{ref_text}, {ms(ref)}{extra(ref)}",
        per_round(lambda a, b: a / b, name, ref), goal)
def added(figure, name, ref, ref_text, goal):
    row(figure, ms(name), f"{ref_text}, {ms(ref)}", per_round(lambda a, b: a - b, name, ref), goal, "ms")
def linear(figure, prefix):
    names = [f"{prefix}{n}" for n in (10000, 100000, 1000000)]
    slope = lambda a, b, c: ((c - b) / 9e5) / ((b - a) / 9e4)
    cost = f"{(statistics.median(t[names[2]] - t[names[1]] for t in times) / 9e5 * 1000 * scale):.2f} µs a note" if have(*names) else "–"
    low = f"{(statistics.median(t[names[1]] - t[names[0]] for t in times) / 9e4 * 1000 * scale):.2f} µs, 10^4→10^5" if have(*names) else "10^4→10^5"
    row(figure, cost, low, per_round(slope, *names), 1.2)

size = "" if scale == 1 else f" (1/{scale})"
ratio("`kalmora --today`, the user's folder", "today_user", "today_user_floor", "static C floor", 1.2)
ratio("`kalmora --folder . --today`", "today", "today_floor", "static C floor", 1.2)
ratio(f"`--find zbynek`, 96 MiB ASCII{size}", "find_ascii", "grep_ascii", "`grep -i`", 2, peaks=True)
ratio(f"`--find zbynek`, 118 MiB Czech{size}", "find_czech", "grep_czech", "`grep -i`", 4, peaks=True)
for platform, label in (("offscreen", "offscreen"), ("xcb", "Xvfb")):
    ratio(f"window, 10^6 notes{size}, {label}", f"window1000000_{platform}", f"qt_floor_{platform}", "bare Qt window", 2)
    ratio(f"window, 10^5 notes{size}, {label}", f"window100000_{platform}", f"qt_floor_{platform}", "bare Qt window", 1.2)
linear(f"`--list --tsv`, 10^5→10^6 notes{size}", "tsv")
linear(f"`--ics`, 10^5→10^6 notes{size}", "ics")
ratio("`--ics` a year", "ics_year", "remind", "`remind -s12`", 0.1)
ratio(f"`--add` into 20 MB{size}", "add", "add_floor", "static C floor", 1.5)
ratio("default window, offscreen", "window_offscreen", "qt_floor_offscreen", "bare Qt window", 1.1)
birthday = [(peaks[k], k[len("birthday_"):]) for k in peaks if k.startswith("birthday_")]
plain = [peaks[k] for k in peaks if k.startswith("plain_")]
if birthday and plain:
    (peak, output), more = max(birthday), max(birthday)[0] - max(plain)
    print(f"| 10 MB birthday line{size}, text outputs' peak | {peak:.1f} MiB (`{output.replace('_', ' ')}`) | without it {max(plain):.1f} MiB "
          f"| {more:.1f} MiB more | ≤ 20 MiB more | {'✓' if more <= 20 else '✗'} |")
else:
    print(f"| 10 MB birthday line, text outputs' peak | – | – | – | ≤ 20 MiB more | – |")
if "window100000" in peaks and "window1000000" in peaks:
    per_note = (peaks["window1000000"] - peaks["window100000"]) * 1048576 / (9e5 / scale)
    print(f"| memory a note, window 10^5→10^6 notes{size} | {peaks['window1000000']:.0f} MiB at 10^6 | {peaks['window100000']:.0f} MiB at 10^5 "
          f"| {per_note:.0f} bytes | ≤ 40 bytes | {'✓' if per_note <= 40 else '✗'} |")
else:
    print("| memory a note, window 10^5→10^6 notes | – | – | – | ≤ 40 bytes | – |")
added("10,000 contacts, one export, window start", "window_people_offscreen", "window_offscreen", "without them", 20)
added("10,000 contacts, a file each, window start", "window_people_vdir_offscreen", "window_offscreen", "without them", 20)
added("10,000 contacts, one export, `--today`", "today_people", "today", "without them", 5)
added("10,000 contacts, a file each, `--today`", "today_people_vdir", "today", "without them", 5)
row("the same 10,000 card files: a listing and a stat each, nothing else", ms("stat_floor"), "static C, 8 threads",
    per_round(lambda a: a, "stat_floor"), 5, "ms")
ratio("`--notify`, nothing to say", "notify", "notify_today", "`--today`", 2)
ratio(f"merge, 10 MB copy sharing all but a note{size}", "merge_shared", "add", "`--add` into 20 MB", 2)
ratio(f"merge, 10 MB copy sharing no note{size}", "merge_apart", "add", "`--add` into 20 MB", 2)
if wakeups == "-":
    print(f"| idle window, wake-ups in {idle} s | – | – | – | 0 | – |")
else:
    print(f"| idle window, wake-ups in {idle} s (Xvfb) | {wakeups} | none | – | 0 | {'✓' if int(wakeups) == 0 else '✗'} |")
PYTHON
