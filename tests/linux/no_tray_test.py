"""End-to-end tests of a desktop without a tray (no StatusNotifierWatcher on
the bus, as GNOME without its tray extension), and of a tray that appears
later. Same sessions as e2e_test.py, started without the fake watcher.
Run: /usr/bin/python3 no_tray_test.py [TestCase ...] with the MIRVO_E2E_* variables.
"""
import ctypes, os, select, sys, threading, unittest
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_test import SessionCase
from harness import XEvent, wait_until


class IconifyRequests:
    """The windows whose client asked the window manager to minimize them: the
    ICCCM WM_CHANGE_STATE(IconicState) message sent to the root window, which
    a window manager acts on. The session has no window manager, so this
    listens in its place."""

    def __init__(self, display):
        x11 = self.x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        self.dpy = x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise AssertionError("cannot open " + display)
        self.change_state = x11.XInternAtom(self.dpy, b"WM_CHANGE_STATE", 0)
        x11.XSelectInput(self.dpy, x11.XDefaultRootWindow(self.dpy), 1 << 19)  # SubstructureNotifyMask
        x11.XFlush(self.dpy)
        self.windows, self.stopped = [], False
        self.thread = threading.Thread(target=self.listen, daemon=True)
        self.thread.start()

    def listen(self):
        event, fd = XEvent(), self.x11.XConnectionNumber(self.dpy)
        while not self.stopped:
            select.select([fd], [], [], 0.5)
            while self.x11.XPending(self.dpy):
                self.x11.XNextEvent(self.dpy, ctypes.byref(event))
                message = event.message
                if message.type == 33 and message.message_type == self.change_state and message.data[0] == 3:
                    self.windows.append(message.window)

    def stop(self):
        self.stopped = True
        self.thread.join()


class NoTrayTest(SessionCase):
    with_watcher = False

    def setUp(self):
        super().setUp()
        self.iconify = IconifyRequests(self.session.display)

    def tearDown(self):
        self.iconify.stop()
        super().tearDown()

    def log(self):
        with open(os.path.join(self.session.root, "program.log"), errors="replace") as f:
            return f.read()

    def wait_no_tray_seen(self):
        wait_until(lambda: "no StatusNotifierWatcher" in self.log(), 15, "the program to see no tray")

    def icon_taken(self):
        """Starts a watcher and waits until it holds the program's item."""
        self.session.watcher = self.session.start_watcher()
        return self.session.tray_service()

    def test_close_minimizes_until_a_watcher_takes_the_icon(self):
        program, _ = self.start()
        window = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window")
        self.wait_no_tray_seen()
        self.session.close_window(window)
        wait_until(lambda: window in self.iconify.windows, 10, "a request to minimize the window")
        # Still in the taskbar (mapped), not hidden with no way back.
        self.assertEqual(self.session.find_window(visible_only=True), window)
        self.assertIsNone(program.process.poll())

        service = self.icon_taken()
        # The watcher's answer reaches the program on its own time: each close
        # before that minimizes again; once it has, the close hides the window.
        wait_until(lambda: self.session.close_window(window) or
                   wait_hidden(self.session, window), 15, "a close to hide the window")
        self.session.tray("activate", service)
        wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window back from the tray")

    def test_a_minimized_start_without_a_tray_starts_minimized_not_hidden(self):
        program, _ = self.start("--minimized")
        window = wait_until(lambda: self.session.find_window(visible_only=True), 15, "the window in the taskbar")
        hints = self.session.x("xprop", "-id", str(window), "WM_HINTS")
        self.assertIn("Initial state is Iconic State", hints)
        self.assertIsNone(program.process.poll())


def wait_hidden(session, window, timeout=1.0):
    """True when `window` is unmapped within `timeout` seconds."""
    try:
        wait_until(lambda: session.find_window(visible_only=True) is None, timeout, "hidden")
        return True
    except AssertionError:
        return False


class TrayArrivesTest(SessionCase):
    """A tray that is there from the start: a --minimized start stays hidden,
    as before, until the user brings the window back."""

    def test_a_minimized_start_with_a_tray_stays_hidden(self):
        program, _ = self.start("--minimized")
        service = self.session.tray_service()
        self.assertIsNone(self.session.find_window(visible_only=True))
        self.session.tray("activate", service)
        window = wait_until(lambda: self.session.find_window(visible_only=True), 10, "the window from the tray")
        self.assertNotIn("Iconic State", self.session.x("xprop", "-id", str(window), "WM_HINTS"))
        self.assertIsNone(program.process.poll())


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[1:]])
