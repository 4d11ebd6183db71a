#!/usr/bin/env python3
"""Two machines, one folder: two Syncthing instances on 127.0.0.1 (their own
homes, static addresses, no discovery, relays, NAT or usage reporting) share
Kalmora's working folder. In each round both sides add different notes at
the same moment with kalmora --add, the instances sync (the REST API polled,
bounded), the window loads on one side and then the other (the load that
merges the conflict copies), and every note of every round must be in
poznamky.ini exactly once, on both. Kalmora's own temporaries and lock file
never enter the shared index.
    two_syncthings_test.py KALMORA KALMORA-WINDOW DATA TESTING [ROUNDS]"""
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import xml.etree.ElementTree as ET

kalmora, window, data, testing = map(os.path.abspath, sys.argv[1:5])
rounds = int(sys.argv[5]) if len(sys.argv) > 5 else 8
syncthing = shutil.which("syncthing")
if not syncthing:
    print("SKIP: no syncthing (Debian package syncthing)")
    sys.exit(77)

FOLDER = "kalmora"
base = tempfile.mkdtemp(prefix="two-syncthings-")
processes = []


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def private_env(home):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share",
               XDG_CACHE_HOME=home + "/.cache", XDG_STATE_HOME=home + "/.local/state",
               XDG_RUNTIME_DIR=home + "/run", QT_QPA_PLATFORM="offscreen", STNODEFAULTFOLDER="1",
               STNOUPGRADE="1", TZ="Europe/Prague")
    for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                "XDG_RUNTIME_DIR"):
        os.makedirs(env[key], mode=0o700, exist_ok=True)
    return env


class Machine:
    def __init__(self, name):
        self.name = name
        self.home = os.path.join(base, name, "home")
        self.st_home = os.path.join(base, name, "syncthing")
        self.folder = os.path.join(base, name, "kalmora")
        os.makedirs(self.folder)
        self.env = private_env(self.home)
        self.key = "test-key-" + name
        self.gui = free_port()
        self.listen = free_port()
        subprocess.run([syncthing, "generate", "--home=" + self.st_home, "--no-default-folder",
                        "--skip-port-probing"], env=self.env, check=True, timeout=60,
                       capture_output=True)
        self.id = subprocess.run([syncthing, "serve", "--home=" + self.st_home, "--device-id"],
                                 env=self.env, check=True, timeout=30,
                                 capture_output=True).stdout.decode().strip()

    def configure(self, other):
        path = os.path.join(self.st_home, "config.xml")
        tree = ET.parse(path)
        root = tree.getroot()
        for old in root.findall("folder") + root.findall("device"):
            root.remove(old)
        folder = ET.SubElement(root, "folder", id=FOLDER, label=FOLDER, path=self.folder,
                               type="sendreceive", rescanIntervalS="3600",
                               fsWatcherEnabled="true", fsWatcherDelayS="1")
        # Written out: a folder element without it keeps no conflict copy.
        ET.SubElement(folder, "maxConflicts").text = "10"
        for machine in (self, other):
            ET.SubElement(folder, "device", id=machine.id)
            device = ET.SubElement(root, "device", id=machine.id, name=machine.name,
                                   compression="metadata", introducer="false")
            ET.SubElement(device, "address").text = "tcp://127.0.0.1:%d" % machine.listen
        gui = root.find("gui")
        gui.set("enabled", "true")
        gui.set("tls", "false")
        gui.find("address").text = "127.0.0.1:%d" % self.gui
        (gui.find("apikey") if gui.find("apikey") is not None else
         ET.SubElement(gui, "apikey")).text = self.key
        options = root.find("options")
        settings = {"listenAddress": "tcp://127.0.0.1:%d" % self.listen,
                    "globalAnnounceEnabled": "false", "localAnnounceEnabled": "false",
                    "relaysEnabled": "false", "natEnabled": "false", "urAccepted": "-1",
                    "autoUpgradeIntervalH": "0", "startBrowser": "false",
                    "crashReportingEnabled": "false"}
        for name, value in settings.items():
            for old in options.findall(name):
                options.remove(old)
            ET.SubElement(options, name).text = value
        tree.write(path)

    def start(self):
        log = open(os.path.join(base, self.name, "syncthing.log"), "w")
        processes.append(subprocess.Popen(
            [syncthing, "serve", "--home=" + self.st_home, "--no-browser", "--no-restart",
             "--no-upgrade"], env=self.env, stdout=log, stderr=subprocess.STDOUT,
            start_new_session=True))

    def rest(self, path, method="GET"):
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.gui, path),
                                         method=method, headers={"X-API-Key": self.key})
        with urllib.request.urlopen(request, timeout=10) as answer:
            body = answer.read()
        return json.loads(body) if body.strip() else None

    def files(self):
        """The folder's files by name, and their bytes: .stfolder and what
        Syncthing keeps of a pull it broke off aside."""
        result = {}
        for name in os.listdir(self.folder):
            if re.fullmatch(r"\.syncthing\..*\.tmp", name):
                continue
            path = os.path.join(self.folder, name)
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    result[name] = f.read()
        return result

    def kalmora(self, *arguments):
        return subprocess.run([kalmora, "--folder", self.folder, *arguments], env=self.env,
                              timeout=30, capture_output=True)

    def load(self):
        """The window's load, which merges the conflict copies, and closes."""
        subprocess.run([window, "--folder", self.folder, "-start"], cwd=self.folder, env=self.env,
                       timeout=30, check=True, capture_output=True)


