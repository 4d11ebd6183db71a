#!/usr/bin/env python3
"""kalmora --ics read by a real iCalendar parser (python3-icalendar) and
checked event by event against the rows of kalmora --list --tsv: one all-day
event for each day with a name day or notes, "Svátek: ..." as its summary,
the notes as its description; after it, on a public holiday, one named as the
holiday; and the same UID on every run."""
import datetime
import os
import shutil
import subprocess
import sys
import tempfile

import icalendar
from dateutil.easter import easter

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
    expected = []
    for row in rows:
        if row[2] or row[3]:
            expected.append(row)
        if row[4]:
            expected.append(row[:2] + [None, None, row[4]])
    # The law's names of the days off (zákon č. 245/2000 Sb.), Easter's by
    # python-dateutil: each of the list's days off, and every date of a
    # fixed one, named so.
    fixed = {(1, 1): "Den obnovy samostatného českého státu, Nový rok", (5, 1): "Svátek práce",
             (5, 8): "Den vítězství", (7, 5): "Den slovanských věrozvěstů Cyrila a Metoděje",
             (7, 6): "Den upálení mistra Jana Husa", (9, 28): "Den české státnosti",
             (10, 28): "Den vzniku samostatného československého státu",
             (11, 17): "Den boje za svobodu a demokracii a Mezinárodní den studentstva",
             (12, 24): "Štědrý den", (12, 25): "1. svátek vánoční", (12, 26): "2. svátek vánoční"}

    def law(day):
        sunday = easter(day.year)
        movable = {sunday - datetime.timedelta(days=2): "Velký pátek",
                   sunday + datetime.timedelta(days=1): "Velikonoční pondělí"}
        return fixed.get((day.month, day.day)) or movable.get(day, "")

    for row in rows:
        assert row[4] == law(datetime.date.fromisoformat(row[1])), row
    holidays = [row for row in expected if row[2] is None]
    assert {(d.month, d.day) for d in map(datetime.date.fromisoformat, (r[1] for r in holidays))} \
        >= set(fixed), "every fixed holiday is in a year's list"
    assert len(events) == len(expected) == 367 + len(holidays), (len(events), len(expected))
    for event, (marker, date, name_day, notes, holiday) in zip(events, expected):
        day = datetime.date.fromisoformat(date)
        assert event.decoded("DTSTART") == day, (event.decoded("DTSTART"), day)
        assert event.decoded("DTEND") == day + datetime.timedelta(days=1)
        assert isinstance(event.decoded("DTSTART"), datetime.date)
        assert not isinstance(event.decoded("DTSTART"), datetime.datetime), "an all-day event"
        summary = str(event["SUMMARY"])
        assert event["DTSTAMP"]
        assert marker in ("*", ">") or name_day is not None, "a holiday is a day off"
        if name_day is None:
            assert summary == holiday, (summary, holiday)
            assert str(event["DESCRIPTION"]).endswith("svátek, den pracovního klidu")
            continue
        assert summary == (f"Svátek: {name_day}" if name_day else notes), summary
        assert str(event.get("DESCRIPTION", "")) == notes, (event.get("DESCRIPTION"), notes)
    christmas = [e for e in events if str(e["SUMMARY"]) == "Svátek: Adam, Eva"][0]
    assert str(christmas["DESCRIPTION"]) == "Štědrý den, večeře; dárky"

    # A subscriber fetches it daily; no alarm unless asked for.
    assert icalendar.vDuration.from_ical(str(calendar["REFRESH-INTERVAL"])) == \
        datetime.timedelta(days=1)
    assert calendar["REFRESH-INTERVAL"].params["VALUE"] == "DURATION"
    assert str(calendar["X-PUBLISHED-TTL"]) == "P1D"
    assert not calendar.walk("VALARM")

    # --alarm TIME: one reminder of the notes on each day with notes, TIME
    # before the day begins; the events stay as they were otherwise.
    def without_stamps(text):
        return [line for line in text.split("\r\n") if not line.startswith("DTSTAMP:")]

    for time, before in [("1d", datetime.timedelta(days=1)), ("6h", datetime.timedelta(hours=6)),
                         ("30m", datetime.timedelta(minutes=30)), ("0m", datetime.timedelta(0))]:
        alarmed = run("--ics", "40", "--alarm", time)
        plain = without_stamps(run("--ics", "40"))
        kept = without_stamps(alarmed)
        for alarm in reversed([i for i, line in enumerate(kept) if line == "BEGIN:VALARM"]):
            del kept[alarm:kept.index("END:VALARM", alarm) + 1]
        assert kept == plain, time
        for event in icalendar.Calendar.from_ical(alarmed).walk("VEVENT"):
            alarms = event.walk("VALARM")
            if "DESCRIPTION" not in event or str(event["DESCRIPTION"]).endswith("klidu"):
                assert not alarms, event
                continue
            assert len(alarms) == 1, event
            assert alarms[0]["ACTION"] == "DISPLAY"
            assert alarms[0]["TRIGGER"].dt == -before, (time, alarms[0]["TRIGGER"].dt)
            assert str(alarms[0]["DESCRIPTION"]) == str(event["DESCRIPTION"])

    uids = [str(event["UID"]) for event in events]
    assert len(set(uids)) == len(uids), "UIDs are unique"
    again = icalendar.Calendar.from_ical(run("--ics", "400")).walk("VEVENT")
    assert [str(event["UID"]) for event in again] == uids, "UIDs are stable"
    print(f"PASS: {len(events)} events")
finally:
    shutil.rmtree(folder)
