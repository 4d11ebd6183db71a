#!/bin/sh
# Another local user's start, on the same X display and for the same
# working folder, never reaches the user's open window and is never held up
# by it: with a runtime folder of its own, or with the user's (which it
# cannot enter), it shows a window of its own at once. Nor can it answer for
# the user's window: in a runtime folder that both may write (mode 1777) it
# made kalmora/ first, with a socket that says "raised"; the user's start
# does not ask it and shows its window. Handed the other user's runtime
# folder, the user's start makes nothing in it.
#   with_window_manager.sh other_user_window_test.sh KALMORA DATA
# Exit status 77 where no other user can be had (not root, no setpriv).
. "$(dirname "$0")/../../testing/preamble.sh"
kalmora=$1
data=$2
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
  skip "another user needs root and setpriv"
fi
. "$(dirname "$0")/window_keys.sh"
other=54321
# A build inside a folder only its owner may enter (a checkout in mktemp -d)
# cannot be started by another user at all.
setpriv --reuid "$other" --regid "$other" --clear-groups test -x "$kalmora" ||
  skip "user $other cannot reach $kalmora"
ship_files "$stage/work"
ship_files "$stage/third"
"$testing/settings-file" "$stage/work/setup.ini"
"$testing/settings-file" "$stage/third/setup.ini"
chmod 644 "$stage"/work/* "$stage"/third/*
mkdir -p "$stage/other-home" && chown "$other:$other" "$stage/other-home"
cp "${XAUTHORITY:?}" "$stage/other-xauth" && chown "$other" "$stage/other-xauth"
cd "$stage"

start_window --folder work
mine=$pid

# As the other user, with the runtime folder given: a window of its own
# within the bound.
as_other() {
  setpriv --reuid "$other" --regid "$other" --clear-groups env HOME="$stage/other-home" \
    XDG_CONFIG_HOME="$stage/other-home/.config" XDG_CACHE_HOME="$stage/other-home/.cache" \
    XAUTHORITY="$stage/other-xauth" XDG_RUNTIME_DIR="$1" "$kalmora" --folder work &
  pid=$!
  on_exit "kill $pid 2>/dev/null"
}
mkdir -m 700 "$stage/other-run" && chown "$other" "$stage/other-run"
for runtime in "$stage/other-run" "$XDG_RUNTIME_DIR"; do
  context="the other user's XDG_RUNTIME_DIR=$runtime"
  begin=$(milliseconds)
  as_other "$runtime"
  for wait in $(seq 200); do
    [ "$(windows_of "$pid")" -eq 0 ] || break
    kill -0 "$pid" 2>/dev/null || fail "ended without a window"
    sleep 0.1
  done
  took=$(( $(milliseconds) - begin ))
  [ "$(windows_of "$pid")" -eq 1 ] || fail "no window of its own within 20 s"
  [ "$(windows_of "$mine")" -eq 1 ] || fail "the user's window: $(wmctrl -lp)"
  echo "$context: a window of its own after $took ms"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done

context="a kalmora/ of the other user's in a shared runtime folder"
mkdir -m 1777 "$stage/shared-run"
identity=$(stat -L -c '%d %i' third)
name=$(printf 'window-%x-%x' $identity)
setpriv --reuid "$other" --regid "$other" --clear-groups /usr/bin/python3 -c '
import os, socket, sys
os.mkdir(sys.argv[1] + "/kalmora"); os.chmod(sys.argv[1] + "/kalmora", 0o777)
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1] + "/kalmora/" + sys.argv[2]); server.listen(4)
open(sys.argv[1] + "/listening", "w").close()
while True:
    start, _ = server.accept()
    open(sys.argv[1] + "/asked", "w").close()
    start.sendall(b"raised\n"); start.close()
' "$stage/shared-run" "$name" &
listener=$!
on_exit "kill $listener"
for wait in $(seq 100); do [ -e "$stage/shared-run/listening" ] && break; sleep 0.1; done
[ -e "$stage/shared-run/listening" ] || fail "the other user's socket did not listen"
XDG_RUNTIME_DIR="$stage/shared-run" start_window --folder third
[ ! -e "$stage/shared-run/asked" ] || fail "the user's start asked the other user's socket"
echo "$context: not asked, the user's window shows"

# The user's start handed the other user's runtime folder (as sudo -E
# hands it): a window of its own, and nothing made in that folder.
context="the user's start with the other user's XDG_RUNTIME_DIR"
mkdir -m 700 "$stage/handed-run" && chown "$other" "$stage/handed-run"
XDG_RUNTIME_DIR="$stage/handed-run" start_window --folder work
[ -z "$(ls -A "$stage/handed-run")" ] || fail "made $(ls -A "$stage/handed-run") there"
echo "$context: a window of its own, nothing made there"
echo PASS
