#!/bin/sh
# One window per working folder, on an X display with a window manager:
# starting Kalmora again for an open folder (by another path to it too, and
# with -start) shows no second window and brings the first to the front over
# another folder's, and the dialog open over it where there is one; a window that does not answer delays a start only by
# its bound, and --today not at all.
#   with_window_manager.sh one_window_test.sh KALMORA DATA
. "$(dirname "$0")/../../testing/preamble.sh"
kalmora=$1
data=$2
. "$(dirname "$0")/window_keys.sh"
ship_files "$stage/first"
ship_files "$stage/other"
ship_files "$stage/twice"
ln -s first "$stage/link"
"$testing/settings-file" "$stage/first/setup.ini" autoCloseMs=1000
cd "$stage"

start_window --folder first
first=$pid
start_window --folder other
other=$pid
active_pid() { xdotool getactivewindow getwindowpid 2>/dev/null || true; }
for wait in $(seq 50); do [ "$(active_pid)" = "$other" ] && break; sleep 0.1; done
[ "$(active_pid)" = "$other" ] || fail "the other folder's window did not become the active one"

# Each again: how the folder is named, and any further argument.
again="first:
link:
first:-start"
echo "$again" | while IFS=: read -r name argument; do
  context="kalmora --folder $name $argument"
  begin=$(milliseconds)
  timeout 20 "$kalmora" --folder "$name" $argument || fail "status $?"
  took=$(( $(milliseconds) - begin ))
  [ "$(wmctrl -l | wc -l)" -eq 2 ] || fail "windows: $(wmctrl -l)"
  for wait in $(seq 50); do [ "$(active_pid)" = "$first" ] && break; sleep 0.1; done
  [ "$(active_pid)" = "$first" ] || fail "the first window is not the active one"
  echo "$context: the open window raised, the start ended after $took ms"
  xdotool windowactivate --sync "$(wmctrl -lp | awk -v pid="$other" '$3 == pid { print $1 }')"
done
# A start that connects and is slow to ask is answered all the same, or it
# would take the window's socket over.
context="a start slow to ask"
identity=$(stat -L -c '%d %i' first)
socket="$XDG_RUNTIME_DIR/kalmora/$(printf 'window-%x-%x' $identity)"
answer=$(timeout 20 /usr/bin/python3 -c '
import socket, sys
start = socket.socket(socket.AF_UNIX)
start.connect(sys.argv[1]); start.settimeout(10)
print(start.recv(16).decode().strip())' "$socket") || fail "no answer"
[ "$answer" = raised ] || fail "answered \"$answer\""
echo "$context: answered"

context="a start beside the first window's open dialog"
window_of() { wmctrl -lp | awk -v pid="$1" '$3 == pid { print $1 }' | head -1; }
active_name() { xdotool getactivewindow getwindowname 2>/dev/null || true; }
xdotool windowactivate --sync "$(window_of "$first")"
xdotool key Insert
for wait in $(seq 50); do [ "$(active_name)" = "Nová poznámka" ] && break; sleep 0.1; done
[ "$(active_name)" = "Nová poznámka" ] || fail "Insert opened no dialog"
xdotool windowactivate --sync "$(window_of "$other")"
timeout 20 "$kalmora" --folder first || fail "status $?"
for wait in $(seq 50); do [ "$(active_name)" = "Nová poznámka" ] && break; sleep 0.1; done
[ "$(active_name)" = "Nová poznámka" ] || fail "the active window is \"$(active_name)\""
xdotool key Escape
echo "$context: the dialog came to the front"
context=""
# Two starts at once of a folder with no window: one window.
"$kalmora" --folder twice &
one=$!
"$kalmora" --folder twice &
two=$!
on_exit "kill $one $two 2>/dev/null"
for wait in $(seq 200); do
  [ "$(wmctrl -l | wc -l)" -lt 3 ] || break
  sleep 0.1
done
sleep 1
[ "$(wmctrl -l | wc -l)" -eq 3 ] || fail "two starts at once: $(wmctrl -lp)"
kill -0 "$one" 2>/dev/null && kill -0 "$two" 2>/dev/null && fail "two starts at once both stayed"
kill "$one" "$two" 2>/dev/null || true
echo "two starts at once: one window"
# The -start above did nothing to the open window: it does not close itself.
sleep 2
kill -0 "$first" || fail "a later -start closed the open window"

kill -STOP "$first"
on_exit "kill -CONT $first"
begin=$(milliseconds)
timeout 20 "$kalmora" --folder first --today >/dev/null || fail "--today beside a stopped window"
today=$(( $(milliseconds) - begin ))
[ "$today" -lt 1000 ] || fail "--today waited $today ms for a stopped window"
begin=$(milliseconds)
start_window --folder first
took=$(( $(milliseconds) - begin ))
[ "$took" -lt 10000 ] || fail "a start beside a stopped window waited $took ms"
echo "beside a stopped window: --today $today ms, a window of its own after $took ms"
kill "$pid"
kill -CONT "$first"
echo PASS
