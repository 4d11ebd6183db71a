#!/bin/sh
# kalmora --ics --alarm imported by khal, a calendar program that reads
# RFC 5545 strictly: every event is taken, and khal lists the days' name
# days and notes as the events' titles and descriptions.
#   khal_import_test.sh KALMORA DATA
. "$(dirname "$0")/../../testing/preamble.sh"
kalmora=$1
data=$2
command -v khal >/dev/null || skip "khal is not installed"
export HOME="$stage" XDG_CONFIG_HOME="$stage/config" XDG_DATA_HOME="$stage/data"
folder=$stage/work
ship_files "$folder"
# Every day's note, so that every name-day event carries an alarm.
printf '0\n0\nZalít "kytky" \\ hned\n-1\n' > "$folder/poznamky.ini"
mkdir -p "$stage/calendar"
cat > "$stage/khal.conf" <<END
[calendars]
[[kalmora]]
path = $stage/calendar
type = calendar
[locale]
timeformat = %H:%M
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M
[sqlite]
path = $stage/khal.db
END
khal() { timeout 60 env khal -c "$stage/khal.conf" "$@"; }

timeout 10 "$kalmora" --folder "$folder" --ics 3 --alarm 6h > "$stage/k.ics" || fail "--ics"
khal import --batch -a kalmora "$stage/k.ics" || fail "khal did not import it"
events=$(grep -c '^BEGIN:VEVENT' "$stage/k.ics")
[ "$(ls "$stage/calendar" | wc -l)" -eq "$events" ] || fail "not every event was imported"

# The first of the three days is two days ago; its name day from the file.
first=$(date -d '-2 days' +%Y-%m-%d)
line=$(( ($(date -d "$first" +%-m) - 1) * 31 + $(date -d "$first" +%-d) ))
name=$(sed -n "${line}p" "$data/svatky.ini")
khal list --format '{start-date} {title} | {description}' "$first" 1d > "$stage/listed"
grep -qxF "$first Svátek: $name | Zalít \"kytky\" \\ hned" "$stage/listed" ||
  fail "khal lists: $(cat "$stage/listed")"
echo PASS
