#!/bin/sh
# kalmora --notify against a notification server of the test's own on a
# private session bus, which records every call: what the notification
# says for a table of coming notes, once a day unless a note is added, the
# action that opens the window, a server without actions, a server that
# never answers, a bus that never answers, and no bus at all.
#   notify_test.sh KALMORA DATA SERVER
. "$(dirname "$0")/../../testing/preamble.sh"
kalmora=$1
data=$2
server=$3
if [ "${4:-}" != on-bus ]; then
  command -v dbus-run-session >/dev/null || skip "dbus-run-session (dbus-daemon) is not installed"
  /usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null || skip "python3-gi is missing"
  status=0
  timeout 250 dbus-run-session -- sh "$0" "$kalmora" "$data" "$server" on-bus || status=$?
  exit "$status"
fi

export HOME="$stage" XDG_CONFIG_HOME="$stage/config" XDG_DATA_HOME="$stage/data"
export XDG_STATE_HOME="$stage/state" XDG_RUNTIME_DIR="$stage/run"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$XDG_RUNTIME_DIR"
folder=$stage/work
ship_files "$folder"
server_pid=""
on_exit '[ -z "$server_pid" ] || kill "$server_pid"'

start_server() {  # MODE
  [ -z "$server_pid" ] || kill "$server_pid"
  rm -f "$stage/ready" "$stage/calls"
  : > "$stage/calls"
  /usr/bin/python3 "$server" "$1" "$stage/calls" "$stage/ready" &
  server_pid=$!
  for _ in $(seq 100); do [ -e "$stage/ready" ] && return; sleep 0.1; done
  fail "the notification server did not start"
}
notify() {  # runs kalmora --notify; its status in $status, its errors in $stage/err
  status=0
  timeout 60 "$kalmora" --folder "$folder" --notify 2>"$stage/err" || status=$?
}
notifications() { grep -c '"method": "Notify"' "$stage/calls" || true; }
# The last notification as it arrived, checked field by field: the body is
# the argument.
last_notification_says() {  # BODY ACTIONS(yes|no)
  /usr/bin/python3 - "$stage/calls" "$1" "$2" <<'END' || fail "the notification: see above"
import json, sys
calls = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
app, replaces, icon, summary, body, actions, hints, timeout = \
    [c for c in calls if c["method"] == "Notify"][-1]["parameters"]
expected = (["default", "Otevřít Kalmoru", "open", "Otevřít Kalmoru"]
            if sys.argv[3] == "yes" else [])
checks = [(app, "Kalmora"), (replaces, 0), (icon, "kalmora"), (summary, "Co se blíží"),
          (body, sys.argv[2]), (actions, expected), (hints, {"desktop-entry": "cz.kalmora.Kalmora"}),
          (timeout, -1)]
for got, want in checks:
    if got != want:
        print(f"got {got!r}, expected {want!r}")
        sys.exit(1)
END
}

# A note N days from today, and that day in the notification's words, from
# a table of the test's own.
note() { printf '%s\n%s\n%s\n' "$(date -d "$1 days" +%-m)" "$(date -d "$1 days" +%-d)" "$2"; }
day_words() {
  case $(date -d "$1 days" +%u) in
    1) words="v pondělí" ;; 2) words="v úterý" ;; 3) words="ve středu" ;; 4) words="ve čtvrtek" ;;
    5) words="v pátek" ;; 6) words="v sobotu" ;; 7) words="v neděli" ;;
  esac
  printf '%s %s' "$words" "$(date -d "$1 days" +%-d.%-m.)"
}
nl='
'

notes() { { "$@"; printf -- '-1\n'; } > "$folder/poznamky.ini"; }
# What one run sends for the notes in the folder, the day's state forgotten.
run_says() {  # CASE EXPECTED-BODY ("" for nothing)
  context=$1
  rm -rf "$XDG_STATE_HOME"
  before=$(notifications)
  notify
  [ "$status" -eq 0 ] || fail "status $status: $(cat "$stage/err")"
  [ ! -s "$stage/err" ] || fail "it said: $(cat "$stage/err")"
  if [ -z "$2" ]; then
    [ "$(notifications)" -eq "$before" ] || fail "a notification with nothing coming"
    [ ! -e "$XDG_STATE_HOME" ] || fail "state kept for nothing"
  else
    [ "$(notifications)" -eq $((before + 1)) ] || fail "not one notification"
    last_notification_says "$2" yes
  fi
  context=""
}

