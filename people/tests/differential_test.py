#!/usr/bin/python3
"""Kalmora's vCard reader against python3-vobject, card by card.

A corpus shaped as address books and phones export (2.1, 3.0, 4.0; folded,
escaped, quoted-printable in UTF-8 and Windows-1250, groups, photos) and
random cards from a seeded generator are read by both; the names and the
birthday must agree. Prints the cards, fields and disagreements.
usage: differential_test.py VCARD_DUMP WORK_FOLDER [RANDOM_CARDS]
"""
import base64
import datetime
import json
import os
import random
import re
import subprocess
import sys
import unicodedata

import vobject

CRLF = "\r\n"

# Exports as they come, each a card of its own file.
CORPUS = {
    "desktop-3.0-folded-photo": (
        "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Desktop address book//CZ\r\n"
        "N:Nováková;Jana;Marie;Ing.;\r\nFN:Ing. Jana Marie Nováková\r\n"
        "NICKNAME:Janička\r\nORG:Firma s.r.o.\\;\\, pobočka Brno\r\n"
        "item1.EMAIL;TYPE=INTERNET,pref:jana@example.cz\r\nitem1.X-ABLabel:práce\r\n"
        "ADR;TYPE=HOME:;;Dlouhá 5\\nbyt 3;Praha;;110 00;Česko\r\n"
        "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAAgGBgcGBQgHBwcJCQgK\r\n"
        " DBQNDAsLDBkSEw8UHRofHh0aHBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL/2wBD\r\n"
        " AQkJCQwLDBgNDRgyIRwhMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIyMjIy\r\n"
        "BDAY:1980-05-24\r\nNOTE:Volat po 17:00\\, ne v neděli\r\nEND:VCARD\r\n"),
    "desktop-3.0-long-name-folded-inside-word": (
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Dvořák-Procházka;Bohuslav Vojtěch;;;\r\n"
        "FN:Bohuslav Vojtěch Dvořák-Procházka z Lobkovic a na Jindřichově Hrad\r\n"
        " ci\r\nBDAY:19451107\r\nEND:VCARD\r\n"),
    "gnome-4.0-time-and-kind": (
        "BEGIN:VCARD\nVERSION:4.0\nKIND:individual\nUID:urn:uuid:1f0c\nFN:Petr Novák\n"
        "N:Novák;Petr;;;\nBDAY:1978-02-28T00:00:00Z\nTEL;VALUE=uri;TYPE=\"voice,cell\":tel:+420-777\n"
        "X-EVOLUTION-FILE-AS:Novák\\, Petr\nEND:VCARD\n"),
    "kde-3.0-lower-case-params": (
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Šťastný;Ondřej;;;\r\nFN:Ondřej Šťastný\r\n"
        "NICKNAME:Ondra\r\nEMAIL;type=home:o@example.cz\r\nBDAY:--0524\r\n"
        "X-KADDRESSBOOK-X-Anniversary:2005-06-01\r\nEND:VCARD\r\n"),
    "phone-2.1-qp-utf8": (
        "BEGIN:VCARD\r\nVERSION:2.1\r\n"
        "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Dvo=C5=99=C3=A1kov=C3=A1;=C5=A0=C3=A1rka;;;\r\n"
        "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C5=A0=C3=A1rka Dvo=C5=99=C3=A1kov=C3=A1\r\n"
        "TEL;CELL;PREF:+420603000000\r\nBDAY:19900101\r\nEND:VCARD\r\n"),
    "phone-2.1-qp-windows-1250": (
        "BEGIN:VCARD\r\nVERSION:2.1\r\n"
        "N;CHARSET=WINDOWS-1250;ENCODING=QUOTED-PRINTABLE:=8Aafr=E1nek;Ji=F8=ED;;;\r\n"
        "FN;CHARSET=WINDOWS-1250;ENCODING=QUOTED-PRINTABLE:Ji=F8=ED =8Aafr=E1nek\r\n"
        "TEL;HOME;VOICE:+420222000000\r\nEND:VCARD\r\n"),
    "phone-2.1-photo-base64": (
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Malá;Eva;;;\r\nFN:Eva Malá\r\n"
        "PHOTO;ENCODING=BASE64;JPEG:/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAAgGBgcGBQgHBwcJCQgK\r\n"
        " DBQNDAsLDBkSEw8UHRofHh0aHBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL/2wBD\r\n"
        "\r\nBDAY:2000-02-29\r\nEND:VCARD\r\n"),
    "phone-2.1-qp-soft-break": (
        "BEGIN:VCARD\r\nVERSION:2.1\r\n"
        "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Dvo=C5=99=\r\n=C3=A1kov=C3=A1;=C5=A0=C3=A1rka;;;\r\n"
        "END:VCARD\r\n"),
    "4.0-escapes-and-groups": (
        "BEGIN:VCARD\nVERSION:4.0\nitem3.FN:Novák\\, Adam\\; st.\nN:Novák;Adam;;;\n"
        "NICKNAME:Áďa\nitem3.NOTE:a\\\\b\nBDAY;VALUE=date:--1224\nEND:VCARD\n"),
    "4.0-text-birthday": (
        "BEGIN:VCARD\nVERSION:4.0\nFN:Věra\nBDAY;VALUE=text:v létě 1950\nEND:VCARD\n"),
}

