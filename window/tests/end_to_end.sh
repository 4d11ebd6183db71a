#!/bin/sh
# Starts the built program on a virtual X display in a temporary folder:
# with -start and nothing coming up it closes itself, without it stays open.
#   end_to_end.sh KALMORA DATA [qt6ct]
# With qt6ct, the desktop's settings come from a qt6ct configuration with a
# dark colour scheme and DejaVu Sans at 11 points, as on a user's desktop.
. "$(dirname "$0")/../../testing/preamble.sh"
kalmora=$1
data=$2
folder=$stage
if [ "${3:-}" = qt6ct ]; then
  "$testing/qt6ct-config" "$folder/.config" "DejaVu Sans" 11
  export HOME="$folder" XDG_CONFIG_HOME="$folder/.config" QT_QPA_PLATFORMTHEME=qt6ct
  folder="$folder/work"
fi
ship_files "$folder"
"$testing/settings-file" "$folder/setup.ini" autoCloseMs=300
cd "$folder"

timeout 30 xvfb-run -a "$kalmora" --folder . -start || fail "with -start the window did not close itself"

xvfb-run -a "$kalmora" --folder . &
runner=$!
sleep 3
kill -0 "$runner" 2>/dev/null || fail "without -start the window closed"
pid=$(pgrep -P "$runner" -f "^$kalmora --folder " || true)
[ -n "$pid" ] && kill "$pid"
# The display goes once the window has; a watchdog ends it after 10 s.
(sleep 10; kill "$runner") >/dev/null 2>&1 &
watchdog=$!
wait "$runner" || true
kill "$watchdog" 2>/dev/null || true
echo "PASS"
