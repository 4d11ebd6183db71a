#!/bin/sh
# kalmora --add where the file system grants no lease (refused here by
# strace), so that the add looks at every process's open files, while a
# FUSE mount of the test's own has stopped answering and a process holds a
# file of it open for writing: a look at that file's status would wait for
# good. The add must end within its bound, with the note added, and print
# how long it took. Needs root, /dev/fuse and strace; status 77 where it
# cannot.
#   add_note_beside_a_stalled_mount_test.sh KALMORA STALLING_FS
. "$(dirname "$0")/../../testing/preamble.sh"
kalmora=$1
stalling=$2
[ "$(id -u)" -eq 0 ] || skip "mounting needs root"
[ -e /dev/fuse ] || skip "no /dev/fuse"
command -v fusermount3 >/dev/null || skip "fusermount3 is not installed"
command -v strace >/dev/null || skip "strace is not installed"

mount=$stage/stalled
mkdir "$mount" "$stage/notes"
"$stalling" "$mount" >/dev/null 2>&1 &
fs=$!
on_exit "kill -KILL $fs; fusermount3 -uz '$mount'"
for _ in $(seq 50); do
  [ -e "$mount/file" ] && break
  sleep 0.1
done
[ -e "$mount/file" ] || fail "the stalling file system did not mount"
sleep 600 7<>"$mount/file" &
holder=$!
on_exit "kill -KILL $holder"
for _ in $(seq 50); do
  [ "$(readlink "/proc/$holder/fd/7")" = "$mount/file" ] && break
  sleep 0.1
done
[ "$(readlink "/proc/$holder/fd/7")" = "$mount/file" ] || fail "the file was not opened"
kill -USR1 "$fs"
# The mount stops answering once the signal is handled: a look at the held
# file's status then waits.
stalled=no
for _ in $(seq 10); do
  if ! timeout -s KILL 1 stat -L "/proc/$holder/fd/7" >/dev/null 2>&1; then
    stalled=yes
    break
  fi
  sleep 0.1
done
[ "$stalled" = yes ] || fail "the file system still answers"

printf -- '-1\n' > "$stage/notes/poznamky.ini"
start=$(date +%s%N)
status=0
# LeakSanitizer, in a sanitizer build, cannot work under strace.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" timeout -s KILL 20 strace -f --seccomp-bpf -o /dev/null -e trace=fcntl -e inject=fcntl:error=EINVAL \
  "$kalmora" --folder "$stage/notes" --add 1.1. "Vedle zaseklého disku" 2>"$stage/err" || status=$?
took=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$status" -ne 137 ] || fail "the add did not end within 20 s"
[ "$status" -eq 0 ] || fail "the add failed with status $status: $(cat "$stage/err")"
grep -q '^Vedle zaseklého disku$' "$stage/notes/poznamky.ini" || fail "the note is not in the file"
[ "$took" -lt 10000 ] || fail "the add took $took ms"
echo "the add beside the stalled mount took $took ms"
