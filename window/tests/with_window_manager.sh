#!/bin/sh
# Runs a command on a fresh Xvfb display with Openbox managing its windows,
# as on a desktop, where a shown window becomes the active one.
#   with_window_manager.sh COMMAND [ARGUMENT...]
set -eu
if [ -z "${KALMORA_WM_DISPLAY:-}" ]; then
  exec env KALMORA_WM_DISPLAY=1 xvfb-run -a "$0" "$@"
fi
openbox >/dev/null 2>&1 &
manager=$!
trap 'kill "$manager" 2>/dev/null || true' EXIT
# Openbox manages the display once it lists the windows it manages on the
# root window (it names itself there a moment earlier); a loaded machine
# may take longer than a second to get there.
tries=0
until xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q '(WINDOW)'; do
  tries=$((tries + 1))
  [ "$tries" -lt 150 ] || { echo "openbox did not start within 15 s"; exit 1; }
  sleep 0.1
done
"$@"