GIVEN = ["Jana", "Petr", "Šárka", "Jiří", "Zdeněk", "Ludmila", "Václav", "Eva", "Adam",
         "Řehoř", "Ema", "Radúz", "Dáša", "Kateřina", "Ctirad", "Jan"]
FAMILY = ["Novák", "Dvořáková", "Černý", "Procházka", "Kučerová", "Veselý", "Horák",
          "Šťastná", "Müller", "O'Brien", "Nový-Starý"]


def escaped(text):
    return text.replace("\\", "\\\\").replace(",", "\\,").replace(";", "\\;")


def folded(line, rng, endings):
    """A line folded at random characters, as exporters fold at 75 octets."""
    out, rest = [], line
    while len(rest) > 1 and rng.random() < 0.5:
        cut = rng.randint(1, len(rest) - 1)
        out.append(rest[:cut])
        rest = rng.choice([" ", "\t"]) + rest[cut:]
    out.append(rest)
    return endings.join(out)


def quoted_printable(text):
    return "".join(c if c.isascii() and c.isalnum() or c == " " else
                   "".join("=%02X" % b for b in c.encode("utf-8")) for c in text)


def random_card(rng):
    version = rng.choice(["2.1", "3.0", "4.0"])
    endings = rng.choice([CRLF, "\n"])
    given = rng.choice(GIVEN)
    family = rng.choice(FAMILY)
    if rng.random() < 0.2:
        family += rng.choice([", ml.", "; st.", "\\x"])
    lines = ["BEGIN:VCARD", "VERSION:" + version]
    qp = version == "2.1" and rng.random() < 0.5
    fn = given + " " + family
    if qp:
        lines.append("N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" +
                     quoted_printable(escaped(family)) + ";" + quoted_printable(given) + ";;;")
        lines.append("FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" +
                     quoted_printable(escaped(fn)))
    else:
        lines.append(rng.choice(["", "item1."]) + "N:" + escaped(family) + ";" + given + ";;;")
        lines.append("FN:" + escaped(fn))
    if rng.random() < 0.4:
        lines.append("NICKNAME:" + escaped(rng.choice(GIVEN) + rng.choice(["", ", jr."])))
    if rng.random() < 0.3:
        photo = bytes(rng.randrange(256) for _ in range(rng.randint(10, 300)))
        lines.append("PHOTO;ENCODING=b;TYPE=PNG:" + base64.b64encode(photo).decode())
    if rng.random() < 0.8:
        year, month, day = rng.randint(1900, 2025), rng.randint(1, 12), rng.randint(1, 31)
        lines.append("BDAY:" + rng.choice([
            "%04d%02d%02d" % (year, month, day), "%04d-%02d-%02d" % (year, month, day),
            "--%02d%02d" % (month, day), "--%02d-%02d" % (month, day),
            "%04d-%02d-%02dT10:00:00Z" % (year, month, day)]))
    lines.append("TEL;TYPE=cell:+420 %09d" % rng.randint(0, 999999999))
    lines.append("END:VCARD")
    qp_safe = lambda l: "QUOTED-PRINTABLE" in l  # phones do not fold these
    return "".join((l if qp_safe(l) else folded(l, rng, endings)) + endings for l in lines)


