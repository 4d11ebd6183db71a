#!/bin/sh
# The text outputs as a status bar or a script runs them: no display, no
# window, nothing written; a wrong option is named on one line, status 2.
. "$(dirname "$0")/../../testing/preamble.sh"
kalmora=$1
data=$2
usage=$(cd "$(dirname "$0")" && pwd)/usage.txt
folder=$stage/work
ship_files "$folder"
cd "$folder"
bare() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kalmora" --folder . "$@"; }

today=$(bare --today) || fail "--today failed"
[ -n "$today" ] || fail "--today printed nothing"
[ "$(bare --list | wc -l)" -eq 367 ] || fail "--list"
bare --ics 3 | head -n 1 | grep -q '^BEGIN:VCALENDAR' || fail "--ics"
bare --find jan | grep -qx "24.6. Jan" || fail "--find jan"
bare --find JANA | grep -qx "24.5. Jana" || fail "--find JANA"
[ "$(ls -A)" = "$(printf 'poznamky.ini\nsvatky.ini')" ] || fail "files were written: $(ls -A)"

# A wrong option or argument: one line naming it, where the help is, status
# 2, nothing on standard output and nothing written.
wrong_usage() {  # EXPECTED-LINE ARGUMENT...
  expected=$1
  shift
  status=0
  timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kalmora" "$@" \
    >"$stage/out" 2>"$stage/err" || status=$?
  [ "$status" -eq 2 ] || fail "$*: status $status"
  [ ! -s "$stage/out" ] || fail "$*: wrote to standard output"
  printf '%s\nNápověda: kalmora --help\n' "$expected" | cmp -s - "$stage/err" ||
    fail "$*: $(cat "$stage/err")"
}
# A table: the line expected, then the arguments, separated by "|".
while IFS='|' read -r expected arguments; do
  # shellcheck disable=SC2086
  wrong_usage "$expected" $arguments
done <<'TABLE'
kalmora: neznámá volba --bogus|--bogus
kalmora: neznámá volba --bogus|--folder . -start --bogus
kalmora: neznámá volba --today-x|--today-x
kalmora: 30.2. není den v roce|--folder . --add 30.2. x
kalmora: --add: chybí text poznámky|--folder . --add 24.12.
kalmora: --add: nadbytečný argument den (text s mezerami patří do uvozovek)|--folder . --add 24.12. Štědrý den
kalmora: --list: abc není počet řádků|--folder . --list abc
kalmora: --list: nadbytečný argument 2|--folder . --list 1 2
kalmora: --tsv patří jen k --list|--folder . --ics --tsv
kalmora: --find: chybí hledaný text|--folder . --find
kalmora: --today: nadbytečný argument now|--folder . --today now
kalmora: --today patří na začátek (jen za --folder SLOŽKA)|--folder . -start --today
kalmora: --folder: chybí název složky|--folder
kalmora: --tsv patří na začátek (jen za --folder SLOŽKA)|--folder . -start --tsv
kalmora: --today: nadbytečný argument --tsv|--folder . --today --tsv
kalmora: --find: nadbytečný argument --tsv|--folder . --find a --tsv
kalmora: neznámá volba --bogus|--folder . --ics 3 --bogus
kalmora: --vdir: chybí složka, do které se mají události zapsat|--folder . --vdir
kalmora: --vdir: chybí složka, do které se mají události zapsat|--folder . --vdir --tsv
kalmora: --vdir: x není počet řádků|--folder . --vdir d x
kalmora: --vdir: nadbytečný argument 2|--folder . --vdir d 1 2
kalmora: --add: chybí datum a text poznámky|--folder . --add
kalmora: --disable-autostart: nadbytečný argument -start|--disable-autostart -start
kalmora: --folder je zadána dvakrát|--folder . --folder .
kalmora: --enable-autostart: nadbytečný argument now|--enable-autostart now
TABLE
wrong_usage "kalmora: --folder: chybí název složky" --folder "" --today
# A note whose text would act on a terminal is no note: the line says why
# without showing it, and the notes stay as they were.
for text in "$(printf 'a\033[2Jb')" "$(printf 'tab\tstop')" "$(printf 'c1 \302\233')"; do
  wrong_usage "kalmora: --add: text poznámky obsahuje řídicí znak" --folder . --add 1.1. "$text"
  [ "$(cat poznamky.ini)" = "-1" ] || fail "--add with a control character changed the notes"
done
# An argument is named as a terminal may show it.
wrong_usage "kalmora: neznámá volba --$(printf '\357\277\275')[2J" "$(printf -- '--\033[2J')"
help=$(bare --help) || fail "--help failed"
[ "$(printf '%s\n' "$help" | wc -l)" -gt 30 ] || fail "--help is not the whole usage"
# The usage, byte for byte as the literal copy beside this test, for
# --help and -h, with or without --folder.
for asked in "--help" "-h" "--folder . --help"; do
  # shellcheck disable=SC2086
  timeout 10 "$kalmora" $asked >"$stage/usage" || fail "$asked failed"
  cmp -s "$usage" "$stage/usage" || fail "$asked: $(diff "$usage" "$stage/usage")"
done
[ "$(ls -A)" = "$(printf 'poznamky.ini\nsvatky.ini')" ] || fail "files were written: $(ls -A)"

# A folder given from where the command starts is named from the root, and
# as given where the current folder is gone: a missing file's error says so.
mkdir -p "$stage/empty/sub" "$stage/gone"
root=$(cd "$stage" && pwd -P)
while IFS='|' read -r start given named; do
  status=0
  (cd "$start" && { [ "$start" != "$stage/gone" ] || rmdir "$start"; } &&
    timeout 10 "$kalmora" --folder "$given" --today >/dev/null 2>"$stage/err") || status=$?
  [ "$status" -eq 1 ] || fail "--folder $given in $start: status $status"
  sed -n 2p "$stage/err" | grep -qxF "Soubor: $named" || fail "--folder $given: $(cat "$stage/err")"
done <<TABLE
$stage/empty/sub|../none|$root/empty/sub/../none/svatky.ini
$stage/gone|.|./svatky.ini
TABLE
echo PASS
