#!/bin/sh
# The kalmora command loads no Qt: no Qt or ICU library among those it needs,
# and with every library a Qt program loads shadowed by an empty file (which
# stops that Qt program), each text output prints what it prints otherwise.
#   without_qt_test.sh KALMORA DATA QT_PROGRAM
. "$(dirname "$0")/../../testing/preamble.sh"
kalmora=$1
data=$2
qt_program=$3
folder=$stage

if ldd "$kalmora" | grep -Ei 'libQt|libicu'; then fail "kalmora needs Qt"; fi

mkdir "$folder/shadow" "$folder/work"
for library in $(ldd "$qt_program" | awk '/libQt|libicu|libdouble-conversion|libpcre2-16|libzstd|libb2/ {print $1}'); do
  : > "$folder/shadow/$library"
done
[ -n "$(ls "$folder/shadow")" ] || fail "no library of Qt to shadow"
"$qt_program" >/dev/null || fail "the Qt program fails as it is"
if LD_LIBRARY_PATH="$folder/shadow" "$qt_program" >/dev/null 2>&1; then
  fail "the shadow does not stop a Qt program"
fi

cp "$data/svatky.ini" "$folder/work/"
printf '0\n0\nKaždý den\n-1\n' > "$folder/work/poznamky.ini"
cd "$folder/work"
for request in "--folder . --today" "--folder . --find jan" "--folder . --list 5" \
               "--folder . --list 5 --tsv" "--folder . --ics 3" "--help" "--version"; do
  # shellcheck disable=SC2086 # the request's words are the arguments
  expected=$("$kalmora" $request | grep -v '^DTSTAMP:') || fail "$request"
  # shellcheck disable=SC2086
  shadowed=$(LD_LIBRARY_PATH="$folder/shadow" "$kalmora" $request | grep -v '^DTSTAMP:') ||
    fail "$request without Qt"
  [ "$shadowed" = "$expected" ] || fail "$request prints otherwise without Qt"
  [ -n "$shadowed" ] || fail "$request printed nothing"
done
echo PASS