def until(what, seconds, check, why=lambda: ""):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            if check():
                return
        except (OSError, ValueError):
            pass
        time.sleep(0.2)
    raise SystemExit("FAIL: no %s within %d s %s" % (what, seconds, why()))


def in_sync(a, b):
    """Both scanned, idle, nothing needed from the other, and the same files."""
    for machine, other in ((a, b), (b, a)):
        machine.rest("/rest/db/scan?folder=" + FOLDER, "POST")
    steady = [0]
    last = [""]

    def check():
        for machine, other in ((a, b), (b, a)):
            status = machine.rest("/rest/db/status?folder=" + FOLDER)
            completion = machine.rest("/rest/db/completion?folder=%s&device=%s" %
                                      (FOLDER, other.id))
            if status["state"] != "idle" or status["needTotalItems"] != 0 or \
                    completion["completion"] != 100:
                last[0] = "%s: %s, needs %d, other's completion %s" % (
                    machine.name, status["state"], status["needTotalItems"],
                    completion["completion"])
                steady[0] = 0
                return False
        same = a.files() == b.files()
        last[0] = "files: %s / %s" % (sorted(a.files()), sorted(b.files()))
        steady[0] = steady[0] + 1 if same else 0
        return steady[0] >= 3  # the same for three polls: no change on its way

    until("sync", 90, check, lambda: last[0])


def notes_of(data):
    text = data.decode("utf-8")
    lines = text.replace("\r\n", "\n").split("\n")
    notes = []
    at = 0
    while at + 2 < len(lines) and int(lines[at]) >= 0:
        notes.append((int(lines[at]), int(lines[at + 1]), lines[at + 2]))
        at += 3
    return notes


def main():
    a, b = Machine("a"), Machine("b")
    a.configure(b)
    b.configure(a)
    shutil.copy(os.path.join(data, "svatky.ini"), a.folder)
    with open(os.path.join(a.folder, "poznamky.ini"), "w") as notes:
        notes.write("-1\n")
    # The window closes by itself at once: no row is watched.
    subprocess.run([os.path.join(testing, "settings-file"), os.path.join(a.folder, "setup.ini"),
                    "watchDays=0", "autoCloseMs=100"], check=True, timeout=10)
    a.start()
    b.start()
    for machine in (a, b):
        until("REST API of " + machine.name, 60, lambda m=machine: m.rest("/rest/system/ping"))
    until("connection", 60, lambda: a.rest("/rest/system/connections")["connections"]
          .get(b.id, {}).get("connected"))
    in_sync(a, b)

    # Kalmora's own names, left as a killed writer leaves them: never shared.
    own = ["~syncthing~poznamky.ini.kalmora-0.tmp", "~syncthing~kalmora.lock.tmp"]
    # Said, not failed: it keeps the notes' old time, so it may not take
    # Syncthing's temporary naming, and Syncthing shares it.
    aside = "~poznamky.ini.kalmora-aside.tmp"
    for name in own + [aside]:
        with open(os.path.join(a.folder, name), "w") as f:
            f.write("-1\n")
    a.rest("/rest/db/scan?folder=" + FOLDER, "POST")
    until("scan", 30, lambda: a.rest("/rest/db/status?folder=" + FOLDER)["state"] == "idle")
    shared = [entry["name"] for entry in a.rest("/rest/db/browse?folder=" + FOLDER)]
    travelled = sorted(set(own) & set(shared))
    aside_shared = aside in shared
    for name in own + [aside]:
        os.unlink(os.path.join(a.folder, name))
    # Gone on both before the adds: a writer on b would keep the aside
    # that reached it as a conflict copy.
    in_sync(a, b)

    added = []
    copies_seen = 0
    for r in range(1, rounds + 1):
        day = 1 + r % 28
        texts = {m.name: ["%s, kolo %d, %s" % (m.name.upper(), r, which) for which in ("ráno",
                                                                                        "večer")]
                 for m in (a, b)}
        start = threading.Barrier(2)
        failures = []

        def add(machine):
            start.wait(timeout=30)
            for text in texts[machine.name]:
                result = machine.kalmora("--add", "%d.3." % day, text)
                if result.returncode != 0:
                    failures.append(result.stderr.decode())

        threads = [threading.Thread(target=add, args=(m,)) for m in (a, b)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(timeout=60)
        if failures:
            raise SystemExit("FAIL: an add failed: " + "; ".join(failures))
        added += [(3, day, text) for m in (a, b) for text in texts[m.name]]
        in_sync(a, b)
        copies_seen += sum(1 for name in a.files() if "sync-conflict" in name)
        a.load()
        in_sync(a, b)
        b.load()
        in_sync(a, b)

    def waiting():
        return sorted(name for m in (a, b) for name in m.files() if "conflict" in name)

    lost = doubled = 0
    for machine in (a, b):
        notes = notes_of(machine.files()["poznamky.ini"])
        lost += sum(1 for note in added if notes.count(note) == 0)
        doubled += sum(1 for note in added if notes.count(note) > 1)
    left = waiting()
    print("two machines: rounds %d, notes %d, Syncthing conflict copies %d, lost %d, doubled %d,"
          " copies left %d, own files shared %s (the file moved aside: %s)" % (
              rounds, len(added), copies_seen, lost, doubled, len(left), travelled or "none",
              "shared" if aside_shared else "not shared"))
    if left:
        print("left:", left)
    if lost or doubled or left or travelled:
        raise SystemExit("FAIL")


try:
    main()
finally:
    for process in processes:
        try:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(timeout=20)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            os.killpg(process.pid, signal.SIGKILL)
    shutil.rmtree(base, ignore_errors=True)
