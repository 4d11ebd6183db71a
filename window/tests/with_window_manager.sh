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
sleep 1
"$@"
