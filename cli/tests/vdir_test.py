#!/usr/bin/env python3
"""kalmora --vdir DIR against kalmora --ics, read by python3-icalendar: one
file for each event of --ics, named after its UID, holding that event alone;
a second run writes nothing; after one added note only that day's file is
replaced; files of events that are gone are removed, and files that are not
Kalmora's are left alone."""
import datetime
import os
import shutil
import subprocess
import sys
import time
import zoneinfo
import tempfile

import icalendar

kalmora, data = sys.argv[1], sys.argv[2]
stage = tempfile.mkdtemp()
try:
    folder, vdir = os.path.join(stage, "folder"), os.path.join(stage, "vdir")
    os.mkdir(folder)
    shutil.copy(os.path.join(data, "svatky.ini"), folder)
    with open(os.path.join(folder, "poznamky.ini"), "w", encoding="utf-8") as notes:
        notes.write("3\n12\nZubař; 9:00\n0\n1\nNájem\n-1\n")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(HOME=stage, XDG_CONFIG_HOME=os.path.join(stage, "config"),
               XDG_DATA_HOME=os.path.join(stage, "data"), TZ="Europe/Prague")

    def run(*arguments):
        return subprocess.run(["timeout", "60", kalmora, "--folder", folder, *arguments], env=env,
                              check=True, capture_output=True).stdout.decode("utf-8")

    def without_stamp(event):
        return sorted((k, v if isinstance(v, bytes) else v.to_ical())
                      for k, v in event.property_items(recursive=False) if k != "DTSTAMP")

    def files():
        """Each file of the vdir: its inode, time and bytes."""
        found = {}
        for name in os.listdir(vdir):
            path = os.path.join(vdir, name)
            status = os.stat(path)
            with open(path, "rb") as file:
                found[name] = (status.st_ino, status.st_mtime_ns, file.read())
        return found

    def events_of_ics():
        return {str(e["UID"]): e for e in icalendar.Calendar.from_ical(run("--ics", "60")).walk("VEVENT")}

    # The same events and UIDs as --ics, each file one calendar with one event.
    assert run("--vdir", vdir, "60").startswith("událostí ")
    expected = events_of_ics()
    first = files()
    assert set(first) == {uid + ".ics" for uid in expected}, set(first) ^ {u + ".ics" for u in expected}
    for name, (_, _, text) in first.items():
        calendar = icalendar.Calendar.from_ical(text)
        assert calendar["VERSION"] == "2.0" and calendar["PRODID"]
        [event] = calendar.walk("VEVENT")
        assert without_stamp(event) == without_stamp(expected[name[:-len(".ics")]]), name

    # Nothing changed: nothing written, though the stamps of --ics are later.
    time.sleep(1.1)
    run("--vdir", vdir, "60")
    assert files() == first, "a run without a change rewrote files"

    # One added note: its day's event has a new UID, so one file goes and one
    # comes; every other file is the same file, untouched.
    foreign = {"telefon-udalost.ics": b"BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n",
               "jine@kalmora.ics.bak": b"x", "poznamka.txt": b"y"}
    stale = "2020-01-01-0123456789abcdef@kalmora.ics"
    for name, text in {**foreign, stale: b"BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"}.items():
        with open(os.path.join(vdir, name), "wb") as file:
            file.write(text)
    day = datetime.datetime.now(zoneinfo.ZoneInfo("Europe/Prague")).date() + datetime.timedelta(days=5)
    run("--add", f"{day.day}.{day.month}.", "Narozeniny Jany")
    run("--vdir", vdir, "60")
    after = files()
    gone, came = set(first) - set(after), set(after) - set(first) - set(foreign)
    assert len(gone) == 1 and next(iter(gone)).startswith(day.isoformat()), gone
    assert len(came) == 1 and next(iter(came)).startswith(day.isoformat()), came
    assert "Narozeniny Jany" in after[next(iter(came))][2].decode("utf-8")
    assert all(after[name] == first[name] for name in set(first) - gone), "an unchanged day was rewritten"
    assert stale not in after, "a file of an event that is gone stays"
    assert all(after[name][2] == text for name, text in foreign.items()), "a file not Kalmora's changed"
    assert set(after) - set(foreign) == {uid + ".ics" for uid in events_of_ics()}
finally:
    shutil.rmtree(stage)
