"""A stand-in for the desktop's notification server, for tests.

It owns org.freedesktop.Notifications at /org/freedesktop/Notifications on
$DBUS_SESSION_BUS_ADDRESS and prints one JSON line per Notify call:
    {"id": 1, "app_name": ..., "app_icon": ..., "summary": ..., "body": ..., "actions": [...],
     "hints": {"desktop-entry": ..., ...}, "sender": ":1.5"}
and {"closed": ID} per CloseNotification call (hints whose values JSON cannot carry, such as image data, are left out)
Each line read on stdin is a command:
    invoke ID ACTION   emits ActionInvoked(ID, ACTION), as a click on the bubble does
    close ID           emits NotificationClosed(ID, 2), as a dismissal does
"""
import json
import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib

from fake_service import serve

NAME, PATH = "org.freedesktop.Notifications", "/org/freedesktop/Notifications"
XML = """<node><interface name="org.freedesktop.Notifications">
  <method name="Notify">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
  </method>
  <method name="CloseNotification"><arg type="u" direction="in"/></method>
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="GetServerInformation">
    <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
  </method>
  <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
</interface></node>"""


class Server:
    def __init__(self, bus):
        self.bus, self.last_id = bus, 0
        info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
        bus.register_object(PATH, info, self.on_call, None, None)

    def on_call(self, bus, sender, path, interface, method, args, invocation):
        if method == "Notify":
            app_name, replaces, icon, summary, body, actions, hints, _timeout = args.unpack()
            self.last_id = replaces or self.last_id + 1
            hints = {k: v for k, v in hints.items() if isinstance(v, (str, bool, int))}
            print(json.dumps({"id": self.last_id, "app_name": app_name, "app_icon": icon, "summary": summary,
                              "body": body, "actions": actions, "hints": hints, "sender": sender}), flush=True)
            invocation.return_value(GLib.Variant("(u)", (self.last_id,)))
        elif method == "CloseNotification":
            print(json.dumps({"closed": args.unpack()[0]}), flush=True)
            invocation.return_value(None)
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["actions", "body"],)))
        else:
            invocation.return_value(GLib.Variant("(ssss)", ("fake", "mirvo-tests", "1", "1.2")))

    def command(self, line):
        words = line.split()
        if len(words) == 3 and words[0] == "invoke":
            self.bus.emit_signal(None, PATH, NAME, "ActionInvoked", GLib.Variant("(us)", (int(words[1]), words[2])))
            self.bus.flush_sync(None)
        elif len(words) == 2 and words[0] == "close":
            self.bus.emit_signal(None, PATH, NAME, "NotificationClosed", GLib.Variant("(uu)", (int(words[1]), 2)))
            self.bus.flush_sync(None)


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    serve(bus, NAME, Server(bus))


if __name__ == "__main__":
    main()
