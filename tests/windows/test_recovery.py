"""mirvo.exe brings its page back by itself, on the WebView2 runtime test
double: failed loads are tried again on a growing schedule and at once when
the network comes back, answers and refusals that a retry cannot mend are
left alone, and a renderer that hangs is reloaded once per hang and within the
reload limit.

Wine's Network List Manager takes event subscriptions but never raises an
event (nor does its NotifyAddrChange ever signal), so the network test
registers network_list_stand_in.dll of the Windows build as the manager's
server in the session's prefix (Wine's COM reads HKLM's classes only) and puts
Wine's back afterwards; the stand-in raises the connectivity event when the
test sets a named event."""

import os
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "webview2"))
from double_log import misuse, registrations_left  # noqa: E402
from web_view_run import Run, to_windows  # noqa: E402
from wine_session import COMMAND_QUIT, SERVICE, TRAY_CLASS, WM_COMMAND, WineTestCase, windows_program  # noqa: E402

CHAT = "https://mirvo.tovrel.ru/#chat/7"
HOST_NAME_NOT_RESOLVED, CERTIFICATE_EXPIRED, OPERATION_CANCELED = 13, 2, 14
NETWORK_LIST_MANAGER = r"HKLM\Software\Classes\CLSID\{DCB00C01-570F-4A9B-8D69-199FDBA5723B}\InprocServer32"
CONNECTIVITY_CHANGED = "mirvo-test-connectivity-changed"


class RecoveryTest(WineTestCase):
    def run_program(self, script):
        run = Run(self.session, script)
        self.addCleanup(run.remove)
        return run

    def navigations(self, run):
        """(address, milliseconds) of each navigation the program asked for."""
        return [(r["uri"].decode(), int(r["ms"])) for r in run.events("navigate")]

    def finish_cleanly(self, run, quit_from_tray=False):
        s = self.session
        if quit_from_tray:
            s.post(TRAY_CLASS, WM_COMMAND, COMMAND_QUIT)
        else:
            s.wait_for(lambda: run.events("quit"), 60, "the script's quit")
        code, stderr = s.finish(run.process)
        self.assertEqual(code, 0, stderr)
        log = run.log()
        self.assertEqual([record for event, record in log if event == "script_error"], [])
        self.assertEqual(misuse(log), [])
        self.assertEqual(registrations_left(log), [])

    def test_failed_first_load_is_tried_again_on_a_growing_schedule(self):
        # The first load and the first retry find no network, the second retry gets through.
        run = self.run_program(f"fail_navigations 2 {HOST_NAME_NOT_RESOLVED}\nwait 12000\nquit\n")
        self.session.wait_for(lambda: len(run.events("navigate")) >= 3, 40, "two retries")
        self.finish_cleanly(run)
        navigations = self.navigations(run)
        self.assertEqual([address for address, _ in navigations], [SERVICE] * 3)
        first_wait = navigations[1][1] - navigations[0][1]
        second_wait = navigations[2][1] - navigations[1][1]
        # 2 s and 4 s, each with up to a tenth more; the bounds only say "about".
        self.assertGreaterEqual(first_wait, 1900)
        self.assertGreaterEqual(second_wait, 3900)
        self.assertGreater(second_wait, first_wait)
        completed = [(r["uri"].decode(), r["success"]) for r in run.events("navigation_completed")]
        self.assertEqual(completed, [(SERVICE, b"0"), (SERVICE, b"0"), (SERVICE, b"1")])

    def test_the_network_coming_back_brings_the_next_try_forward(self):
        s = self.session
        listed = s.run(["reg", "query", NETWORK_LIST_MANAGER, "/ve"]).stdout.decode(errors="replace").split()
        self.assertIn("(Default)", listed, "Wine's network list manager is not registered")
        wine_server = listed[listed.index("(Default)") + 2]
        stand_in = to_windows(windows_program("network_list_stand_in.dll"))
        self.assertEqual(s.run(["reg", "add", NETWORK_LIST_MANAGER, "/ve", "/d", stand_in, "/f"]).returncode, 0)
        self.addCleanup(s.run, ["reg", "add", NETWORK_LIST_MANAGER, "/ve", "/d", wine_server, "/f"])
        # The first load and two tries fail; the next one is due 8 s after the last.
        run = self.run_program(f"fail_navigations 3 {HOST_NAME_NOT_RESOLVED}\n")
        s.wait_for(lambda: len(run.events("navigation_completed")) >= 3, 40, "the third failure")
        # The program subscribed (the stand-in made the event then), and hears the network return.
        self.assertEqual(s.probe("event", CONNECTIVITY_CHANGED), "set")
        s.wait_for(lambda: len(run.events("navigate")) >= 4, 30, "the next try")
        self.finish_cleanly(run, quit_from_tray=True)
        navigations = self.navigations(run)
        self.assertEqual([address for address, _ in navigations], [SERVICE] * 4)
        # Well before the 8 s the schedule asked for (the probe's own start takes a while).
        self.assertLess(navigations[3][1] - navigations[2][1], 7000)
        self.assertEqual(run.events("navigation_completed")[3]["success"], b"1")

    def test_only_passing_failures_are_tried_again(self):
        # (armed fault of the first load, whether the program loads it again)
        cases = [
            ("answer_navigations 1 503", True),
            ("answer_navigations 1 404", False),
            (f"fail_navigations 1 {CERTIFICATE_EXPIRED}", False),
            (f"fail_navigations 1 {OPERATION_CANCELED}", False),
        ]
        for fault, retried in cases:
            with self.subTest(fault=fault):
                self.session.kill_all()
                # Long enough for the first retry (2 s after the failure) to be due.
                run = self.run_program(f"{fault}\nwait 5000\nquit\n")
                self.finish_cleanly(run)
                self.assertEqual([address for address, _ in self.navigations(run)], [SERVICE] * (2 if retried else 1))

    def test_a_hanging_renderer_is_reloaded_once_per_hang_and_within_the_limit(self):
        script = "\n".join([
            f"navigate {CHAT}",
            # One hang, reported again and again while the reload has not come through.
            "stall_navigations 1",
            "render_unresponsive", "wait 300", "render_unresponsive", "wait 300", "render_unresponsive",
            # The page recovers; then hangs twice more, each time after its reload
            # loaded (the waits leave a loaded machine time for the reload).
            f"navigate {CHAT}", "wait 1000",
            "render_unresponsive", "wait 1000", "render_unresponsive", "wait 1000",
            # A fourth hang within the minute: no reload now, a retry on the schedule.
            "render_unresponsive",
            "wait 4000",
            "quit",
        ]) + "\n"
        run = self.run_program(script)
        self.finish_cleanly(run)
        navigations = self.navigations(run)
        self.assertEqual([address for address, _ in navigations], [SERVICE] + [CHAT] * 4)
        hangs = [int(r["ms"]) for r in run.events("process_failed")]
        self.assertEqual(len(hangs), 6)
        reloads = [ms for _, ms in navigations[1:]]
        # Reloaded at once for the first, fourth and fifth report; the repeats of
        # the first hang changed nothing; the last hang waited for the schedule.
        for reload, hang in zip(reloads[:3], (hangs[0], hangs[3], hangs[4])):
            self.assertLess(reload - hang, 1500)
        self.assertGreaterEqual(reloads[3] - hangs[5], 1900)


if __name__ == "__main__":
    unittest.main()
