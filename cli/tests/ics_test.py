#!/usr/bin/env python3
"""kalmora --ics read by a real iCalendar parser (python3-icalendar) and
checked event by event against the rows of kalmora --list --tsv: one all-day
event for each day with a name day or notes, "Svátek: ..." as its summary,
the notes as its description, and the same UID on every run."""
import datetime
import os
import shutil
import subprocess
import sys
import tempfile

import icalendar

kalmora, data = sys.argv[1], sys.argv[2]
folder = tempfile.mkdtemp()
try:
    shutil.copy(os.path.join(data, "svatky.ini"), folder)
    with open(os.path.join(folder, "poznamky.ini"), "w", encoding="utf-8") as notes:
        notes.write("12\n24\nŠtědrý den, večeře; dárky\n0\n1\nNájem \\ inkaso\n"
                    "2\n30\nnikdy\n-1\n")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}

    def run(*arguments):
        return subprocess.run([kalmora, "--folder", ".", *arguments], cwd=folder, env=env, check=True,
                              capture_output=True).stdout.decode("utf-8")

    text = run("--ics", "400")
    assert "\r\n" in text and all(len(line.encode()) <= 75 for line in text.split("\r\n")), \
        "lines end with CR LF and are folded"
    calendar = icalendar.Calendar.from_ical(text)
    assert calendar["VERSION"] == "2.0" and calendar["PRODID"]
    events = calendar.walk("VEVENT")

    rows = [line.split("\t") for line in run("--list", "400", "--tsv").splitlines()]
    expected = [row for row in rows if row[2] or row[3]]
    assert len(events) == len(expected) == 367, (len(events), len(expected))
    for event, (marker, date, name_day, notes) in zip(events, expected):
        day = datetime.date.fromisoformat(date)
        assert event.decoded("DTSTART") == day, (event.decoded("DTSTART"), day)
        assert event.decoded("DTEND") == day + datetime.timedelta(days=1)
        assert isinstance(event.decoded("DTSTART"), datetime.date)
        assert not isinstance(event.decoded("DTSTART"), datetime.datetime), "an all-day event"
        summary = str(event["SUMMARY"])
        assert summary == (f"Svátek: {name_day}" if name_day else notes), summary
        assert str(event.get("DESCRIPTION", "")) == notes, (event.get("DESCRIPTION"), notes)
        assert event["DTSTAMP"]
    christmas = [e for e in events if str(e["SUMMARY"]) == "Svátek: Adam, Eva"][0]
    assert str(christmas["DESCRIPTION"]) == "Štědrý den, večeře; dárky"

    uids = [str(event["UID"]) for event in events]
    assert len(set(uids)) == len(uids), "UIDs are unique"
    again = icalendar.Calendar.from_ical(run("--ics", "400")).walk("VEVENT")
    assert [str(event["UID"]) for event in again] == uids, "UIDs are stable"
    print(f"PASS: {len(events)} events")
finally:
    shutil.rmtree(folder)
