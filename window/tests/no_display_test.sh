#!/bin/sh
# A display that cannot be opened, named or not: one Czech line on standard
# error and status 1, never Qt's abort (status 134).
#   no_display_test.sh KALMORA DATA
. "$(dirname "$0")/../../testing/preamble.sh"
kalmora=$1
data=$2
ship_files "$stage/work"
"$testing/settings-file" "$stage/work/setup.ini"
mkdir -m 700 "$stage/run"
# An X display number with no server: neither its socket nor its lock file.
number=399
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
  number=$((number + 1))
done

# Each case: the display variables, and what the line names.
cases="DISPLAY=:$number|(DISPLAY=:$number)
WAYLAND_DISPLAY=gone|(WAYLAND_DISPLAY=gone)
WAYLAND_DISPLAY=gone DISPLAY=:$number|(WAYLAND_DISPLAY=gone, DISPLAY=:$number)
QT_QPA_PLATFORM=xcb DISPLAY=:$number|(DISPLAY=:$number)
XDG_SESSION_TYPE=wayland|DISPLAY (X11) ani WAYLAND_DISPLAY"
echo "$cases" | while IFS='|' read -r variables named; do
  context=$variables
  status=0
  # shellcheck disable=SC2086 # the variables are words of their own
  timeout 30 env -i PATH="$PATH" HOME="$stage" XDG_RUNTIME_DIR="$stage/run" $variables \
    "$kalmora" --folder "$stage/work" >"$stage/out" 2>"$stage/err" || status=$?
  [ "$status" -eq 1 ] || fail "status $status: $(cat "$stage/err")"
  [ ! -s "$stage/out" ] || fail "printed on standard output: $(cat "$stage/out")"
  [ "$(wc -l <"$stage/err")" -eq 1 ] || fail "not one line: $(cat "$stage/err")"
  grep -q "^kalmora: .*$named" "$stage/err" || fail "the line says: $(cat "$stage/err")"
  echo "$variables: $(cat "$stage/err")"
done
# An X server that does not let us in: a display of Xvfb without its key.
if command -v xvfb-run >/dev/null; then
  status=0
  timeout 30 xvfb-run -a env XAUTHORITY="$stage/none" "$kalmora" --folder "$stage/work" \
    >"$stage/out" 2>"$stage/err" || status=$?
  [ "$status" -eq 1 ] && [ "$(wc -l <"$stage/err")" -eq 1 ] ||
    fail "refused by the X server: status $status: $(cat "$stage/err")"
  echo "refused by the X server: $(cat "$stage/err")"
fi
echo PASS
