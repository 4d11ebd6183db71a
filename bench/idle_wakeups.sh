#!/bin/sh
# The window's wake-ups while nothing changes: each thread's voluntary
# context switches over SECONDS (default 60) of idling, under Xvfb with
# Openbox, after 40 s of settling (Qt's pooled threads end after 30 s idle).
# A window that follows its files and the day without polling wakes 0 times.
#   bench/idle_wakeups.sh [build folder] [SECONDS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-60}
if [ -z "${KALMORA_WM_DISPLAY:-}" ]; then
  exec "$root/window/tests/with_window_manager.sh" "$0" "$build" "$seconds"
fi
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/folder" "$work/home" && mkdir -m 700 "$work/run"
cp "$root/data/svatky.ini" "$root/data/poznamky.ini" "$work/folder/"
mkdir -p "$work/folder/lide/osobni"
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Petr Novák\r\nBDAY:19801228\r\nEND:VCARD\r\n' \
  > "$work/folder/lide/osobni/petr.vcf"
"$root/testing/settings-file" "$work/folder/setup.ini"
HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home/.config \
  XDG_DATA_HOME=$work/home/.local/share XDG_STATE_HOME=$work/home/.local/state \
  "$build/bin/kalmora-window" --folder "$work/folder" 2>/dev/null &
pid=$!
sleep 40
count() {
  for task in /proc/"$pid"/task/*; do
    echo "${task##*/} $(tr ' ' _ < "$task/comm") $(awk '/^voluntary_ctxt/ {print $2}' "$task/status")"
  done
}
count > "$work/before"
sleep "$seconds"
count > "$work/after"
join "$work/before" "$work/after" |
  awk -v s="$seconds" '{ print $2 ": " $5 - $3 " wake-ups in " s " s"; total += $5 - $3 }
                       END { print "total: " total " wake-ups in " s " s" }'
