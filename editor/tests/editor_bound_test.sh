#!/bin/sh
# kalmora-editor under a session bus that takes the connection and never
# answers, which holds GIO before it starts the editor for as long as the
# bus lives: the helper ends by itself at its bound of 30 s, even when it
# inherits SIGALRM ignored.
#   editor_bound_test.sh KALMORA_EDITOR
. "$(dirname "$0")/../../testing/preamble.sh"
editor=$1
bus=""
on_exit '[ -z "$bus" ] || kill "$bus"'
command -v xdg-mime >/dev/null || skip "xdg-mime (xdg-utils) is not installed"

# The desktop's text editor, as a user registers one for plain text.
export HOME="$stage" XDG_DATA_HOME="$stage/data" XDG_CONFIG_HOME="$stage/config"
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
printf '#!/bin/sh\nprintf "%%s" "$1" > "%s/log"\n' "$stage" > "$stage/editor.sh"
chmod 755 "$stage/editor.sh"
printf '[Desktop Entry]\nType=Application\nName=Log\nMimeType=text/plain;\nExec=%s %%f\n' \
  "$stage/editor.sh" > "$XDG_DATA_HOME/applications/kalmora-test-editor.desktop"
xdg-mime default kalmora-test-editor.desktop text/plain
: > "$stage/poznamky.ini"

/usr/bin/python3 -c '
import socket, sys, time
bus = socket.socket(socket.AF_UNIX)
bus.bind(sys.argv[1])
bus.listen(16)  # connections are taken, never accepted
time.sleep(600)' "$stage/bus" &
bus=$!
for _ in $(seq 100); do [ -S "$stage/bus" ] && break; sleep 0.05; done

begin=$(date +%s)
status=0
DBUS_SESSION_BUS_ADDRESS="unix:path=$stage/bus" timeout 45 \
  sh -c 'trap "" ALRM; exec "$1" "$2"' sh "$editor" "$stage/poznamky.ini" || status=$?
took=$(( $(date +%s) - begin ))
echo "kalmora-editor under a bus that never answers, SIGALRM ignored: status $status after $took s"
[ "$status" -ne 124 ] || fail "it ran on past 45 s"
[ "$status" -eq 142 ] || fail "status $status: it did not end at its own bound"
# The window tells the user that the desktop did not answer within 30 s.
[ "$took" -ge 29 ] && [ "$took" -le 33 ] || fail "it ended after $took s, not at 30 s"
echo PASS
