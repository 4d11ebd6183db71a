#!/bin/sh
# The window program shows the folder it is given, wherever it starts and
# whatever the folder is called, and refuses to start without one.
#   folder_argument_test.sh KALMORA_WINDOW DATA
. "$(dirname "$0")/../../testing/preamble.sh"
window=$1
data=$2
mkdir -m 700 "$stage/run" "$stage/elsewhere"
export XDG_RUNTIME_DIR="$stage/run" QT_QPA_PLATFORM=offscreen
# A name that Qt would take for its own option -reverse.
folder="$stage/-reverse"
ship_files "$folder"
"$testing/settings-file" "$folder/setup.ini" autoCloseMs=300
mkdir "$stage/reference"
cp "$folder/setup.ini" "$stage/reference/"

# Each case: where it starts, and the folder as it is given there.
for start in "elsewhere|$folder" ".|-reverse"; do
  from=$stage/${start%%|*}
  given=${start#*|}
  context=$given
  before=$(ls -A "$from")
  # A window that read the folder it starts in would find no files there,
  # and its error box would wait for the bound; one that missed -start
  # would not close.
  (cd "$from" && timeout 20 "$window" --folder "$given" -start >"$stage/out" 2>&1) ||
    fail "the window did not load its folder and close: $(cat "$stage/out")"
  [ "$(ls -A "$from")" = "$before" ] || fail "wrote where it started: $(ls -A "$from")"
  cmp "$folder/setup.ini" "$stage/reference/setup.ini" || fail "changed the settings file"
done

context=""
for arguments in "" "-start" "--folder" "--folder ''"; do
  status=0
  # shellcheck disable=SC2086 # the arguments are words of their own
  (cd "$stage/elsewhere" && eval timeout 20 "\"$window\"" $arguments >"$stage/out" 2>"$stage/err") ||
    status=$?
  [ "$status" -eq 2 ] || fail "status $status for \"$arguments\": $(cat "$stage/err")"
  [ "$(cat "$stage/err")" = "kalmora-window: chybí --folder SLOŽKA; okno Kalmory spouští příkaz kalmora." ] ||
    fail "said for \"$arguments\": $(cat "$stage/err")"
  [ -z "$(ls -A "$stage/elsewhere")" ] || fail "wrote where it started"
done
echo "PASS"
