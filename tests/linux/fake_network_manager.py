"""A stand-in for NetworkManager as GIO's network monitor reads it, for tests.

It owns org.freedesktop.NetworkManager at /org/freedesktop/NetworkManager on
$DBUS_SYSTEM_BUS_ADDRESS (a private bus of the test) and starts without a
network. It prints {"owned": NAME} once ready. Each line read on stdin is a
command:
    online    full connectivity, announced with PropertiesChanged
    offline   no connectivity
"""
import json
import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib

from fake_service import serve

NAME, PATH, INTERFACE = "org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager", \
    "org.freedesktop.NetworkManager"
XML = f"""<node><interface name="{INTERFACE}">
  <property name="Connectivity" type="u" access="read"/>
  <property name="State" type="u" access="read"/>
  <property name="Metered" type="u" access="read"/>
</interface></node>"""
# NetworkManager's values: connectivity none/full, state disconnected/connected globally.
STATES = {"offline": {"Connectivity": 1, "State": 20}, "online": {"Connectivity": 4, "State": 70}}


class Server:
    def __init__(self, bus):
        self.bus, self.values = bus, dict(STATES["offline"], Metered=0)
        info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
        bus.register_object(PATH, info, None, self.on_get, None)

    def on_get(self, bus, sender, path, interface, name):
        return GLib.Variant("u", self.values[name])

    def command(self, line):
        state = STATES.get(line.strip())
        if not state:
            return
        self.values.update(state)
        changed = {name: GLib.Variant("u", value) for name, value in state.items()}
        self.bus.emit_signal(None, PATH, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                             GLib.Variant("(sa{sv}as)", (INTERFACE, changed, [])))
        self.bus.flush_sync(None)
        print(json.dumps({"state": line.strip()}), flush=True)


def main():
    bus = Gio.DBusConnection.new_for_address_sync(
        Gio.dbus_address_get_for_bus_sync(Gio.BusType.SYSTEM, None),
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    serve(bus, NAME, Server(bus))


if __name__ == "__main__":
    main()
