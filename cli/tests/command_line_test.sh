#!/bin/sh
# The text outputs as a status bar or a script runs them: no display, no
# window, nothing written; a wrong option gives the usage and status 2.
. "$(dirname "$0")/../../testing/preamble.sh"
kalmora=$1
data=$2
folder=$stage/work
ship_files "$folder"
cd "$folder"
bare() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kalmora" --folder . "$@"; }

today=$(bare --today) || fail "--today failed"
[ -n "$today" ] || fail "--today printed nothing"
[ "$(bare --list | wc -l)" -eq 367 ] || fail "--list"
bare --ics 3 | head -n 1 | grep -q '^BEGIN:VCALENDAR' || fail "--ics"
bare --find jan | grep -qx "24.6. Jan" || fail "--find jan"
bare --find JANA | grep -qx "24.5. Jana" || fail "--find JANA"
[ "$(ls -A)" = "$(printf 'poznamky.ini\nsvatky.ini')" ] || fail "files were written: $(ls -A)"

for wrong in "--find" "--list x" "--list 1 2" "--ics --tsv" "--today now"; do
  status=0
  bare $wrong >"$stage/out" 2>"$stage/err" || status=$?
  [ "$status" -eq 2 ] || fail "$wrong: status $status"
  grep -q "Použití: kalmora" "$stage/err" || fail "$wrong: no usage"
  [ ! -s "$stage/out" ] || fail "$wrong: wrote to standard output"
done
# A note whose text would act on a terminal is no note: the usage, and the
# notes as they were.
for text in "$(printf 'a\033[2Jb')" "$(printf 'tab\tstop')" "$(printf 'c1 \302\233')"; do
  status=0
  bare --add 1.1. "$text" >"$stage/out" 2>"$stage/err" || status=$?
  [ "$status" -eq 2 ] || fail "--add with a control character: status $status"
  grep -q "Použití: kalmora" "$stage/err" || fail "--add with a control character: no usage"
  [ "$(cat poznamky.ini)" = "-1" ] || fail "--add with a control character changed the notes"
done
echo PASS
