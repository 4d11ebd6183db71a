#!/bin/sh
# Another local user who can read the working folder holds a lock on it, as
# `flock -s FOLDER sleep 600` does, or a start stopped while it held the lock
# alone: a start, its Reload and `kalmora --today` still finish, a reader at
# once beside another reader and after the bounded wait beside a writer; a
# first start, which writes the settings file, says in Czech that it cannot.
#   other_user_test.sh START_PROBE KALMORA DATA
# Exit status 77 where no other user can be had (not root, no setpriv).
. "$(dirname "$0")/../../testing/preamble.sh"
probe=$1
kalmora=$2
data=$3
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
  skip "another user needs root and setpriv"
fi
holder=""
on_exit '[ -z "$holder" ] || { kill -CONT "-$holder" && kill -TERM "-$holder"; } 2>/dev/null'
folder="$stage/work"
ship_files "$folder"
cd "$folder"
"$probe" >/dev/null || fail "first start"
cp setup.ini "$stage/setup.ini"

milliseconds() { echo $(( $(date +%s%N) / 1000000 )); }
# Runs a command with a bound; prints how long it took, in ms.
timed() {
  begin=$(milliseconds)
  timeout 20 "$@" >"$stage/out" 2>&1 || fail "$*: $(cat "$stage/out")"
  echo $(( $(milliseconds) - begin ))
}
# The holder is a process group of its own (flock and its sleep), stopped
# and ended as one.
hold() {
  setsid setpriv --reuid 54321 --regid 54321 --clear-groups flock "$1" "$folder" sleep 600 \
    </dev/null >/dev/null 2>&1 &
  holder=$!
  # Until the other user has it, for 10 s at most.
  for _ in $(seq 200); do
    flock -n -x "$folder" true || return 0
    sleep 0.05
  done
  fail "the other user did not take the lock"
}
release() {
  kill -CONT "-$holder" 2>/dev/null || true
  kill -TERM "-$holder"
  wait "$holder" 2>/dev/null || true
  holder=""
}

hold -s
today=$(timed "$kalmora" --folder . --today)
start=$(timed "$probe" --locale)
grep -q "^reloaded: 367 rows" "$stage/out" || fail "shared lock: $(cat "$stage/out")"
release
echo "another user's shared lock: --today $today ms, a start with its Reload $start ms"
[ "$today" -lt 1000 ] || fail "a reader waited ${today} ms for another reader"

hold -x
kill -STOP "-$holder"
today=$(timed "$kalmora" --folder . --today)
# A reader waits for a writer as long as the bound says, 2 seconds, and no
# longer: the slack is for a machine that is busy.
[ "$today" -ge 1900 ] && [ "$today" -lt 3500 ] ||
  fail "a reader beside a writer's lock waited $today ms, not the bound of 2000 ms"
start=$(timed "$probe" --locale)
grep -q "^reloaded: 367 rows" "$stage/out" || fail "exclusive lock: $(cat "$stage/out")"
# A first start writes the settings file, and never without the lock: it
# says so in Czech and writes nothing.
rm setup.ini
begin=$(milliseconds)
status=0
timeout 20 "$probe" >"$stage/out" 2>&1 || status=$?
first=$(( $(milliseconds) - begin ))
[ "$status" -eq 1 ] || fail "a first start beside the lock: status $status: $(cat "$stage/out")"
grep -q "^Soubor nastavení nelze vytvořit: složku .* právě používá jiný program; zkuste to znovu" \
  "$stage/out" || fail "a first start beside the lock said: $(cat "$stage/out")"
[ ! -e setup.ini ] || fail "a first start beside the lock wrote the settings file"
release
timed "$probe" >/dev/null
echo "a stopped start's exclusive lock: --today $today ms, a start with its Reload $start ms, a first start refused after $first ms"
cmp -s setup.ini "$stage/setup.ini" || fail "the settings file made after the lock differs"
[ "$(ls -A | tr '\n' ' ')" = "poznamky.ini setup.ini svatky.ini " ] || fail "left $(ls -A)"
echo PASS
