"""One copy per session: two real processes under Wine."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_session import (COMMAND_QUIT, LISTENER_CLASS, LISTENER_TITLE, MAIN_WINDOW_CLASS, MUTEX, TRAY_CLASS,  # noqa: E402
                          WM_CLOSE, WM_COMMAND, WineTestCase)


class SingleInstanceTest(WineTestCase):
    def hide_main_window(self):
        s = self.session
        s.post(MAIN_WINDOW_CLASS, WM_CLOSE)
        s.wait_for(lambda: not s.window(MAIN_WINDOW_CLASS)["visible"], what="the window to hide")

    def test_first_copy_owns_the_mutex_and_a_zero_size_listener(self):
        s = self.session
        s.start_first_copy("--minimized")
        self.assertEqual(s.probe("mutex", MUTEX), "exists")
        listener = s.window(LISTENER_CLASS, LISTENER_TITLE)
        self.assertIsNotNone(listener)
        self.assertEqual((listener["width"], listener["height"]), (0, 0))
        self.assertEqual(listener["ex_style"] & 0x080800A0, 0x080800A0)
        self.assertEqual(listener["style"] & 0x90000000, 0x90000000)  # WS_POPUP | WS_VISIBLE

    def test_second_launch_shows_the_first_copy_and_exits_0(self):
        s = self.session
        first = s.start_first_copy()
        for args in ((), ("--minimized",)):
            with self.subTest(args=args):
                self.hide_main_window()
                second = s.launch(*args)
                self.assertEqual(s.finish(second)[0], 0)
                s.wait_for(lambda: s.window(MAIN_WINDOW_CLASS)["visible"], what="the first copy's window")
                self.assertIsNone(first.poll())

    def test_crafted_launch_messages(self):
        s = self.session
        first = s.start_first_copy("--minimized")
        payload_1543 = b"C:\\work\0C:\\mirvo.exe\0word".hex()
        payload_1542 = b"C:\\work|C:\\mirvo.exe|word\0ignored".hex()
        cases = (("1543", payload_1543, True), ("1542", payload_1542, True), ("9", payload_1543, False),
                 ("1543", "", True))
        for tag, payload, shows in cases:
            with self.subTest(tag=tag, payload=payload):
                self.hide_main_window()
                self.assertEqual(s.probe("copydata", LISTENER_CLASS, LISTENER_TITLE, tag, payload), "sent 1")
                # The listener answers after the program handled the message, so the state is final.
                self.assertEqual(s.window(MAIN_WINDOW_CLASS)["visible"], shows)
        self.assertIsNone(first.poll())

    def test_after_quit_or_kill_a_new_launch_is_first(self):
        s = self.session
        first = s.start_first_copy("--minimized")
        s.post(TRAY_CLASS, WM_COMMAND, COMMAND_QUIT)
        self.assertEqual(s.finish(first)[0], 0)
        self.assertEqual(s.probe("mutex", MUTEX), "missing")

        second = s.start_first_copy("--minimized")
        second.kill()  # SIGKILL of the Linux process: Windows' "abnormal end"
        second.wait()
        s.wait_for(lambda: s.probe("mutex", MUTEX) == "missing", what="the killed copy's mutex to go")
        third = s.start_first_copy("--minimized")
        self.assertIsNone(third.poll())
        self.assertEqual(s.probe("mutex", MUTEX), "exists")


if __name__ == "__main__":
    unittest.main()
