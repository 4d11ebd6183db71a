#!/usr/bin/python3
"""A desktop notification server (org.freedesktop.Notifications) for the tests, on
the session bus it is started on: every call is written to LOG as one JSON
line, and MODE says how it answers:
  actions   it offers actions and body markup, answers every call, and
            closes each notification after 0.2 s
  plain     it offers neither
  act       as actions, and at once invokes the default action of each
            notification
  silent    it takes the name and never answers a call
It writes READY when it owns the name.
  notification_server.py MODE LOG READY"""
import json
import sys

from gi.repository import Gio, GLib

mode, log, ready = sys.argv[1:4]
XML = """<node><interface name="org.freedesktop.Notifications">
<method name="GetCapabilities"><arg direction="out" type="as"/></method>
<method name="Notify">
 <arg direction="in" type="s"/><arg direction="in" type="u"/><arg direction="in" type="s"/>
 <arg direction="in" type="s"/><arg direction="in" type="s"/><arg direction="in" type="as"/>
 <arg direction="in" type="a{sv}"/><arg direction="in" type="i"/><arg direction="out" type="u"/>
</method>
<method name="CloseNotification"><arg direction="in" type="u"/></method>
<method name="GetServerInformation">
 <arg direction="out" type="s"/><arg direction="out" type="s"/>
 <arg direction="out" type="s"/><arg direction="out" type="s"/>
</method>
<signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
<signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
</interface></node>"""
held = []  # the calls a silent server never answers
count = [0]


def record(method, parameters):
    with open(log, "a", encoding="utf-8") as out:
        out.write(json.dumps({"method": method, "parameters": parameters.unpack()},
                             ensure_ascii=False) + "\n")


def call(connection, sender, path, interface, method, parameters, invocation):
    record(method, parameters)
    if mode == "silent":
        held.append(invocation)
        return
    if method == "GetCapabilities":
        offered = ["body"] if mode == "plain" else ["body", "actions", "body-markup"]
        invocation.return_value(GLib.Variant("(as)", (offered,)))
    elif method == "Notify":
        count[0] += 1
        invocation.return_value(GLib.Variant("(u)", (count[0],)))
        if mode == "act":
            connection.emit_signal(None, path, interface, "ActionInvoked",
                                   GLib.Variant("(us)", (count[0], "default")))
        # Shown for a moment, then closed as it expires.
        closed = GLib.Variant("(uu)", (count[0], 1))
        GLib.timeout_add(200, lambda: connection.emit_signal(
            None, path, interface, "NotificationClosed", closed) and False)
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("fake", "kalmora", "1", "1.2")))
    else:
        invocation.return_value(None)


def acquired(connection, name):
    open(ready, "w").close()


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.register_object("/org/freedesktop/Notifications",
                    Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0], call, None, None)
Gio.bus_own_name_on_connection(bus, "org.freedesktop.Notifications",
                               Gio.BusNameOwnerFlags.NONE, acquired, None)
GLib.timeout_add_seconds(300, lambda: sys.exit(0))  # never outlives a test
GLib.MainLoop().run()
