"""One copy per session: two real processes under Wine."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "webview2"))
from double_log import misuse, registrations_left  # noqa: E402
from web_view_run import Run  # noqa: E402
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


class RequestsWhileTheRuntimeStartsTest(WineTestCase):
    """At log-on the runtime may take seconds to start. A second launch or the installer's exit request
    made meanwhile is held and carried out once the window has its web view."""

    EXIT_REQUEST_TAG = "1544"
    SETTINGS_KEY, SETTING = r"HKCU\Software\Tovrel\Mirvo", "MainWindow"

    def start_slowly(self, *args):
        s = self.session
        # Long enough that the requests below certainly arrive before the environment does.
        run = Run(s, args=args, wait_for_tray=False,
                  extra_env={"MIRVO_WEBVIEW2_DOUBLE_ENVIRONMENT_DELAY_MS": "10000"})
        self.addCleanup(run.remove)
        s.wait_for(lambda: run.events("environment_delayed") and s.window(LISTENER_CLASS, LISTENER_TITLE),
                   30, "the runtime's slow start")
        return run

    def finished_cleanly(self, run):
        code, stderr = self.session.finish(run.process, timeout=60)
        self.assertEqual(code, 0, stderr)
        log = run.log()
        self.assertEqual(misuse(log), [])
        self.assertEqual(registrations_left(log), [])
        self.assertEqual(self.session.probe("mutex", MUTEX), "missing")
        return log

    def test_an_exit_request_ends_the_program_with_0_once_the_web_view_exists(self):
        s = self.session
        s.reg_delete(self.SETTINGS_KEY, self.SETTING)
        self.addCleanup(s.reg_delete, self.SETTINGS_KEY, self.SETTING)
        run = self.start_slowly()
        self.assertEqual(s.probe("copydata", LISTENER_CLASS, LISTENER_TITLE, self.EXIT_REQUEST_TAG, ""), "sent 1")
        log = self.finished_cleanly(run)
        # The start was finished, then closed as at any exit.
        self.assertEqual(len(run.events("navigate")), 1)
        self.assertIn("controller_close", [event for event, _ in log])

    def test_a_second_launch_shows_the_window_once_the_web_view_exists(self):
        s = self.session
        run = self.start_slowly("--minimized")
        second = s.launch()
        self.assertEqual(s.finish(second, timeout=60)[0], 0)
        s.wait_for(lambda: (s.window(MAIN_WINDOW_CLASS) or {}).get("visible"), 30, "the window the launch asked for")
        self.assertEqual(len(run.events("navigate")), 1)
        s.post(TRAY_CLASS, WM_COMMAND, COMMAND_QUIT)
        self.finished_cleanly(run)


class LaunchDuringExitTest(WineTestCase):
    """Exiting waits up to 2 s for the browser to go, with the message loop running."""

    def test_a_launch_while_the_program_exits_is_not_answered(self):
        s = self.session
        # The double's browser outlasts that wait; it notes whether the
        # listener still exists when the web view closes.
        run = Run(s, "browser_exit_delay 10000\n", extra_env={"MIRVO_WEBVIEW2_DOUBLE_WATCH_WINDOW": LISTENER_CLASS})
        self.addCleanup(run.remove)
        s.post(TRAY_CLASS, WM_COMMAND, COMMAND_QUIT)
        s.wait_for(lambda: run.events("controller_close"), what="the web view to close")
        second = s.launch()
        self.assertIsNone(run.process.poll(), "the first copy ended before the second launch")
        try:
            # It finds the mutex but no one to hand the launch to, and ends.
            self.assertEqual(s.finish(second, timeout=30)[0], 0)
        except subprocess.TimeoutExpired:
            self.fail("the second launch still runs: it started only after the first copy had gone")
        code, stderr = s.finish(run.process)
        self.assertEqual(code, 0, stderr)
        log = run.log()
        # No launch could be answered during the wait: the listener went first.
        self.assertEqual(run.events("controller_close"), [{"window_present": b"0"}])
        self.assertEqual([event for event, _ in log].count("browser_process_exited"), 0)
        self.assertEqual(misuse(log), [])
        self.assertEqual(registrations_left(log), [])
        self.assertEqual(s.probe("mutex", MUTEX), "missing")


if __name__ == "__main__":
    unittest.main()
