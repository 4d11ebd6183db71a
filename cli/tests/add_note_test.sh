#!/bin/sh
# kalmora --add on one kind of file system (folder: the temporary folder's
# own, tmpfs, vfat and exfat through FUSE): killed at random moments 100
# times, poznamky.ini is always the old or the new bytes, and the next add
# leaves no temporary; ten adds at once keep all ten notes; a full disk and
# (in a plain folder) a folder the user cannot write change nothing.
# Prints the counts it saw. Needs root to mount; status 77 where it cannot.
#   add_note_test.sh KALMORA DATA KIND
. "$(dirname "$0")/../../testing/preamble.sh"
kalmora=$1
data=$2
kind=$3
context=$kind
base=$stage
fs=$base/fs
file_system "$kind" "$fs"
mkdir "$base/scratch"

# A file big enough that writing it takes a while: 20,000 notes.
awk 'BEGIN { for (i = 0; i < 20000; i++) printf "%d\r\n%d\r\nPoznámka číslo %d\r\n", i % 12 + 1, i % 28 + 1, i;
             printf "-1\r\nVysvětlení\r\n" }' > "$fs/poznamky.ini"
cd "$fs"

# Where the file system cannot exchange two names, a kill may leave the
# notes moved aside for the moment before the new file took the name: the
# loads read them there, and the next add puts them back.
readable() { if [ -e poznamky.ini ]; then echo poznamky.ini; else echo '~poznamky.ini.kalmora-aside.tmp'; fi; }
old=0 new=0 during=0 aside=0
i=0
while [ "$i" -lt 100 ]; do
  i=$((i + 1))
  cp "$(readable)" "$base/prev.ini"
  cp "$(readable)" "$base/scratch/poznamky.ini"
  (cd "$base/scratch" && "$kalmora" --folder . --add 1.1. "Zabitá $i") || fail "add in the scratch folder"
  "$kalmora" --folder . --add 1.1. "Zabitá $i" 2>/dev/null &
  pid=$!
  sleep "$(awk -v seed="$i" 'BEGIN { srand(seed); printf "%.4f", rand() * 0.015 }')"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # A temporary left means the kill came while the note was being written.
  if ls -A | grep -q '^~syncthing~.*\.kalmora-[0-9]\.tmp$'; then during=$((during + 1)); fi
  [ -e poznamky.ini ] || aside=$((aside + 1))
  if cmp -s "$(readable)" "$base/scratch/poznamky.ini"; then
    new=$((new + 1))
  elif cmp -s "$(readable)" "$base/prev.ini"; then
    old=$((old + 1))
  else
    fail "kill $i left a file that is neither the old nor the new bytes"
  fi
done
"$kalmora" --folder . --add 2.2. "Po zabíjení" || fail "the add after the kills"
[ "$(ls -A | grep -c 'kalmora-[0-9]\.tmp$\|\.kalmora-aside' || true)" -eq 0 ] || fail "temporaries stay: $(ls -A)"

# Ten at once.
n=0
while [ "$n" -lt 10 ]; do
  n=$((n + 1))
  timeout 60 "$kalmora" --folder . --add 3.3. "Souběh $n" &
done
wait
[ "$(grep -c '^Souběh' poznamky.ini)" -eq 10 ] || fail "not all ten adds at once were kept"
cp "$data/svatky.ini" .
"$kalmora" --folder . --list 1 >/dev/null || fail "the file does not read after the adds"

# A full disk (not for a plain folder, which lies on the system's disk).
full=skipped
if [ "$kind" != folder ]; then
  dd if=/dev/zero of=filler bs=64k 2>/dev/null || true
  cp poznamky.ini "$base/before.ini"
  status=0
  "$kalmora" --folder . --add 4.4. "Plný disk" 2>"$base/err" || status=$?
  [ "$status" -eq 1 ] || fail "an add on a full disk gave status $status"
  grep -q "^Poznámku nelze přidat" "$base/err" || fail "full disk: $(cat "$base/err")"
  cmp -s poznamky.ini "$base/before.ini" || fail "a full disk changed the file"
  [ "$(ls -A | grep -c 'kalmora-[0-9]\.tmp$' || true)" -eq 0 ] || fail "a full disk left a temporary"
  full="$(head -n 1 "$base/err")"
  rm -f filler
fi

# A folder the user cannot write.
readonly=skipped
if [ "$kind" = folder ] && command -v setpriv >/dev/null; then
  cp "$kalmora" "$base/kalmora" && chmod 755 "$base" "$base/kalmora" && chmod 755 "$fs"
  # The user's own file, in a folder of root's.
  chown 54326:54326 poznamky.ini
  cp poznamky.ini "$base/before.ini"
  status=0
  setpriv --reuid 54326 --regid 54326 --clear-groups "$base/kalmora" --add 5.5. "Cizí" \
    2>"$base/err" || status=$?
  [ "$status" -eq 1 ] || fail "an add in a folder the user cannot write gave status $status"
  grep -q "nelze zapisovat" "$base/err" || fail "read-only folder: $(cat "$base/err")"
  cmp -s poznamky.ini "$base/before.ini" || fail "a read-only folder's file changed"
  readonly="$(head -n 1 "$base/err")"
fi
echo "$kind: 100 kills: $old left the old bytes, $new the new, $during came while writing, $aside left the notes aside; 10 at once kept"
echo "$kind: full disk: $full"
echo "$kind: folder not writable: $readonly"
echo PASS
