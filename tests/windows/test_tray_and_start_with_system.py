"""The tray icon, its menu and start-with-system on Wine's registry."""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_session import (COMMAND_AUTOSTART, COMMAND_OPEN, COMMAND_QUIT, MAIN_WINDOW_CLASS, MUTEX,  # noqa: E402
                          TRAY_CALLBACK, TRAY_CLASS, WM_CLOSE, WM_COMMAND, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN,
                          WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONDOWN, WineTestCase, require_tool)

# Wine runs elevated, so the entry lands in the machine-wide Run key.
RUN_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Run"
USER_RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"


class TrayTest(WineTestCase):
    def setUp(self):
        super().setUp()
        s = self.session
        for key in (RUN_KEY, USER_RUN_KEY):
            s.reg_delete(key, "Mirvo")
        self.process = s.start_first_copy("--minimized")

    def visible(self):
        return self.session.window(MAIN_WINDOW_CLASS)["visible"]

    def tray(self, mouse_message):
        self.session.post(TRAY_CLASS, TRAY_CALLBACK, 1, mouse_message)

    def settle(self):
        # Posted messages are handled in order: a message window round trip flushes them.
        self.session.window(TRAY_CLASS)
        time.sleep(0.3)

    def test_clicks_that_show_the_window_and_those_that_do_not(self):
        s = self.session
        for message, shows in ((WM_LBUTTONDOWN, False), (WM_RBUTTONDOWN, False), (WM_MBUTTONUP, False),
                               (WM_LBUTTONDBLCLK, False), (WM_LBUTTONUP, True)):
            with self.subTest(message=hex(message)):
                s.post(MAIN_WINDOW_CLASS, WM_CLOSE)
                s.wait_for(lambda: not self.visible(), what="the window to hide")
                self.tray(message)
                if shows:
                    s.wait_for(self.visible, what="the window to show")
                else:
                    self.settle()
                    self.assertFalse(self.visible())
        s.post(MAIN_WINDOW_CLASS, WM_CLOSE)
        s.wait_for(lambda: not self.visible(), what="the window to hide")
        s.post(TRAY_CLASS, WM_COMMAND, COMMAND_OPEN)
        s.wait_for(self.visible, what="'open' to show the window")

    def test_autostart_toggles_the_run_entry(self):
        s = self.session
        s.post(TRAY_CLASS, WM_COMMAND, COMMAND_AUTOSTART)
        entry = s.wait_for(lambda: s.reg_query(RUN_KEY, "Mirvo"), what="the Run entry")
        self.assertEqual(entry[0], "REG_SZ")
        # The executable's Windows path, then the flag.
        exe = "z:" + s.exe.replace("/", "\\").lower()
        self.assertEqual(entry[1].replace('"', "").lower(), exe + " --minimized")
        self.assertIsNone(s.reg_query(USER_RUN_KEY, "Mirvo"))

        s.post(TRAY_CLASS, WM_COMMAND, COMMAND_AUTOSTART)
        s.wait_for(lambda: s.reg_query(RUN_KEY, "Mirvo") is None, what="the Run entry to go")

    def test_quit_exits_0_and_removes_the_icon(self):
        s = self.session
        require_tool("xdotool")
        def tray_shown():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Wine System Tray"],
                                   env=s.env, capture_output=True)
            return found.returncode == 0
        s.wait_for(tray_shown, what="the icon in Wine's notification area")
        s.post(TRAY_CLASS, WM_COMMAND, COMMAND_QUIT)
        code, _ = s.finish(self.process)
        self.assertEqual(code, 0)
        self.assertEqual(s.probe("mutex", MUTEX), "missing")
        s.wait_for(lambda: not tray_shown(), what="the icon to leave the notification area")


if __name__ == "__main__":
    unittest.main()
