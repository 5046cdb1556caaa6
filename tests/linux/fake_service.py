"""The loop shared by the tests' fake D-Bus services: own a name on a bus, say
so on stdout as one JSON line, and hand each line of stdin to the server's
command() until stdin closes."""
import json, sys
from gi.repository import Gio, GLib


def serve(bus, name, server):
    loop = GLib.MainLoop()
    Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: print(json.dumps({"owned": name}), flush=True), lambda *_: loop.quit())

    def on_stdin(channel, condition):
        line = channel.readline()
        if not line:
            loop.quit()
            return False
        server.command(line)
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, on_stdin)
    loop.run()
