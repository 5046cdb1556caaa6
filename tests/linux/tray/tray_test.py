"""The tray on a private session bus, read and driven as a panel would.

Each test starts its own dbus-daemon, the probe program (tray_probe.cpp) and,
where the case needs one, the fake watcher of fake_watcher.py.
Run: /usr/bin/python3 tray_test.py --probe PATH/mirvo_tray_probe [TestCase ...]
"""
import argparse, os, shutil, signal, subprocess, sys, tempfile, threading, time, unittest
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fake_watcher
from fake_watcher import FakeWatcher, wait_until
from gi.repository import GLib

PROBE = None
ICON = (0xFF, 0x11, 0x22, 0x33)  # the probe's opaque colour, as A, R, G, B


class Probe:
    """The probe process; its output lines are collected as they arrive."""

    def __init__(self, address, *args):
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address)
        env.pop("DISPLAY", None)  # no X11 autolaunch of a bus behind the test's back
        self.process = subprocess.Popen([PROBE, *args], env=env, text=True,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.stdout, self.stderr = [], []
        self.readers = [threading.Thread(target=lambda s=stream, l=lines: [l.append(x.rstrip("\n")) for x in s])
                        for stream, lines in ((self.process.stdout, self.stdout), (self.process.stderr, self.stderr))]
        for reader in self.readers:
            reader.start()
        self.expect("ready")

    def expect(self, *lines):
        for line in lines:
            wait_until(lambda: line in self.stdout or self.process.poll() is not None)
            self.assert_running()
        return self

    def assert_running(self):
        if self.process.poll() is not None:
            raise AssertionError(f"probe ended with {self.process.returncode}: {self.stderr}")

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        code = self.process.wait(timeout=5)
        for reader in self.readers:
            reader.join()
        self.process.stdout.close()
        self.process.stderr.close()
        return code


class BusTestCase(unittest.TestCase):
    """A private session bus per test, and a connection of the test's own to it."""

    def setUp(self):
        if shutil.which("dbus-daemon") is None:
            self.fail("dbus-daemon is missing: install the dbus-daemon package (scripts/setup.sh)")
        # Kept as a child (no --fork), so that the test reaps it when done.
        daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nosyslog", "--print-address=1"],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(lambda: (daemon.terminate(), daemon.wait(), daemon.stdout.close()))
        self.address = daemon.stdout.readline().strip()
        self.bus = fake_watcher.connect(self.address)
        self.addCleanup(self.bus.close_sync, None)

    def start_probe(self, *args):
        probe = Probe(self.address, *args)
        # A crash while the tray is taken down shows up as the exit code.
        self.addCleanup(lambda: self.assertEqual(probe.stop(), 0, probe.stderr))
        return probe

    def start_watcher(self):
        return FakeWatcher(self.bus)


class ItemTest(BusTestCase):
    def test_registers_and_describes_itself(self):
        watcher = self.start_watcher()
        probe = self.start_probe()
        item = watcher.wait_for_item()
        self.assertEqual((item.service, item.path),
                         (f"org.kde.StatusNotifierItem-{probe.process.pid}-1", "/StatusNotifierItem"))
        props = item.properties()
        expected = {"Id": "mirvo", "Title": "Mirvo", "Category": "ApplicationStatus", "Status": "Active",
                    "WindowId": 0, "IconName": "", "ItemIsMenu": False, "Menu": "/MenuBar"}
        self.assertEqual({k: props[k] for k in expected}, expected)
        self.assertEqual(props["ToolTip"][2], "Mirvo")

    def test_icon_pixmaps_are_argb_in_network_order(self):
        watcher = self.start_watcher()
        self.start_probe()
        pixmaps = watcher.wait_for_item().properties()["IconPixmap"]
        self.assertEqual([(w, h) for w, h, _ in pixmaps], [(64, 64), (48, 48), (32, 32), (22, 22)])
        for w, h, data in pixmaps:
            with self.subTest(size=w):
                self.assertEqual(len(data), w * h * 4)
                self.assertEqual(tuple(data[0:4]), ICON)                # top left: opaque
                self.assertEqual(tuple(data[(w - 1) * 4:w * 4]), (0, 0, 0, 0))  # top right: clear
        # A scaled pixel on the edge between the halves is partly transparent
        # and keeps the colour instead of fading towards the transparent black.
        w, _, data = pixmaps[-1]
        edge = [tuple(data[x * 4:x * 4 + 4]) for x in range(w) if 0 < data[x * 4] < 255]
        self.assertTrue(edge)
        for alpha, *rgb in edge:
            self.assertEqual(rgb, [0x11, 0x22, 0x33])

    def test_no_icon_gives_no_pixmap(self):
        watcher = self.start_watcher()
        self.start_probe("--no-icon")
        self.assertEqual(watcher.wait_for_item().properties()["IconPixmap"], [])

    def test_activate_reaches_the_program(self):
        watcher = self.start_watcher()
        probe = self.start_probe()
        watcher.wait_for_item().activate(10, 20)
        probe.expect("activate")


class MenuTest(BusTestCase):
    def test_layout_lists_the_three_entries(self):
        for args, state in (((), 0), (("--checked",), 1)):
            with self.subTest(args=args):
                watcher = self.start_watcher()
                probe = self.start_probe(*args)
                revision, (root, root_props, children) = watcher.wait_for_item().layout()
                self.assertEqual((root, root_props), (0, {"children-display": "submenu"}))
                self.assertEqual(children, [
                    (1, {"label": "Открыть Mirvo", "enabled": True, "visible": True}, []),
                    (2, {"label": "Запускать при входе в систему", "enabled": True, "visible": True,
                         "toggle-type": "checkmark", "toggle-state": state}, []),
                    (3, {"label": "Выход", "enabled": True, "visible": True}, []),
                ])
                probe.stop()
                watcher.close()

    def test_layout_honours_depth_parent_and_names(self):
        watcher = self.start_watcher()
        self.start_probe()
        item = watcher.wait_for_item()
        self.assertEqual(item.layout(depth=0)[1], (0, {"children-display": "submenu"}, []))
        self.assertEqual(item.layout(parent=3)[1], (3, {"label": "Выход", "enabled": True, "visible": True}, []))
        self.assertEqual([c[1] for c in item.layout(names=["toggle-state"])[1][2]], [{}, {"toggle-state": 0}, {}])
        with self.assertRaisesRegex(GLib.Error, "InvalidArgs"):
            item.layout(parent=4)
        self.assertEqual(item.menu_call("GetGroupProperties", "(aias)", ([2, 9], ["label"]), "(a(ia{sv}))"),
                         ([(2, {"label": "Запускать при входе в систему"})],))
        self.assertEqual(item.menu_call("GetProperty", "(is)", (2, "toggle-type"), "(v)"), ("checkmark",))
        self.assertEqual(item.menu_call("AboutToShowGroup", "(ai)", ([0, 5],), "(aiai)"), ([], [5]))

    def test_clicks_reach_the_program_and_the_mark_follows(self):
        watcher = self.start_watcher()
        probe = self.start_probe()
        item = watcher.wait_for_item()
        before = item.layout()[0]
        item.click(1)
        probe.expect("menu open")
        item.click(2)
        probe.expect("menu autostart", "checked 1")
        revision, (_, _, children) = item.layout()
        self.assertGreater(revision, before)
        self.assertEqual(children[1][1]["toggle-state"], 1)
        wait_until(lambda: len(item.menu_signals) >= 2)
        self.assertEqual(item.menu_signals[:2], [
            ("ItemsPropertiesUpdated", ([(2, {"toggle-state": 1})], [])),
            ("LayoutUpdated", (revision, 0)),
        ])
        item.click(2)
        probe.expect("checked 0")
        self.assertEqual(item.layout()[1][2][1][1]["toggle-state"], 0)
        with self.assertRaisesRegex(GLib.Error, "InvalidArgs"):
            item.click(7)
        # Hosts that batch events: the known ones still act, the unknown are returned.
        events = [(1, "clicked", GLib.Variant("i", 0), 0), (8, "clicked", GLib.Variant("i", 0), 0)]
        self.assertEqual(item.menu_call("EventGroup", "(a(isvu))", (events,), "(ai)"), ([8],))
        wait_until(lambda: probe.stdout.count("menu open") == 2)

    def test_destroying_the_tray_removes_the_item(self):
        watcher = self.start_watcher()
        probe = self.start_probe()
        item = watcher.wait_for_item()
        owner = fake_watcher.call(self.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "GetNameOwner", GLib.Variant("(s)", (item.service,)), "(s)")[0]
        item.click(3)  # the probe destroys the tray from inside the callback
        probe.expect("menu quit", "tray destroyed")
        wait_until(lambda: not watcher.items)
        with self.assertRaises(GLib.Error):
            fake_watcher.TrayItem(self.bus, owner, "/StatusNotifierItem").properties()
        probe.assert_running()
        self.assertEqual(probe.stop(), 0)


class WatcherTest(BusTestCase):
    def test_runs_without_watcher_and_registers_with_each_new_one(self):
        probe = self.start_probe()
        wait_until(lambda: probe.stderr)
        self.assertEqual(probe.stderr,
                         ["Mirvo: no StatusNotifierWatcher on the session bus; running without a tray icon"])
        probe.assert_running()
        for round in range(2):  # a panel that starts late, then restarts
            with self.subTest(round=round):
                watcher = self.start_watcher()
                self.assertEqual(watcher.wait_for_item().properties()["Id"], "mirvo")
                watcher.close()
        probe.assert_running()
        self.assertEqual(len(probe.stderr), 1)


class BadgeTest(BusTestCase):
    RED = lambda self, argb: argb[0] == 0xFF and argb[1] > 0xC0 and argb[2] < 0x40 and argb[3] < 0x40

    def test_badge_is_drawn_told_and_taken_off(self):
        watcher = self.start_watcher()
        probe = self.start_probe()
        item = watcher.wait_for_item()
        updates = []
        fake_watcher.launcher_updates(self.bus, lambda uri, props: updates.append((uri, props)))
        plain = item.properties()

        probe.process.send_signal(signal.SIGUSR1)
        probe.expect("badge 3")
        wait_until(lambda: item.properties()["ToolTip"][2] == "Mirvo: 3 непрочитанных сообщения")
        wait_until(lambda: updates)
        self.assertEqual(updates[-1], ("application://ru.tovrel.mirvo.desktop",
                                       {"count": 3, "count-visible": True, "urgent": False}))
        badged = item.properties()["IconPixmap"]
        shot = os.environ.get("MIRVO_BADGE_PNG")
        if shot:  # a picture for people, of the largest size
            fake_watcher.write_png(shot, badged[0][0], badged[0][1], bytes(badged[0][2]), scale=4)
        self.assertEqual([p[:2] for p in badged], [p[:2] for p in plain["IconPixmap"]])
        for (width, height, data), (_, _, before) in zip(badged, plain["IconPixmap"]):
            data = bytes(data)
            pixel = lambda x, y: tuple(data[(y * width + x) * 4:(y * width + x) * 4 + 4])
            # Every size carries the badge in its lower right corner, and the rest of the icon stays.
            self.assertNotEqual(data, bytes(before), width)
            self.assertEqual(pixel(width * 4 // 32, height * 4 // 32), ICON, width)
        width, height, data = badged[0]
        corner = tuple(bytes(data)[(height * 30 // 32 * width + width * 22 // 32) * 4:][:4])  # below the label
        self.assertTrue(self.RED(corner), corner)
        # A white label sits inside the disc.
        disc = bytes(data)[(height - height * 62 // 100) * width * 4:]
        self.assertTrue(any(disc[i:i + 4] == b"\xff\xff\xff\xff" for i in range(0, len(disc), 4)))

        probe.process.send_signal(signal.SIGUSR2)
        probe.expect("badge cleared")
        wait_until(lambda: item.properties()["ToolTip"][2] == "Mirvo")
        wait_until(lambda: len(updates) == 2)
        self.assertEqual(updates[-1][1], {"count": 0, "count-visible": False, "urgent": False})
        self.assertEqual([bytes(p[2]) for p in item.properties()["IconPixmap"]],
                         [bytes(p[2]) for p in plain["IconPixmap"]])


class NoBusTest(BusTestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.address = "unix:path=" + os.path.join(folder.name, "no-bus-here")

    def test_runs_without_a_session_bus(self):
        probe = self.start_probe()
        wait_until(lambda: probe.stderr)
        time.sleep(0.2)
        self.assertEqual(len(probe.stderr), 1)
        self.assertRegex(probe.stderr[0], r"^Mirvo: no D-Bus session bus \(.*\); running without a tray icon$")
        probe.assert_running()
        self.assertEqual(probe.stop(), 0)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    options, rest = parser.parse_known_args()
    PROBE = os.path.abspath(options.probe)
    if not os.access(PROBE, os.X_OK):
        sys.exit(f"tray_test: the probe {PROBE} is not an executable")
    unittest.main(argv=[sys.argv[0], *rest])
