"""A stand-in for the desktop's org.kde.StatusNotifierWatcher, for tests.

It owns org.kde.StatusNotifierWatcher at /StatusNotifierWatcher, records the
items that register (and drops those whose bus name goes away), and reads and
drives a registered item the way a panel does.

Importable (/usr/bin/python3, gi):
    bus = fake_watcher.connect(address)          # a private bus, by address
    watcher = fake_watcher.FakeWatcher(bus)      # owns the watcher name
    item = watcher.wait_for_item(timeout=5)      # a TrayItem, or AssertionError
    item.properties()      # dict of org.kde.StatusNotifierItem properties
    item.layout()          # (revision, (0, {props}, [(1, {props}, []), ...]))
    item.click(2)          # com.canonical.dbusmenu Event(2, "clicked", ...)
    item.menu_call("AboutToShow", "(i)", (0,), "(b)")  # any other dbusmenu call
    item.activate(0, 0)    # org.kde.StatusNotifierItem Activate
    item.menu_signals      # [(signal name, unpacked args)] seen from /MenuBar
    watcher.close()        # gives the name up, like a panel that exits
    fake_watcher.wait_until(predicate, timeout)  # runs the GLib main context
Command line (on $DBUS_SESSION_BUS_ADDRESS):
    fake_watcher.py serve             # prints "registered SERVICE PATH" per item, and
                                      # "launcher {json}" per LauncherEntry Update signal
    fake_watcher.py show SERVICE      # the item's properties and layout, JSON
    fake_watcher.py png SERVICE FILE  # the item's largest icon image as a PNG file
    fake_watcher.py click SERVICE ID  # chooses menu item ID
    fake_watcher.py activate SERVICE  # a primary click on the item
"""
import json, sys, time
import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib

ITEM, MENU = "org.kde.StatusNotifierItem", "com.canonical.dbusmenu"
WATCHER_XML = """<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface></node>"""


def connect(address):
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    return Gio.DBusConnection.new_for_address_sync(address, flags, None, None)


def wait_until(predicate, timeout=5.0):
    context, deadline = GLib.MainContext.default(), time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for the bus")
        context.iteration(False) or time.sleep(0.005)


def call(bus, service, path, interface, method, args=None, reply=None):
    return bus.call_sync(service, path, interface, method, args,
                         GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, 5000, None).unpack()


class TrayItem:
    def __init__(self, bus, service, path):
        self.bus, self.service, self.path, self.menu_signals = bus, service, path, []
        bus.signal_subscribe(service, MENU, None, None, None, Gio.DBusSignalFlags.NONE,
                             lambda *a: self.menu_signals.append((a[4], a[5].unpack())))

    def properties(self):
        return call(self.bus, self.service, self.path, "org.freedesktop.DBus.Properties", "GetAll",
                    GLib.Variant("(s)", (ITEM,)), "(a{sv})")[0]

    def menu_path(self):
        return self.properties()["Menu"]

    def menu_call(self, method, signature=None, args=None, reply=None):
        return call(self.bus, self.service, self.menu_path(), MENU, method,
                    GLib.Variant(signature, args) if signature else None, reply)

    def layout(self, parent=0, depth=-1, names=()):
        return self.menu_call("GetLayout", "(iias)", (parent, depth, list(names)), "(u(ia{sv}av))")

    def click(self, item_id):
        self.menu_call("Event", "(isvu)", (item_id, "clicked", GLib.Variant("i", 0), 0))

    def activate(self, x=0, y=0):
        call(self.bus, self.service, self.path, ITEM, "Activate", GLib.Variant("(ii)", (x, y)))


