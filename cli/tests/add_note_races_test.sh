#!/bin/sh
# kalmora --add racing what else writes the notes file, on one kind of file
# system (folder: the temporary folder's own, tmpfs, vfat and exfat through
# FUSE). Each race counts, per round, the notes an add reported as added but
# that are gone, the editor saves that are gone, the old notes that are gone
# and the refusals; anything lost fails the test, and every refusal must be
# status 1 with a Czech line.
#   in-place:  an editor that truncates the file, pauses 0.3 s and writes
#              (as `cat >` and nano do), an add starting during the pause
#   rename:    an editor that saves by renaming a new file over the notes,
#              while the add's renames are slowed by 0.5 s with strace (only
#              where the file system can exchange two names: ext4, tmpfs)
#   lock -x/-s: 10 adds at once while another user holds the folder's lock
#   closed:    10 adds at once, and one killed, in a folder its owner
#              cannot open (mode 0300)
# Needs root to mount and to be another user; status 77 where it cannot.
#   add_note_races_test.sh KALMORA KIND [ROUNDS]
. "$(dirname "$0")/../../testing/preamble.sh"
kalmora=$1
kind=$2
rounds=${3:-6}
context=$kind
[ "$(id -u)" -eq 0 ] || skip "the races need root"
base=$stage
fs=$base/fs
holder=""
on_exit '[ -z "$holder" ] || kill -TERM "-$holder" 2>/dev/null'
file_system "$kind" "$fs"
cp "$kalmora" "$base/kalmora"
chmod 755 "$base/kalmora"
kalmora=$base/kalmora
failures=""
cd "$fs"

# The notes before a round: 200 of them, each text its own.
old_notes() {
  awk 'BEGIN { for (i = 0; i < 200; i++) printf "%d\r\n%d\r\nStará %d\r\n", i % 12 + 1, i % 28 + 1, i;
               printf "-1\r\nVysvětlení\r\n" }'
}
# The same with one more note, as an editor saves it: "-1" ends the list.
with_note() { old_notes | sed "s/^-1\r\$/1\r\n1\r\n$1\r\n-1\r/"; }

lost_notes=0 lost_saves=0 lost_old=0 refused=0
has_line() { tr -d '\r' < poznamky.ini | grep -qxF "$1"; }
# In the file, or in a conflict copy that an add kept and the next load
# merges (add_note_saver_race_test.sh tests the merge).
is_kept() { cat poznamky.ini poznamky.kalmora-conflict-*.ini 2>/dev/null | tr -d '\r' | grep -qxF "$1"; }
# Checks a round's file: every old note, the editor's save (when given) and
# the add's note (unless it was refused) are in it.
check_round() { # ADD_STATUS ADD_NOTE EDITOR_NOTE ERR
  if [ "$1" -ne 0 ]; then
    [ "$1" -eq 1 ] || fail "an add gave status $1: $(cat "$4")"
    [ "$(wc -l < "$4")" -ge 1 ] && head -n 1 "$4" | grep -q '^Poznámku nelze přidat: ' ||
      fail "a refusal said: $(cat "$4")"
    refused=$((refused + 1))
  elif ! has_line "$2"; then
    lost_notes=$((lost_notes + 1))
  fi
  if [ -n "$3" ] && ! is_kept "$3"; then lost_saves=$((lost_saves + 1)); fi
  rm -f poznamky.kalmora-conflict-*.ini
  if [ "$(grep -ca '^Stará ' poznamky.ini)" -ne 200 ]; then lost_old=$((lost_old + 1)); fi
  return 0
}
report() { # RACE ROUNDS
  echo "$kind $1: $2 rounds, notes lost $lost_notes, editor saves lost $lost_saves, rounds with old notes lost $lost_old, refusals $refused"
  [ $((lost_notes + lost_saves + lost_old)) -eq 0 ] || failures="$failures $1"
  lost_notes=0 lost_saves=0 lost_old=0 refused=0
}

# An editor saving in place: the file is emptied when the editor opens it
# and written 0.3 s later; the add starts 0.1 s into the pause. Not on
# fusefat, which cannot write a file it has emptied (EPERM) at all.
i=0
[ "$kind" = vfat ] && i=$rounds && echo "$kind in-place: not run (fusefat cannot rewrite a file in place)"
while [ "$i" -lt "$rounds" ]; do
  i=$((i + 1))
  rm -f poznamky.ini && old_notes > poznamky.ini
  with_note "Editor $i" > "$base/saved.ini"
  (sleep 0.3; cat "$base/saved.ini") > poznamky.ini &
  editor=$!
  sleep 0.1
  status=0
  timeout 20 "$kalmora" --folder . --add 2.2. "Přidaná $i" 2>"$base/err" || status=$?
  wait "$editor" || true
  check_round "$status" "Přidaná $i" "Editor $i" "$base/err"
