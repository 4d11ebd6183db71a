#!/bin/sh
# The first start, a second start, a Reload and every text output under the
# locales of users who run Kalmora: Czech, the C locale, and English, French,
# Swedish and Japanese desktops, whose short dates are not day.month.year.
#   locales_test.sh START_PROBE KALMORA
. "$(dirname "$0")/../../testing/preamble.sh"
probe=$1
kalmora=$2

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
# The window's clock stands at noon of Tuesday 15 June 2027: 10027 days
# after 1 January 2000, 16974 after 24 December 1980. The command's clock
# cannot be set, so its expectations hold on any day: every line of the
# name-day file is the same, and the list's dates are checked for their form.
today=2027-06-15
status_2000="Už jsi prožil 10027 dní, což je přibližně 240648 hodin nebo 14438880 minut"
status_1980="Už jsi prožil 16974 dní, což je přibližně 407376 hodin nebo 24442560 minut"
names=$(seq 372 | sed 's/.*/Adam, Eva\r/')

for locale in $locales; do
  folder="$stage/work-$locale"
  mkdir "$folder"
  printf '%s\n' "$names" > "$folder/svatky.ini"
  printf '0\n0\nkaždý den\n-1\n' > "$folder/poznamky.ini"
  cd "$folder"
  export LANG="$locale"
  unset LC_ALL LC_TIME LANGUAGE

  # Before the window has made the settings file: the defaults, and nothing written.
  # Any holiday's name may follow the name day's.
  "$kalmora" --folder . --today | grep -qx 'Adam, Eva.*' ||
    fail "$locale: --today without setup.ini"
  [ ! -e setup.ini ] || fail "$locale: --today wrote setup.ini"

  expected=$(printf '367 rows\nreloaded: 367 rows\n%s' "$status_2000")
  for start in first second; do
    output=$("$probe" --locale "$today" 2>&1) || fail "$locale: $start start: $output"
    [ "$output" = "$expected" ] || fail "$locale: $start start gave: $output"
    [ "$(cat setup.ini; printf x)" = "$default_settings" ] || fail "$locale: setup.ini after the $start start"
  done

  [ "$("$kalmora" --folder . --today | sed 1d)" = "každý den" ] || fail "$locale: --today"
  "$kalmora" --folder . --find adam | grep -qx '24.12. Adam, Eva' || fail "$locale: --find"
  [ "$("$kalmora" --folder . --list 3 | wc -l)" -eq 3 ] || fail "$locale: --list"
  "$kalmora" --folder . --list 3 --tsv | cut -f2 | grep -Exc '[0-9]{4}-[0-9]{2}-[0-9]{2}' |
    grep -qx 3 || fail "$locale: --list --tsv, its dates not ISO 8601"
  "$kalmora" --folder . --ics 3 | grep -q '^END:VCALENDAR' || fail "$locale: --ics"
  echo "$locale: first start, second start and Reload $(echo "$expected" | head -1), birthday 1.1.2000; text outputs all 0"
done

# A birthday in the locale's own short form keeps its meaning.
cd "$stage/work-en_US.UTF-8"
sed -i 's|^1\.1\.2000|12/24/1980|' setup.ini
output=$(LANG=en_US.UTF-8 "$probe" --locale "$today" 2>&1) || fail "en_US birthday: $output"
[ "$(echo "$output" | tail -1)" = "$status_1980" ] || fail "en_US birthday: $output"
echo PASS