class FakeWatcher:
    def __init__(self, bus, on_register=None):
        self.bus, self.items, self.on_register = bus, [], on_register
        info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
        self.registration = bus.register_object("/StatusNotifierWatcher", info, self._method, self._property)
        bus.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", None, None,
                             Gio.DBusSignalFlags.NONE, self._owner_changed)
        reply = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "RequestName", GLib.Variant("(su)", ("org.kde.StatusNotifierWatcher", 4)), "(u)")
        assert reply[0] == 1, "org.kde.StatusNotifierWatcher is already owned"

    def _method(self, bus, sender, path, interface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            arg = params.unpack()[0]
            service, path = (sender, arg) if arg.startswith("/") else (arg, "/StatusNotifierItem")
            self.items.append((service, path))
            bus.emit_signal(None, "/StatusNotifierWatcher", interface, "StatusNotifierItemRegistered",
                            GLib.Variant("(s)", (service + path,)))
            if self.on_register:
                self.on_register(service, path)
        invocation.return_value(None)

    def _property(self, bus, sender, path, interface, name):
        return {"RegisteredStatusNotifierItems": GLib.Variant("as", [s + p for s, p in self.items]),
                "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
                "ProtocolVersion": GLib.Variant("i", 0)}[name]

    def _owner_changed(self, bus, sender, path, interface, signal, params):
        name, _, new_owner = params.unpack()
        if not new_owner:
            self.items = [(s, p) for s, p in self.items if s != name]

    def wait_for_item(self, timeout=5.0):
        wait_until(lambda: self.items, timeout)
        return TrayItem(self.bus, *self.items[-1])

    def close(self):
        call(self.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
             GLib.Variant("(s)", ("org.kde.StatusNotifierWatcher",)), "(u)")
        self.bus.unregister_object(self.registration)
        self.items = []


def launcher_updates(bus, on_update):
    """Follows com.canonical.Unity.LauncherEntry Update signals from anyone, as docks do."""
    bus.signal_subscribe(None, "com.canonical.Unity.LauncherEntry", "Update", None, None, Gio.DBusSignalFlags.NONE,
                         lambda *a: on_update(*a[5].unpack()))


def write_png(path, width, height, argb, scale=1):
    """An ARGB pixmap as an RGBA PNG, each pixel repeated `scale` times each way."""
    import struct, zlib
    rows = []
    for y in range(height * scale):
        row = bytearray(b"\0")
        for x in range(width * scale):
            i = ((y // scale) * width + x // scale) * 4
            row += bytes((argb[i + 1], argb[i + 2], argb[i + 3], argb[i]))
        rows.append(bytes(row))
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width * scale, height * scale, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))


def main(argv):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    if argv[:1] == ["serve"]:
        FakeWatcher(bus, lambda s, p: print("registered", s, p, flush=True))
        launcher_updates(bus, lambda uri, props: print("launcher", json.dumps({"uri": uri, **props}), flush=True))
        GLib.MainLoop().run()
    item = TrayItem(bus, argv[1], "/StatusNotifierItem")
    if argv[0] == "show":
        all_props = item.properties()
        props = {k: v for k, v in all_props.items() if "Pixmap" not in k}
        # Each icon image as [width, height, ARGB bytes of the pixel at (10, 14) of 32].
        icons, corners = [], []
        for width, height, data in all_props.get("IconPixmap", []):
            pixel = lambda x, y: list(bytes(data)[(y * width + x) * 4:(y * width + x) * 4 + 4])
            icons.append([width, height, pixel(width * 10 // 32, height * 14 // 32)])
            # Where a badge sits: near the lower right corner.
            corners.append(pixel(width * 26 // 32, height * 26 // 32))
        print(json.dumps({"properties": props, "icons": icons, "corners": corners, "layout": item.layout()[1]},
                         ensure_ascii=False, default=str))
    elif argv[0] == "png":
        width, height, data = max(item.properties()["IconPixmap"], key=lambda p: p[0])
        write_png(argv[2], width, height, bytes(data), scale=max(1, 128 // width))
    elif argv[0] == "click":
        item.click(int(argv[2]))
    elif argv[0] == "activate":
        item.activate()


if __name__ == "__main__":
    main(sys.argv[1:])