done
[ "$kind" = vfat ] || report in-place "$rounds"

# An editor saving by rename, the moment the add has written its temporary,
# while each rename of the add waits 0.5 s before it happens.
if command -v strace >/dev/null && { [ "$kind" = folder ] || [ "$kind" = tmpfs ]; }; then
  i=0
  while [ "$i" -lt "$rounds" ]; do
    i=$((i + 1))
    old_notes > poznamky.ini
    with_note "Editor $i" > "$base/saved.ini"
    (
      for _ in $(seq 400); do
        ls -A | grep -q '^~syncthing~poznamky\.ini\.kalmora-[0-9]\.tmp$' && break
        sleep 0.005
      done
      cp "$base/saved.ini" .editor-save && mv -f .editor-save poznamky.ini
    ) &
    editor=$!
    status=0
    # LeakSanitizer, in a sanitizer build, cannot work under strace.
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
      timeout 30 strace -f -o /dev/null -e trace=rename,renameat,renameat2 \
        -e inject=rename,renameat,renameat2:delay_enter=500000 \
        "$kalmora" --folder . --add 2.2. "Přidaná $i" 2>"$base/err" || status=$?
    wait "$editor" || true
    check_round "$status" "Přidaná $i" "Editor $i" "$base/err"
  done
  report rename "$rounds"
else
  echo "$kind rename: not run (no strace, or a file system that cannot exchange two names)"
fi

# Ten adds at once while another user holds the folder's lock for 3 s.
other=54330
if command -v setpriv >/dev/null && { [ "$kind" = folder ] || [ "$kind" = tmpfs ]; }; then
  for lock in -x -s; do
    old_notes > poznamky.ini
    chmod 755 .
    setsid setpriv --reuid $other --regid $other --clear-groups flock "$lock" . sleep 3 \
      </dev/null >/dev/null 2>&1 &
    holder=$!
    for _ in $(seq 500); do flock -n -x . true || break; sleep 0.02; done
    ! flock -n -x . true || fail "the other user did not take the lock"
    n=0
    while [ "$n" -lt 10 ]; do
      n=$((n + 1))
      (status=0; timeout 20 "$kalmora" --folder . --add 3.3. "Souběh $n" 2>"$base/err$n" || status=$?
       echo "$status" > "$base/status$n") &
    done
    wait
    holder=""
    n=0
    while [ "$n" -lt 10 ]; do
      n=$((n + 1))
      check_round "$(cat "$base/status$n")" "Souběh $n" "" "$base/err$n"
    done
    report "lock $lock" 10
  done
else
  echo "$kind lock: not run (no other user on this file system)"
fi

# Ten adds at once, then five killed while they may hold the lock, then one
# more, by the owner of a folder that they may write but not open.
if command -v setpriv >/dev/null && { [ "$kind" = folder ] || [ "$kind" = tmpfs ]; }; then
  mkdir closed
  old_notes > closed/poznamky.ini
  chown -R $other:$other closed
  chmod 300 closed
  as_other="setpriv --reuid $other --regid $other --clear-groups"
  n=0
  while [ "$n" -lt 10 ]; do
    n=$((n + 1))
    (cd closed && status=0 && timeout 20 $as_other "$kalmora" --folder . --add 4.4. "Zavřená $n" \
       2>"$base/err$n" || status=$?; echo "$status" > "$base/status$n") &
  done
  wait
  for delay in 0.001 0.002 0.003 0.005 0.008; do
    (cd closed && exec $as_other "$kalmora" --folder . --add 4.4. "Zabitá" 2>/dev/null) &
    sleep "$delay"
    kill -9 $! 2>/dev/null || true
    wait
  done
  status=0
  (cd closed && timeout 20 $as_other "$kalmora" --folder . --add 4.4. "Po zabité") 2>"$base/err11" || status=$?
  cd closed
  n=0
  while [ "$n" -lt 10 ]; do
    n=$((n + 1))
    check_round "$(cat "$base/status$n")" "Zavřená $n" "" "$base/err$n"
  done
  check_round "$status" "Po zabité" "" "$base/err11"
  [ "$status" -eq 0 ] || failures="$failures closed-after-kill"
  cd ..
  report closed 11
  chmod 700 closed
else
  echo "$kind closed: not run (no other user on this file system)"
fi

[ -z "$failures" ] || fail "lost in:$failures"
echo PASS
