#!/bin/sh
# kalmora --vdir synced by vdirsyncer to a CalDAV server (Radicale on
# 127.0.0.1): the server then holds the events of --ics, each under its UID;
# after one added note and a sync again, exactly one event is gone and one
# new (the day's UID is made from its texts), and every other event keeps
# its ETag, unchanged on the server.
#   caldav_round_trip_test.sh KALMORA DATA
. "$(dirname "$0")/../../testing/preamble.sh"
kalmora=$1
data=$2
command -v radicale >/dev/null || skip "radicale is not installed"
command -v vdirsyncer >/dev/null || skip "vdirsyncer is not installed"
python=/usr/bin/python3

export HOME="$stage/home" XDG_CONFIG_HOME="$stage/home/.config" XDG_DATA_HOME="$stage/home/.local/share"
export XDG_CACHE_HOME="$stage/home/.cache" XDG_RUNTIME_DIR="$stage/runtime" TZ=Europe/Prague
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
folder="$stage/kalmora"
ship_files "$folder"
vdir="$stage/kalendar"

start_radicale
url="http://127.0.0.1:$port/uzivatel/kalmora/"

# The server's calendar, read by a CalDAV request of its own: METHOD URL,
# bounded. MKCALENDAR makes it; EVENTS prints "UID ETAG SUMMARY" a line.
request() {
  $python - "$@" <<'END'
import sys, urllib.request, xml.etree.ElementTree as tree
import icalendar
method, url = sys.argv[1], sys.argv[2]
headers, body = {"Content-Type": "application/xml"}, None
if method == "EVENTS":
    method, headers["Depth"] = "REPORT", "1"
    body = (b'<?xml version="1.0"?><C:calendar-query xmlns:D="DAV:" '
            b'xmlns:C="urn:ietf:params:xml:ns:caldav"><D:prop><D:getetag/><C:calendar-data/>'
            b'</D:prop><C:filter><C:comp-filter name="VCALENDAR"/></C:filter></C:calendar-query>')
req = urllib.request.Request(url, data=body, method=method, headers=headers)
req.add_header("Authorization", "Basic dXppdmF0ZWw6eA==")  # uzivatel:x
with urllib.request.urlopen(req, timeout=10) as answer:
    if method != "REPORT":
        print(answer.status)
        sys.exit()
    for response in tree.fromstring(answer.read()).iter("{DAV:}response"):
        etag = response.findtext(".//{DAV:}getetag")
        data = response.findtext(".//{urn:ietf:params:xml:ns:caldav}calendar-data")
        for event in icalendar.Calendar.from_ical(data).walk("VEVENT"):
            print(event["UID"], etag, str(event["SUMMARY"]).replace(" ", "_"))
END
}
for wait in $(seq 100); do
  request GET "http://127.0.0.1:$port/" >/dev/null 2>&1 && break
  [ "$wait" -lt 100 ] || fail "Radicale did not answer within 10 s: $(cat "$stage/radicale.log")"
  sleep 0.1
done
request MKCALENDAR "$url" >/dev/null || fail "no calendar made"

mkdir -p "$XDG_CONFIG_HOME/vdirsyncer"
cat > "$XDG_CONFIG_HOME/vdirsyncer/config" <<END
[general]
status_path = "$stage/vdirsyncer-status/"

[pair kalmora]
a = "kalmora_vdir"
b = "kalmora_server"
collections = null
conflict_resolution = "a wins"

[storage kalmora_vdir]
type = "filesystem"
path = "$vdir/"
fileext = ".ics"

[storage kalmora_server]
type = "caldav"
url = "$url"
username = "uzivatel"
password = "x"
END

# UID and summary of each event of --ics, as python3-icalendar reads them.
ics_events() {
  timeout 10 "$kalmora" --folder "$folder" --ics 40 | $python -c '
import sys, icalendar
for event in icalendar.Calendar.from_ical(sys.stdin.read()).walk("VEVENT"):
    print(event["UID"], str(event["SUMMARY"]).replace(" ", "_"))' | sort
}
sync() {
  timeout 10 "$kalmora" --folder "$folder" --vdir "$vdir" 40 || fail "kalmora --vdir"
  timeout 60 vdirsyncer sync > "$stage/sync.log" 2>&1 || fail "vdirsyncer sync: $(cat "$stage/sync.log")"
  request EVENTS "$url" | sort > "$stage/server.$1"
  cut -d' ' -f1,3 "$stage/server.$1" > "$stage/server-events.$1"
  ics_events > "$stage/ics.$1"
  cmp -s "$stage/server-events.$1" "$stage/ics.$1" ||
    fail "the server's events are not those of --ics: $(diff "$stage/ics.$1" "$stage/server-events.$1")"
}
timeout 10 "$kalmora" --folder "$folder" --vdir "$vdir" 40 >/dev/null || fail "kalmora --vdir"
yes | timeout 60 vdirsyncer discover kalmora > "$stage/discover.log" 2>&1 ||
  fail "vdirsyncer discover: $(cat "$stage/discover.log")"
sync first
echo "events on the server after the first sync: $(wc -l < "$stage/server.first")"
[ "$(wc -l < "$stage/server.first")" -gt 30 ] || fail "too few events on the server"

timeout 10 "$kalmora" --folder "$folder" --add "$(date -d '+5 days' +%-d.%-m.)" "Narozeniny Jany" >/dev/null ||
  fail "kalmora --add"
sync second
gone=$(comm -23 "$stage/server.first" "$stage/server.second" | wc -l)
came=$(comm -13 "$stage/server.first" "$stage/server.second" | wc -l)
echo "after one added note: $gone event(s) gone, $came new, the rest with the same ETag"
[ "$gone" -eq 1 ] && [ "$came" -eq 1 ] || fail "not one event replaced: $(diff "$stage/server.first" "$stage/server.second")"
comm -13 "$stage/server.first" "$stage/server.second" | grep -q "^$(date -d '+5 days' +%F)-" ||
  fail "the new event is not on the noted day"
echo "ok"
