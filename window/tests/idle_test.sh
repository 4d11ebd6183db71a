#!/bin/sh
# Following the files, the contacts and the day costs no wake-up while
# nothing changes (nor does the window's own reading of the cards):
# once the window has settled, none of its threads wakes in 10 s of idling
# (Qt's pooled threads, which end on their own after a while, aside). A
# thread's wake-ups are its voluntary context switches.
#   with_window_manager.sh idle_test.sh KALMORA DATA
. "$(dirname "$0")/../../testing/preamble.sh"
kalmora=$1
data=$2
. "$(dirname "$0")/window_keys.sh"
ship_files "$stage/folder"
mkdir -p "$stage/folder/lide/osobni"
card() { printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:%s\r\nBDAY:19801228\r\nEND:VCARD\r\n' "$1"; }
card "Petr Novák" > "$stage/folder/lide/osobni/petr.vcf"
start_window --folder "$stage/folder"
# A sync saves the card again: the reload it brings is the last.
card "Petr Nový" > "$stage/folder/lide/osobni/.petr.tmp"
mv "$stage/folder/lide/osobni/.petr.tmp" "$stage/folder/lide/osobni/petr.vcf"
# Each thread's wake-ups so far, as "TID COUNT", but Qt's pooled ones.
wakeups() {
  for task in /proc/"$pid"/task/*; do
    [ "$(cat "$task/comm" 2>/dev/null)" = "Thread (pooled)" ] && continue
    echo "${task##*/} $(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null)"
  done
}
sleep 3
wakeups > "$stage/before"
sleep 10
wakeups > "$stage/after"
kill -0 "$pid" 2>/dev/null || fail "the window ended while idling"
woken=$(join "$stage/before" "$stage/after" | awk '$3 != $2 { print "thread " $1 ": " $3 - $2 }')
[ -z "$woken" ] || fail "wake-ups in 10 s of idling: $woken"
echo "no wake-up in 10 s of idling: $(wc -l < "$stage/after") threads"
