#!/bin/sh
# What 10,000 contacts in lide/ add to a window start until its first paint,
# offscreen: the same working folder without lide/, with the contacts as one
# export, and as a vdir of 10,000 files, in one hyperfine run in turn.
#   bench/contacts_start.sh [build folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for folder in none export vdir; do
  mkdir -p "$work/$folder"
  cp "$root/data/svatky.ini" "$root/data/poznamky.ini" "$work/$folder/"
  "$root/testing/settings-file" "$work/$folder/setup.ini"
done
mkdir "$work/export/lide" "$work/vdir/lide"
# Cards as address books export them: names, phone, e-mail, a birthday for
# seven in ten, a small photo for one in ten.
awk -v vdir="$work/vdir/lide" 'BEGIN {
  split("Jana Petr Šárka Jiří Eva Tomáš Lucie Martin Kateřina Jan Zdeněk Alena", given, " ")
  split("Novák Dvořáková Černý Procházková Kučera Veselá", family, " ")
  for (i = 0; i < 10000; i++) {
    g = given[i % 12 + 1]; f = family[i % 6 + 1]
    card = sprintf("BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//bench//CZ\r\nUID:%d\r\nN:%s;%s;;;\r\nFN:%s %s\r\nTEL;TYPE=CELL:+420 6%d\r\nEMAIL;TYPE=INTERNET:u%d@example.cz\r\n", i, f, g, g, f, 10000000 + i, i)
    if (i % 10 < 7) card = card sprintf("BDAY:%d-0%d-1%d\r\n", 1940 + i % 80, 1 + i % 9, i % 10)
    if (i % 10 == 0) {
      card = card "PHOTO;ENCODING=b;TYPE=JPEG:"
      for (line = 0; line < 30; line++) card = card "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\n "
      card = card "AAAA\r\n"
    }
    card = card "END:VCARD\r\n"
    printf "%s", card > "/dev/stdout"
    file = sprintf("%s/%05d.vcf", vdir, i)
    printf "%s", card > file
    close(file)
  }
}' > "$work/export/lide/kontakty.vcf"

export QT_QPA_PLATFORM=offscreen
hyperfine -N -w 5 -r "${RUNS:-40}" --export-json "$work/times.json" \
  -n none "env -C $work/none $build/bench/startup_bench" \
  -n export "env -C $work/export $build/bench/startup_bench" \
  -n vdir "env -C $work/vdir $build/bench/startup_bench" >/dev/null
python3 - "$work/times.json" <<'PYTHON'
import json, sys
medians = {r["command"]: r["median"] * 1000 for r in json.load(open(sys.argv[1]))["results"]}
print(f"start without lide/ {medians['none']:.1f} ms; 10,000 contacts add "
      f"{medians['export'] - medians['none']:.1f} ms as one export, "
      f"{medians['vdir'] - medians['none']:.1f} ms as 10,000 files (budget 20 ms)")
PYTHON
