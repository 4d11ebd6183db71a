#!/bin/sh
# kalmora --add racing a program that saves the notes file over and over
# while the adds run, on one kind of file system (folder, tmpfs, exfat):
#   rename:   the saver reads the file, writes a new one with a note of its
#             own and renames it over the notes, ten times a second; the
#             add's renames wait 0.5 s each (strace), so that saves fall
#             between its steps (on exfat the first of them)
#   in-place: the same saver, but writing the notes file in place (exfat)
# Then the window loads the folder once, which merges the copies that the
# adds kept. Every save must then be in the file, and an add that said it
# could not add its note must have left none. Counts per race: rounds,
# saves, saves lost, notes lost (status 0, no note: a saver that read
# before the add saved over it), refusals with the note in the file, and
# the conflict copies made and left after the load.
# Needs root to mount; status 77 where it cannot.
#   add_note_saver_race_test.sh KALMORA KALMORA_WINDOW DATA KIND [ROUNDS]
. "$(dirname "$0")/../../testing/preamble.sh"
kalmora=$1
window=$2
data=$3
kind=$4
rounds=${5:-12}
context=$kind
[ "$(id -u)" -eq 0 ] || skip "the file systems need root to mount"
command -v strace >/dev/null || skip "no strace"
base=$stage
fs=$base/fs
saver=""
on_exit '[ -z "$saver" ] || kill "$saver" 2>/dev/null'
file_system "$kind" "$fs"
export HOME="$base/home" XDG_CONFIG_HOME="$base/home/.config" XDG_DATA_HOME="$base/home/.local/share"
export XDG_RUNTIME_DIR="$base/run" XDG_CACHE_HOME="$base/home/.cache" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$fs"
ship_files .
# Closes by itself at once: no row is watched.
"$testing/settings-file" setup.ini watchDays=0 autoCloseMs=100
failures=""
# The renames that put files in place. Where names cannot be exchanged
# (exfat), the first plain rename, the one after the add's last look at the
# file: what follows it, a look whether the name is free and the rename
# into it, is as close as the file system lets it be, and is not widened.
slowed=rename,renameat,renameat2 when=""
[ "$kind" = exfat ] && slowed=rename when=:when=1

# Saves ten times a second until $base/stop appears, each save a note
# "Uložení N" of its own, logged once the save has the name.
run_saver() { # in-place|rename
  n=0
  while [ ! -e "$base/stop" ]; do
    n=$((n + 1))
    sed "s/^-1\r\$/5\r\n5\r\nUložení $n\r\n-1\r/" poznamky.ini > "$base/new" 2>/dev/null || continue
    grep -q "^Uložení $n" "$base/new" || continue # read while the name was empty
    if [ "$1" = rename ]; then
      cp "$base/new" .saver-new && mv -f .saver-new poznamky.ini || continue
    else
      cat "$base/new" > poznamky.ini || continue
    fi
    echo "$n" >> "$base/saves"
    sleep 0.1 # a busy editor's pace, which leaves the adds a moment between saves
  done
}

has_line() { tr -d '\r' < poznamky.ini | grep -qxF "$1"; }

race() { # in-place|rename
  rm -f "$base/stop" "$base/saves" ./*kalmora-conflict*
  printf '1\r\n1\r\nStará\r\n-1\r\n' > poznamky.ini
  : > "$base/saves"
  run_saver "$1" &
  saver=$!
  lost_notes=0 false_refusals=0 refused=0 i=0
  while [ "$i" -lt "$rounds" ]; do
    i=$((i + 1))
    status=0
    # LeakSanitizer, in a sanitizer build, cannot work under strace.
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
      timeout 30 strace -f -o /dev/null -e trace=$slowed -e inject=$slowed:delay_enter=500000$when \
      "$kalmora" --folder . --add 2.2. "Přidaná $i" 2>"$base/err" || status=$?
    echo "$status" > "$base/status$i"
  done
  touch "$base/stop"
  wait "$saver" || true
  saver=""
  copies=$(ls -A | grep -c 'kalmora-conflict' || true)
  timeout 30 "$window" --folder "$PWD" -start >/dev/null 2>&1 || fail "the window did not load and close"
  left=$(ls -A | grep -c 'kalmora-conflict' || true)
  i=0
  while [ "$i" -lt "$rounds" ]; do
    i=$((i + 1))
    status=$(cat "$base/status$i")
    if [ "$status" -ne 0 ]; then
      refused=$((refused + 1))
      if has_line "Přidaná $i"; then false_refusals=$((false_refusals + 1)); fi
    elif ! has_line "Přidaná $i"; then
      lost_notes=$((lost_notes + 1))
    fi
  done
  saves=$(wc -l < "$base/saves")
  lost_saves=0
  for n in $(cat "$base/saves"); do
    has_line "Uložení $n" || lost_saves=$((lost_saves + 1))
  done
  has_line "Stará" || fail "$1: the old note is gone"
  echo "$kind $1: $rounds rounds, $saves saves, saves lost $lost_saves, notes lost $lost_notes," \
    "refusals $refused (with the note in the file $false_refusals)," \
    "conflict copies made $copies, left after the load $left"
  [ $((lost_saves + false_refusals + left)) -eq 0 ] || failures="$failures $1"
}

[ "$kind" = exfat ] && race in-place
race rename
[ -z "$failures" ] || fail "lost in:$failures"
echo PASS
