"""End-to-end test of the local "check your internet connection" page's colours:
started with the service unreachable, the window shows the local page in the
desktop's colour scheme, read back from screenshots of the real window.

Run: /usr/bin/python3 local_page_test.py [TestCase ...] with the MIRVO_E2E_*
variables that CMake sets (see CMakeLists.txt).
"""
import os, subprocess, sys, unittest
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Session, wait_until


def luminances(session, window):
    """The window's pixels as 0..255 luminances, from a binary PPM screenshot."""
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
    return [(299 * pixels[i] + 587 * pixels[i + 1] + 114 * pixels[i + 2]) // 1000 for i in range(0, len(pixels), 3)]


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


if __name__ == "__main__":
    unittest.main()
