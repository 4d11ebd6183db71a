#!/bin/sh
# --help and --version answer without a window: no display is given, so a
# program that tried to open one would fail.
. "$(dirname "$0")/../../testing/preamble.sh"
kalmora=$1
version=$2
scratch=$stage

help=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$kalmora" --help) ||
  fail "--help did not exit with 0"
for text in "Použití: kalmora [--folder SLOŽKA] [-start]" "-start" "--folder" "setup.ini" \
            "svatky.ini" "poznamky.ini" "~/.local/share/kalmora" "--enable-autostart"; do
  case $help in *"$text"*) ;; *) fail "--help does not mention $text" ;; esac
done

[ "$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$kalmora" -h)" = "$help" ] ||
  fail "-h is not --help"

# A mistyped option is named on one line, with where the help is, status 2,
# and opens no window: the display it would need is not there.
for arguments in "--bogus" "-start --bogus" "--today-x"; do
  status=0
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$kalmora" $arguments \
    >"$scratch/out" 2>"$scratch/err" || status=$?
  [ "$status" -eq 2 ] || fail "$arguments: exit status $status"
  [ ! -s "$scratch/out" ] || fail "$arguments: printed on standard output"
  printf 'kalmora: neznámá volba %s\nNápověda: kalmora --help\n' "${arguments##* }" |
    cmp -s - "$scratch/err" || fail "$arguments: $(cat "$scratch/err")"
done

shown=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$kalmora" --version) ||
  fail "--version did not exit with 0"
[ "$shown" = "kalmora $version" ] || fail "--version printed '$shown'"
# Without any display the window cannot open: one Czech line says why, and
# the working folder stays as it was.
folder="$scratch/folder"
mkdir "$folder"
status=0
(cd "$folder" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kalmora" --folder . -start \
  >"$folder.out" 2>"$folder.err") || status=$?
[ "$status" -eq 1 ] || fail "without a display the exit status was $status, not 1"
[ ! -s "$folder.out" ] || fail "without a display something went to standard output"
[ "$(wc -l < "$folder.err")" -eq 1 ] || fail "without a display: $(cat "$folder.err")"
grep -q "grafickou plochu" "$folder.err" || fail "without a display: $(cat "$folder.err")"
grep -q "DISPLAY" "$folder.err" || fail "the message does not say what is missing"
[ -z "$(ls -A "$folder")" ] || fail "without a display files were made: $(ls -A "$folder")"
rm -f "$folder.out" "$folder.err"
echo PASS
