#!/bin/sh
# Two contacts on a CardDAV server (Radicale on 127.0.0.1), synced by
# vdirsyncer into lide/ and shown by kalmora --list; then a birthday changed
# on the server, synced again, is seen at the next run.
#   carddav_round_trip_test.sh KALMORA DATA
. "$(dirname "$0")/../../testing/preamble.sh"
kalmora=$1
data=$2
command -v radicale >/dev/null || skip "radicale is not installed"
command -v vdirsyncer >/dev/null || skip "vdirsyncer is not installed"
python=/usr/bin/python3

export HOME="$stage/home" XDG_CONFIG_HOME="$stage/home/.config" XDG_DATA_HOME="$stage/home/.local/share"
export XDG_CACHE_HOME="$stage/home/.cache" XDG_RUNTIME_DIR="$stage/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
folder="$stage/kalmora"
ship_files "$folder"
mkdir -m 700 "$folder/lide"

start_radicale
url="http://127.0.0.1:$port/uzivatel/kontakty/"

# An HTTP request to the server, bounded: METHOD URL [BODY-FILE].
request() {
  $python - "$@" <<'END'
import sys, urllib.request
method, url = sys.argv[1], sys.argv[2]
body = open(sys.argv[3], "rb").read() if len(sys.argv) > 3 else None
headers = {"Content-Type": "text/vcard; charset=utf-8"} if body else {}
if method == "MKCOL":
    headers = {"Content-Type": "application/xml"}
    body = (b'<?xml version="1.0"?><mkcol xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">'
            b'<set><prop><resourcetype><collection/><C:addressbook/></resourcetype></prop></set></mkcol>')
req = urllib.request.Request(url, data=body, method=method, headers=headers)
req.add_header("Authorization", "Basic dXppdmF0ZWw6eA==")  # uzivatel:x
print(urllib.request.urlopen(req, timeout=10).status)
END
}
for wait in $(seq 100); do
  request GET "http://127.0.0.1:$port/" >/dev/null 2>&1 && break
  [ "$wait" -lt 100 ] || fail "Radicale did not answer within 10 s: $(cat "$stage/radicale.log")"
  sleep 0.1
done
request MKCOL "$url" >/dev/null || fail "no address book made"

# Dates from today, as the list shows them, and the name day of one of them.
day_in() { date -d "+$1 days" +%-d.%-m.; }
year_in() { date -d "+$1 days" +%Y; }
name_day_in() {
  line=$(( ($(date -d "+$1 days" +%-m) - 1) * 31 + $(date -d "+$1 days" +%-d) ))
  sed -n "${line}p" "$data/svatky.ini" | cut -d, -f1
}
offset=3
while name=$(name_day_in $offset); [ -z "$name" ] || echo "$name" | grep -q ' '; do
  offset=$((offset + 1))
done

card() {  # UID GIVEN FAMILY [BDAY]
  printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%s\r\nN:%s;%s;;;\r\nFN:%s %s\r\n' "$1" "$3" "$2" "$2" "$3"
  [ -z "${4:-}" ] || printf 'BDAY:%s\r\n' "$4"
  printf 'END:VCARD\r\n'
}
card petr Petr Novák "1980-$(date -d '+2 days' +%m-%d)" > "$stage/petr.vcf"
card druha "$name" Dvořáková > "$stage/druha.vcf"
request PUT "${url}petr.vcf" "$stage/petr.vcf" >/dev/null || fail "PUT petr"
request PUT "${url}druha.vcf" "$stage/druha.vcf" >/dev/null || fail "PUT druha"

mkdir -p "$XDG_CONFIG_HOME/vdirsyncer"
cat > "$XDG_CONFIG_HOME/vdirsyncer/config" <<END
[general]
status_path = "$stage/vdirsyncer-status/"

[pair kontakty]
a = "kontakty_server"
b = "kontakty_lide"
collections = ["from a"]

[storage kontakty_server]
type = "carddav"
url = "http://127.0.0.1:$port/uzivatel/"
username = "uzivatel"
password = "x"

[storage kontakty_lide]
type = "filesystem"
path = "$folder/lide/"
fileext = ".vcf"
END
yes | timeout 60 vdirsyncer discover kontakty > "$stage/discover.log" 2>&1 ||
  fail "vdirsyncer discover: $(cat "$stage/discover.log")"
timeout 60 vdirsyncer sync > "$stage/sync.log" 2>&1 || fail "vdirsyncer sync: $(cat "$stage/sync.log")"
ls "$folder"/lide/*/*.vcf >/dev/null 2>&1 || fail "nothing synced into lide/: $(ls -R "$folder/lide")"

list() { timeout 10 "$kalmora" --folder "$folder" --list 12; }
list > "$stage/list"
echo "kalmora --list 12 after the first sync:"
cat "$stage/list"
age=$(( $(year_in 2) - 1980 ))
grep -q "^. *$(day_in 2) .*narozeniny: Petr Novák ($age)" "$stage/list" ||
  fail "no birthday on $(day_in 2)"
grep -q "^. *$(day_in $offset) .*svátek: $name Dvořáková" "$stage/list" ||
  fail "no name day of $name on $(day_in $offset)"

# The birthday moves on the server; the next sync brings it, the next run shows it.
card petr Petr Novák "1980-$(date -d '+5 days' +%m-%d)" > "$stage/petr.vcf"
request PUT "${url}petr.vcf" "$stage/petr.vcf" >/dev/null || fail "PUT the changed card"
timeout 60 vdirsyncer sync > "$stage/sync.log" 2>&1 || fail "the second sync: $(cat "$stage/sync.log")"
list > "$stage/list"
echo "kalmora --list 12 after the birthday moved:"
cat "$stage/list"
age=$(( $(year_in 5) - 1980 ))
grep -q "^. *$(day_in 5) .*narozeniny: Petr Novák ($age)" "$stage/list" ||
  fail "the moved birthday is not on $(day_in 5)"
! grep -q "^. *$(day_in 2) .*narozeniny" "$stage/list" || fail "the old birthday stayed"
echo "ok"
