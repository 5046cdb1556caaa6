"""Window memory under Wine: the main window's placement goes to the current
user's registry shortly after it moves, when it hides and on every way the
program ends, and comes back at the next start; a value that cannot be used
opens the default window."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_session import (COMMAND_QUIT, LISTENER_CLASS, LISTENER_TITLE, MAIN_WINDOW_CLASS, TRAY_CLASS,  # noqa: E402
                          WM_CLOSE, WM_COMMAND, WineTestCase)

SETTINGS_KEY = r"HKCU\Software\Tovrel\Mirvo"
VALUE = "MainWindow"
WM_SYSCOMMAND = 0x0112
SC_MAXIMIZE, SC_RESTORE = 0xF030, 0xF120
WS_MAXIMIZE = 0x01000000
WM_QUERYENDSESSION, WM_ENDSESSION = 0x0011, 0x0016
EXIT_REQUEST_TAG = "1544"


class WindowMemoryTest(WineTestCase):
    def setUp(self):
        super().setUp()
        self.session.reg_delete(SETTINGS_KEY, VALUE)
        self.addCleanup(self.session.reg_delete, SETTINGS_KEY, VALUE)

    def start(self):
        s = self.session
        process = s.start_first_copy()
        s.wait_for(lambda: (s.window(MAIN_WINDOW_CLASS) or {}).get("visible"), 30, "the main window")
        return process

    def quit(self, process):
        self.session.post(TRAY_CLASS, WM_COMMAND, COMMAND_QUIT)
        code, err = self.session.finish(process)
        self.assertEqual(code, 0, err)

    def rect(self):
        window = self.session.window(MAIN_WINDOW_CLASS)
        return (window["x"], window["y"], window["width"], window["height"])

    def saved(self):
        found = self.session.reg_query(SETTINGS_KEY, VALUE)
        return found and found[1]

    def test_placement_survives_hide_and_quit(self):
        s = self.session
        first = self.start()
        s.probe("place", MAIN_WINDOW_CLASS, 150, 120, 900, 650)
        s.wait_for(lambda: self.rect() == (150, 120, 900, 650), 10, "the window to move")
        # Hiding saves where the window stood.
        s.post(MAIN_WINDOW_CLASS, WM_CLOSE)
        s.wait_for(lambda: not s.window(MAIN_WINDOW_CLASS)["visible"], 10, "the window to hide")
        self.assertEqual(s.reg_query(SETTINGS_KEY, VALUE),
                         ("REG_SZ", "x=150 y=120 width=900 height=650 dpi=96 maximized=0"))
        # Quitting saves the latest placement, here a maximized window over a new normal rectangle.
        s.probe("place", MAIN_WINDOW_CLASS, 200, 100, 1000, 700)
        s.post(MAIN_WINDOW_CLASS, WM_SYSCOMMAND, SC_MAXIMIZE)
        s.wait_for(lambda: s.window(MAIN_WINDOW_CLASS)["style"] & WS_MAXIMIZE, 10, "the window to maximize")
        self.quit(first)
        self.assertEqual(self.saved(), "x=200 y=100 width=1000 height=700 dpi=96 maximized=1")

        second = self.start()
        self.assertTrue(s.window(MAIN_WINDOW_CLASS)["style"] & WS_MAXIMIZE)
        s.post(MAIN_WINDOW_CLASS, WM_SYSCOMMAND, SC_RESTORE)
        s.wait_for(lambda: self.rect() == (200, 100, 1000, 700), 10, "the remembered normal rectangle")
        self.quit(second)

    def test_every_way_out_keeps_the_placement(self):
        s = self.session

        def exit_request(process):
            self.assertEqual(s.probe("copydata", LISTENER_CLASS, LISTENER_TITLE, EXIT_REQUEST_TAG, ""), "sent 1")
            self.assertEqual(s.finish(process)[0], 0)

        def session_end(process, messages):
            # The session ends: the system asks, decides, then ends the process itself.
            for message, wparam in messages:
                self.assertEqual(s.send(MAIN_WINDOW_CLASS, message, wparam), "sent")
            process.kill()
            process.wait()

        def killed_after_it_stood_still(process):
            process.kill()
            process.wait()

        cases = [
            ("installer's exit request", exit_request, False),
            ("session end, asked", lambda p: session_end(p, [(WM_QUERYENDSESSION, 0)]), False),
            ("session end, decided", lambda p: session_end(p, [(WM_ENDSESSION, 1)]), False),
            # No way out the program hears of: what it saved once the window stood still.
            ("killed", killed_after_it_stood_still, True),
        ]
        process = self.start()
        for number, (name, end, wait_for_the_save) in enumerate(cases):
            with self.subTest(name):
                place = (110 + 40 * number, 90 + 30 * number, 820 + 20 * number, 620)
                s.probe("place", MAIN_WINDOW_CLASS, *place)
                s.wait_for(lambda: self.rect() == place, 10, "the window to move")
                wanted = "x={} y={} width={} height={} dpi=96 maximized=0".format(*place)
                if wait_for_the_save:
                    s.wait_for(lambda: self.saved() == wanted, 10, "the placement to be saved")
                end(process)
                self.assertEqual(self.saved(), wanted)
                s.wait_for(lambda: s.probe("mutex", "ru.tovrel.mirvo-sim") == "missing", 30, "the copy to be gone")
                process = self.start()
                self.assertEqual(self.rect(), place)
        self.quit(process)

    def test_unusable_values_open_the_default_window(self):
        s = self.session
        cases = [
            ("corrupt", "REG_SZ", "x=150 y=12O width=900 height=650 dpi=96 maximized=0"),
            ("partial", "REG_SZ", "x=150 y=120 width=900"),
            ("off the screen", "REG_SZ", "x=4000 y=120 width=900 height=650 dpi=96 maximized=0"),
            ("not text", "REG_DWORD", "7"),
        ]
        for name, kind, data in cases:
            with self.subTest(name):
                s.run(["reg", "add", SETTINGS_KEY, "/v", VALUE, "/t", kind, "/d", data, "/f"], timeout=30)
                process = self.start()
                window = s.window(MAIN_WINDOW_CLASS)
                self.assertEqual((window["client_width"], window["client_height"]), (1200, 800))
                self.assertLessEqual(abs(window["x"] * 2 + window["width"] - 1600), 1)
                self.assertLessEqual(abs(window["y"] * 2 + window["height"] - 1000), 1)
                self.quit(process)


if __name__ == "__main__":
    unittest.main()