start_server actions
# The default settings watch 12 rows: two past days, today, nine ahead.
notes note 10 "Pozdě"
run_says nothing-coming ""
notes note 0 "Porada & <b>oběd</b>"
run_says today "dnes: Porada &amp; &lt;b&gt;oběd&lt;/b&gt;"  # the server reads markup
notes note 1 "Kino"
run_says tomorrow "zítra: Kino"
notes note 7 "Oslava"
run_says in-7-days "$(day_words 7): Oslava"
notes eval 'note 9 "Poslední"; note 10 "Pozdě"'
run_says last-watched-row "$(day_words 9): Poslední"
notes note -1 "Včera"
run_says yesterday "včera: Včera"
notes printf '0\n0\nDenně\n'
every=""
for offset in 2 3 4 5; do every="$every${nl}$(day_words $offset): Denně"; done
run_says many-notes "předevčírem: Denně${nl}včera: Denně${nl}dnes: Denně${nl}zítra: Denně$every${nl}a další (4) v Kalmoře"

# A contact's birthday tomorrow, after a note of that day.
mkdir "$folder/lide"
printf 'BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Petr Novák\r\nBDAY:%s\r\nEND:VCARD\r\n' \
  "$(date -d '1 day' +%Y%m%d | sed 's/^..../1980/')" > "$folder/lide/kontakty.vcf"
notes note 1 "Dort"
run_says a-contact "zítra: Dort | narozeniny: Petr Novák ($(( $(date -d '1 day' +%Y) - 1980 )))"
rm -r "$folder/lide"

# Once a day: the same again says nothing; a new note says it all again.
notes note 1 "Kino"
run_says once-a-day "zítra: Kino"
[ "$(ls "$XDG_STATE_HOME/kalmora" | wc -l)" -eq 1 ] || fail "no state in \$XDG_STATE_HOME/kalmora"
[ "$(ls -A "$folder")" = "$(printf 'poznamky.ini\nsvatky.ini')" ] || fail "written in the folder"
notify
[ "$status" -eq 0 ] && [ "$(notifications)" -eq 8 ] || fail "a second run the same day sent again"
timeout 10 "$kalmora" --folder "$folder" --add "$(date -d '2 days' +%-d.%-m.)" "Divadlo" ||
  fail "--add"
notify
[ "$(notifications)" -eq 9 ] || fail "a new note was not told"
last_notification_says "zítra: Kino${nl}$(day_words 2): Divadlo" yes

# A server without actions: no action, and the body's text as it is.
start_server plain
rm -rf "$XDG_STATE_HOME"
notes note 0 "A & <b>"
notify
[ "$status" -eq 0 ] || fail "plain server: status $status"
last_notification_says "dnes: A & <b>" no

# The action opens the window: the command runs again on the folder,
# which, without a display, says so on standard error.
start_server act
rm -rf "$XDG_STATE_HOME"
notify
[ "$status" -eq 0 ] || fail "action: status $status"
for _ in $(seq 100); do [ -s "$stage/err" ] && break; sleep 0.1; done
grep -q . "$stage/err" || fail "the action started nothing"
echo "the action's window: $(head -n 1 "$stage/err")"

# A server that takes the name and never answers: one Czech line, bounded.
start_server silent
rm -rf "$XDG_STATE_HOME"
begin=$(date +%s)
notify
took=$(( $(date +%s) - begin ))
[ "$status" -eq 1 ] || fail "silent server: status $status"
[ "$(cat "$stage/err")" = "kalmora: oznámení nelze poslat: služba oznámení neodpovídá" ] ||
  fail "silent server: $(cat "$stage/err")"
[ "$took" -le 25 ] || fail "silent server: $took s"
[ ! -e "$XDG_STATE_HOME" ] || fail "state kept for a notification not shown"
echo "a server that never answers: status 1 after $took s"
kill "$server_pid"
server_pid=""

# No session bus at all.
status=0
env -u DBUS_SESSION_BUS_ADDRESS timeout 60 "$kalmora" --folder "$folder" --notify 2>"$stage/err" ||
  status=$?
[ "$status" -eq 1 ] || fail "no bus: status $status"
[ "$(cat "$stage/err")" = \
  "kalmora: oznámení nelze poslat: sezení nemá sběrnici D-Bus (DBUS_SESSION_BUS_ADDRESS)" ] ||
  fail "no bus: $(cat "$stage/err")"

# A bus that takes the connection and never answers.
/usr/bin/python3 -c '
import socket, sys, time
bus = socket.socket(socket.AF_UNIX)
bus.bind(sys.argv[1])
bus.listen(16)  # connections are taken, never accepted
time.sleep(120)' "$stage/mute-bus" &
server_pid=$!
for _ in $(seq 100); do [ -S "$stage/mute-bus" ] && break; sleep 0.05; done
begin=$(date +%s)
status=0
DBUS_SESSION_BUS_ADDRESS="unix:path=$stage/mute-bus" timeout 60 "$kalmora" --folder "$folder" \
  --notify 2>"$stage/err" || status=$?
took=$(( $(date +%s) - begin ))
[ "$status" -eq 1 ] || fail "mute bus: status $status"
[ "$(cat "$stage/err")" = "kalmora: oznámení nelze poslat: sběrnice sezení (D-Bus) neodpovídá" ] ||
  fail "mute bus: $(cat "$stage/err")"
echo "a bus that never answers: status 1 after $took s"
echo PASS
