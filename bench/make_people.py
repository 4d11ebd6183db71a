#!/usr/bin/env python3
"""Fills FOLDER/lide with COUNT contacts shaped as address books export
them (names, phone, e-mail, a birthday for most, a small photo for a few),
as one export (export) or one card a file in a vdir (vdir), for timing what
contacts add to a start or a text output.
    make_people.py FOLDER export|vdir [COUNT]"""
import os
import random
import sys

GIVEN = ["Jana", "Petr", "Šárka", "Jiří", "Eva", "Tomáš",
         "Lucie", "Martin", "Kateřina", "Jan", "Zdeněk", "Alena"]
FAMILY = ["Novák", "Dvořáková", "Černý", "Procházková", "Kučera", "Veselá"]


def card(i, rng):
    given, family = rng.choice(GIVEN), rng.choice(FAMILY)
    text = (f"BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//bench//CZ\r\nUID:{i}\r\n"
            f"N:{family};{given};;;\r\nFN:{given} {family}\r\n"
            f"TEL;TYPE=CELL:+420 6{10000000 + i}\r\nEMAIL;TYPE=INTERNET:u{i}@example.cz\r\n")
    if rng.randrange(10) < 7:
        text += f"BDAY:{1940 + rng.randrange(80)}-{1 + rng.randrange(12):02}-{1 + rng.randrange(28):02}\r\n"
    if rng.randrange(10) == 0:
        text += "PHOTO;ENCODING=b;TYPE=JPEG:" + ("A" * 74 + "\r\n ") * 30 + "AAAA\r\n"
    return text + "END:VCARD\r\n"


def main():
    folder, kind = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 10000
    rng = random.Random(34)
    people = os.path.join(folder, "lide")
    if kind == "export":
        os.makedirs(people, exist_ok=True)
        with open(os.path.join(people, "kontakty.vcf"), "w", encoding="utf-8", newline="") as out:
            out.write("".join(card(i, rng) for i in range(count)))
    elif kind == "vdir":
        vdir = os.path.join(people, "kontakty")
        os.makedirs(vdir, exist_ok=True)
        for i in range(count):
            with open(os.path.join(vdir, f"{i}.vcf"), "w", encoding="utf-8", newline="") as out:
                out.write(card(i, rng))
    else:
        sys.exit("make_people.py FOLDER export|vdir [COUNT]")


main()
