#!/bin/sh
# The first start, a second start, a Reload and every text output under the
# locales of users who run Kalmora: Czech, the C locale, and English, French,
# Swedish and Japanese desktops, whose short dates are not day.month.year.
#   locales_test.sh START_PROBE KALMORA DATA
. "$(dirname "$0")/../../testing/preamble.sh"
probe=$1
kalmora=$2
data=$3

locales="C cs_CZ.UTF-8 en_US.UTF-8 en_GB.UTF-8 fr_FR.UTF-8 sv_SE.UTF-8 ja_JP.UTF-8"
# The locales as a user's system has them generated, in a folder of the
# test's own; Qt reads the variables themselves, so the test goes on where
# they cannot be made.
export LOCPATH="$stage/locales"
mkdir "$LOCPATH"
for locale in $locales; do
  [ "$locale" = C ] && continue
  localedef -i "${locale%.UTF-8}" -f UTF-8 "$LOCPATH/$locale" 2>/dev/null ||
    echo "note: $locale could not be generated"
done

default_settings=$(printf 'pocet dnu v celem seznamu\r\n367\r\nvyska okna\r\n213\r\npocet uplynulych dnu\r\n2\r\npocet dnu, ktere ktere aktivuji nevypnuti\r\n12\r\nsirka sloupce pro poznamky\r\n300\r\ncas automatickeho vypnuti bez poznamek [ms]\r\n10000\r\ntvoje narozeniny DD.MM.RRRR\r\n1.1.2000\r\nx')
# Days from a date to today, by the shell's own calendar.
days_since() {
  echo $(( ( $(date -u -d "$(date +%F)" +%s) - $(date -u -d "$1" +%s) ) / 86400 ))
}
status_text() {
  n=$(days_since "$1")
  echo "Už jsi prožil $n dní, což je přibližně $((n * 24)) hodin nebo $((n * 24 * 60)) minut"
}
# Today's line of the name-day file: 31 lines a month.
today_names=$(sed -n "$(( ($(date +%-m) - 1) * 31 + $(date +%-d) ))p" "$data/svatky.ini" | tr -d '\r')

for locale in $locales; do
  folder="$stage/work-$locale"
  mkdir "$folder"
  cp "$data/svatky.ini" "$folder/"
  printf '0\n0\nkaždý den\n-1\n' > "$folder/poznamky.ini"
  cd "$folder"
  export LANG="$locale"
  unset LC_ALL LC_TIME LANGUAGE

  # Before the window has made the settings file: the defaults, and nothing written.
  [ "$("$kalmora" --folder . --today)" = "$(printf '%s\nkaždý den' "$today_names")" ] ||
    fail "$locale: --today without setup.ini"
  [ ! -e setup.ini ] || fail "$locale: --today wrote setup.ini"

  expected=$(printf '367 rows\nreloaded: 367 rows\n%s' "$(status_text 2000-01-01)")
  for start in first second; do
    output=$("$probe" --locale 2>&1) || fail "$locale: $start start: $output"
    [ "$output" = "$expected" ] || fail "$locale: $start start gave: $output"
    [ "$(cat setup.ini; printf x)" = "$default_settings" ] || fail "$locale: setup.ini after the $start start"
  done

  [ "$("$kalmora" --folder . --today)" = "$(printf '%s\nkaždý den' "$today_names")" ] || fail "$locale: --today"
  "$kalmora" --folder . --find adam | grep -qx '24.12. Adam, Eva' || fail "$locale: --find"
  [ "$("$kalmora" --folder . --list 3 | wc -l)" -eq 3 ] || fail "$locale: --list"
  [ "$("$kalmora" --folder . --list 3 --tsv | cut -f2 | head -1)" = "$(date -d '2 days ago' +%F)" ] ||
    fail "$locale: --list --tsv"
  "$kalmora" --folder . --ics 3 | grep -q '^END:VCALENDAR' || fail "$locale: --ics"
  echo "$locale: first start, second start and Reload $(echo "$expected" | head -1), birthday 1.1.2000; text outputs all 0"
done

# A birthday in the locale's own short form keeps its meaning.
cd "$stage/work-en_US.UTF-8"
sed -i 's|^1\.1\.2000|12/24/1980|' setup.ini
output=$(LANG=en_US.UTF-8 "$probe" --locale 2>&1) || fail "en_US birthday: $output"
[ "$(echo "$output" | tail -1)" = "$(status_text 1980-12-24)" ] || fail "en_US birthday: $output"
echo PASS