# ---- The other reader's fields, made as Kalmora shows them -----------------

BIDI = {0x061C, 0x200E, 0x200F} | set(range(0x202A, 0x202F)) | set(range(0x2066, 0x206A))


def shown(text):
    kept = "".join(" " if c in " \t\r\n\xa0" else c for c in text
                   if not (unicodedata.category(c) == "Cc" and c not in "\t\r\n")
                   and ord(c) not in BIDI)
    return " ".join(kept.split())


def joined(part):
    return ",".join(part) if isinstance(part, list) else part


def birthday(text):
    m = (re.fullmatch(r"(\d{4})-?(\d\d)-?(\d\d)(T.*)?", text) or
         re.fullmatch(r"--()(\d\d)-?(\d\d)(T.*)?", text))
    if not m or (m.group(1) and len(text.split("T")[0]) not in (8, 10)):
        return None
    year, month, day = int(m.group(1) or 0), int(m.group(2)), int(m.group(3))
    try:
        datetime.date(year or 2000, month, day)
    except ValueError:
        return None
    return "--%02d-%02d" % (month, day) if year == 0 else "%04d-%02d-%02d" % (year, month, day)


def vobject_fields(text):
    card = next(vobject.readComponents(text))
    fn = card.contents.get("fn", [])
    n = card.contents.get("n", [])
    bday = [b for b in card.contents.get("bday", [])
            if "TEXT" not in [v.upper() for v in b.params.get("VALUE", [])]]
    return {
        "fn": shown(fn[0].value) if fn else "",
        "given": shown(joined(n[0].value.given)) if n else "",
        "family": shown(joined(n[0].value.family)) if n else "",
        "nicknames": [shown(x.value) for x in card.contents.get("nickname", [])],
        "bday": birthday(bday[0].value.strip()) if bday else None,
    }


def main():
    dump, work = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
    rng = random.Random(34)
    os.makedirs(work, exist_ok=True)
    files = {}
    for name, text in CORPUS.items():
        files[name] = text
    for i in range(count):
        files["random-%05d" % i] = random_card(rng)
    paths = []
    for name, text in files.items():
        path = os.path.join(work, name + ".vcf")
        encoding = "latin-1" if "windows-1250" in name else "utf-8"
        with open(path, "wb") as f:
            f.write(text.encode(encoding))
        paths.append(path)
    ours = {}
    out = subprocess.run([dump] + paths, check=True, capture_output=True, timeout=120).stdout
    for line in out.decode("utf-8").splitlines():
        record = json.loads(line)
        ours[os.path.basename(record.pop("file"))[:-4]] = record
    cards = fields = refused = 0
    disagreements = []
    for name, text in files.items():
        try:
            theirs = vobject_fields(text)
        except Exception:  # vobject cannot read it: nothing to compare
            refused += 1
            print("vobject refuses %s; Kalmora reads: %s" % (name, ours.get(name)))
            continue
        cards += 1
        mine = ours.get(name, {})
        for field, value in theirs.items():
            fields += 1
            if mine.get(field) != value:
                disagreements.append((name, field, mine.get(field), value))
    for name, field, mine, theirs in disagreements:
        print("%s %s: Kalmora %r, vobject %r" % (name, field, mine, theirs))
    print("cards %d (corpus %d, random %d), fields %d, disagreements %d, refused by vobject %d"
          % (cards, len(CORPUS), count, fields, len(disagreements), refused))
    return 1 if disagreements else 0


if __name__ == "__main__":
    sys.exit(main())
