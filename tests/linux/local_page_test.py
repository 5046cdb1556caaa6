"""End-to-end tests of the window's colours before the chat arrives, read back
from screenshots of the real window: the local "check your internet
connection" page follows the desktop's colour scheme, and a start shows the
chat's own background, as the page last painted it, until the page comes.

Run: /usr/bin/python3 local_page_test.py [TestCase ...] with the MIRVO_E2E_*
variables that CMake sets (see CMakeLists.txt).
"""
import os, signal, socket, subprocess, sys, time, unittest
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import PORT, Session, wait_until


def rgb_pixels(session, window):
    """The window's pixels as (red, green, blue) bytes, from a binary PPM screenshot."""
    shot = subprocess.run(["import", "-window", str(window), "-depth", "8", "ppm:-"], env=session.env, capture_output=True,
                          check=True).stdout
    # "P6", width, height and maximum, each followed by one whitespace byte, then the pixels.
    fields, offset = [], 0
    while len(fields) < 4:
        end = offset
        while shot[end] not in b" \t\r\n":
            end += 1
        if end > offset:
            fields.append(shot[offset:end])
        offset = end + 1
    if fields[0] != b"P6" or fields[3] != b"255":
        raise AssertionError(f"not an 8-bit binary PPM: {fields}")
    pixels = shot[offset:]
    return [tuple(pixels[i:i + 3]) for i in range(0, len(pixels) - 2, 3)]


def luminances(session, window):
    """The window's pixels as 0..255 luminances."""
    return [(299 * r + 587 * g + 114 * b) // 1000 for r, g, b in rgb_pixels(session, window)]


class LocalPageColourTest(unittest.TestCase):
    def shown_local_page(self, dark):
        session = Session(with_watcher=False, dark=dark)
        self.addCleanup(session.close)
        session.standin.close()  # the service cannot be reached
        session.launch()
        window = wait_until(lambda: session.find_window(visible_only=True), 20, "the window")

        def with_text():
            # The local page is there once its text is drawn: pixels far from
            # the background, which an empty window or view never has.
            values = luminances(session, window)
            values.sort()
            background = values[len(values) // 2]
            return (background, values) if any(abs(v - background) > 100 for v in values) else None

        return wait_until(with_text, 30, "the local page's text on screen")

    def test_the_local_page_follows_the_colour_scheme(self):
        for dark in (True, False):
            with self.subTest(dark=dark):
                background, values = self.shown_local_page(dark)
                if dark:
                    self.assertLess(background, 64)
                    # No part of the window is white: the text is the brightest thing on it.
                    self.assertLess(sum(1 for v in values if v > 240) / len(values), 0.01)
                else:
                    self.assertGreater(background, 192)


CHAT_COLOUR = (0x10, 0x20, 0x30)
DARK_CHAT = ("<!doctype html><html><head><meta charset='utf-8'><style>html{background:#102030}</style></head>"
             "<body>chat</body></html>")


class ChatColourTest(unittest.TestCase):
    def test_a_start_shows_the_chats_last_colour_until_the_page_arrives(self):
        session = Session(with_watcher=False, dark=True)
        self.addCleanup(session.close)
        settings = os.path.join(session.dirs["XDG_CONFIG_HOME"], "ru.tovrel.mirvo", "settings.ini")

        def remembered():
            try:
                with open(settings) as f:
                    return "page-background=#102030" in f.read()
            except FileNotFoundError:
                return False

        # The first run learns the chat's colour from the page it painted.
        session.standin.routes["/"] = (200, [("Content-Type", "text/html; charset=utf-8")], DARK_CHAT)
        first = session.launch()
        wait_until(remembered, 30, "the chat's colour in the settings")
        first.process.send_signal(signal.SIGTERM)
        self.assertEqual(first.wait(20), 0)
        self.assertTrue(remembered())

        # The next start finds a service that takes the connection and never
        # answers: until it does, the window is the chat's colour, edge to edge.
        session.standin.close()
        silent = socket.socket()
        self.addCleanup(silent.close)
        silent.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        silent.bind(("127.0.0.1", PORT))
        silent.listen(8)
        session.launch()
        window = wait_until(lambda: session.find_window(visible_only=True), 20, "the window")
        close = lambda pixel: all(abs(a - b) <= 2 for a, b in zip(pixel, CHAT_COLOUR))
        # Every frame from the first one drawn (X leaves an undrawn window black) on.
        drawn = 0
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            pixels = rgb_pixels(session, window)
            if all(pixel == (0, 0, 0) for pixel in pixels[::97]):
                continue
            drawn += 1
            share = sum(1 for pixel in pixels if close(pixel)) / len(pixels)
            self.assertGreater(share, 0.99, f"frame {drawn}: {pixels[len(pixels) // 2]}")
        self.assertGreater(drawn, 0, "no frame was drawn")

if __name__ == "__main__":
    unittest.main()
